// Fixtures of the single-copy tests: labelled input PDFs ("P1", "P2", ... on each page, with rotations set
// by qpdf), the words of an output page as pdftotext places them, and a look at folders.
#pragma once

#include "impose/single_settings.h"
#include "pdf/document.h"
#include "support/test_paths.h"

#include <QRegularExpression>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace single_test {

// The settings a run reads from `form`, which must pass.
inline mergix::single_settings typed(const mergix::single_form& form) {
    // A refused form is recorded with EXPECT, since a fatal ASSERT cannot be used in a function
    // that returns a value; the caller then goes on with default settings in a test that has
    // already failed.
    const mergix::result<mergix::single_settings> s = mergix::read_single_settings(form);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    return s ? *s : mergix::single_settings{};
}

// Width and height are those of the media box before /Rotate: {300, 200, 90} is shown 200 wide and
// 300 high.
struct page_spec {
    double w = 200;
    double h = 300;
    int rotate = 0; // /Rotate written into the page
};

// Starts from an empty folder, so that listing() can be compared with an exact set of names; a
// second call with the same name deletes what the first one held.
inline std::string fresh_folder(const std::string& name) {
    const std::filesystem::path folder = mergix_test::output_path(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// A PDF whose page i carries the word "P<i>" 30 pt high near its media box's lower-left corner.
inline void make_labelled(const std::string& path, const std::vector<page_spec>& pages) {
    const std::string plain = path + ".plain.pdf";
    {
        pdf::Document doc;
        // A failing ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(doc.create_new_pdf(plain).ok());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            ASSERT_TRUE(doc.append_page().ok());
            ASSERT_TRUE(doc.set_page_width(pages[i].w).ok());
            ASSERT_TRUE(doc.set_page_height(pages[i].h).ok());
            ASSERT_TRUE(doc.set_font("DejaVu Sans", 0x500, 30).ok());
            // Labels count from 1, so pages[0] carries "P1".
            ASSERT_TRUE(doc.write_text(20, 20, "P" + std::to_string(i + 1)).ok());
        }
        ASSERT_TRUE(doc.close_file().ok());
    }
    QPDF q;
    q.processFile(plain.c_str());
    auto all = QPDFPageDocumentHelper(q).getAllPages();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Relies on the file holding one page per spec, in the same order.
        if (pages[i].rotate != 0) {
            all[i].getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(pages[i].rotate));
        }
    }
    QPDFWriter w(q, path.c_str());
    w.write();
    // Removed only after the write, because qpdf reads objects from the plain file on demand; left
    // behind, it would show up in listing().
    std::filesystem::remove(plain);
}

inline std::vector<page_spec> same_pages(int n, double w = 200, double h = 300) {
    return std::vector<page_spec>(static_cast<std::size_t>(n), page_spec{w, h, 0});
}

// Returns stdout and stderr together and drops the exit status, so callers judge a command by its
// text; a pipe that cannot be opened gives an empty string.
inline std::string run(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    ::pclose(pipe);
    return out;
}

inline ::testing::AssertionResult qpdf_clean(const std::string& path) {
    const std::string out = run("qpdf --check '" + path + "'");
    // The success phrase must be present as well as no warning, so a qpdf that did not run at all
    // also fails. The path must hold no single quote.
    if (out.find("No syntax or stream encoding errors") == std::string::npos ||
        out.find("WARNING") != std::string::npos) {
        return ::testing::AssertionFailure() << "qpdf --check " << path << ":\n" << out;
    }
    return ::testing::AssertionSuccess();
}

// A word of a page, in the page's points from its lower-left corner.
struct word {
    std::string text;
    double left, bottom, right, top;
    double cx() const { return (left + right) / 2; }
    double cy() const { return (bottom + top) / 2; }
};

// pdftotext measures y downwards from the top, so yMax becomes the bottom: on a page 300 high,
// yMin 250 and yMax 280 give bottom 20 and top 50. A wrong page_height shifts every word
// vertically but leaves the count right.
inline std::vector<word> words_of(const std::string& path, int page, double page_height) {
    const std::string html = run("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                 std::to_string(page) + " '" + path + "' -");
    std::vector<word> out;
    // Words with a negative coordinate do not match and are left out; entities such as &amp; stay
    // escaped in the text.
    const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    auto it = re.globalMatch(QString::fromStdString(html));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({m.captured(5).toStdString(), m.captured(1).toDouble(),
                       page_height - m.captured(4).toDouble(), m.captured(3).toDouble(),
                       page_height - m.captured(2).toDouble()});
    }
    return out;
}

// Pages and media boxes as qpdf reads them.
struct pdf_facts {
    int pages = 0;
    std::vector<std::pair<double, double>> sizes;
    // A form drawn on several sheets counts once, which lets a test show that repeated copies
    // share one import.
    int forms = 0; // form XObjects in the file
};

inline pdf_facts facts_of(const std::string& path) {
    pdf_facts f;
    QPDF q;
    q.processFile(path.c_str());
    for (auto& page : QPDFPageDocumentHelper(q).getAllPages()) {
        // getAttribute also finds a box inherited from the page tree; the size is in the page's
        // own units, with /UserUnit not applied.
        const auto box = page.getAttribute("/MediaBox", false).getArrayAsRectangle();
        f.sizes.emplace_back(box.urx - box.llx, box.ury - box.lly);
        ++f.pages;
    }
    for (auto& object : q.getAllObjects()) {
        if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
            ++f.forms;
        }
    }
    return f;
}

// Takes files and subfolders of this level only, sorted because directory iteration has no set
// order.
inline std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace single_test
