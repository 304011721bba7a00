// A PDF/X file's output intent (its printing condition and the profile of the press) goes with its pages:
// kept where every input shares it, left out and said where they do not.
#include "combine_fixtures.h"
#include "impose/single_job.h"
#include "impose/ups_job.h"
#include "page_tools_fixture.h"
#include "pagetools/blank_page.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

using pagetools_test::q;

// `count` labelled pages named `name`, with an output intent of the condition `condition` whose profile
// holds `profile` (no real ICC data: what counts is that it goes along byte for byte).
std::string intent_pdf(const std::string& name, int count, const std::string& condition,
                       const std::string& profile) {
    const std::string plain = pdftest::labels_pdf("plain_" + name, count);
    QPDF pdf;
    pdf.processFile(plain.c_str());
    QPDFObjectHandle stream = pdf.newStream(profile);
    stream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
    QPDFObjectHandle intent =
        QPDFObjectHandle::parse("<< /Type /OutputIntent /S /GTS_PDFX /Info (" + condition +
                                ") /OutputConditionIdentifier (" + condition + ") >>");
    intent.replaceKey("/DestOutputProfile", stream);
    pdf.getRoot().replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));
    const std::string path = mergix_test::output_path(name);
    QPDFWriter w(pdf, path.c_str());
    w.write();
    return path;
}

// The condition and profile of the output intent of `path`; empty when it has none.
std::pair<std::string, std::string> intent_of(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
    if (!intents.isArray() || intents.getArrayNItems() != 1) {
        return {};
    }
    QPDFObjectHandle intent = intents.getArrayItem(0);
    const auto data = intent.getKey("/DestOutputProfile").getStreamData(qpdf_dl_all);
    return {intent.getKey("/OutputConditionIdentifier").getUTF8Value(),
            std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize())};
}

const std::string pdfx_xmp =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\" pdfxid:GTS_PDFXVersion=\"PDF/X-4\"/></rdf:RDF>"
    "</x:xmpmeta><?xpacket end=\"w\"?>";

// A PDF/X-4 file of `count` pages 220 x 320 pt turned by `rotate`, each with a bleed and a trim box and its
// label, the FOGRA39 intent of intent_pdf, GTS_PDFXVersion and /Trapped in /Info and the version in its
// XMP metadata; with `claims_pdfx` false the same file without the PDF/X entries and metadata.
std::string pdfx_pdf(const std::string& name, int count, bool claims_pdfx = true, int rotate = 0) {
    std::vector<pdftest::PageSpec> pages;
    for (int k = 1; k <= count; ++k) {
        pdftest::PageSpec p;
        p.media = "[0 0 220 320]";
        p.rotate = rotate;
        p.extra = " /BleedBox [5 5 215 315] /TrimBox [10 20 210 310]";
        p.content = "BT /F1 24 Tf 30 30 Td (P" + std::to_string(k) + ") Tj ET";
        pages.push_back(p);
    }
    const std::string plain = pdftest::pages_pdf("plain_" + name, pages);
    QPDF pdf;
    pdf.processFile(plain.c_str());
    QPDFObjectHandle profile = pdf.newStream("press profile");
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
    QPDFObjectHandle intent = QPDFObjectHandle::parse(
        "<< /Type /OutputIntent /S /GTS_PDFX /Info (FOGRA39) /OutputConditionIdentifier (FOGRA39) >>");
    intent.replaceKey("/DestOutputProfile", profile);
    pdf.getRoot().replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));
    if (claims_pdfx) {
        pdf.getTrailer().replaceKey("/Info",
                                    pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                        "<< /Title (Press) /GTS_PDFXVersion (PDF/X-4) /Trapped /False >>")));
        QPDFObjectHandle xmp = pdf.newStream(pdfx_xmp);
        xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        pdf.getRoot().replaceKey("/Metadata", xmp);
    }
    const std::string path = mergix_test::output_path(name);
    QPDFWriter w(pdf, path.c_str());
    w.write();
    return path;
}

// What a preflight reads of a file's PDF/X identity.
struct pdfx_facts {
    std::string version;     // /Info's GTS_PDFXVersion
    std::string trapped;     // /Info's /Trapped
    std::string xmp;         // the catalogue's /Metadata
    bool identified = false; // a trailer /ID of two strings
    bool intent = false;
    bool operator==(const pdfx_facts&) const = default;
};

