// A PDF/X file's output intent (its printing condition and the profile of the press) goes with its pages:
// kept where every input shares it, left out and said where they do not.
#include "combine_fixtures.h"
#include "page_tools_fixture.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"

#include <gtest/gtest.h>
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

} // namespace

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
