// The output writer of the tools: every file a tool writes goes through it.
//
// Each output is written into a temporary file in the output's own folder. When it is complete it is
// committed, and `publish` renames the committed outputs over their final names together, at the end of a
// batch item (one input's outputs: a split's files, the black and the colour PDF) or of the job. So a user
// never finds a half-written file, nor half of an item's files, under the final names: whatever is not
// published is removed, and a file that already had a final name is left as it was. An output that is one of
// the job's inputs (the same file, also through another spelling of its path, "..", a symbolic link or a
// hard link) or that the same job already writes is refused before anything is written, with a message
// naming the file. Outputs and inputs are looked up by their canonical path and by device and inode, so a
// job of 100,000 files pays for each what a job of ten does. On a disk that takes two spellings of a name
// for one file (exFAT, FAT, a Windows or Mac share, ext4 with casefold: name_folding.h), where neither tells
// them apart, the names of its folders are compared in their folded form: "IN_SELECTED.PDF" is the input
// in_selected.pdf there, and "pages from a/x.pdf" lies in the folder "Pages from a".
//
// An output whose name is a symbolic link (to a file elsewhere, or to nothing) or a read-only file is not
// begun ("Unable to write <name>: it is a link to <target>." / "...: the file is read-only."): renaming over
// the name would write where the link leads, or replace what its owner kept from being changed.
//
// A published file that replaces one of the user's own keeps that file's permission bits; a new one, and one
// that replaces another user's file (planted at the name in a shared folder, open to all), gets the mode of
// any new file of the user (0666 less the umask, or the folder's default access list). A temporary is
// written, and given its mode, only through the descriptor its exclusive create returned, and is put at its
// name by the handle of its folder only while its name still holds that very file: a link or a file another
// user of a shared folder put at the temporary's name, or at the output's name as it is put there, fails
// the output with a message and is never written through nor published as the job's. Temporary files are
// hidden (".<name>.mergix-tmp-XXXXXX", pdf/temporary_files.h); while a job has any in a folder it holds a
// shared lock on the folder, and the first job to write in a folder that nobody else holds removes what a
// killed job left there, and nothing else. A folder another process keeps locked is waited for a few
// seconds at most (a stop ends the wait), then written without the lock.
//
// In a folder that takes many outputs of a job and exists (gather), the temporaries are named from their
// final names and one random tail of the job's, so the writer keeps of each committed output only its path,
// and tells one written again by what is on the disk. They lie beside their names as any other's: the
// folder grows while they are written, and renaming them into place takes no more room (a folder's entries
// take room on exFAT, and a full disk cannot give it at the end).
//
// A folder of outputs that replaces an earlier one (replace_folder) is written as a hidden new folder beside
// it and put in its place only when its outputs are published (its files are written straight under their
// names there: nothing in a hidden folder needs a rename), so the earlier folder stays as it was until
// then, and a job that fails leaves neither the new folder nor, when there was none, an empty one. It is
// made, filled and put in place through its handle, so that no link swapped for its hidden name leads a
// file elsewhere. It takes the permission bits of the folder it replaces when that folder is the user's own
// (a new one, or one of another user's, gets the umask's mode), and a file in it keeps the bits of the
// user's own file of its name in the earlier folder; one of a new name is no more open to the group and
// others than every file of the user's earlier folder was (than that folder itself, when it held none).
//
// An input that changes while the job reads it (its size or modification time differ from when it was
// added) fails the publishing of the item, and of the job, with a message naming the file.
//
// One writer serves one job on one thread. The job runner (job_runner.h) makes it with the job's inputs,
// checks the job's planned outputs with it before the job starts, publishes what is committed when the job
// succeeds and removes the rest. Paths are local file paths as the tools hold them (QString); relative
// paths count from the process's working folder.
//
// PDF outputs:
//
//     if (auto s = writer.start_pdf(doc, out); !s) return failure(s.message());
//     ... import and draw on doc ...
//     if (auto s = writer.finish_pdf(doc); !s) return failure(s.message());
//
// Other outputs (text, data, pictures):
//
//     if (auto s = writer.write_file(out, bytes); !s) return failure(s.message());
//
// or, for a writer of its own (an encoder, a text stream with its encoding), through the descriptor of the
// temporary, never its name, which another user of a shared folder may have swapped for a link:
//
//     const auto fd = writer.begin_writing(out);   // an empty file open for writing
//     if (!fd) return failure(fd.message());
//     const bool saved = save_to(fd.value());
//     ::close(fd.value());
//     if (!saved) { writer.discard(out); return failure(...); }
//     if (auto s = writer.commit(out); !s) return failure(s.message());
#pragma once

