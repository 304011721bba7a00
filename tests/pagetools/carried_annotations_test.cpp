// What a page carries goes with it through the tools that lay it out on a new page (join, attach, place, a
// turned page of the orientation split) and through those that copy it: links to the pages where they are
// now (coordinates moved with them), links to pages left out going nowhere, URI links, form fields with
// their widgets, notes with their popups, highlights with their quad points. Read back with qpdf's JSON.
#include "combine_fixtures.h"
#include "page_tools_fixture.h"
#include "pagetools/blank_page.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "pagetools/split.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <set>

namespace {

using combine_test::files;
using combine_test::q;
using mergix::combine_operation;
using mergix::combine_settings;

// Page 1 (300 x 400): a link to page 2 at a place on it, a text field that is its own widget, a URI link, a
// note with its popup (reaching past the page, as popups do), a highlight. Page 2 (turned by `rotate`): a
// link back to page 1 and a square wholly outside the page; its media box `media2`. Page 3: a link to page 1.
std::string marked_pdf(const std::string& name, int rotate = 0, const std::string& media2 = "[0 0 300 400]") {
    const std::string path = mergix_test::output_path(name);
    const std::string resources = "/Resources << /Font << /F1 5 0 R >> >> ";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] " + resources;
    pdftest::write_raw_pdf(
        path,
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
         "<< /Type /Pages /Kids [3 0 R 12 0 R 16 0 R] /Count 3 >>",
         page + "/Contents 4 0 R /Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R] >>",
         pdftest::stream("BT /F1 24 Tf 20 20 Td (M1) Tj ET"),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Annot /Subtype /Link /Rect [20 300 120 320] /Border [0 0 0] /Dest [12 0 R /XYZ 10 390 0] "
         ">>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /F 4 /Rect [20 200 220 230] /P 3 0 R "
         ">>",
         "<< /Type /Annot /Subtype /Link /Rect [20 100 120 120] /Border [0 0 0] /A << /S /URI /URI "
         "(https://example.org/) >> >>",
         "<< /Type /Annot /Subtype /Text /Rect [250 350 270 370] /Contents (Note) /Popup 10 0 R /P 3 0 R >>",
         "<< /Type /Annot /Subtype /Popup /Rect [300 300 400 380] /Parent 9 0 R >>",
         "<< /Type /Annot /Subtype /Highlight /Rect [20 50 120 70] /QuadPoints [20 70 120 70 20 50 120 50] "
         ">>",
         "<< /Type /Page /Parent 2 0 R /MediaBox " + media2 + " " + resources +
             "/Contents 15 0 R /Annots [13 0 R 14 0 R] /Rotate " + std::to_string(rotate) + " >>",
         "<< /Type /Annot /Subtype /Link /Rect [20 300 120 320] /Border [0 0 0] /Dest [3 0 R /Fit] >>",
         "<< /Type /Annot /Subtype /Square /Rect [320 420 340 440] >>",
         pdftest::stream("BT /F1 24 Tf 20 20 Td (M2) Tj ET"), page + "/Contents 17 0 R /Annots [18 0 R] >>",
         pdftest::stream("BT /F1 24 Tf 20 20 Td (M3) Tj ET"),
         "<< /Type /Annot /Subtype /Link /Rect [20 300 120 320] /Border [0 0 0] /Dest [3 0 R /FitH 390] >>"});
    return path;
}

// One page (100 x 400) with a URI link reaching past its right edge and a text field of its own.
std::string joined_pdf(const std::string& name) {
    const std::string path = mergix_test::output_path(name);
    pdftest::write_raw_pdf(
        path,
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 400] /Contents 4 0 R /Annots [5 0 R 6 0 R] >>",
         pdftest::stream("0 0 1 rg 10 10 80 380 re f"),
         "<< /Type /Annot /Subtype /Link /Rect [10 10 150 30] /A << /S /URI /URI (https://j.example/) >> >>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (j) /Rect [10 50 90 70] >>"});
    return path;
}

std::string num(const QJsonValue& v) {
    const double d = std::round(v.toDouble() * 100) / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%g", d == 0 ? 0.0 : d);
    return text;
}

std::string numbers(const QJsonValue& v) {
    std::string out;
    for (const QJsonValue& item : v.toArray()) {
        out += (out.empty() ? "" : " ") + (item.isDouble() ? num(item)
                                           : item.isNull() ? "null"
                                                           : item.toString().toStdString());
    }
    return out;
}

// An output read back through `qpdf --json`: per page, one line per annotation: its subtype, its field
// name, its rectangle, where a link goes ("-> 2 XYZ 110 390 0": page 2 of the output; "uri ..."; "nowhere"),
// its quad points; and "(P wrong)" when its /P is not the page that lists it.
struct read_back {
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> fields; // full names of the AcroForm's fields, with their page
};

read_back read_annotations(const std::string& path) {
    const std::string text = pdftest::output_of("qpdf --json " + pdftest::quoted(path));
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    const QJsonObject objects = json["qpdf"].toArray()[1].toObject();
    auto object = [&](const QJsonValue& ref) { return objects["obj:" + ref.toString()].toObject()["value"]; };
    auto resolved = [&](const QJsonValue& v) {
        return v.isString() && v.toString().endsWith(QStringLiteral(" R")) ? object(v) : v;
    };
    std::vector<QString> page_refs;
    for (const QJsonValue& p : json["pages"].toArray()) {
        page_refs.push_back(p.toObject()["object"].toString());
    }
    auto page_number = [&](const QJsonValue& ref) {
        for (std::size_t i = 0; i < page_refs.size(); ++i) {
            if (page_refs[i] == ref.toString()) {
                return std::to_string(i + 1);
            }
        }
        return std::string("?");
    };
    read_back out;
    for (const QString& ref : page_refs) {
        std::vector<std::string> lines;
        for (const QJsonValue& a : resolved(object(ref).toObject()["/Annots"]).toArray()) {
            const QJsonObject annot = resolved(a).toObject();
            std::string line = annot["/Subtype"].toString().mid(1).toStdString();
            if (annot.contains("/T")) {
                line += " " + annot["/T"].toString().mid(2).toStdString();
            }
            line += " [" + numbers(annot["/Rect"]) + "]";
            if (line.rfind("Link", 0) == 0) {
                const QJsonObject action = resolved(annot["/A"]).toObject();
                QJsonArray dest = resolved(annot["/Dest"]).toArray();
                if (action["/S"].toString() == "/GoTo") {
                    dest = resolved(action["/D"]).toArray();
                }
                if (action["/S"].toString() == "/URI") {
                    line += " uri " + action["/URI"].toString().mid(2).toStdString();
                } else if (!dest.isEmpty()) {
                    line += " -> " + page_number(dest[0]);
                    QJsonArray rest = dest;
                    rest.removeFirst();
                    line += " " + numbers(rest);
                } else {
                    line += " nowhere";
                }
            }
            if (annot.contains("/QuadPoints")) {
                line += " quads " + numbers(annot["/QuadPoints"]);
            }
            if (annot.contains("/P") && annot["/P"].toString() != ref) {
                line += " (P wrong)";
            }
            lines.push_back(line);
        }
        out.pages.push_back(lines);
    }
    for (const QJsonValue& f : json["acroform"].toObject()["fields"].toArray()) {
        out.fields.push_back(f.toObject()["fullname"].toString().toStdString() + "@" +
                             std::to_string(f.toObject()["pageposfrom1"].toInt()));
    }
    return out;
}

