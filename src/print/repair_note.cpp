#include "print/repair_note.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace mergix {

namespace {

constexpr int pages_named = 10; // more pages than these are counted, not listed

// "page 3", "pages 3 and 5", "pages 3, 5, 8 and 2 more".
QString pages_text(const std::vector<int>& pages) {
    QStringList named;
    for (std::size_t i = 0; i < pages.size() && static_cast<int>(i) < pages_named; ++i) {
        named << QString::number(pages[i]);
    }
    const int more = static_cast<int>(pages.size()) - static_cast<int>(named.size());
    if (more > 0) {
        named << QString::number(more) + QStringLiteral(" more");
    }
    QString text = named.size() == 1 ? QStringLiteral("page ") : QStringLiteral("pages ");
    if (named.size() == 1) {
        return text + named.first();
    }
    const QString last = named.takeLast();
    return text + named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

struct file_repairs {
    QString path;
    bool rebuilt = false;
    std::vector<int> as_is;
    std::vector<int> left_out;
};

} // namespace

QString repair_sentence(const std::vector<pdf::Repair>& repairs) {
    std::vector<file_repairs> files;
    for (const pdf::Repair& r : repairs) {
        const QString path = QString::fromStdString(r.file);
        auto it =
            std::find_if(files.begin(), files.end(), [&](const file_repairs& f) { return f.path == path; });
        if (it == files.end()) {
            files.emplace_back();
            files.back().path = path;
            it = files.end() - 1;
        }
        switch (r.kind) {
        case pdf::RepairKind::file_rebuilt:
            it->rebuilt = true;
            break;
        case pdf::RepairKind::content_as_is:
            it->as_is.push_back(r.page);
            break;
        case pdf::RepairKind::content_left_out:
            it->left_out.push_back(r.page);
            break;
        }
    }
    QStringList clauses;
    for (file_repairs& f : files) {
        const QString name = QFileInfo(f.path).fileName();
        if (f.rebuilt) {
            clauses << QStringLiteral("the file ") + name +
                           QStringLiteral(" was damaged and has been repaired");
        }
        // A file listed twice was opened twice: its pages are named once.
        for (std::vector<int>* pages : {&f.as_is, &f.left_out}) {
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
    }
    if (clauses.isEmpty()) {
        return {};
    }
    QString sentence = clauses.join(QStringLiteral("; ")) + QLatin1Char('.');
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

QString with_repairs(const QString& message, const std::vector<pdf::Repair>& repairs) {
    return followed_by(message, repair_sentence(repairs));
}

QString followed_by(const QString& message, const QString& sentence) {
    if (sentence.isEmpty()) {
        return message;
    }
    if (message.isEmpty()) {
        return sentence;
    }
    const QChar last = message.back();
    if (last == QLatin1Char('\n') || last == QLatin1Char('\r')) {
        return message + sentence;
    }
    const bool ended = last == QLatin1Char('.') || last == QLatin1Char('!') || last == QLatin1Char('?');
    return message + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + sentence;
}

} // namespace mergix