#include "base/file_list.h"
#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <string>

namespace pdf {
class Document;
}

namespace mergix {

class output_writer {
public:
    // A writer for a job that reads `inputs`. More inputs can be added with add_input.
    explicit output_writer(const QStringList& inputs = {});
    // Removes every temporary file that was not published.
    ~output_writer();
    output_writer(const output_writer&) = delete;
    output_writer& operator=(const output_writer&) = delete;

    // The flag whose raising ends a wait for a folder that another process keeps locked (enter waits a few
    // seconds at most, then writes there all the same).
    void set_stop_flag(const std::atomic<bool>* flag);

    // Adds a file the job reads, or reads again: its size and modification time now are those that
    // publish and check_inputs compare. Refused, with a message naming the file, when it is an output
    // planned or begun in this job.
    result<void> add_input(const QString& path);

    // Checks the outputs of a batch before any of them is written, and plans them: none may be an input, an
    // output already planned or begun, or name the same file as another of the list. Fails with the message
    // of the first refused file and then plans none of them; writes nothing.
    result<void> plan(const QStringList& outputs);

    // Starts the output `path`: checks it as `plan` does (an output planned before passes once) and makes
    // an empty temporary file in its folder, whose path it returns. Fails when the file is refused, when a
    // folder has its name ("Unable to write <name>: a folder has that name.", which publishing could not
    // replace) or when the temporary file cannot be made (a missing or read-only folder).
    result<QString> begin(const QString& path);

    // Begins `path` as begin does and hands over its temporary file open for writing: the caller writes
    // and closes it before commit. With `like`, the output takes the owner, group and permission bits of
    // the file at `like` when it is published, where it replaces no file of the user's own, and those bits
    // while it is written: a copy of a file (a photo's backup, which may be put back in its place), or the
    // file rewritten in its own place (a turned photo), is no more open than the file, and stays its owner's.
    result<int> begin_writing(const QString& path, const QString& like = {});

    // Marks the begun output `path` complete: `publish` will rename it over its final name. Fails when
    // `path` was not begun or its temporary file is gone.
    result<void> commit(const QString& path);

    // Renames every committed output over its final name, replacing a file of that name, in the order they
    // were committed, and puts every folder begun with replace_folder in place of the earlier one, which is
    // then removed with all it held; the outputs are then completed(). Fails, publishing nothing of this
    // call, when an input added since the last publish changed while it was read; when a rename fails, the
    // outputs after it and the new folders are removed and the message names the file; files published
    // before stay.
    result<void> publish();

    // Makes `folder` a folder of outputs that replaces whatever lies at its path when the outputs are
    // published: outputs begun in it are written into a hidden new folder beside it. Until publish the
    // earlier folder is not touched; discarding removes the new one. Fails, writing nothing, with the
    // message to show: when the name is a symbolic link, to a folder, a file or nothing ("Unable to write
    // <name>: it is a link to <target>."; what a link leads to is never replaced), when an input of the job
    // lies in the earlier folder ("Unable to delete <folder>: it holds an input of this run."), when a file
    // or something other than a folder lies there ("Unable to write <name>: a file has that name."), when
    // an entry of it could not be deleted ("Aborting process. Unable to delete <name>": in a folder the user
    // may not change, an immutable or append-only entry, another's in a folder with the sticky bit), when
    // the folder itself cannot step aside ("Unable to delete <folder>: permission denied.": immutable, or
    // another's in a sticky folder), or when the new folder cannot be made. Publishing puts it in place only
    // over the very folder looked at here.
    result<void> replace_folder(const QString& folder);

