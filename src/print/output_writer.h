// The output writer of the tools: every file a tool writes goes through it.
//
// Each output is written into a temporary file in the output's own folder. When it is complete it is
// committed, and `publish` renames the committed outputs over their final names together, at the end of a
// batch item (one input's outputs: a split's files, the black and the colour PDF) or of the job. So a user
// never finds a half-written file, nor half of an item's files, under the final names: whatever is not
// published is removed, and a file that already had a final name is left as it was. An output that is one of
// the job's inputs (the same file, also through another spelling of its path, "..", a symbolic link or a
// hard link) or that the same job already writes is refused before anything is written, with a message
// naming the file.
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
// or, for a writer of its own that needs a path (QImage::save, a text stream with its encoding):
//
//     const auto temp = writer.begin(out);      // an empty file to write into
//     if (!temp) return failure(temp.message());
//     if (!save_to(temp.value())) { writer.discard(out); return failure(...); }
//     if (auto s = writer.commit(out); !s) return failure(s.message());
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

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

    // Adds a file the job reads. Refused, with a message naming the file, when it is an output planned or
    // begun in this job.
    result<void> add_input(const QString& path);

    // Checks the outputs of a batch before any of them is written, and plans them: none may be an input, an
    // output already planned or begun, or name the same file as another of the list. Fails with the message
    // of the first refused file and then plans none of them; writes nothing.
    result<void> plan(const QStringList& outputs);

    // Starts the output `path`: checks it as `plan` does (an output planned before passes once) and makes
    // an empty temporary file in its folder, whose path it returns. Fails when the file is refused or the
    // temporary file cannot be made (a missing or read-only folder).
    result<QString> begin(const QString& path);

    // Marks the begun output `path` complete: `publish` will rename it over its final name. Fails when
    // `path` was not begun or its temporary file is gone.
    result<void> commit(const QString& path);

    // Renames every committed output over its final name, replacing a file of that name, in the order they
    // were committed; they are then completed(). When a rename fails, the outputs after it are removed and
    // the message names the file; files published before stay.
    result<void> publish();

    // Removes the temporary file of `path` (nothing when it has none); `path` counts as written, so it is
    // not begun again in this job.
    void discard(const QString& path);

    // Removes the temporary file of every output begun or committed and not published.
    void discard_unfinished();

    // Begins `path`, writes `bytes` into it, flushes it to the disk and commits it.
    result<void> write_file(const QString& path, const QByteArray& bytes);

    // Begins `path` and binds a new output document of `doc` to its temporary file (create_new_pdf). Fails
    // when `doc` already has a document open, leaving it open.
    result<void> start_pdf(pdf::Document& doc, const QString& path);

    // Writes the document that start_pdf bound to `doc` (close_file) and commits its output. On failure the
    // document and the temporary file are gone and the message names the file. Several documents may be
    // bound at once, each to its own output.
    result<void> finish_pdf(pdf::Document& doc);

    // Discards the document that start_pdf bound to `doc` (free_pdf: its import files close too) and
    // removes its temporary file. Nothing when none is bound.
    void abandon_pdf(pdf::Document& doc);

    // The outputs published so far, in order, as they were named.
    const QStringList& completed() const;

private:
    struct state;
    std::unique_ptr<state> s_;
};

// The path of the file `name` in `folder`, for a name built from data (a record field, a page-list text):
// refused with a clear message when the name is empty, "." or "..", or holds "/", "\" or a NUL character,
// so that it can never reach outside the folder.
result<QString> child_path(const QString& folder, const QString& name);

} // namespace mergix
