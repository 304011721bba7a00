#include "datatools/split_file.h"

#include "base/number_text.h"
#include "base/output_target.h"
#include "datatools/collate_data.h"
#include "datatools/data_text.h"
#include "print/output_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace mergix {

QString split_refusal(const split_settings& s) {
    if (whole_long(read_number_with_exponent(s.per_file), 1000000000LL) < 1) {
        return QStringLiteral("Cards / File must be at least 1.");
    }
    return {};
}

QString data_split_folder(const QString& input) {
    const QFileInfo info(input);
    return info.absoluteDir().filePath(QStringLiteral("Split Files from ") + base_name_to_first_dot(input));
}

QString piece_tag(const QString& first_record) {
    QString tag = first_record.left(first_record.indexOf(QLatin1Char('\t')) < 0
                                        ? first_record.size()
                                        : first_record.indexOf(QLatin1Char('\t')));
    for (QChar& c : tag) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    return tag;
}

namespace {

// A piece's number as its name writes it: three digits at the least ("001", "999", "1000").
QString piece_digits(long long n) {
    return QString::number(n).rightJustified(3, QLatin1Char('0'));
}

// The number of `name` when it is one a split of `base` makes by number: "<base>_001.txt" ...
// "<base>_999.txt",
// "<base>_1000.txt" ...; 0 for any other. The user's own "<base>_notes.txt" or "<base>_.txt" has none.
long long piece_number(const QString& name, const QString& base) {
    const QString prefix = base + QLatin1Char('_');
    if (!name.startsWith(prefix) || !name.endsWith(QStringLiteral(".txt"))) {
        return 0;
    }
    const QString number = name.mid(prefix.size(), name.size() - prefix.size() - 4);
    bool whole = false;
    const long long n = number.toLongLong(&whole);
    return whole && n >= 1 && number == piece_digits(n) ? n : 0;
}

// The name of the piece numbered `n` of `base`, which piece_number reads back.
QString numbered_piece(const QString& base, long long n) {
    return base + QLatin1Char('_') + piece_digits(n) + QStringLiteral(".txt");
}

// Whether the piece numbered `a` comes before the one numbered `b` in name order: their digits compared as
// text, a shorter run of digits before a longer one it begins (".txt" follows it, and "." comes before any
// digit).
bool piece_name_before(long long a, long long b) {
    const auto digits = [](long long n) {
        int d = 1;
        for (; n >= 10; n /= 10) {
            ++d;
        }
        return std::max(d, 3);
    };
    const int da = digits(a);
    const int db = digits(b);
    // Scaled to the same count of digits, at most 19, both stay below 10^19, within 64 bits.
    auto wa = static_cast<unsigned long long>(a);
    auto wb = static_cast<unsigned long long>(b);
    for (int d = da; d < db; ++d) {
        wa *= 10;
    }
    for (int d = db; d < da; ++d) {
        wb *= 10;
    }
    return wa != wb ? wa < wb : da < db;
}

// The names of the pieces, in the order they are written: "<base>_001.txt", "<base>_002.txt" ... or, named
// after their first records, "<base>_<tag>.txt" with "_2", "_3" ... for a tag met before. Only names
// after records are kept, to tell a tag met before: numbered names never meet.
class piece_namer {
public:
    piece_namer(const split_settings& s, const QString& base)
        : base_(base), include_start_(s.include_start) {}

    QString next(const QString& first_record) {
        QString tag = include_start_ ? piece_tag(first_record) : QString();
        if (tag.isEmpty()) {
            tag = piece_digits(pieces_ + 1);
        }
        QString name = base_ + QLatin1Char('_') + tag + QStringLiteral(".txt");
        if (include_start_) {
            for (int k = 2; used_.contains(name.toLower()); ++k) {
                name = base_ + QLatin1Char('_') + tag + QLatin1Char('_') + QString::number(k) +
                       QStringLiteral(".txt");
            }
            used_.insert(name.toLower());
        }
        ++pieces_;
        return name;
    }