    // Makes `folder`, one that exists and takes many outputs of this job (a split's pieces over an earlier
    // split), a gathering folder: an output begun in it from now on, under the name it was given, is
    // written into the temporary ".<name>.mergix-tmp-<tail>", the tail the job's own for all of them, and
    // renamed over its name when published, in the order committed. The outputs committed there one after
    // another are put in place all or none: a file one of them replaces keeps a hidden name of the
    // temporaries' shape (the two names exchanged, or the file set aside first where the disk cannot
    // exchange them) until the last is in place, and goes then; a rename that fails takes back those put in
    // place before it, and the message names any that could not be taken back. Committed, it keeps no record
    // but its path in the list of outputs to publish (a run of numbered names counts as one): begun again in
    // this job it is refused by its temporary, which stands until then, and once published by its name among
    // those put in place there (kept as that list is). The temporaries of those not published go when the
    // job fails or is stopped, and a killed job's with the next job in the folder. A name too long to stand
    // whole in its temporary's name, or a folder that cannot be opened, has its outputs written as in any
    // other folder.
    void gather(const QString& folder);

    // Checks `folder` as replace_folder does and writes nothing: a tool that asks before it replaces a
    // folder refuses one it could not replace before the question.
    result<void> check_folder(const QString& folder) const;

    // Fails with a message naming the first input that changed, or became unreadable, since it was added
    // and that no publish checked since then.
    result<void> check_inputs();

    // Removes the temporary file of `path` (nothing when it has none); `path` counts as written, so it is
    // not begun again in this job.
    void discard(const QString& path);

    // Removes the temporary file of every output begun or committed and not published.
    void discard_unfinished();

    // Begins `path` (with `like`, as begin_writing does), writes `bytes` into it, flushes it to the disk
    // and commits it.
    result<void> write_file(const QString& path, const QByteArray& bytes, const QString& like = {});

    // Begins `path` and binds a new output document of `doc` to its temporary file (create_new_pdf). Fails
    // when `doc` already has a document open, leaving it open.
    result<void> start_pdf(pdf::Document& doc, const QString& path);

    // Writes the document that start_pdf bound to `doc` (close_file) and commits its output. A document
    // without pages is refused ("Unable to write <name>: it has no pages."): no viewer opens such a file. On
    // failure the document and the temporary file are gone and the message names the file. Several documents
    // may be bound at once, each to its own output.
    result<void> finish_pdf(pdf::Document& doc);

    // Discards the document that start_pdf bound to `doc` (free_pdf: its import files close too) and
    // removes its temporary file. Nothing when none is bound.
    void abandon_pdf(pdf::Document& doc);

    // The output that start_pdf bound to `doc`, as it was named; empty when none is bound.
    QString pdf_output(const pdf::Document& doc) const;

    // The outputs published so far, in order, as they were named.
    const file_list& completed() const;

    // What could not be removed of the folders the job dropped (a new folder of a job that failed or was
    // stopped) or replaced (the earlier folder, under its hidden name), a sentence for each: "Unable to
    // delete <hidden folder>: <entry> cannot be removed (permission denied)." A folder too large to remove
    // while the job ends goes on being removed in the background and is not told.
    const QStringList& left_behind() const;

private:
    result<std::string> begin(const QString& path, int* fd);
    // commit, for an output whose temporary the caller has already put on the disk when `synced`.
    result<void> commit(const QString& path, bool synced);

    struct state;
    std::unique_ptr<state> s_;
};

// Waits until the folders a job left to be removed in the background (a large folder of a stopped job, or
// the earlier folder a new one replaced, which go on being removed under their hidden names after the job
// has ended) are gone. What is left of them when the program ends is removed before it ends.
void wait_for_removals();

// The path of the file `name` in `folder`, for a name built from data (a record field, a page-list text):
// refused with a clear message when the name is empty, "." or "..", or holds "/", "\" or a NUL character,
// so that it can never reach outside the folder.
result<QString> child_path(const QString& folder, const QString& name);

// Why no file may be written at `path`, checked before a run writes the first of several files: the words
// of output_refusal, "a folder has that name", or "the name is too long" past its file system's limit for a
// name (a numbered name that has grown a digit); empty when it may be written.
QString output_name_refusal(const QString& path);

// output_name_refusal for a name in a folder that was found to hold nothing: only its length is looked at.
QString output_name_length_refusal(const QString& path);

} // namespace mergix
