// Whether a folder's file system takes two spellings of a name for one file. exFAT and FAT (a USB stick), a
// share of a Windows or Mac file server and ext4 with casefold find "IN_SELECTED.PDF" under
// "in_selected.pdf"; such a file system may give each spelling its own inode number, so neither the paths nor
// the inodes of two names tell whether they are one file. The output writer compares the names of such a
// folder in their folded form, so that no output is written over an input, nor two outputs over each other,
// under another spelling.
//
// The file system itself is asked, not guessed from its type: an entry of the folder is looked up under
// another spelling of its name and, where it is found, the folder's listing tells whether that spelling is
// an entry of its own. A folder that holds no name with letters is asked with a hidden probe file (a
// temporary of the program's usual shape, pdf/temporary_files.h), made and removed at once.
#pragma once

#include <QString>
#include <string>

namespace mergix {

// True when the file system of `folder` (an absolute path; for one not there yet, of the nearest folder
// above it that is) takes names that differ only in case for one name. A folder that cannot tell
// (unreadable, or read-only and without a name with letters) counts as not folding. It is asked each time:
// a caller that asks of many names keeps the answer for the job.
bool folds_names(const std::string& folder);

// `name` as a folding file system compares it: in composed Unicode form, case folded.
QString folded_name(const QString& name);

} // namespace mergix
