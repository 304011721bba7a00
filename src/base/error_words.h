// Why a file operation failed, in the user's words: "the disk is full", "permission denied", ... The one
// table of these words; print/failure_words.h says an engine status with them.
#pragma once

#include <QString>
#include <exception>

class QFile;

namespace mergix {

// Why a file operation failed with `error` (an errno value); the system's text, in lower case, for an
// error the table does not know.
QString error_words(int error);

// The words of the error whose system text is `text`: Qt's errorString for a failed file call
// (qt_error_string of its errno, "Permission denied") or the engine's (strerror's), in any language the
// system's messages are in; `text` itself when the table does not know it, and empty for an empty text.
QString error_words_of_text(const QString& text);

// Why making the entry `name` in the folder `folder` failed with `error`, as the disk tells it: a disk whose
// file entries are used up while room is left (ENOSPC, no free inode), and a character that the disk's
// file system refuses in a name (":" "?" "*" '"' and others on exFAT and FAT, which report it as a missing
// file or an invalid argument), each in its own words; any other error as error_words says it.
QString entry_error_words(int error, const QString& folder, const QString& name);

// True when `e` says that memory ran out: std::bad_alloc, or a thread that could not start
// (std::system_error EAGAIN, which pthread_create gives when the address space holds no room for its stack).
bool is_memory_shortage(const std::exception& e);

// The words for a file at `path` that went because its folder did, after "Unable to read <name>: ": "its
// folder jobs is no longer there", naming the first folder on its path that is gone; empty when the
// file's own folder is there.
QString vanished_folder_words(const QString& path);

// True when something is at `path` that is no plain file: a named pipe, a device, a socket (or a folder).
// Opening or reading such a name as a file could wait for ever for something to write into it.
bool not_a_file(const QString& path);

// The words for such a name, after "Unable to ... <name>: ": "it is a pipe or a device, not a file".
QString not_a_file_words();

// Opens `file` (its name set) for reading without waiting on what the name leads to: it is opened without
// blocking and looked at on its descriptor, so that a named pipe or a device put at the name after any look
// at it is refused at once rather than waited on for a writer. Empty when the file is open; otherwise why
// not, in the words after "Unable to read <name>: " (not_a_file_words, error_words of the failed open,
// "a folder has that name").
QString open_for_reading(QFile& file);

} // namespace mergix
