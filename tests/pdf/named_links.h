// A fixture whose links go to named destinations, and a reader of where the links of a file go.
#pragma once

#include "pdf/pdf_tools.h"

#include <qpdf/QPDF.hh>
#include <string>
#include <vector>

namespace pdftest {

// Three pages "N1" to "N3"; the first links to the others by name: a name of the catalogue's /Dests (to
// N2, an array object of its own), a string of the name tree /Names /Dests (to N3, through a dictionary with
// /D), a GoTo action with that string (N3), and a string that names nothing. An outline item goes to N3 by
// the same string.
inline std::string named_links_pdf(const std::string& path) {
    const std::string link = "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [20 100 100 120] ";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << "
                             "/F1 13 0 R >> >> ";
    write_raw_pdf(path, {"<< /Type /Catalog /Pages 2 0 R /Dests << /Second 16 0 R >> /Names << /Dests "
                         "<< /Names [(third) << /D [5 0 R /XYZ 0 300 0] >>] >> >> /Outlines 14 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                         page + "/Contents 6 0 R /Annots [7 0 R 8 0 R 9 0 R 10 0 R] >>",
                         page + "/Contents 11 0 R >>", page + "/Contents 12 0 R >>",
                         stream("BT /F1 24 Tf 20 250 Td (N1) Tj ET"), link + "/Dest /Second >>",
                         link + "/Dest (third) >>", link + "/A << /S /GoTo /D (third) >> >>",
                         link + "/Dest (nowhere) >>", stream("BT /F1 24 Tf 20 250 Td (N2) Tj ET"),
                         stream("BT /F1 24 Tf 20 250 Td (N3) Tj ET"),
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                         "<< /Type /Outlines /First 15 0 R /Last 15 0 R /Count 1 >>",
                         "<< /Title (Third) /Parent 14 0 R /Dest (third) >>", "[4 0 R /Fit]"});
    return path;
}

// How byte_names_pdf lays out its name tree.
enum class name_tree_shape { sorted, unsorted, wrong_limits };

// Six pages "N1" to "N6"; the first links (with the default border) to the others by the names <4d61c39f>
// ("Maß" in UTF-8), <4d61c3ad> ("Maí"), (a), (b) and (c), in that order. PDFDocEncoding leaves bytes 9F and
// AD undefined, so only the bytes tell the first two apart. The name tree holds them sorted by bytes in two
// kids with their /Limits, or in one unsorted /Names array, or in two kids whose /Limits are wrong.
inline std::string byte_names_pdf(const std::string& path, name_tree_shape shape) {
    const std::vector<std::string> names = {"<4d61c39f>", "<4d61c3ad>", "(a)", "(b)", "(c)"};
    const auto pair = [&](int i) { return names[i] + " [" + std::to_string(5 + i) + " 0 R /Fit] "; };
    std::string tree;
    std::vector<std::string> kids;
    switch (shape) {
    case name_tree_shape::sorted:
        tree = "<< /Kids [17 0 R 18 0 R] >>";
        kids = {"<< /Limits [<4d61c39f> (a)] /Names [" + pair(0) + pair(1) + pair(2) + "] >>",
                "<< /Limits [(b) (c)] /Names [" + pair(3) + pair(4) + "] >>"};
        break;
    case name_tree_shape::unsorted:
        tree = "<< /Names [" + pair(4) + pair(2) + pair(1) + pair(3) + pair(0) + "] >>";
        break;
    case name_tree_shape::wrong_limits:
        tree = "<< /Kids [17 0 R 18 0 R] >>";
        kids = {"<< /Limits [(b) (c)] /Names [" + pair(0) + pair(1) + pair(2) + "] >>",
                "<< /Limits [<4d61c39f> (a)] /Names [" + pair(3) + pair(4) + "] >>"};
        break;
    }
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << "
                             "/F1 3 0 R >> >> /Contents ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 16 0 R >> >>",
        "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] /Count 6 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        page + "10 0 R /Annots [11 0 R 12 0 R 13 0 R 14 0 R 15 0 R] >>"};
    // Objects 5 to 9: pages N2 to N6, their contents 19 to 23 after the links (11 to 15) and the tree (16
    // to 18).
    for (int i = 2; i <= 6; ++i) {
        objects.push_back(page + std::to_string(17 + i) + " 0 R >>");
    }
    objects.push_back(stream("BT /F1 24 Tf 20 250 Td (N1) Tj ET"));
    for (int i = 0; i < 5; ++i) {
        objects.push_back("<< /Type /Annot /Subtype /Link /Rect [20 " + std::to_string(20 + 40 * i) +
                          " 100 " + std::to_string(40 + 40 * i) + "] /Dest " + names[i] + " >>");
    }
    objects.push_back(tree);
    for (int i = 0; i < 2; ++i) {
        objects.push_back(kids.empty() ? "null" : kids[i]);
    }
    for (int i = 2; i <= 6; ++i) {
        objects.push_back(stream("BT /F1 24 Tf 20 250 Td (N" + std::to_string(i) + ") Tj ET"));
    }
    write_raw_pdf(path, objects);
    return path;
}

// Where the links of each page of `path` go, as qpdf reads them: per page, per link, the number of the
// page (from 1) that its explicit /Dest or GoTo /D names, 0 for a link that goes to no page and -1 for a
// destination that is no explicit one (a name that the file would have to resolve).
inline std::vector<std::vector<int>> link_pages(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    const auto number = [&](QPDFObjectHandle dest) {
        if (dest.isNull()) {
            return 0;
        }
        if (!dest.isArray() || dest.getArrayNItems() == 0) {
            return -1;
        }
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].getObjGen() == dest.getArrayItem(0).getObjGen()) {
                return static_cast<int>(i) + 1;
            }
        }
        return -1;
    };
    std::vector<std::vector<int>> out;
    for (auto& page : pages) {
        std::vector<int> links;
        QPDFObjectHandle annots = page.getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle a = annots.getArrayItem(i);
            if (a.getKey("/Subtype").isNameAndEquals("/Link")) {
                QPDFObjectHandle action = a.getKey("/A");
                links.push_back(number(action.isDictionary() ? action.getKey("/D") : a.getKey("/Dest")));
            }
        }
        out.push_back(links);
    }
    return out;
}

} // namespace pdftest
