// Runs on many threads against the run on one: the same files byte for byte, the same error.txt and the same
// end; an output that fails in the middle of a run on many threads leaves no file behind; and the bar codes
// encoded ahead are always those of the run's own data, whatever the look-ahead offered.
#include "decode_barcode.h"
#include "generator/barcode_look_ahead.h"
#include "run_test_support.h"
#include "support/test_scopes.h"

#include <QDir>
#include <QScopeGuard>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <zint.h>

using namespace runtest;
using mergix::generator::barcode_key;
using mergix::generator::barcode_look_ahead;
using mergix::generator::barcode_symbol;
using mergix::generator::look_ahead_ended;

namespace {

constexpr int many = 6;

// Cards with texts, running numbers, random draws, a QR code and a Code 128 of them, an EAN 13 whose data
// one record spoils (a problem line), a record filter, two cards a sheet and output files of ten cards.
mergix::job_snapshot card_job(int records) {
    mergix::job_snapshot job = plain_job();
    job.m_layout = true;
    job.m_cols = "2";
    job.m_sheetx = "220";
    job.m_sheety = "90";
    job.m_orient = {0, 0};
    job.m_num_start = "100";
    job.m_pg_qty = QString::number(records);
    job.m_qty_per_file = "10";
    job.m_filter = "[name]<>N7";
    job.records.field_names = {"name", "ean"};
    for (int i = 1; i <= records; ++i) {
        job.records.rows.push_back({QStringLiteral("N%1").arg(i), i == 12 ? "40063813339X" : "400638133393"});
    }
    add_row(job, {"Variable", "code", "", "", "", "", "", "[name]-@@randomn{6}"});
    add_row(job, text_row("5", "70", "[code]"));
    add_row(job, text_row("5", "58", "No. [$number]"));
    add_row(job, {"QR Code", "5", "5", "LB", "0", "40", "2", "[code]|[$number]", "DejaVu Sans", "0,0,0",
                  "None,0 0 0 1"});
    add_row(job, {"Code 128", "50", "30", "LB", "0", "45", "15", "[$number]", "DejaVu Sans", "6,0,1",
                  "None,0 0 0 1"});
    add_row(job,
            {"EAN 13", "50", "5", "LB", "0", "45", "15", "[ean]", "DejaVu Sans", "6,0,1", "None,0 0 0 1"});
    return job;
}

// A card template alone in a folder of its own (what an earlier run of the test left there removed).
std::string fresh_template(const std::string& folder) {
    QDir(QString::fromStdString(mergix_test::output_path(folder))).removeRecursively();
    return template_pdf(folder + "/card.pdf", {{100, 80}});
}

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a run left in its folder: every file but the template, by name.
std::map<QString, QByteArray> files_beside(const std::string& tpl) {
    std::map<QString, QByteArray> files;
    const QDir folder(folder_of(tpl));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (name != "card.pdf") {
            files[name] = bytes_of(folder.filePath(name));
        }
    }
    return files;
}

} // namespace

TEST(RunThreads, ManyThreadsWriteWhatOneWrites) {
    const mergix::job_snapshot job = card_job(25);
    const std::string one = fresh_template("threads_one");
    const std::string all = fresh_template("threads_many");
    const run_outcome a = run_job(job, one, {}, 1, 7);
    const run_outcome b = run_job(job, all, {}, many, 7);
    EXPECT_EQ(a.message, "card_variable_1.pdf created with 1 errors. Please check error.txt for details.");
    EXPECT_EQ(b.message, a.message);
    EXPECT_EQ(b.status.cv, a.status.cv);

    const std::map<QString, QByteArray> from_one = files_beside(one);
    const std::map<QString, QByteArray> from_many = files_beside(all);
    ASSERT_EQ(from_one.size(), 4u); // three output files and error.txt
    for (const auto& [name, bytes] : from_one) {
        ASSERT_TRUE(from_many.count(name)) << name.toStdString();
        EXPECT_TRUE(bytes == from_many.at(name)) << name.toStdString() << " differs";
    }
    EXPECT_EQ(from_many.size(), from_one.size());
    const QStringList problems = lines_of(in_folder(all, "error.txt"));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith("Card 12 Line 6 : ")) << problems[0].toStdString();

    // The files are what they look like: N7 filtered out with its number used, and the QR code holding the
    // card's random code and number.
    const std::string first = in_folder(all, "card_variable_1.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(first));
    EXPECT_EQ(read_pages(first).size(), 5u);
    const std::string fourth = pdftest::page_text(first, 4);
    EXPECT_NE(fourth.find("N8-"), std::string::npos) << fourth;
    EXPECT_NE(fourth.find("No. 107"), std::string::npos) << fourth;
#ifdef MERGIX_HAVE_ZXING
    const std::string page1 = pdftest::page_text(first, 1);
    const std::size_t at = page1.find("N1-");
    ASSERT_NE(at, std::string::npos) << page1;
    const std::string code = page1.substr(at, page1.find(' ', at) - at);
    // The first card's QR code alone: 5 to 45 pt from the sheet's lower-left corner, 300 dpi.
    const pdftest::Pixmap page = pdftest::render(first, 1, 300);
    const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
    const int top = page.height - 200;
    EXPECT_EQ(mergix_test::decode_barcode(gray.data() + static_cast<std::size_t>(top) * page.width, 200, 200,
                                          page.width),
              QString::fromStdString(code + "\n100"));
#endif
}

