// The program's temporary files and folders, and the removal of those a killed run left.
//
// Whatever the program writes goes first into a hidden temporary beside its final name, named
// ".<name>.mergix-tmp-XXXXXX" (six letters or digits): the output writer's files and folders
// (print/output_writer.h) and the engine's own temporary of a PDF (create_new_pdf) have that one shape,
// which no user gives a file. A run that is killed leaves its temporaries behind; the next run that writes
// in the folder removes them. Nothing else in a folder is ever removed, however much its name looks like
// one: ".thesis.pdf.backup" and ".offer.pdf.190301" are the user's.
//
// A temporary that is still being written is told from a left-over by its locks: a run holds a shared
// `flock` on each folder it has temporaries in while it writes there (the output writer) or an exclusive one
// on the temporary file itself (the engine), and neither lock outlives the process.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace pdf {

// What marks the program's temporaries, between the name they stand for and six random letters or digits.
inline constexpr std::string_view temporary_mark = ".mergix-tmp-";

// The name of a temporary for the file or folder `name`, ending in `random` (six letters or digits, or
// mkstemp's "XXXXXX"). A long name is cut so that the engine's temporary of a writer's temporary still fits
// the file system's limit.
std::string temporary_name(std::string_view name, std::string_view random);

// Whether a file named `name` (no path) can be made in `folder`: whether it is within the name limit of the
// folder's file system in the unit that file system counts, bytes (255 where the folder cannot tell) or, on
// exFAT, FAT and NTFS, 255 UTF-16 units (which the folder is asked once, with a hidden probe file, when a
// name past 255 bytes would fit in them). A name past it fails only at the rename that puts a finished
// temporary in its place, after all the work: writers ask before they begin.
bool fits_name_limit(const std::string& folder, std::string_view name);

// Whether `name` (a name in a folder, no path) has the shape temporary_name gives.
bool is_temporary_name(std::string_view name);

// How long a run waits for another process to let go of a folder's lock before it goes on without it.
inline constexpr int folder_lock_wait_ms = 3000;

// Takes a shared `flock` on the folder open as `fd`, which keeps every clean-up away from this process's
// temporaries there. Another process holds it exclusively for the moment its clean-up takes, but anyone who
// may read the folder can hold it for as long as he likes: the lock is tried again for at most
// folder_lock_wait_ms, or until `stop` is raised, and then given up, so that no run waits on anyone. A
// clean-up cannot take the folder while the other process holds it. A folder given up so is only tried,
// not waited for, until its lock is taken again. Says whether the lock is taken.
bool lock_folder_shared(int fd, const std::atomic<bool>* stop = nullptr);

// For tests: `hook` is called by remove_left_over_temporaries once it has listed a folder and before it
// opens any of its entries (an empty function: nothing).
void on_left_overs_listed(std::function<void(const std::string& folder)> hook);

// Removes from `folder` the temporaries a killed run left: the files and folders named as temporaries that
// no process holds. Nothing at all while a run holds the folder (its temporaries there cannot be told from
// dead ones); a file someone holds locked stays. Symbolic links are never followed nor removed, and only
// the user's own files and folders are: a named pipe or a device put at such a name is passed over, never
// opened so that it could wait.
void remove_left_over_temporaries(const std::string& folder);

} // namespace pdf