    bool used(const QString& name) const {
        if (include_start_) {
            return used_.contains(name.toLower());
        }
        const long long n = piece_number(name, base_);
        return n >= 1 && n <= pieces_;
    }
    long long pieces() const { return pieces_; }

private:
    QString base_;
    bool include_start_;
    QSet<QString> used_;
    long long pieces_ = 0;
};

// Reads `input` as the split will and checks the name of every piece in the existing `folder`: a name that
// cannot be written (a folder, a link, a pipe or a read-only file there, or a name past the limit) refuses
// the job before the first piece is written, so it never ends with some pieces new and the rest old.
// `pieces` takes the count of pieces.
result<void> check_piece_names(const split_settings& s, const QString& input, bool skip_heading,
                               const QString& folder, job_context& ctx, long long& pieces) {
    line_reader in;
    if (auto r = in.open(input); !r) {
        return failure(r.message());
    }
    if (skip_heading) {
        in.next();
    }
    const long long n = whole_long(read_number_with_exponent(s.per_file), 1000000000LL);
    piece_namer names(s, base_name_to_first_dot(input));
    // In a folder that holds nothing no name is in the way: only its length can refuse it.
    const bool empty =
        QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (!in.at_end() && !ctx.cancelled()) {
        const auto path = child_path(folder, names.next(in.next()));
        if (!path) {
            return failure(path.message());
        }
        if (const QString why =
                empty ? output_name_length_refusal(path.value()) : output_name_refusal(path.value());
            !why.isEmpty()) {
            return failure(QStringLiteral("Unable to write ") + file_name_of(path.value()) +
                           QStringLiteral(": ") + why + QLatin1Char('.'));
        }
        for (long long i = 2; i <= n && !in.at_end(); ++i) {
            in.next();
        }
    }
    pieces = names.pieces();
    if (in.failed()) {
        return failure(in.failure_message());
    }
    return {};
}

} // namespace