using lines = std::vector<std::string>;

// The annotations of marked.pdf's first page moved by (dx, dy), its link going to output page `to` (0:
// nowhere).
lines first_page(double dx, double dy, int to, const std::string& name = "name") {
    auto r = [&](double l, double b, double rr, double t) {
        return "[" + num(l + dx) + " " + num(b + dy) + " " + num(rr + dx) + " " + num(t + dy) + "]";
    };
    const std::string link =
        to ? " -> " + std::to_string(to) + " /XYZ " + num(10 + dx) + " " + num(390 + dy) + " 0"
           : std::string(" nowhere");
    return {"Link " + r(20, 300, 120, 320) + link,
            "Widget " + name + " " + r(20, 200, 220, 230),
            "Link " + r(20, 100, 120, 120) + " uri https://example.org/",
            "Text " + r(250, 350, 270, 370),
            "Popup " + r(300, 300, 400, 380),
            "Highlight " + r(20, 50, 120, 70) + " quads " + num(20 + dx) + " " + num(70 + dy) + " " +
                num(120 + dx) + " " + num(70 + dy) + " " + num(20 + dx) + " " + num(50 + dy) + " " +
                num(120 + dx) + " " + num(50 + dy)};
}

void expect_clean(const std::string& out) {
    EXPECT_TRUE(pdftest::qpdf_clean(out)) << out;
}

// The annotations that some page of `pdf` lists.
std::set<QPDFObjGen> annotations_on_pages(QPDF& pdf) {
    std::set<QPDFObjGen> listed;
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        if (QPDFObjectHandle annots = page.getKey("/Annots"); annots.isArray()) {
            for (QPDFObjectHandle a : annots.aitems()) {
                listed.insert(a.getObjGen());
            }
        }
    }
    return listed;
}

// The widgets that the AcroForm's fields hold but no page of `path` lists.
int widgets_on_no_page(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    const std::set<QPDFObjGen> listed = annotations_on_pages(pdf);
    int orphans = 0;
    std::function<void(QPDFObjectHandle, int)> walk = [&](QPDFObjectHandle field, int depth) {
        if (QPDFObjectHandle kids = field.getKey("/Kids"); kids.isArray() && depth < 32) {
            for (QPDFObjectHandle kid : kids.aitems()) {
                walk(kid, depth + 1);
            }
        } else if (!listed.count(field.getObjGen())) {
            ++orphans;
        }
    };
    if (QPDFObjectHandle fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields"); fields.isArray()) {
        for (QPDFObjectHandle field : fields.aitems()) {
            walk(field, 0);
        }
    }
    return orphans;
}

// The fields of the AcroForm that have no widget on any page of `path`.
int fields_with_no_widget(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    const std::set<QPDFObjGen> listed = annotations_on_pages(pdf);
    std::function<bool(QPDFObjectHandle, int)> shown = [&](QPDFObjectHandle field, int depth) {
        if (QPDFObjectHandle kids = field.getKey("/Kids"); kids.isArray() && depth < 32) {
            for (QPDFObjectHandle kid : kids.aitems()) {
                if (shown(kid, depth + 1)) {
                    return true;
                }
            }
            return false;
        }
        return listed.count(field.getObjGen()) > 0;
    };
    int empty = 0;
    if (QPDFObjectHandle fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields"); fields.isArray()) {
        for (QPDFObjectHandle field : fields.aitems()) {
            empty += !shown(field, 0);
        }
    }
    return empty;
}

} // namespace

