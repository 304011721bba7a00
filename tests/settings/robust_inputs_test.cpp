// Hostile text in defaults.txt, the defaults exchange file and spot.txt: every reader returns, and what it
// reads is written back and read again to the same presets, so a save after a load loses nothing.
#include "base/spot_file.h"
#include "base/text_helpers.h"
#include "settings/defaults_file.h"
#include "settings/presets.h"
#include "settings_fixture.h"
#include "support/robust_texts.h"

#include <cmath>

using namespace mergix;
using mergix_test::hostile_texts;
using mergix_test::settings_test;

namespace {

// The file texts: each hostile text alone, as a preset line, after the font and SQL lines, and a
// sequence of several of them as lines.
QStringList defaults_files() {
    QStringList files;
    const QStringList texts = hostile_texts(31, 200, 1 << 18);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& t = texts.at(i);
        files << t << QStringLiteral("default_font~") + t
              << QStringLiteral("default_font~A,B,") + t + QStringLiteral("\r\ndefault_sql~") + t +
                     QStringLiteral("\r\nA4:type:sheet\rA4:") + t
              << QStringLiteral("x:type:plate\r\n") + t + QStringLiteral("\r\n") +
                     texts.at((i * 7) % texts.size());
    }
    return files;
}

// Every preset line kept, in order. Two records of one name that end up next to each other (a hand-edited
// file with a name twice) read back as one record holding the lines of both.
bool same_presets(const preset_list& a, const preset_list& b) {
    return a.blocks.join(QLatin1Char('\r')) == b.blocks.join(QLatin1Char('\r'));
}

} // namespace

TEST_F(settings_test, RobustDefaultsTextsReadBackUnchanged) {
    for (const QString& text : defaults_files()) {
        const defaults_contents c = parse_defaults_text(text);
        EXPECT_TRUE(std::isfinite(c.font.size));
        EXPECT_EQ(c.sheets.names.size(), c.sheets.blocks.size());
        EXPECT_EQ(c.plates.names.size(), c.plates.blocks.size());
        if (!c.has_font_line) {
            continue;
        }
        // What a save writes from the loaded values reads back to the same presets.
        const defaults_contents again = parse_defaults_text(defaults_text(c.font, c.sql, c.sheets, c.plates));
        EXPECT_TRUE(same_presets(again.sheets, c.sheets)) << text.left(60).toStdString();
        EXPECT_TRUE(same_presets(again.plates, c.plates)) << text.left(60).toStdString();
        EXPECT_EQ(again.font.font, c.font.font.section(QLatin1Char('~'), 0, 0));

        const exchange_contents x = parse_exchange_text(exchange_text(c.font, c.sheets, c.plates));
        EXPECT_TRUE(x.valid);
        EXPECT_TRUE(same_presets(x.sheets, c.sheets)) << text.left(60).toStdString();
        EXPECT_TRUE(same_presets(x.plates, c.plates)) << text.left(60).toStdString();
    }
}

TEST_F(settings_test, RobustExchangeAndSpotTexts) {
    for (const QString& text : hostile_texts(33, 300, 1 << 18)) {
        parse_exchange_text(text);
        const exchange_contents x = parse_exchange_text(exchange_header() + QStringLiteral("\r\n") + text);
        EXPECT_TRUE(x.valid);
        for (const QString& line : split_lines(text, final_line_end::ends_last_line)) {
            EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')));
        }
        const spot_line s = parse_spot_line(text);
        for (const double v : s.components()) {
            EXPECT_TRUE(std::isfinite(v));
        }
        EXPECT_FALSE(s.name.contains(QLatin1Char('|')));
    }
}

TEST_F(settings_test, RobustFilesOfAnyBytesLoad) {
    const QList<QByteArray> files = {
        "",
        "\xEF\xBB\xBF",
        QByteArray("default_font~\0\0,Bold,1e400\r\n\0", 30),
        "default_font~Arial,Bold,12\rdefault_sql~h,1,d,u,p\rA4:type:sheet\rA4:sh_wd:\xFF\xFE",
        "\xC3\x28\xED\xA0\x80\r\r\r\n\n",
        QByteArray(1 << 20, '\r'),
        QByteArray(1 << 20, ':'),
    };
    for (const QByteArray& bytes : files) {
        {
            QFile f(path("defaults.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        {
            QFile f(path("spot.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        EXPECT_TRUE(load_defaults_file(settings).ok());
        EXPECT_TRUE(reread_defaults_file(settings).ok());
        bool readable = false;
        const QStringList spots = read_spot_lines(path("spot.txt"), &readable);
        EXPECT_TRUE(readable);
        for (const QString& line : spots) {
            parse_spot_line(line).components();
        }
    }
    EXPECT_TRUE(prompter->messages.empty());
}
