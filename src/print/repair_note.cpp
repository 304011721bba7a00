/*
 * Turns the engine's list of repairs into text to show after a message. repair_sentence first
 * gathers the entries into one record for each file path, then words the records: damage and
 * omissions file by file in one sentence, then password restrictions, then carried actions. The
 * last two group files whose lists are equal. with_repairs joins the result to a message through
 * followed_by, and an empty text stands for nothing to report throughout.
 */
#include "print/repair_note.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace mergix {

namespace {

constexpr int pages_named = 10; // more pages than these are counted, not listed

// "page 3", "pages 3 and 5", "pages 3, 5, 8 and 2 more".
QString pages_text(const std::vector<int>& pages) {
    // `pages` must not be empty, since takeLast below needs an entry; repair_sentence checks this
    // before each call. Pages are named in the order given, so sorting is up to the caller.
    QStringList named;
    for (std::size_t i = 0; i < pages.size() && static_cast<int>(i) < pages_named; ++i) {
        named << QString::number(pages[i]);
    }
    // For 13 pages ten are named and "3 more" joins the list as its last item, which puts it after
    // the "and".
    const int more = static_cast<int>(pages.size()) - static_cast<int>(named.size());
    if (more > 0) {
        named << QString::number(more) + QStringLiteral(" more");
    }
    // A size of one means exactly one page in all: the "more" item is added only after ten named
    // pages.
    QString text = named.size() == 1 ? QStringLiteral("page ") : QStringLiteral("pages ");
    if (named.size() == 1) {
        return text + named.first();
    }
    const QString last = named.takeLast();
    return text + named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// What was noted for one file path. The flags swallow repeated entries, the page lists may hold
// duplicates until repair_sentence sorts them, and the two text lists take each text once, in the
// order met.
struct file_repairs {
    QString path;
    bool rebuilt = false;
    bool intent_left_out = false;
    bool pdfx_left_out = false;
    bool links_left_dead = false;
    bool attachments_left_empty = false;
    bool data_left_empty = false;
    std::vector<int> as_is;
    std::vector<int> left_out;
    std::vector<int> appearances_left_out;
    QStringList forbidden; // what its owner password forbids: "printing", "changes", ...
    QStringList carried;   // what its pages carry into the output that a viewer may run or open
};

// "a", "a and b", "a, b and c".
QString listed(QStringList items) {
    // Handles no items (empty text) and one item (the item itself), so takeLast below has at least
    // two to work on. The list is a copy, and the caller's stays whole.
    if (items.size() < 2) {
        return items.join(QString());
    }
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The files of `files` grouped by what `what` lists of each (files that list nothing left out), in the
// order met, and how many files there are.
std::pair<std::vector<std::pair<QStringList, QStringList>>, int>
grouped(const std::vector<file_repairs>& files, QStringList file_repairs::*what) {
    // `what` points to a member, so the same grouping serves both `forbidden` and `carried`.
    // Groups are searched one by one, which keeps them in the order of their first file.
    std::vector<std::pair<QStringList, QStringList>> groups; // what is listed, by which files
    int count = 0;
    for (const file_repairs& f : files) {
        if ((f.*what).isEmpty()) {
            continue;
        }
        // Counts files, not groups: two files with equal lists make one group but a count of 2.
        ++count;
        // Lists are equal only with the same texts in the same order.
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == f.*what; });
        if (it == groups.end()) {
            groups.push_back({f.*what, {}});
            // push_back may move the elements and leave `it` dangling, so it is set anew to the
            // group just added.
            it = groups.end() - 1;
        }
        // Only the name without its folder is shown, so files of the same name in different
        // folders appear under the same name.
        it->second << QFileInfo(f.path).fileName();
    }
    return {groups, count};
}

// "The pages of offer.pdf carry JavaScript and embedded files into the output." Files that carry the same
// are named together.
QString actions_sentence(const std::vector<file_repairs>& files) {
    const auto groups = grouped(files, &file_repairs::carried).first;
    QStringList clauses;
    for (const auto& [carried, names] : groups) {
        // `+` binds tighter than `<<`, so the whole clause goes in as one item.
        clauses << QStringLiteral("the pages of ") + listed(names) + QStringLiteral(" carry ") +
                       listed(carried) + QStringLiteral(" into the output");
    }
    // Without this return, a list with no carried actions would give a lone full stop.
    if (clauses.isEmpty()) {
        return {};
    }
    QString sentence = clauses.join(QStringLiteral("; ")) + QLatin1Char('.');
    // Clauses begin in lower case because they may follow a semicolon; only the first one opens
    // the sentence.
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

// "The owner password of locked.pdf forbids printing and changes; the pages copied from it carry no such
// restriction." Files that forbid the same are named together.
QString restriction_sentence(const std::vector<file_repairs>& files) {
    const auto [groups, count] = grouped(files, &file_repairs::forbidden);
    if (groups.empty()) {
        return {};
    }
    QStringList clauses;
    for (const auto& [forbidden, names] : groups) {
        // Singular or plural goes by the files of this group, while the closing words go by
        // `count`, the files of all groups. If a.pdf forbids printing and b.pdf forbids changes,
        // both clauses say "the owner password of", yet the sentence ends with "the pages copied
        // from them".
        const bool one = names.size() == 1;
        clauses << (one ? QStringLiteral("the owner password of ")
                        : QStringLiteral("the owner passwords of ")) +
                       listed(names) + (one ? QStringLiteral(" forbids ") : QStringLiteral(" forbid ")) +
                       listed(forbidden);
    }
    QString sentence = clauses.join(QStringLiteral("; ")) + QStringLiteral("; the pages copied from ") +
                       (count == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                       QStringLiteral(" carry no such restriction.");
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

} // namespace

QString repair_sentence(const std::vector<pdf::Repair>& repairs) {
    // Records stand in the order in which their paths first appear in `repairs`, and the clauses
    // keep that order.
    std::vector<file_repairs> files;
    for (const pdf::Repair& r : repairs) {
        const QString path = QString::fromStdString(r.file);
        // Paths are compared as plain text, so two spellings of one file's path make two records.
        auto it =
            std::find_if(files.begin(), files.end(), [&](const file_repairs& f) { return f.path == path; });
        if (it == files.end()) {
            files.emplace_back();
            files.back().path = path;
            // emplace_back may have moved the records, so the iterator is taken again before the
            // switch writes through it.
            it = files.end() - 1;
        }
        // The page number matters only to the three content and appearance kinds; the others speak
        // of the file as a whole. A kind that matches no case adds no text.
        switch (r.kind) {
        case pdf::RepairKind::file_rebuilt:
            it->rebuilt = true;
            break;
        case pdf::RepairKind::intent_left_out:
            it->intent_left_out = true;
            break;
        case pdf::RepairKind::pdfx_left_out:
            it->pdfx_left_out = true;
            break;
        case pdf::RepairKind::link_target_left_out:
            it->links_left_dead = true;
            break;
        case pdf::RepairKind::attachments_left_empty:
            it->attachments_left_empty = true;
            break;
        case pdf::RepairKind::data_left_empty:
            it->data_left_empty = true;
            break;
        case pdf::RepairKind::content_as_is:
            it->as_is.push_back(r.page);
            break;
        case pdf::RepairKind::content_left_out:
            it->left_out.push_back(r.page);
            break;
        case pdf::RepairKind::appearance_left_out:
            it->appearances_left_out.push_back(r.page);
            break;
        case pdf::RepairKind::print_restricted:
        case pdf::RepairKind::quality_print_restricted:
        case pdf::RepairKind::change_restricted:
        case pdf::RepairKind::copy_restricted: {
            const QString what = r.kind == pdf::RepairKind::print_restricted ? QStringLiteral("printing")
                                 : r.kind == pdf::RepairKind::quality_print_restricted
                                     ? QStringLiteral("printing at full quality")
                                 : r.kind == pdf::RepairKind::change_restricted ? QStringLiteral("changes")
                                                                                : QStringLiteral("copying");
            // The same restriction may be reported more than once for a path, and must be worded
            // once.
            if (!it->forbidden.contains(what)) {
                it->forbidden << what;
            }
            break;
        }
        case pdf::RepairKind::javascript_carried:
        case pdf::RepairKind::launch_carried:
        case pdf::RepairKind::submit_carried:
        case pdf::RepairKind::files_carried: {
            const QString what = r.kind == pdf::RepairKind::javascript_carried ? QStringLiteral("JavaScript")
                                 : r.kind == pdf::RepairKind::launch_carried
                                     ? QStringLiteral("actions that start programs or open files")
                                 : r.kind == pdf::RepairKind::submit_carried
                                     ? QStringLiteral("form submissions")
                                     : QStringLiteral("embedded files");
            if (!it->carried.contains(what)) {
                it->carried << what;
            }
            break;
        }
        }
    }
    QStringList clauses;
    // Not const, because the page lists are sorted in place below. Clauses of a file follow the
    // order of these checks, not the order in which its repairs were reported.
    for (file_repairs& f : files) {
        const QString name = QFileInfo(f.path).fileName();
        if (f.rebuilt) {
            clauses << QStringLiteral("the file ") + name +
                           QStringLiteral(" was damaged and has been repaired");
        }
        if (f.intent_left_out) {
            clauses << QStringLiteral("the output intent of ") + name +
                           QStringLiteral(" was left out, since the other files do not share it");
        }
        if (f.pdfx_left_out) {
            clauses << QStringLiteral("the PDF/X version and metadata of ") + name +
                           QStringLiteral(" were left out, since the other files do not share them");
        }
        if (f.links_left_dead) {
            clauses << QStringLiteral("links of ") + name +
                           QStringLiteral(" to pages the output does not hold go nowhere and show no border");
        }
        if (f.attachments_left_empty) {
            clauses << QStringLiteral("the embedded files of ") + name +
                           QStringLiteral(" cannot be read without its password and were left empty");
        }
        if (f.data_left_empty) {
            clauses << QStringLiteral("part of the data of ") + name +
                           QStringLiteral(" cannot be read and was left empty");
        }
        // A file listed twice was opened twice: its pages are named once.
        for (std::vector<int>* pages : {&f.as_is, &f.left_out, &f.appearances_left_out}) {
            // unique drops only neighbouring equals, so sorting must come first: 5, 3, 5 becomes
            // 3, 5, 5 and then 3, 5, worded "pages 3 and 5". It must also precede pages_text,
            // whose "more" count would otherwise include duplicates.
            std::sort(pages->begin(), pages->end());
            pages->erase(std::unique(pages->begin(), pages->end()), pages->end());
        }
        if (!f.as_is.empty()) {
            clauses << QStringLiteral("the content of ") + pages_text(f.as_is) + QStringLiteral(" of ") +
                           name + QStringLiteral(" cannot be decoded and was copied as it stands");
        }
        if (!f.left_out.empty()) {
            clauses << QStringLiteral("part of the content of ") + pages_text(f.left_out) +
                           QStringLiteral(" of ") + name + QStringLiteral(" cannot be read and was left out");
        }
        if (!f.appearances_left_out.empty()) {
            clauses << QStringLiteral("annotations on ") + pages_text(f.appearances_left_out) +
                           QStringLiteral(" of ") + name +
                           QStringLiteral(
                               " that print have no appearance that can be drawn and were not printed");
        }
    }
    QStringList sentences;
    // With no clause there is no sentence, but the two sentences below may still come, as for a
    // file that is only restricted.
    if (!clauses.isEmpty()) {
        QString sentence = clauses.join(QStringLiteral("; ")) + QLatin1Char('.');
        sentence[0] = sentence[0].toUpper();
        sentences << sentence;
    }
    // Either text is empty when no file has anything of its sort, and is skipped so that no stray
    // space is joined in.
    for (const QString& more : {restriction_sentence(files), actions_sentence(files)}) {
        if (!more.isEmpty()) {
            sentences << more;
        }
    }
    return sentences.join(QLatin1Char(' '));
}

QString with_repairs(const QString& message, const std::vector<pdf::Repair>& repairs) {
    return followed_by(message, repair_sentence(repairs));
}

QString followed_by(const QString& message, const QString& sentence) {
    // Both empty checks come before message.back(), which needs at least one character.
    if (sentence.isEmpty()) {
        return message;
    }
    if (message.isEmpty()) {
        return sentence;
    }
    const QChar last = message.back();
    // After a line break the sentence starts the new line directly, with no space or full stop
    // before it.
    if (last == QLatin1Char('\n') || last == QLatin1Char('\r')) {
        return message + sentence;
    }
    // "Saved" and "Saved." both lead to "Saved. " before the sentence, while "Saved!" keeps its
    // own mark.
    const bool ended = last == QLatin1Char('.') || last == QLatin1Char('!') || last == QLatin1Char('?');
    return message + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + sentence;
}

} // namespace mergix
