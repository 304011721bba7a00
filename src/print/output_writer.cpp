#include "print/output_writer.h"

#include "pdf/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace mergix {

namespace {

fs::path to_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString name_of(const QString& path) {
    return QFileInfo(path).fileName();
}

QString error_text(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file as the writer compares it: its canonical path, and its device and inode while it exists, which
// also catch a hard link under another name.
struct file_id {
    QString path; // as the caller named it
    std::string canonical;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

file_id identify(const QString& path) {
    file_id id;
    id.path = path;
    std::error_code error;
    fs::path absolute = fs::absolute(to_path(path), error);
    if (error) {
        absolute = to_path(path);
    }
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    id.canonical = (error ? absolute.lexically_normal() : canonical).string();
    struct stat st {};
    if (::stat(id.canonical.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

bool same_file(const file_id& a, const file_id& b) {
    return a.canonical == b.canonical || (a.exists && b.exists && a.device == b.device && a.inode == b.inode);
}

const file_id* find(const std::vector<file_id>& files, const file_id& id) {
    for (const file_id& f : files) {
        if (same_file(f, id)) {
            return &f;
        }
    }
    return nullptr;
}

QString unable(const QString& path, const QString& why) {
    return QStringLiteral("Unable to write ") + name_of(path) + QStringLiteral(": ") + why;
}

} // namespace

struct output_writer::state {
    struct output {
        file_id id;
        std::string temporary; // empty once published or discarded
        bool begun = false;
        bool committed = false;
    };

    std::vector<file_id> inputs;
    std::vector<output> outputs;        // planned and begun
    std::vector<std::string> committed; // canonical paths, in the order they were committed
    QStringList completed;
    // The documents that start_pdf bound to their outputs.
    std::vector<std::pair<const pdf::Document*, QString>> pdfs;

    // The output bound to `doc`, taken out of the list; empty when none is.
    QString unbind(const pdf::Document& doc) {
        for (auto it = pdfs.begin(); it != pdfs.end(); ++it) {
            if (it->first == &doc) {
                QString path = it->second;
                pdfs.erase(it);
                return path;
            }
        }
        return {};
    }

    output* find_output(const QString& path) {
        const file_id id = identify(path);
        for (output& o : outputs) {
            if (same_file(o.id, id)) {
                return &o;
            }
        }
        return nullptr;
    }

    output* output_at(const std::string& canonical) {
        for (output& o : outputs) {
            if (o.id.canonical == canonical) {
                return &o;
            }
        }
        return nullptr;
    }

    // Why `id` may not be written in this job; empty when it may.
    QString refusal(const file_id& id, bool planned_passes) const {
        if (const file_id* in = find(inputs, id)) {
            return unable(id.path, QStringLiteral("it is the input file ") +
                                       QDir::toNativeSeparators(in->path) + QStringLiteral("."));
        }
        for (const output& o : outputs) {
            if (same_file(o.id, id) && (o.begun || !planned_passes)) {
                return unable(id.path, QStringLiteral("it is already an output of this run."));
            }
        }
        return {};
    }

    void remove_temporary(output& o) {
        if (!o.temporary.empty()) {
            std::remove(o.temporary.c_str());
            o.temporary.clear();
        }
        o.committed = false;
    }
};

output_writer::output_writer(const QStringList& inputs) : s_(std::make_unique<state>()) {
    for (const QString& path : inputs) {
        s_->inputs.push_back(identify(path));
    }
}

output_writer::~output_writer() {
    discard_unfinished();
}

result<void> output_writer::add_input(const QString& path) {
    file_id id = identify(path);
    for (const state::output& o : s_->outputs) {
        if (same_file(o.id, id)) {
            return failure(QStringLiteral("Unable to read ") + name_of(path) +
                           QStringLiteral(": it is an output of this run."));
        }
    }
    s_->inputs.push_back(std::move(id));
    return {};
}

result<void> output_writer::plan(const QStringList& outputs) {
    std::vector<file_id> ids;
    for (const QString& path : outputs) {
        file_id id = identify(path);
        QString why = s_->refusal(id, false);
        if (why.isEmpty() && find(ids, id)) {
            why = unable(path, QStringLiteral("it is already an output of this run."));
        }
        if (!why.isEmpty()) {
            return failure(why);
        }
        ids.push_back(std::move(id));
    }
    for (file_id& id : ids) {
        s_->outputs.push_back({std::move(id), {}, false});
    }
    return {};
}

result<QString> output_writer::begin(const QString& path) {
    const file_id id = identify(path);
    if (const QString why = s_->refusal(id, true); !why.isEmpty()) {
        return failure(why);
    }
    state::output* o = s_->find_output(path);
    if (!o) {
        s_->outputs.push_back({id, {}, false});
        o = &s_->outputs.back();
    }
    o->begun = true;
    // The temporary file lies beside the final one, so the rename stays on one file system. Its name is cut
    // short enough that the engine's own temporary name beside it still fits.
    const fs::path target(id.canonical);
    const std::string name = target.filename().string().substr(0, 150);
    std::string pattern = (target.parent_path() / ("." + name + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        const int error = errno;
        return failure(unable(path, error_text(error)));
    }
    ::fchmod(fd, 0644);
    ::close(fd);
    o->temporary = pattern;
    return QFile::decodeName(QByteArray::fromStdString(pattern));
}

result<void> output_writer::commit(const QString& path) {
    state::output* o = s_->find_output(path);
    if (!o || !o->begun || o->temporary.empty() || o->committed) {
        return failure(unable(path, QStringLiteral("it was not started.")));
    }
    o->committed = true;
    s_->committed.push_back(o->id.canonical);
    return {};
}

result<void> output_writer::publish() {
    std::vector<std::string> order;
    order.swap(s_->committed);
    result<void> outcome;
    for (const std::string& canonical : order) {
        state::output* o = s_->output_at(canonical);
        if (!o || o->temporary.empty()) {
            continue;
        }
        if (outcome.ok()) {
            if (std::rename(o->temporary.c_str(), o->id.canonical.c_str()) == 0) {
                o->temporary.clear();
                o->committed = false;
                s_->completed << o->id.path;
                continue;
            }
            const int error = errno;
            outcome = failure(unable(o->id.path, error_text(error)));
        }
        s_->remove_temporary(*o);
    }
    return outcome;
}

void output_writer::discard(const QString& path) {
    if (state::output* o = s_->find_output(path)) {
        s_->remove_temporary(*o);
    }
}

void output_writer::discard_unfinished() {
    for (state::output& o : s_->outputs) {
        s_->remove_temporary(o);
    }
    s_->committed.clear();
}

result<void> output_writer::write_file(const QString& path, const QByteArray& bytes) {
    const result<QString> temp = begin(path);
    if (!temp) {
        return failure(temp.message());
    }
    QFile file(temp.value());
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    const QString why = file.errorString();
    file.close();
    if (!written) {
        discard(path);
        return failure(unable(path, why));
    }
    return commit(path);
}

result<void> output_writer::start_pdf(pdf::Document& doc, const QString& path) {
    if (doc.has_document()) {
        return failure(unable(path, QStringLiteral("another document is still open.")));
    }
    const result<QString> temp = begin(path);
    if (!temp) {
        return failure(temp.message());
    }
    const pdf::Status s = doc.create_new_pdf(QFile::encodeName(temp.value()).toStdString());
    if (!s) {
        discard(path);
        return failure(unable(path, QString::fromStdString(s.message())));
    }
    s_->pdfs.emplace_back(&doc, path);
    return {};
}

result<void> output_writer::finish_pdf(pdf::Document& doc) {
    const QString path = s_->unbind(doc);
    if (path.isEmpty()) {
        return failure(QStringLiteral("Unable to write the PDF: it was not started."));
    }
    const pdf::Status s = doc.close_file();
    if (!s) {
        static_cast<void>(doc.free_pdf());
        discard(path);
        // The engine names its target, which is the temporary file; the user knows the final name.
        std::string detail = s.detail;
        if (const auto colon = detail.rfind(": "); colon != std::string::npos) {
            detail = detail.substr(colon + 2);
        }
        return failure(unable(path, detail.empty() ? QString::fromLatin1(pdf::code_name(s.code))
                                                   : QString::fromLocal8Bit(detail.c_str())));
    }
    return commit(path);
}

void output_writer::abandon_pdf(pdf::Document& doc) {
    const QString path = s_->unbind(doc);
    if (path.isEmpty()) {
        return;
    }
    static_cast<void>(doc.free_pdf());
    discard(path);
}

const QStringList& output_writer::completed() const {
    return s_->completed;
}

result<QString> child_path(const QString& folder, const QString& name) {
    if (name.isEmpty()) {
        return failure(QStringLiteral("Unable to use an empty file name."));
    }
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        return failure(QStringLiteral("Unable to use \"") + name +
                       QStringLiteral("\" as a file name: a file name must not hold \"/\" or \"\\\" and must "
                                      "not be \".\" or \"..\"."));
    }
    return QDir(folder).filePath(name);
}

} // namespace mergix