pdfx_facts pdfx_of(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    pdfx_facts f;
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
        f.version =
            info.getKey("/GTS_PDFXVersion").isString() ? info.getKey("/GTS_PDFXVersion").getUTF8Value() : "";
        f.trapped = info.getKey("/Trapped").isName() ? info.getKey("/Trapped").getName() : "";
    }
    if (QPDFObjectHandle xmp = pdf.getRoot().getKey("/Metadata"); xmp.isStream()) {
        const auto data = xmp.getStreamData(qpdf_dl_all);
        f.xmp.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    QPDFObjectHandle id = pdf.getTrailer().getKey("/ID");
    f.identified = id.isArray() && id.getArrayNItems() == 2 && id.getArrayItem(0).isString() &&
                   id.getArrayItem(1).isString();
    f.intent = intent_of(path).first == "FOGRA39";
    return f;
}

// The media, bleed and trim boxes and the turn of every page.
std::vector<std::string> boxes_of(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    std::vector<std::string> out;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle dict = page.getObjectHandle();
        std::string boxes;
        for (const char* key : {"/MediaBox", "/BleedBox", "/TrimBox", "/Rotate"}) {
            boxes += dict.getKey(key).unparseResolved() + " ";
        }
        out.push_back(boxes);
    }
    return out;
}

} // namespace

// A PDF/X-4 file through every tool that writes its pages: the output is a PDF/X-4 file as its input was,
// its intent, version, trapping and metadata kept, with a file identifier of its own; blank pages added to
// it stand as their neighbours, with their bleed and trim boxes.
TEST(OutputIntent, APdfxFileStaysOneThroughEveryTool) {
    pagetools_test::clean_test_folder();
    const std::string a = pdfx_pdf("A.pdf", 2);
    const std::string b = pdfx_pdf("B.pdf", 1);
    mergix::ups_form ups;
    ups.unit = QStringLiteral("pt");
    ups.default_font = QStringLiteral("Helvetica");
    ups.auto_sheet = true;
    ups.columns = QStringLiteral("2");
    ups.rows = QStringLiteral("1");
    ups.cut_marks = ups.auto_rotate = ups.duplex = false;
    mergix::single_form single;
    single.unit = QStringLiteral("pt");
    single.default_font = QStringLiteral("Helvetica");
    single.sh_wd = single.sh_ht = single.prt_wd = single.prt_ht = QStringLiteral("700");
    single.rows = QStringLiteral("1");
    single.columns = QStringLiteral("2");
    single.auto_rotate = single.cut_marks = single.duplex = single.cut_stack = false;
    const auto ups_settings = mergix::read_ups_settings(ups);
    const auto single_settings = mergix::read_single_settings(single);
    ASSERT_TRUE(ups_settings && single_settings);
    struct tool {
        const char* name;
        mergix::job run;
        std::string output;
    };
    const tool tools[] = {
        {"select", mergix::page_tool_job({.option = mergix::page_option::select, .pages = "2"}, {q(a)}),
         "A_Selected.pdf"},
        {"split", mergix::page_tool_job({.option = mergix::page_option::split, .pages = "1"}, {q(a)}),
         "Pages from A/A_1-1.pdf"},
        {"combine", mergix::combine_job(mergix::combine_settings{}, combine_test::files({a, b})),
         "A_Combined.pdf"},
        {"n-up", mergix::ups_job(*ups_settings, {q(a)}), mergix::ups_output(q(a)).toStdString()},
        {"single copy", mergix::single_job(*single_settings, {q(a)}),
         mergix::single_output(q(a)).toStdString()},
        {"blank pages", mergix::blank_page_job({.fblanks = "1", .ablanks = "1", .pg_after = "1"}, {q(a)}),
         mergix::blank_page_output(q(a)).toStdString()},
    };
    const pdfx_facts expected{"PDF/X-4", "/False", pdfx_xmp, true, true};
    for (const tool& t : tools) {
        SCOPED_TRACE(t.name);
        const auto r = pagetools_test::run_told(t.run);
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString() << r.told.join('\n').toStdString();
        EXPECT_EQ(r.result.message.indexOf("PDF/X"), -1) << r.result.message.toStdString();
        const std::string out = t.output.front() == '/' ? t.output : mergix_test::output_path(t.output);
        ASSERT_TRUE(pdftest::qpdf_clean(out));
        EXPECT_EQ(pdfx_of(out), expected);
    }
    // A blank, page 1, a blank, page 2: each blank takes its neighbour's boxes.
    EXPECT_EQ(boxes_of(mergix::blank_page_output(q(a)).toStdString()),
              std::vector<std::string>(4, "[ 0 0 220 320 ] [ 5 5 215 315 ] [ 10 20 210 310 ] null "));
}