namespace {

result<QString> run_split(const split_settings& s, const QString& input, job_context& ctx) {
    if (const QString refusal = split_refusal(s); !refusal.isEmpty()) {
        return failure(refusal);
    }
    line_reader in;
    if (auto r = in.open(input); !r) {
        return failure(r.message());
    }
    QString heading = in.next();
    if (in.failed()) {
        // Asked of a line that is no text, the question would show U+FFFD for its letters.
        return failure(in.failure_message());
    }
    if (!ctx.ask_yes_no(field_names_question(heading))) {
        heading.clear();
        if (auto r = in.open(input); !r) {
            return failure(r.message());
        }
    }
    const QString base = base_name_to_first_dot(input);
    const QString folder = data_split_folder(input);
    const QFileInfo folder_info(folder);
    // The numbers of the earlier split's pieces in the folder that this one may have to remove, in name
    // order; `earlier` once the folder holds any earlier piece.
    std::vector<long long> stale;
    bool earlier = false;
    if (folder_info.exists() || folder_info.isSymLink()) {
        // The pieces of an earlier split that are not made again are removed: never in a folder of the
        // user's that a link of this name leads to.
        if (folder_info.isSymLink()) {
            return failure(QStringLiteral("Split Files from ") + base + QStringLiteral(" is a link to ") +
                           QDir::toNativeSeparators(folder_info.symLinkTarget()) +
                           QStringLiteral(", not a folder: rename or remove it first."));
        }
        if (!folder_info.isDir()) {
            return failure(QStringLiteral("Split Files from ") + base +
                           QStringLiteral(" is a file, not a folder: rename or remove it first."));
        }
        long long pieces_checked = 0;
        if (auto r = check_piece_names(s, input, !heading.isEmpty(), folder, ctx, pieces_checked); !r) {
            return failure(r.message());
        }
        if (ctx.cancelled()) {
            return job_stopped();
        }
        // Only the numbered pieces an earlier split made go: a piece is told by its name as it stands,
        // never by a pattern, so "*", "?" or "[" in the input's name take in no other file, and links,
        // which a split never makes, stay. The folder is read a name at a time and only the pieces' numbers
        // are kept, in name order: a folder of 100,000 earlier pieces is not held whole as file records,
        // nor as names. A numbered piece the split writes again was looked at with the names of the new
        // pieces, and is replaced, not removed: it is not kept.
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
             it.hasNext();) {
            it.next();
            if (const long long n = piece_number(it.fileName(), base); n != 0) {
                earlier = true;
                if (s.include_start || n > pieces_checked) {
                    stale.push_back(n);
                }
            }
        }
        std::sort(stale.begin(), stale.end(), piece_name_before);
        const QDir pieces(folder);
        for (const long long n : stale) {
            const QString name = numbered_piece(base, n);
            if (const QString why = output_refusal(pieces.filePath(name)); !why.isEmpty()) {
                return failure(QStringLiteral("Unable to remove ") + name +
                               QStringLiteral(" of the earlier split: ") + why + QLatin1Char('.'));
            }
        }
        if (!ctx.ask_yes_no(QStringLiteral("Split Files from ") + base +
                            QStringLiteral(" Folder already exists. Overwrite ?"))) {
            return QString();
        }
        // The new pieces are put in place together at the end: the writer names their temporaries after
        // them and one tail of the job's rather than keep a record of each.
        ctx.outputs().gather(folder);
    } else if (auto r = ctx.outputs().replace_folder(folder); !r) {
        // A new folder is made as the pieces' folder of the writer: it appears only with all of them,
        // and a run that fails leaves none.
        return failure(r.message());
    }
    const long long n = whole_long(read_number_with_exponent(s.per_file), 1000000000LL);
    piece_namer names(s, base);
    while (!in.at_end()) {
        const QString first = in.next();
        const auto path = child_path(folder, names.next(first));
        if (!path) {
            return failure(path.message());
        }
        text_output out;
        if (auto r = out.start(ctx.outputs(), path.value()); !r) {
            return failure(r.message());
        }
        if (!heading.isEmpty()) {
            out.write(heading);
            out.line_end();
        }
        out.record(first);
        for (long long i = 2; i <= n && !in.at_end() && !ctx.cancelled(); ++i) {
            out.record(in.next());
        }
        if (ctx.cancelled()) {
            return job_stopped();
        }
        if (auto r = out.finish(); !r) {
            return failure(r.message());
        }
        ctx.progress(names.pieces(), 0, QStringLiteral("Splitting."));
    }
    if (in.failed()) {
        return failure(in.failure_message());
    }
    // The earlier pieces go only once the new ones are in place: a split that fails at the end (a
    // rename, an input that changed while it was read) leaves the earlier split as it was.
    if (earlier) {
        if (auto unchanged = ctx.outputs().check_inputs(); !unchanged) {
            return failure(unchanged.message());
        }
        if (auto published = ctx.finish_item(); !published) {
            return failure(published.message());
        }
    }
    for (const long long n : stale) {
        const QString old = numbered_piece(base, n);
        if (!names.used(old) && !QFile::remove(QDir(folder).filePath(old))) {
            return failure(QStringLiteral("Unable to remove ") + old +
                           QStringLiteral(" of the earlier split."));
        }
    }
    return file_name_of(input) + QStringLiteral(" split into ") + QString::number(names.pieces()) +
           QStringLiteral(" files.");
}

} // namespace

job split_job(const split_settings& s, const QString& input) {
    job j;
    j.inputs = {input};
    j.run = [s, input](job_context& ctx) -> result<QString> {
        try {
            return run_split(s, input, ctx);
        } catch (const std::bad_alloc&) {
            // The pieces' folder is no planned output of the job: it is named here.
            return failure(not_enough_memory_message({data_split_folder(input)}));
        }
    };
    return j;
}

} // namespace mergix