TEST(CarriedAnnotations, AFormCopiedAgainIsOneFieldInEachCopyAndKeepsNoWidgetOffItsPage) {
    // Field "addr" has a widget on each of the two pages; on page 2 of the cropped form the widget of "addr"
    // and that of "solo" lie below the box the page shows.
    pagetools_test::clean_test_folder();
    const auto form = [](const std::string& name, const std::string& crop2) {
        const std::string path = mergix_test::output_path(name);
        const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R ";
        pdftest::write_raw_pdf(
            path, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 9 0 R] >> >>",
                   "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page + "/Annots [7 0 R] >>",
                   page + crop2 + "/Annots [8 0 R 10 0 R] >>", pdftest::stream("0 g 20 20 40 40 re f"),
                   "<< /FT /Tx /T (addr) /V (x) /Kids [7 0 R 8 0 R] >>",
                   "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [20 300 220 330] /F 4 /P 3 0 R >>",
                   "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [20 100 220 130] /F 4 /P 4 0 R >>",
                   "<< /FT /Tx /T (solo) /Kids [10 0 R] >>",
                   "<< /Type /Annot /Subtype /Widget /Parent 9 0 R /Rect [20 50 220 80] /F 4 /P 4 0 R >>"});
        return path;
    };
    const auto f = form("form.pdf", "");
    const auto cropped = form("cropped.pdf", "/CropBox [0 200 300 400] ");
    const auto plain = combine_test::labelled("L.pdf", "L", 4, "[0 0 300 400]");
    const auto j = joined_pdf("J.pdf");
    struct row {
        const char* name;
        mergix::job job;
        lines fields; // sorted
    };
    const auto page_tool = [](const char* pages, const std::string& in) {
        mergix::page_tool_settings settings;
        settings.option = mergix::page_option::select;
        settings.pages = pages;
        return mergix::page_tool_job(settings, {q(in)});
    };
    const auto combine = [](combine_operation op, const QStringList& inputs) {
        combine_settings s;
        s.operation = op;
        s.after = "1";
        return mergix::combine_job(s, inputs);
    };
    const std::vector<row> rows = {
        {"select twice",
         page_tool("1-2,1-2", f),
         {"addr@1", "addr@2", "addr_2@3", "addr_2@4", "solo@2", "solo_2@4"}},
        {"select again", page_tool("1,2,1", f), {"addr@1", "addr@2", "addr_2@3", "solo@2"}},
        {"combine twice",
         combine(combine_operation::combine, files({f, f})),
         {"addr@1", "addr@2", "addr_2@3", "addr_2@4", "solo@2", "solo_2@4"}},
        // A shorter file starts again beside the longer one's pages: F1 L1 F2 L2 F1 L3 F2 L4.
        {"interleave",
         combine(combine_operation::interleave, files({f, plain})),
         {"addr@1", "addr@3", "addr_2@5", "addr_2@7", "solo@3", "solo_2@7"}},
        // The inserted copy is a form of its own beside the pages around it.
        {"insert into itself",
         combine(combine_operation::insert, files({f, f})),
         {"addr@1", "addr@4", "addr_2@2", "addr_2@3", "solo@4", "solo_2@3"}},
        // Pages 1, 2, 1, 2 of the form laid out under the four pages placed on them.
        {"place",
         combine(combine_operation::place, files({f, plain})),
         {"addr@1", "addr@2", "addr_2@3", "addr_2@4", "solo@2", "solo_2@4"}},
        // Widgets below the shown box are left off the page and out of their fields, "solo" out of the form.
        {"join cropped", combine(combine_operation::join, files({cropped, j})), {"addr@1", "j@1", "j_2@2"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto run = pagetools_test::run_told(r.job, {true});
        ASSERT_TRUE(run.result.ok) << run.told.join("|").toStdString();
        const std::string out = run.result.outputs.front().toStdString();
        expect_clean(out);
        const read_back got = read_annotations(out);
        lines fields = got.fields;
        std::sort(fields.begin(), fields.end());
        EXPECT_EQ(fields, r.fields);
        for (const lines& page : got.pages) {
            for (const std::string& annot : page) {
                EXPECT_EQ(annot.find("(P wrong)"), std::string::npos) << annot;
            }
        }
        EXPECT_EQ(widgets_on_no_page(out), 0);
        EXPECT_EQ(fields_with_no_widget(out), 0);
    }
    // The links of a copy go to the pages of the same copy, and to a page's first copy where it has none.
    const auto m = marked_pdf("marked.pdf");
    const auto run = pagetools_test::run_told(page_tool("1-2,1-2,1", m));
    ASSERT_TRUE(run.result.ok) << run.told.join("|").toStdString();
    const read_back got = read_annotations(run.result.outputs.front().toStdString());
    ASSERT_EQ(got.pages.size(), 5u);
    EXPECT_EQ(got.pages[2].front(), "Link [20 300 120 320] -> 4 /XYZ 10 390 0");
    EXPECT_EQ(got.pages[3].front(), "Link [20 300 120 320] -> 3 /Fit");
    EXPECT_EQ(got.pages[4].front(), "Link [20 300 120 320] -> 2 /XYZ 10 390 0");
}

TEST(CarriedAnnotations, JoinMovesThePagesAnnotationsWithThemAndLinksFollowTheirPages) {
    const auto m = marked_pdf("marked.pdf");
    const auto j = joined_pdf("J.pdf");
    combine_settings s;
    s.operation = combine_operation::join;
    s.side = mergix::join_side::left;
    const auto r = combine_test::run(mergix::combine_job(s, files({m, j})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = mergix::combine_output(q(m), QStringLiteral("_Join_left.pdf")).toStdString();
    expect_clean(out);
    const read_back got = read_annotations(out);
    ASSERT_EQ(got.pages.size(), 3u);
    // Every page: the joined page's link (cut to its page) and field at the left (a field of its own on each
    // page), the input page moved 100 to the right with its popup reaching past it; the square outside page 2
    // is left out.
    lines p1 = {"Link [10 10 100 30] uri https://j.example/", "Widget j [10 50 90 70]"};
    for (const auto& l : first_page(100, 0, 2)) {
        p1.push_back(l);
    }
    EXPECT_EQ(got.pages[0], p1);
    EXPECT_EQ(got.pages[1], (lines{"Link [10 10 100 30] uri https://j.example/", "Widget j_2 [10 50 90 70]",
                                   "Link [120 300 220 320] -> 1 /Fit"}));
    EXPECT_EQ(got.pages[2], (lines{"Link [10 10 100 30] uri https://j.example/", "Widget j_3 [10 50 90 70]",
                                   "Link [120 300 220 320] -> 1 /FitH 390"}));
    EXPECT_EQ(got.fields, (lines{"j@1", "name@1", "j_2@2", "j_3@3"}));
}

// Each file joined goes out and closes before the next: the joined page, placed again into every output
// from its file that stays open, brings its annotations into each as into the first.
TEST(CarriedAnnotations, JoinOfSeveralFilesCarriesTheJoinedPageIntoEachOutput) {
    const auto a = marked_pdf("marked_a.pdf");
    const auto b = marked_pdf("marked_b.pdf");
    const auto j = joined_pdf("J.pdf");
    combine_settings s;
    s.operation = combine_operation::join;
    s.side = mergix::join_side::left;
    const auto r = combine_test::run(mergix::combine_job(s, files({a, b, j})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    std::vector<read_back> got;
    for (const auto& in : {a, b}) {
        const std::string out = mergix::combine_output(q(in), QStringLiteral("_Join_left.pdf")).toStdString();
        expect_clean(out);
        got.push_back(read_annotations(out));
    }
    ASSERT_EQ(got[0].pages.size(), 3u);
    EXPECT_EQ(got[0].pages[0].front(), "Link [10 10 100 30] uri https://j.example/");
    EXPECT_EQ(got[1].pages, got[0].pages);
    EXPECT_EQ(got[1].fields, got[0].fields);
}

TEST(CarriedAnnotations, AttachAndPlaceLayTheirPagesOutWithTheirAnnotations) {
    const auto m = marked_pdf("marked.pdf");
    const auto j = joined_pdf("J.pdf");
    {
        SCOPED_TRACE("attach");
        combine_settings s;
        s.operation = combine_operation::attach;
        s.horizontal = true;
        s.gutter = "0";
        const auto r = combine_test::run(mergix::combine_job(s, files({m, j})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const std::string out = r.result.outputs.front().toStdString();
        expect_clean(out);
        const read_back got = read_annotations(out);
        ASSERT_EQ(got.pages.size(), 3u);
        lines p1 = first_page(0, 0, 2);
        p1.push_back("Link [310 10 400 30] uri https://j.example/");
        p1.push_back("Widget j [310 50 390 70]");
        EXPECT_EQ(got.pages[0], p1);
        EXPECT_EQ(got.pages[1], (lines{"Link [20 300 120 320] -> 1 /Fit"}));
        EXPECT_EQ(got.fields, (lines{"name@1", "j@1"}));
    }
    {
        SCOPED_TRACE("place");
        combine_settings s;
        s.operation = combine_operation::place;
        s.plx = "10";
        s.ply = "10";
        s.scale = "50";
        s.unit = "pt";
        s.pages = "1";
        const auto r = combine_test::run(mergix::combine_job(s, files({m, j})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const std::string out = r.result.outputs.front().toStdString();
        expect_clean(out);
        const read_back got = read_annotations(out);
        ASSERT_EQ(got.pages.size(), 3u);
        lines p1 = first_page(0, 0, 2);
        p1.push_back("Link [15 15 60 25] uri https://j.example/");
        p1.push_back("Widget j [15 35 55 45]");
        EXPECT_EQ(got.pages[0], p1);
        EXPECT_EQ(got.pages[1], (lines{"Link [20 300 120 320] -> 1 /Fit"}));
        EXPECT_EQ(got.pages[2], (lines{"Link [20 300 120 320] -> 1 /FitH 390"}));
    }
}

TEST(CarriedAnnotations, OrientationSplitCopiesUprightPagesAndTurnsTheAnnotationsOfTurnedOnes) {
    pagetools_test::clean_test_folder();
    const auto m = marked_pdf("in.pdf", 90);
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::split;
    settings.pages = "PL";
    const auto r = pagetools_test::run_told(mergix::page_tool_job(settings, {q(m)}));
    ASSERT_EQ(r.told.size(), 1) << r.told.join("|").toStdString();
    const std::string folder = mergix::split_folder(q(m)).toStdString();
    const std::string portrait = folder + "/in_Portrait.pdf";
    const std::string landscape = folder + "/in_Landscape.pdf";
    expect_clean(portrait);
    expect_clean(landscape);
    // Pages 1 and 3, as the range split copies them: page 2 is not there, page 1 is.
    const read_back up = read_annotations(portrait);
    ASSERT_EQ(up.pages.size(), 2u);
    EXPECT_EQ(up.pages[0], first_page(0, 0, 0));
    EXPECT_EQ(up.pages[1], (lines{"Link [20 300 120 320] -> 1 /FitH 390"}));
    EXPECT_EQ(up.fields, (lines{"name@1"}));
    // Page 2, turned a quarter clockwise onto a 400 x 300 page: (x, y) lands at (y, 300 - x).
    const read_back turned = read_annotations(landscape);
    ASSERT_EQ(turned.pages.size(), 1u);
    EXPECT_EQ(turned.pages[0], (lines{"Link [300 180 320 280] nowhere"}));
    EXPECT_EQ(pagetools_test::page_sizes(landscape), "400 x 300");

    // A turned page among upright ones: the links between them go both ways, the place on the turned page
    // turned with it ((x, y) lands at (y, 400 - x) of a 350 x 400 page).
    const auto mixed = marked_pdf("mixed.pdf", 90, "[0 0 400 350]");
    const auto again = pagetools_test::run_told(mergix::page_tool_job(settings, {q(mixed)}));
    ASSERT_EQ(again.told.size(), 1) << again.told.join("|").toStdString();
    const read_back all =
        read_annotations(mergix::split_folder(q(mixed)).toStdString() + "/mixed_Portrait.pdf");
    ASSERT_EQ(all.pages.size(), 3u);
    lines first = first_page(0, 0, 2);
    first[0] = "Link [20 300 120 320] -> 2 /XYZ 390 390 0";
    EXPECT_EQ(all.pages[0], first);
    EXPECT_EQ(all.pages[1], (lines{"Link [300 280 320 380] -> 1 /Fit"}));
    EXPECT_EQ(all.pages[2], (lines{"Link [20 300 120 320] -> 1 /FitH 390"}));
}

TEST(CarriedAnnotations, TheRangeSplitKeepsThemAsTheOrientationSplitDoes) {
    pagetools_test::clean_test_folder();
    const auto m = marked_pdf("in.pdf");
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::split;
    settings.pages = "1-2,3-3";
    const auto r = pagetools_test::run_told(mergix::page_tool_job(settings, {q(m)}));
    ASSERT_EQ(r.told.size(), 1) << r.told.join("|").toStdString();
    const std::string folder = mergix::split_folder(q(m)).toStdString();
    expect_clean(folder + "/in_1-2.pdf");
    expect_clean(folder + "/in_3-3.pdf");
    const read_back a = read_annotations(folder + "/in_1-2.pdf");
    ASSERT_EQ(a.pages.size(), 2u);
    EXPECT_EQ(a.pages[0], first_page(0, 0, 2));
    EXPECT_EQ(a.pages[1], (lines{"Link [20 300 120 320] -> 1 /Fit", "Square [320 420 340 440]"}));
    EXPECT_EQ(read_annotations(folder + "/in_3-3.pdf").pages,
              (std::vector<lines>{{"Link [20 300 120 320] nowhere"}}));
}

TEST(CarriedAnnotations, ToolsThatCopyWholePagesKeepEveryAnnotationAndField) {
    pagetools_test::clean_test_folder();
    const auto m = marked_pdf("in.pdf");
    const lines second = {"Link [20 300 120 320] -> 1 /Fit", "Square [320 420 340 440]"};
    auto third = [](int to) {
        return lines{"Link [20 300 120 320] -> " + std::to_string(to) + " /FitH 390"};
    };
    auto second_to = [](int to) {
        return lines{"Link [20 300 120 320] -> " + std::to_string(to) + " /Fit", "Square [320 420 340 440]"};
    };
    auto page_tool = [&](mergix::page_option option, const char* pages) {
        mergix::page_tool_settings s;
        s.option = option;
        s.pages = pages;
        return mergix::page_tool_job(s, {q(m)});
    };
    combine_settings combine;
    mergix::blank_page_settings blanks;
    blanks.fblanks = "1";
    struct row {
        std::string name;
        mergix::job job;
        std::vector<lines> expected;
        std::vector<std::string> fields;
    };
    const std::vector<row> rows = {
        {"select",
         page_tool(mergix::page_option::select, "3,1"),
         {third(2), first_page(0, 0, 0)},
         {"name@2"}},
        {"reverse",
         page_tool(mergix::page_option::reverse, ""),
         {third(3), second_to(3), first_page(0, 0, 2)},
         {"name@3"}},
        {"blank pages",
         mergix::blank_page_job(blanks, {q(m)}),
         {{}, first_page(0, 0, 3), second_to(2), third(2)},
         {"name@2"}},
        {"combine",
         mergix::combine_job(combine, files({m, m})),
         {first_page(0, 0, 2), second, third(1), first_page(0, 0, 5, "name_2"), second_to(4), third(4)},
         {"name@1", "name_2@4"}},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        const auto r = combine_test::run(rw.job, {true});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const std::string out = r.result.outputs.front().toStdString();
        expect_clean(out);
        const read_back got = read_annotations(out);
        EXPECT_EQ(got.pages, rw.expected);
        EXPECT_EQ(got.fields, rw.fields);
    }
}

TEST(CarriedAnnotations, ATurnedPagesFieldShowsTurnedAsTheViewerShowedItInTheInput) {
    pagetools_test::clean_test_folder();
    const std::string in = mergix_test::output_path("in.pdf");
    // A field whose appearance is a blue bar with a black end, on a page turned a quarter.
    pdftest::write_raw_pdf(
        in,
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Rotate 90 /Contents 4 0 R /Annots [5 0 R] >>",
         pdftest::stream("0 g 20 20 40 40 re f"),
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (bar) /F 4 /Rect [50 200 250 260] /MK << /R 0 >> "
         "/AP << /N 6 0 R >> >>",
         pdftest::stream("0 0 1 rg 0 0 200 60 re f 0 g 0 0 30 60 re f",
                         " /Type /XObject /Subtype /Form /BBox [0 0 200 60]")});
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::split;
    settings.pages = "P";
    const auto r = pagetools_test::run_told(mergix::page_tool_job(settings, {q(in)}));
    ASSERT_EQ(r.told.size(), 1) << r.told.join("|").toStdString();
    const std::string out = mergix::split_folder(q(in)).toStdString() + "/in_Landscape.pdf";
    expect_clean(out);
    const read_back got = read_annotations(out);
    EXPECT_EQ(got.pages, (std::vector<lines>{{"Widget bar [200 50 260 250]"}}));
    EXPECT_EQ(got.fields, (lines{"bar@1"}));
    // The widget's own rotation turns with the page, for a viewer that draws its appearance anew.
    QPDF pdf;
    pdf.processFile(out.c_str());
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    QPDFObjectHandle widget = page.getKey("/Annots").getArrayItem(0);
    EXPECT_EQ(widget.getKey("/MK").getKey("/R").getIntValue(), 270);
    const pdftest::Pixmap shown = pdftest::render(in, 1, 36);
    const pdftest::Pixmap turned = pdftest::render(out, 1, 36);
    ASSERT_EQ(shown.width, turned.width);
    ASSERT_EQ(shown.height, turned.height);
    EXPECT_LT(pdftest::mismatch(shown, turned), 0.002);
}

TEST(CarriedAnnotations, OddAnnotationsOfALaidOutPageGoOrStayWithoutHarm) {
    // Items that are no annotation, a rectangle that is no rectangle, quad points that are not pairs, a link
    // written in the array itself (to its own page, with a place left open), a popup that is its own
    // parent, a reply to a square that lies outside the page.
    const std::string odd = mergix_test::output_path("odd.pdf");
    pdftest::write_raw_pdf(
        odd,
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R /Annots [(junk) null 5 0 R "
         "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [3 0 R /XYZ null 300 null] >> 6 0 R 7 0 R "
         "8 0 R 9 0 R] >>",
         pdftest::stream("0 g 10 10 50 50 re f"), "<< /Type /Annot /Subtype /Text /Rect (abc) >>",
         "<< /Type /Annot /Subtype /Highlight /Rect [20 20 40 40] /QuadPoints [20 40 40] >>",
         "<< /Type /Annot /Subtype /Popup /Rect [50 50 60 60] /Parent 7 0 R >>",
         "<< /Type /Annot /Subtype /Square /Rect [500 500 510 510] >>",
         "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /IRT 8 0 R >>"});
    const auto j = joined_pdf("J.pdf");
    combine_settings s;
    s.operation = combine_operation::join;
    s.side = mergix::join_side::left;
    const auto r = combine_test::run(mergix::combine_job(s, files({odd, j})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = r.result.outputs.front().toStdString();
    expect_clean(out);
    QPDF pdf;
    pdf.processFile(out.c_str());
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    QPDFObjectHandle reply = page.getKey("/Annots").getArrayItem(5);
    EXPECT_FALSE(reply.hasKey("/IRT")); // the square it answered is not on the page
    EXPECT_EQ(read_annotations(out).pages,
              (std::vector<lines>{{"Link [10 10 100 30] uri https://j.example/", "Widget j [10 50 90 70]",
                                   "Link [100 0 110 10] -> 1 /XYZ null 300 null", "Highlight [120 20 140 40]",
                                   "Popup [150 50 160 60]", "Text [200 100 220 120]"}}));
}

TEST(CarriedAnnotations, AFieldKeepsOnlyTheWidgetsOfThePagesThatGoWithIt) {
    // Field "addr" has a widget on page 1 (turned a quarter) and, through "sub", one on page 2; neither
    // widget names its page.
    pagetools_test::clean_test_folder();
    const std::string in = mergix_test::output_path("in.pdf");
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 6 0 R ";
    pdftest::write_raw_pdf(
        in, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>",
             "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", page + "/Rotate 90 /Annots [8 0 R] >>",
             page + "/Annots 10 0 R >>", page + ">>", pdftest::stream("0 g 20 20 40 40 re f"),
             "<< /FT /Tx /T (addr) /V (x) /Kids [8 0 R 9 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [20 200 220 230] /F 4 >>",
             "<< /T (sub) /Parent 7 0 R /Kids [11 0 R] >>", "[11 0 R]",
             "<< /Type /Annot /Subtype /Widget /Parent 9 0 R /Rect [20 100 220 130] /F 4 >>"});
    struct row {
        mergix::page_option option;
        const char* pages;
        std::vector<std::string> outputs;
        std::vector<lines> fields;
    };
    const std::vector<row> rows = {
        {mergix::page_option::select, "1", {"in_Selected.pdf"}, {{"addr@1"}}},
        {mergix::page_option::select, "1,1,2", {"in_Selected.pdf"}, {{"addr@1", "addr_2@2", "addr.sub@3"}}},
        {mergix::page_option::remove, "1", {"in_Deleted.pdf"}, {{"addr.sub@1"}}},
        {mergix::page_option::split,
         "PL",
         {"Pages from in/in_Portrait.pdf", "Pages from in/in_Landscape.pdf"},
         {{"addr.sub@1"}, {"addr@1"}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.pages));
        mergix::page_tool_settings settings;
        settings.option = r.option;
        settings.pages = r.pages;
        const auto run = pagetools_test::run_told(mergix::page_tool_job(settings, {q(in)}), {true});
        for (std::size_t i = 0; i < r.outputs.size(); ++i) {
            const std::string out = mergix_test::output_path(r.outputs[i]);
            expect_clean(out);
            EXPECT_EQ(read_annotations(out).fields, r.fields[i]) << run.told.join("|").toStdString();
            EXPECT_EQ(widgets_on_no_page(out), 0) << r.outputs[i];
        }
    }
}

TEST(CarriedAnnotations, AnAppearanceSharedByPagesTurnedOtherwiseShowsOnEachAsThatPageShowsIt) {
    // One appearance (a blue bar with a black end) for a square on page 1, turned a quarter, and on page 2,
    // upright, as producers share the looks of their check boxes and stamps.
    const std::string in = mergix_test::output_path("shared.pdf");
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R ";
    pdftest::write_raw_pdf(
        in, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
             page + "/Rotate 90 /Annots [6 0 R] >>", page + "/Annots [7 0 R] >>", pdftest::stream(""),
             "<< /Type /Annot /Subtype /Square /Rect [50 200 250 260] /AP << /N 8 0 R >> >>",
             "<< /Type /Annot /Subtype /Square /Rect [50 200 250 260] /AP << /N 8 0 R >> >>",
             pdftest::stream("0 0 1 rg 0 0 200 60 re f 0 g 0 0 30 60 re f",
                             " /Type /XObject /Subtype /Form /BBox [0 0 200 60]")});
    const auto j = joined_pdf("J.pdf");
    combine_settings s;
    s.operation = combine_operation::join;
    s.side = mergix::join_side::left;
    const auto r = combine_test::run(mergix::combine_job(s, files({in, j})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = r.result.outputs.front().toStdString();
    expect_clean(out);
    // Each page of the input, as shown, beside the 100 pt wide joined page.
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const pdftest::Pixmap shown = pdftest::render(in, p, 36);
        const pdftest::Pixmap joined = pdftest::render(out, p, 36);
        ASSERT_EQ(joined.width, shown.width + 50);
        ASSERT_EQ(joined.height, shown.height);
        int differ = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                differ += std::abs(shown.gray(x, y) - joined.gray(x + 50, y)) > 64;
            }
        }
        EXPECT_LT(differ, shown.width * shown.height / 500);
    }
}

TEST(CarriedAnnotations, AFieldWithoutAnAppearanceShowsItsTextTurnedWithItsPage) {
    // A text field with a value and no appearance, on a page turned a quarter: the viewer draws its text
    // along the page, and must do so on the upright copy as well.
    pagetools_test::clean_test_folder();
    const std::string in = mergix_test::output_path("in.pdf");
    pdftest::write_raw_pdf(
        in, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 12 Tf 0 g) /DR << /Font "
             "<< /Helv 5 0 R >> >> >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Rotate 90 /Annots [4 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Annotated) /DA (/Helv 12 Tf 0 g) /F 4 "
             "/Rect [50 200 250 230] >>",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::split;
    settings.pages = "PL";
    const auto r = pagetools_test::run_told(mergix::page_tool_job(settings, {q(in)}));
    ASSERT_EQ(r.told.size(), 1) << r.told.join("|").toStdString();
    const std::string out = mergix::split_folder(q(in)).toStdString() + "/in_Landscape.pdf";
    expect_clean(out);
    // Where the text's ink lies: left, top, right, bottom.
    auto ink = [](const pdftest::Pixmap& p) {
        std::array<int, 4> box{p.width, p.height, -1, -1};
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (p.gray(x, y) < 128) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                           std::max(box[3], y)};
                }
            }
        }
        return box;
    };
    const std::array<int, 4> shown = ink(pdftest::render(in, 1, 72));
    const std::array<int, 4> turned = ink(pdftest::render(out, 1, 72));
    ASSERT_GT(shown[3] - shown[1], 40) << "the text runs down the turned page";
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(turned[i], shown[i], 3) << i;
    }
}

TEST(CarriedAnnotations, FieldsOfSeveralFilesKeepTheFontsTheirTextIsSetIn) {
    // Two forms, each naming the font of its fields in its own AcroForm resources; the second file also
    // asks viewers to draw its fields anew.
    auto form = [](const std::string& name, const std::string& font, const std::string& base,
                   const std::string& more) {
        const std::string path = mergix_test::output_path(name);
        pdftest::write_raw_pdf(
            path, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/" + font +
                       " 12 Tf 0 g) /DR << /Font << /" + font + " 5 0 R >> >>" + more + " >> >>",
                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [4 0 R] >>",
                   "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + font + ") /V (text) /DA (/" + font +
                       " 12 Tf 0 g) /F 4 /Rect [50 200 250 230] >>",
                   "<< /Type /Font /Subtype /Type1 /BaseFont /" + base + " >>"});
        return path;
    };
    const std::string a = form("a.pdf", "Helv", "Helvetica", "");
    const std::string b = form("b.pdf", "TiRo", "Times-Roman", " /NeedAppearances true");
    const auto r = combine_test::run(mergix::combine_job(combine_settings{}, files({a, b})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = r.result.outputs.front().toStdString();
    expect_clean(out);
    QPDF pdf;
    pdf.processFile(out.c_str());
    QPDFObjectHandle form_dict = pdf.getRoot().getKey("/AcroForm");
    QPDFObjectHandle fonts = form_dict.getKey("/DR").getKey("/Font");
    ASSERT_TRUE(fonts.isDictionary());
    EXPECT_EQ(fonts.getKey("/Helv").getKey("/BaseFont").getName(), "/Helvetica");
    EXPECT_EQ(fonts.getKey("/TiRo").getKey("/BaseFont").getName(), "/Times-Roman");
    EXPECT_TRUE(form_dict.getKey("/NeedAppearances").isBool() &&
                form_dict.getKey("/NeedAppearances").getBoolValue());
    EXPECT_EQ(
        pdftest::run_command("pdftoppm -r 18 -f 2 -l 2 " + pdftest::quoted(out) + " 2>&1 >/dev/null").output,
        "");
}

TEST(CarriedAnnotations, AFieldThatHoldsItselfAmongItsKidsIsCopiedAtOnce) {
    // A damaged form: field "loop" holds its widget on page 1 and field "q", which lists itself twice among
    // its kids beside its widget on page 2.
    pagetools_test::clean_test_folder();
    const std::string in = mergix_test::output_path("in.pdf");
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] ";
    pdftest::write_raw_pdf(in,
                           {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>",
                            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page + "/Annots [6 0 R] >>",
                            page + "/Annots [7 0 R] >>", "<< /FT /Tx /T (loop) /Kids [8 0 R 6 0 R] >>",
                            "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [20 200 220 230] >>",
                            "<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [20 100 220 130] >>",
                            "<< /T (q) /Parent 5 0 R /Kids [8 0 R 8 0 R 7 0 R] >>"});
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::select;
    settings.pages = "1";
    const auto r = pagetools_test::run_told(mergix::page_tool_job(settings, {q(in)}));
    ASSERT_EQ(r.told.size(), 1) << r.told.join("|").toStdString();
    const std::string out = mergix_test::output_path("in_Selected.pdf");
    expect_clean(out);
    EXPECT_EQ(read_annotations(out).pages, (std::vector<lines>{{"Widget [20 200 220 230]"}}));
}

namespace {

// A one-page form (300 x 400) whose AcroForm resources name `base` /F1, with the form-level /DA `form_da`
// and a text field "own" that has a /DA of its own and one, "form", that takes the form's; viewers draw
// them anew (no appearances). `more` goes into the AcroForm.
std::string font_form(const std::string& name, const std::string& base,
                      const std::string& form_da = "/F1 24 Tf 0 g", const std::string& more = "") {
    const std::string path = mergix_test::output_path(name);
    pdftest::write_raw_pdf(
        path, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (" + form_da +
                   ") /NeedAppearances true /DR << /Font << /F1 4 0 R >> >>" + more + " >> >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [5 0 R 6 0 R] >>",
               "<< /Type /Font /Subtype /Type1 /BaseFont /" + base + " /Encoding /WinAnsiEncoding >>",
               "<< /Type /Annot /Subtype /Widget /FT /Tx /T (own) /V (Hamburg) /DA (/F1 24 Tf 0 g) /F 4 "
               "/Rect [20 300 280 340] /P 3 0 R >>",
               "<< /Type /Annot /Subtype /Widget /FT /Tx /T (form) /V (Hamburg) /F 4 /Rect [20 200 280 240] "
               "/P 3 0 R >>"});
    return path;
}

// The pixels of `got` from column `x0` on that differ from those of `want`.
int differing(const pdftest::Pixmap& got, int x0, const pdftest::Pixmap& want) {
    int differ = 0;
    for (int y = 0; y < want.height && y < got.height; ++y) {
        for (int x = 0; x < want.width && x0 + x < got.width; ++x) {
            differ += std::abs(got.gray(x0 + x, y) - want.gray(x, y)) > 64;
        }
    }
    return differ;
}

// The output's fields as qpdf reads them: full name, the /DA each takes (its own or inherited, the form's
// last) and the font that /DA names in the AcroForm's resources.
std::vector<std::string> field_fonts(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    QPDFAcroFormDocumentHelper form(pdf);
    QPDFObjectHandle fonts = pdf.getRoot().getKey("/AcroForm").getKey("/DR").getKey("/Font");
    std::vector<std::string> out;
    for (QPDFFormFieldObjectHelper field : form.getFormFields()) {
        const std::string da = field.getDefaultAppearance();
        std::string font = "?";
        if (const auto slash = da.find('/'); slash != std::string::npos) {
            const std::string name = da.substr(slash, da.find(' ', slash) - slash);
            if (QPDFObjectHandle f = fonts.getKey(name); f.isDictionary()) {
                font = f.getKey("/BaseFont").getName().substr(1);
            }
        }
        out.push_back(field.getFullyQualifiedName() + ": " + da + " = " + font);
    }
    return out;
}

std::string render_errors(const std::string& path) {
    return pdftest::run_command("pdftoppm -r 18 " + pdftest::quoted(path) + " 2>&1 >/dev/null").output;
}

} // namespace

TEST(CarriedAnnotations, FormsOfSeveralFilesKeepTheFontsOfTheirOwnResourcesAndForm) {
    // Both files call their font /F1: Courier in the first, Times-Bold in the second; each has a field that
    // sets its text by the form's /DA.
    pagetools_test::clean_test_folder();
    const std::string a = font_form("a.pdf", "Courier");
    const std::string b = font_form("b.pdf", "Times-Bold", "/F1 24 Tf 0 g", " /Q 1");
    ASSERT_GT(differing(pdftest::render(a, 1), 0, pdftest::render(b, 1)), 200) << "the fonts show apart";
    for (const combine_operation operation :
         {combine_operation::combine, combine_operation::interleave, combine_operation::insert}) {
        SCOPED_TRACE(static_cast<int>(operation));
        combine_settings s;
        s.operation = operation;
        s.after = "1";
        const auto r = combine_test::run(mergix::combine_job(s, files({a, b})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const std::string out = r.result.outputs.front().toStdString();
        expect_clean(out);
        EXPECT_EQ(field_fonts(out),
                  (lines{"own: /F1 24 Tf 0 g = Courier", "form: /F1 24 Tf 0 g = Courier",
                         "own_2: /F1_2 24 Tf 0 g = Times-Bold", "form_2: /F1_2 24 Tf 0 g = Times-Bold"}));
        QPDF pdf;
        pdf.processFile(out.c_str());
        QPDFAcroFormDocumentHelper form(pdf);
        std::vector<int> quadding;
        for (QPDFFormFieldObjectHelper field : form.getFormFields()) {
            quadding.push_back(field.getQuadding());
        }
        EXPECT_EQ(quadding, (std::vector<int>{0, 0, 1, 1})) << "the second file's fields stay centred";
        EXPECT_EQ(render_errors(out), "");
        // Drawn anew by poppler, each page shows its fields as its own file did (the second one centred).
        EXPECT_LT(differing(pdftest::render(out, 1), 0, pdftest::render(a, 1)), 20);
        EXPECT_LT(differing(pdftest::render(out, 2), 0, pdftest::render(b, 1)), 20);
    }
}

TEST(CarriedAnnotations, JoinKeepsTheMainFilesFormAndRenamesTheJoinedCopies) {
    pagetools_test::clean_test_folder();
    const std::string main = font_form("main.pdf", "Times-Bold");
    const std::string joined = font_form("J.pdf", "Courier", "/F1 24 Tf 0 0 1 rg");
    combine_settings s;
    s.operation = combine_operation::join;
    s.side = mergix::join_side::left;
    const auto r = combine_test::run(mergix::combine_job(s, files({main, joined})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = mergix::combine_output(q(main), QStringLiteral("_Join_left.pdf")).toStdString();
    expect_clean(out);
    QPDF pdf;
    pdf.processFile(out.c_str());
    EXPECT_EQ(pdf.getRoot().getKey("/AcroForm").getKey("/DA").getStringValue(), "/F1 24 Tf 0 g");
    std::vector<std::string> fonts = field_fonts(out);
    std::sort(fonts.begin(), fonts.end());
    EXPECT_EQ(fonts, (lines{"form: /F1 24 Tf 0 g = Times-Bold", "form_2: /F1_2 24 Tf 0 0 1 rg = Courier",
                            "own: /F1 24 Tf 0 g = Times-Bold", "own_2: /F1_2 24 Tf 0 g = Courier"}));
    const read_back got = read_annotations(out);
    EXPECT_EQ(got.pages,
              (std::vector<lines>{{"Widget own_2 [20 300 280 340]", "Widget form_2 [20 200 280 240]",
                                   "Widget own [320 300 580 340]", "Widget form [320 200 580 240]"}}));
    EXPECT_EQ(render_errors(out), "");
    const pdftest::Pixmap page = pdftest::render(out, 1);
    EXPECT_LT(differing(page, 0, pdftest::render(joined, 1)), 20);
    EXPECT_LT(differing(page, 300, pdftest::render(main, 1)), 20);
}

TEST(CarriedAnnotations, AWidgetNamesThePageThatListsIt) {
    // Field "two" has a widget on each page, both naming page 1 as theirs; the widget of field "lost" on
    // page 2 names page 1 too.
    pagetools_test::clean_test_folder();
    const std::string in = mergix_test::output_path("in.pdf");
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] ";
    pdftest::write_raw_pdf(
        in, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 8 0 R] >> >>",
             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page + "/Annots [6 0 R] >>",
             page + "/Annots [7 0 R 8 0 R] >>", "<< /FT /Tx /T (two) /Kids [6 0 R 7 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [20 200 220 230] /P 3 0 R >>",
             "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [20 100 220 130] /P 3 0 R >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (lost) /Rect [20 300 220 330] /P 3 0 R >>"});
    const std::string other = font_form("other.pdf", "Courier");
    for (const combine_operation operation : {combine_operation::combine, combine_operation::join}) {
        SCOPED_TRACE(static_cast<int>(operation));
        combine_settings s;
        s.operation = operation;
        const auto r = combine_test::run(mergix::combine_job(s, files({in, other})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const std::string out =
            operation == combine_operation::join
                ? mergix::combine_output(q(in), QStringLiteral("_Join_left.pdf")).toStdString()
                : r.result.outputs.front().toStdString();
        expect_clean(out);
        const read_back got = read_annotations(out);
        ASSERT_GE(got.pages.size(), 2u);
        for (const auto& lines_of_page : got.pages) {
            for (const std::string& line : lines_of_page) {
                EXPECT_EQ(line.find("(P wrong)"), std::string::npos) << line;
            }
        }
    }
}

namespace {

// Page 1 runs JavaScript as it opens and holds a link that launches /bin/sh, a button that submits the form,
// an attached program and a rich media annotation; page 2 holds a link to a web page alone.
std::string actions_pdf(const std::string& name) {
    const std::string path = mergix_test::output_path(name);
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] ";
    pdftest::write_raw_pdf(
        path,
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>",
         "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 2 >>",
         page + "/Contents 4 0 R /AA << /O << /S /JavaScript /JS (app.alert\\(1\\)) >> >> "
                "/Annots [5 0 R 6 0 R 7 0 R 9 0 R] >>",
         pdftest::stream("0 0 1 rg 10 10 50 50 re f"),
         "<< /Type /Annot /Subtype /Link /Rect [20 300 120 320] /A << /S /Launch /F (/bin/sh) >> >>",
         "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (send) /Rect [20 200 120 230] /P 3 0 R "
         "/A << /S /SubmitForm /F << /FS /URL /F (https://example.org/collect) >> >> >>",
         "<< /Type /Annot /Subtype /FileAttachment /Rect [20 100 40 120] "
         "/FS << /Type /Filespec /F (run.exe) /EF << /F 8 0 R >> >> >>",
         pdftest::stream("MZ a program"), "<< /Type /Annot /Subtype /RichMedia /Rect [200 100 260 160] >>",
         page + "/Contents 11 0 R /Annots [12 0 R] >>", pdftest::stream("1 0 0 rg 10 10 50 50 re f"),
         "<< /Type /Annot /Subtype /Link /Rect [20 300 120 320] /A << /S /URI /URI (https://example.org/) >> "
         ">>"});
    return path;
}

} // namespace

// Select, reverse, combine, split and blank pages copy the pages whole, actions and embedded files too, as
// the join carries a page's annotations (not what the page runs as it opens) onto the page it lays it out
// on; the closing message says so once, naming the file. A web link alone is not told.
TEST(CarriedAnnotations, ActionsAndEmbeddedFilesThePagesCarryAreToldOnce) {
    pagetools_test::clean_test_folder();
    const std::string in = actions_pdf("actions.pdf");
    const std::string plain = actions_pdf("web.pdf");
    const QString whole =
        QStringLiteral("The pages of actions.pdf carry JavaScript, actions that start programs "
                       "or open files, form submissions and embedded files into the output.");
    const QString annotations =
        QStringLiteral("The pages of actions.pdf carry actions that start programs or "
                       "open files, form submissions and embedded files into the output.");
    const std::vector<std::string> kept_whole = {"/JavaScript",     "/Launch",      "/SubmitForm",
                                                 "/FileAttachment", "MZ a program", "/RichMedia"};
    const std::vector<std::string> kept_annotations = {"/Launch", "/SubmitForm", "/FileAttachment",
                                                       "MZ a program", "/RichMedia"};
    auto page_tool = [](mergix::page_option option, const char* pages, const std::string& file) {
        mergix::page_tool_settings s;
        s.option = option;
        s.pages = pages;
        return mergix::page_tool_job(s, {q(file)});
    };
    mergix::blank_page_settings blanks;
    blanks.fblanks = "1";
    combine_settings join;
    join.operation = combine_operation::join;
    join.side = mergix::join_side::left;
    struct row {
        std::string name;
        mergix::job job;
        QString told; // none: nothing is
        std::vector<std::string> kept;
    };
    const std::vector<row> rows = {
        {"select", page_tool(mergix::page_option::select, "2,1", in), whole, kept_whole},
        {"select the page of a web link", page_tool(mergix::page_option::select, "2", plain), {}, {}},
        {"reverse", page_tool(mergix::page_option::reverse, "", in), whole, kept_whole},
        {"split", page_tool(mergix::page_option::split, "1", in), whole, kept_whole},
        {"blank pages", mergix::blank_page_job(blanks, {q(in)}), whole, kept_whole},
        {"combine", mergix::combine_job(combine_settings{}, files({in, in})), whole, kept_whole},
        {"join", mergix::combine_job(join, files({in, joined_pdf("J.pdf")})), annotations, kept_annotations},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name);
        const auto r = pagetools_test::run_told(rw.job, {true});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const QString all = (r.told + QStringList{r.result.message}).join(QLatin1Char('\n'));
        EXPECT_EQ(all.count(QStringLiteral(" carry ")), rw.told.isEmpty() ? 0 : 1) << all.toStdString();
        if (rw.told.isEmpty()) {
            continue;
        }
        EXPECT_TRUE(all.contains(rw.told)) << all.toStdString();
        // The outputs keep them as they are.
        std::string text;
        for (const QString& out : r.result.outputs) {
            text += pdftest::output_of("qpdf --qdf --object-streams=disable " +
                                       pdftest::quoted(out.toStdString()) + " -");
        }
        for (const std::string& kept : rw.kept) {
            EXPECT_NE(text.find(kept), std::string::npos) << kept;
        }
    }
}