// A blank page beside a turned page takes its boxes as the page shows them: a press tool sees both stand
// alike.
TEST(OutputIntent, ABlankPageBesideATurnedPdfxPageTakesItsBoxesAsShown) {
    pagetools_test::clean_test_folder();
    for (const auto& [rotate, boxes] :
         {std::pair{90, "[ 0 0 320 220 ] [ 5 5 315 215 ] [ 20 10 310 210 ] null "},
          std::pair{180, "[ 0 0 220 320 ] [ 5 5 215 315 ] [ 10 10 210 300 ] null "},
          std::pair{-90, "[ 0 0 320 220 ] [ 5 5 315 215 ] [ 10 10 300 210 ] null "}}) {
        SCOPED_TRACE(rotate);
        const std::string in = pdfx_pdf("turned" + std::to_string(rotate + 90) + ".pdf", 1, true, rotate);
        const auto r = pagetools_test::run_told(mergix::blank_page_job({.lblanks = "1"}, {q(in)}));
        ASSERT_TRUE(r.result.ok) << r.told.join('\n').toStdString();
        const std::string out = mergix::blank_page_output(q(in)).toStdString();
        ASSERT_TRUE(pdftest::qpdf_clean(out));
        const std::vector<std::string> pages = boxes_of(out);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[1], boxes);
    }
}

// Files that share the intent but not the identity: the output keeps the intent, and the identity is left
// out and said, as a differing intent is.
TEST(OutputIntent, APdfxIdentityTheInputsDoNotShareIsLeftOutAndSaid) {
    pagetools_test::clean_test_folder();
    const std::string a = pdfx_pdf("A.pdf", 1);
    const std::string b = pdfx_pdf("B.pdf", 1, false);
    const auto r =
        combine_test::run(mergix::combine_job(mergix::combine_settings{}, combine_test::files({a, b})));
    ASSERT_TRUE(r.result.ok);
    EXPECT_TRUE(r.result.message.endsWith(
        "The PDF/X version and metadata of A.pdf were left out, since the other files do not share them."))
        << r.result.message.toStdString();
    const std::string out = mergix_test::output_path("A_Combined.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(pdfx_of(out), (pdfx_facts{"", "", "", false, true}));
}

TEST(OutputIntent, KeptThroughCombineSelectAndSplitWhereTheInputsShareIt) {
    pagetools_test::clean_test_folder();
    const std::pair<std::string, std::string> fogra{"FOGRA39", "press profile"};
    const std::string a = intent_pdf("A.pdf", 2, fogra.first, fogra.second);
    const std::string b = intent_pdf("B.pdf", 2, fogra.first, fogra.second);
    const auto combined =
        combine_test::run(mergix::combine_job(mergix::combine_settings{}, combine_test::files({a, b})));
    ASSERT_TRUE(combined.result.ok) << combined.result.message.toStdString();
    EXPECT_EQ(combined.result.message.toStdString().find("intent"), std::string::npos);
    const std::string out = mergix_test::output_path("A_Combined.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(intent_of(out), fogra);

    for (const auto& [option, output] : {std::pair{mergix::page_option::select, "A_Selected.pdf"},
                                         std::pair{mergix::page_option::split, "Pages from A/A_1-1.pdf"}}) {
        SCOPED_TRACE(output);
        const auto r =
            pagetools_test::run_told(mergix::page_tool_job({.option = option, .pages = "1"}, {q(a)}));
        ASSERT_TRUE(r.result.ok) << r.told.join('\n').toStdString();
        EXPECT_EQ(r.told.join('\n').indexOf("intent"), -1);
        EXPECT_EQ(intent_of(mergix_test::output_path(output)), fogra);
    }
}

TEST(OutputIntent, LeftOutAndSaidWhereTheInputsDisagree) {
    pagetools_test::clean_test_folder();
    const std::string a = intent_pdf("A.pdf", 1, "FOGRA39", "coated");
    const std::string b = intent_pdf("B.pdf", 1, "FOGRA52", "uncoated");
    const std::string plain = pdftest::labels_pdf("C.pdf", 1);
    for (const auto& [inputs, told] :
         {std::pair{
              combine_test::files({a, b}),
              "The output intent of A.pdf was left out, since the other files do not share it; the output "
              "intent of B.pdf was left out, since the other files do not share it."},
          std::pair{combine_test::files({a, plain}),
                    "The output intent of A.pdf was left out, since the other files do not share it."}}) {
        SCOPED_TRACE(told);
        const auto r = combine_test::run(mergix::combine_job(mergix::combine_settings{}, inputs));
        ASSERT_TRUE(r.result.ok);
        EXPECT_TRUE(r.result.message.endsWith(q(told))) << r.result.message.toStdString();
        const std::string out = mergix_test::output_path("A_Combined.pdf");
        ASSERT_TRUE(pdftest::qpdf_clean(out));
        EXPECT_EQ(intent_of(out), (std::pair<std::string, std::string>{}));
    }
}