// Ten thousand cards pass the 256 kB the PDF writer holds before its first write, which the disk refuses.
TEST(RunThreads, AnOutputThatFailsMidRunEndsTheRunAndLeavesNoFile) {
    constexpr int cards = 10000;
    mergix::job_snapshot job = card_job(cards);
    job.m_qty_per_file = "0";
    for (const int threads : {1, many}) {
        const std::string tpl = fresh_template("threads_full_" + std::to_string(threads));
        run_outcome out;
        {
            const mergix_test::file_size_limit limit(256 << 10);
            out = run_job(job, tpl, {}, threads, 7);
        }
        EXPECT_EQ(out.status.job_status, "ERROR") << threads;
        EXPECT_EQ(out.message,
                  "Unable to write " + folder_of(tpl) + "/card_variable.pdf : the file is too large.");
        EXPECT_LT(out.status.cv, cards) << threads;
        // Nothing is left that could pass for the output, and error.txt has its line.
        EXPECT_EQ(QDir(folder_of(tpl)).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"card.pdf", "error.txt"}))
            << threads;
        EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")).size(), 1) << threads;
    }
}

namespace {

barcode_key qr(const QString& data) {
    return {BARCODE_QRCODE, data, 0, 0};
}

void expect_drawn_alike(const barcode_symbol& got, const barcode_key& key) {
    const barcode_symbol& want = mergix::generator::encode_symbol(key);
    EXPECT_EQ(got.error(), want.error()) << key.data.toStdString();
    EXPECT_EQ(got.error_text(), want.error_text()) << key.data.toStdString();
    EXPECT_EQ(got.modules.text, want.modules.text);
    EXPECT_TRUE(got.modules.dark.rects() == want.modules.dark.rects()) << key.data.toStdString();
    EXPECT_EQ(got.encoded.vector.rects.size(), want.encoded.vector.rects.size());
}

// Waits for `done`, up to a minute: a loaded machine may keep a thread off its core for long.
template <typename F>
bool eventually(F done) {
    for (int i = 0; i < 60000 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace

TEST(BarcodeLookAhead, TheRunDrawsItsOwnDataWhateverThePassOffered) {
    barcode_look_ahead ahead(2, 64, 4);
    std::thread pass([&] {
        mergix::generator::barcode_source& source = ahead.pass_source();
        try {
            ahead.pass_card(1);
            source.symbol(1, qr("A"));
            ahead.pass_card(2);
            source.symbol(2, qr("B as the pass saw it"));
            ahead.pass_card(3); // the run meets a bar code here that the pass did not
            ahead.pass_card(4);
            source.symbol(4, qr("not on the run's card"));
            source.symbol(4, qr("D"));
            ahead.pass_card(5); // more symbols than the queue holds
            for (int i = 1; i <= 8; ++i) {
                source.symbol(5, qr(QStringLiteral("E%1").arg(i)));
            }
            ahead.pass_card(6);
            source.symbol(6, {BARCODE_EANX, "40063813339X", 0, 0});
        } catch (const look_ahead_ended&) {
        }
    });
    const std::vector<std::pair<int, barcode_key>> run = {{1, qr("A")},
                                                          {2, qr("B")},
                                                          {3, qr("C")},
                                                          {4, qr("D")},
                                                          {5, qr("E1")},
                                                          {5, qr("E2")},
                                                          {5, qr("E3")},
                                                          {5, qr("E4")},
                                                          {5, qr("E5")},
                                                          {5, qr("E6")},
                                                          {5, qr("E7")},
                                                          {5, qr("E8")},
                                                          {6, {BARCODE_EANX, "40063813339X", 0, 0}}};
    int card = 0;
    for (const auto& [at, key] : run) {
        if (at != card) {
            card = at;
            ahead.run_card(card);
        }
        const barcode_symbol* got = ahead.run_source().symbol(card, key);
        ASSERT_NE(got, nullptr);
        expect_drawn_alike(*got, key);
    }
    ahead.end();
    pass.join();
}

TEST(BarcodeLookAhead, ThePassKeepsItsDistanceAndStopsWhenTheRunEnds) {
    barcode_look_ahead ahead(1, 3);
    std::atomic<int> reached{0};
    std::atomic<bool> stopped{false};
    std::thread pass([&] {
        try {
            for (int card = 1;; ++card) {
                ahead.pass_card(card);
                reached = card;
            }
        } catch (const look_ahead_ended&) {
            stopped = true;
        }
    });
    EXPECT_TRUE(eventually([&] { return reached == 3 && ahead.pass_waits(); }));
    EXPECT_EQ(reached, 3);
    ahead.run_card(10);
    EXPECT_TRUE(eventually([&] { return reached == 13 && ahead.pass_waits(); }));
    EXPECT_EQ(reached, 13);
    ahead.end();
    pass.join();
    EXPECT_TRUE(stopped);
}

// Workers with no bar code to encode deflate the run's streams when the run says they wait, until none does;
// without that word, or once the help is withdrawn, they sleep.
TEST(BarcodeLookAhead, IdleWorkersHelpDeflateWhenTheRunFallsBehind) {
    barcode_look_ahead ahead(2);
    std::atomic<int> waiting{0};
    std::atomic<int> calls{0};
    ahead.help_with([&] {
        ++calls;
        int n = waiting.load();
        while (n > 0 && !waiting.compare_exchange_weak(n, n - 1)) {
        }
        return n > 0;
    });
    waiting = 5;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 0); // not asked
    ahead.deflating_behind();
    EXPECT_TRUE(eventually([&] { return waiting == 0; }));
    EXPECT_TRUE(eventually([&] { return calls >= 6; }));
    const int after = calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(calls, after + 2); // each worker stops at the first call that finds nothing
    ahead.help_with({});
    waiting = 3;
    ahead.deflating_behind();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(waiting, 3);
    ahead.end();
}

// A run that reaches a symbol a worker is still encoding encodes the keys queued behind it meanwhile: every
// card still draws its own symbol, whoever encoded it. A large first symbol keeps the one worker busy.
TEST(BarcodeLookAhead, TheRunEncodesTheKeysBehindTheOneItWaitsFor) {
    barcode_look_ahead ahead(1, 64, 64);
    const auto key_of = [](int card) {
        return qr(card == 1 ? QString(2000, QLatin1Char('L')) : QStringLiteral("card %1").arg(card));
    };
    mergix::generator::barcode_source& source = ahead.pass_source();
    for (int card = 1; card <= 40; ++card) {
        ahead.pass_card(card);
        source.symbol(card, key_of(card));
    }
    for (int card = 1; card <= 40; ++card) {
        ahead.run_card(card);
        const barcode_key key = key_of(card);
        const barcode_symbol* got = ahead.run_source().symbol(card, key);
        ASSERT_NE(got, nullptr);
        expect_drawn_alike(*got, key);
    }
    EXPECT_EQ(ahead.bytes_held(), 0u);
}

// Large symbols: the pass holds back by their bytes as well as by their count, and goes on as the run takes
// them or passes over them. Every step waits for the state it needs, not for time to pass.
TEST(BarcodeLookAhead, ThePassHoldsBackByTheSymbolsBytes) {
    barcode_look_ahead ahead(1, 64, 64, 1);
    std::atomic<int> offered{0};
    std::atomic<int> run_at{0};
    std::thread pass([&] {
        mergix::generator::barcode_source& source = ahead.pass_source();
        try {
            for (int card = 1;; ++card) {
                ahead.pass_card(card);
                source.symbol(card, qr(QStringLiteral("skipped %1").arg(card)));
                ++offered;
                // As a pass does between its bar codes: the worker has encoded the last one by the next
                // (unless the run has gone past this card, which drops it).
                eventually([&] { return ahead.bytes_held() > 0 || run_at > card; });
                source.symbol(card, qr(QStringLiteral("drawn %1").arg(card)));
                ++offered;
            }
        } catch (const look_ahead_ended&) {
        }
    });
    const auto stop = qScopeGuard([&] {
        ahead.end();
        pass.join();
    });
    // One encoded symbol fills the budget: the second key waits, with 63 places free in the queue.
    ASSERT_TRUE(eventually([&] { return ahead.pass_waits(); }));
    EXPECT_EQ(offered, 1);
    EXPECT_GT(ahead.bytes_held(), 0u);
    for (int card = 1; card <= 10; ++card) {
        run_at = card;
        ahead.run_card(card);
        const barcode_key key = qr(QStringLiteral("drawn %1").arg(card));
        const barcode_symbol* got = ahead.run_source().symbol(card, key);
        ASSERT_NE(got, nullptr);
        expect_drawn_alike(*got, key);
    }
    // The symbols of the cards the run has left count no more: the pass comes up to the run's last card
    // and waits there, or a card on when the run took that card's symbols, passing over the other.
    EXPECT_TRUE(eventually([&] { return offered >= 19 && ahead.pass_waits(); }));
    EXPECT_LE(offered, 21);
}
