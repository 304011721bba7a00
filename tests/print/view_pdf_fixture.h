// Small PDFs for the page view tests and the tools that read page boxes, written with qpdf: pages of given
// boxes, each with a black square near its lower-left corner unless told otherwise.
#pragma once

#include "support/test_paths.h"

#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

namespace mergix_test {

inline const char* const a4 = "[0 0 595.276 841.89]";
inline const char* const letter = "[0 0 612 792]";

struct page_spec {
    const char* media;
    const char* crop = nullptr;
    int rotate = 0;
    std::string content = "0 g 40 40 50 50 re f";
};

// One page of a test PDF: its boxes ("/MediaBox" -> "[0 0 612 792]"), its /Rotate and its content.
struct box_page {
    std::map<std::string, std::string> boxes;
    int rotate = 0;
    std::string content = "0 g 40 40 50 50 re f";
};

// A PDF at `path` with the given pages.
inline std::string write_box_pdf(const std::string& path, const std::vector<box_page>& pages) {
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper helper(q);
    for (const box_page& spec : pages) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
        for (const auto& [key, box] : spec.boxes) {
            page.replaceKey(key, QPDFObjectHandle::parse(box));
        }
        if (spec.rotate) {
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(spec.rotate));
        }
        page.replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
        page.replaceKey("/Contents", q.newStream(spec.content));
        helper.addPage(q.makeIndirectObject(page), false);
    }
    QPDFWriter writer(q, path.c_str());
    writer.write();
    return path;
}

// page_view/<name> with the given pages.
inline std::string make_view_pdf(const std::string& name, const std::vector<page_spec>& pages) {
    std::vector<box_page> boxed;
    for (const page_spec& spec : pages) {
        box_page page{{{"/MediaBox", spec.media}}, spec.rotate, spec.content};
        if (spec.crop) {
            page.boxes["/CropBox"] = spec.crop;
        }
        boxed.push_back(page);
    }
    return write_box_pdf(output_path("page_view/" + name), boxed);
}

// Content that takes poppler a while (some 0.3 ms a circle at 72 dpi, 1.4 ms at 150): `circles` overlapping
// stroked circles over the whole of a page `size` points square.
inline std::string slow_content(int size, int circles) {
    std::string content = "0.3 w ";
    for (int i = 0; i < circles; ++i) {
        const int x = (i * 37) % size, y = (i * 91) % size, r = 20 + i % 200;
        const double k = 0.5523 * r;
        content += std::to_string(x + r) + " " + std::to_string(y) + " m ";
        content += std::to_string(x + r) + " " + std::to_string(y + k) + " " + std::to_string(x + k) + " " +
                   std::to_string(y + r) + " " + std::to_string(x) + " " + std::to_string(y + r) + " c ";
        content += std::to_string(x - k) + " " + std::to_string(y + r) + " " + std::to_string(x - r) + " " +
                   std::to_string(y + k) + " " + std::to_string(x - r) + " " + std::to_string(y) + " c ";
        content += std::to_string(x - r) + " " + std::to_string(y - k) + " " + std::to_string(x - k) + " " +
                   std::to_string(y - r) + " " + std::to_string(x) + " " + std::to_string(y - r) + " c ";
        content += std::to_string(x + k) + " " + std::to_string(y - r) + " " + std::to_string(x + r) + " " +
                   std::to_string(y - k) + " " + std::to_string(x + r) + " " + std::to_string(y) + " c S\n";
    }
    return content;
}

} // namespace mergix_test
