// Page labels and outlines of test fixtures: given to a file with qpdf, and read back from qpdf's JSON as a
// viewer shows them ("iii", "X-2"; "Three:3 [Four:4]").
#pragma once

#include "pdf/pdf_tools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <functional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

namespace pdftest {

// Gives the file at `path` the page labels `tree`, a number tree whose "#k" stand for the k-th (from 1)
// object of `nodes`, which become objects of their own (leaves and intermediate nodes under /Kids).
inline void set_page_labels(const std::string& path, const std::string& tree,
                            const std::vector<std::string>& nodes = {}) {
    QPDF q;
    q.processFile(path.c_str());
    std::vector<QPDFObjGen> made;
    const auto resolved = [&](std::string text) {
        for (std::size_t k = made.size(); k-- > 0;) {
            const std::string mark = "#" + std::to_string(k + 1);
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
                text.replace(at, mark.size(), made[k].unparse(' ') + " R");
            }
        }
        return text;
    };
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        made.push_back(q.makeIndirectObject(QPDFObjectHandle::newNull()).getObjGen());
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        q.replaceObject(made[k], QPDFObjectHandle::parse(&q, resolved(nodes[k])));
    }
    q.getRoot().replaceKey("/PageLabels", QPDFObjectHandle::parse(&q, resolved(tree)));
    const std::string out = path + ".tmp";
    QPDFWriter w(q, out.c_str());
    w.write();
    std::rename(out.c_str(), path.c_str());
}

// One outline entry: its title, the page (from 1) it goes to (0: none) and the entries below it.
struct OutlineEntry {
    std::string title;
    int page = 0;
    std::vector<OutlineEntry> kids;
};

// Gives the file at `path` the outline `entries`.
inline void set_outline(const std::string& path, const std::vector<OutlineEntry>& entries) {
    QPDF q;
    q.processFile(path.c_str());
    const auto pages = q.getAllPages();
    std::function<void(QPDFObjectHandle, const std::vector<OutlineEntry>&)> add;
    add = [&](QPDFObjectHandle parent, const std::vector<OutlineEntry>& list) {
        std::vector<QPDFObjectHandle> items;
        for (const OutlineEntry& e : list) {
            QPDFObjectHandle item = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(e.title));
            item.replaceKey("/Parent", parent);
            if (e.page > 0) {
                item.replaceKey("/Dest", QPDFObjectHandle::newArray(
                                             {pages.at(e.page - 1), QPDFObjectHandle::newName("/Fit")}));
            }
            add(item, e.kids);
            items.push_back(item);
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                items[i].replaceKey("/Prev", items[i - 1]);
            }
            if (i + 1 < items.size()) {
                items[i].replaceKey("/Next", items[i + 1]);
            }
        }
        if (!items.empty()) {
            parent.replaceKey("/First", items.front());
            parent.replaceKey("/Last", items.back());
            parent.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(items.size())));
        }
    };
    QPDFObjectHandle root = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    add(root, entries);
    q.getRoot().replaceKey("/Outlines", root);
    const std::string out = path + ".tmp";
    QPDFWriter w(q, out.c_str());
    w.write();
    std::rename(out.c_str(), path.c_str());
}

inline QJsonObject qpdf_json(const std::string& path) {
    const std::string text = output_of("qpdf --json --json-key=pages --json-key=pagelabels "
                                       "--json-key=outlines " +
                                       quoted(path) + " 2>/dev/null");
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// A qpdf JSON string: "u:text" or "b:hex" (version 2), or the text as it stands.
inline std::string json_text(const QJsonValue& v) {
    const QString s = v.toString();
    if (s.startsWith(QStringLiteral("u:"))) {
        return s.mid(2).toStdString();
    }
    if (s.startsWith(QStringLiteral("b:"))) {
        return QByteArray::fromHex(s.mid(2).toLatin1()).toStdString();
    }
    return s.toStdString();
}

inline std::string roman(long long n, bool upper) {
    static const std::pair<int, const char*> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string out;
    for (const auto& [value, text] : parts) {
        for (; n >= value; n -= value) {
            out += text;
        }
    }
    if (upper) {
        for (char& c : out) {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// The label of every page as a viewer shows it, from qpdf's JSON: "" for each page of a file that has no
// labels, and the page number where a file with labels has none for a page.
inline std::vector<std::string> page_labels(const std::string& path) {
    const QJsonObject json = qpdf_json(path);
    const QJsonArray ranges = json.value(QStringLiteral("pagelabels")).toArray();
    const int pages = static_cast<int>(json.value(QStringLiteral("pages")).toArray().size());
    std::vector<std::string> out;
    for (int i = 0; i < pages; ++i) {
        if (ranges.isEmpty()) {
            out.emplace_back();
            continue;
        }
        QJsonObject range;
        int first = 0;
        for (const QJsonValue& r : ranges) {
            const int index = r.toObject().value(QStringLiteral("index")).toInt();
            if (index <= i) {
                range = r.toObject().value(QStringLiteral("label")).toObject();
                first = index;
            }
        }
        const std::string style = range.value(QStringLiteral("/S")).toString().toStdString();
        const std::string prefix = json_text(range.value(QStringLiteral("/P")));
        const long long n = range.value(QStringLiteral("/St")).toInteger(1) + (i - first);
        std::string number;
        if (style == "/D") {
            number = std::to_string(n);
        } else if (style == "/R" || style == "/r") {
            number = roman(n, style == "/R");
        } else if (style == "/A" || style == "/a") {
            number.assign(static_cast<std::size_t>((n - 1) / 26 + 1),
                          static_cast<char>((style == "/A" ? 'A' : 'a') + (n - 1) % 26));
        }
        out.push_back(prefix + number);
    }
    return out;
}

// The outline as "Title:page" entries, those below an entry in brackets after it: "One:1 [Two:2] Three:0".
inline std::string outline_text(const std::string& path) {
    std::function<std::string(const QJsonArray&)> list;
    list = [&](const QJsonArray& items) {
        std::string out;
        for (const QJsonValue& v : items) {
            const QJsonObject item = v.toObject();
            if (!out.empty()) {
                out += ' ';
            }
            out += json_text(item.value(QStringLiteral("title"))) + ":" +
                   std::to_string(item.value(QStringLiteral("destpageposfrom1")).toInt(0));
            const QJsonArray kids = item.value(QStringLiteral("kids")).toArray();
            if (!kids.isEmpty()) {
                out += " [" + list(kids) + "]";
            }
        }
        return out;
    };
    return list(qpdf_json(path).value(QStringLiteral("outlines")).toArray());
}

} // namespace pdftest
