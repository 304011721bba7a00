/*
 * Checks the spot color file, which holds one "name|value" line per color. Single lines are parsed
 * into their parts first; then whole files are written, compared byte by byte and read back
 * through the same path in the fixture's settings.
 */
#include "base/spot_file.h"
#include "settings/settings_fixture.h"

using namespace mergix;
using mergix_test::settings_test;

TEST(SpotFile, ParsesLines) {
    struct Case {
        const char* line;
        const char* name;
        const char* value;
        const char* flag;
        const char* cmyk;
        bool process;
    } cases[] = {
        {"Orange|0-0 .50 1 0", "Orange", "0-0 .50 1 0", "0", "0 .50 1 0", true},
        {"Gold|1-0 .20 .80 .05", "Gold", "1-0 .20 .80 .05", "1", "0 .20 .80 .05", false},
        {"Dark-Red|0-0 1 1 .30", "Dark-Red", "0-0 1 1 .30", "0", "0 1 1 .30", true},
        {"A|B|0-1 0 0 0", "A", "B", "B", "", false},
        {"no bar", "no bar", "", "", "", false},
        {"", "", "", "", "", false},
        {"Bare|0", "Bare", "0", "0", "", true},
    };
    // The value is the text between the first and second "|". Its part before "-" is the flag and
    // the part after it the cmyk text; without a "-" the whole value is the flag. Only the flag
    // "0" makes a process color, so an empty flag does not.
    for (const Case& c : cases) {
        const spot_line s = parse_spot_line(QString::fromUtf8(c.line));
        EXPECT_EQ(s.name, c.name) << c.line;
        EXPECT_EQ(s.value, c.value) << c.line;
        EXPECT_EQ(s.flag, c.flag) << c.line;
        EXPECT_EQ(s.cmyk, c.cmyk) << c.line;
        EXPECT_EQ(s.is_process(), c.process) << c.line;
    }
    // The components follow the order of the cmyk text: 0, .20, .80, .05.
    const std::array<double, 4> comps = parse_spot_line("Gold|1-0 .20 .80 .05").components();
    EXPECT_DOUBLE_EQ(comps[1], 0.2);
    EXPECT_DOUBLE_EQ(comps[3], 0.05);
}

TEST_F(settings_test, SpotFileRoundTrip) {
    const std::vector<spot_row> rows = {
        {"Orange", "0-0 .50 1 0"}, {"Gold Ä", "1-0 .20 .80 .05"}, {"K", "0-0 0 0 1"}};
    EXPECT_EQ(write_spot_file(settings.spot_file, rows), "");
    // Lines are joined by CR LF with none after the last, and the text is stored as UTF-8.
    EXPECT_EQ(read_file("spot.txt"),
              QString("Orange|0-0 .50 1 0\r\nGold Ä|1-0 .20 .80 .05\r\nK|0-0 0 0 1").toUtf8());
    const QStringList lines = read_spot_lines(settings.spot_file);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(parse_spot_line(lines.at(1)).name, "Gold Ä");

    EXPECT_EQ(write_spot_file(settings.spot_file, {{"One", "1-0 0 0 0"}}), "");
    EXPECT_EQ(read_file("spot.txt"), "One|1-0 0 0 0");

    // Writing no rows removes the file, and reading a file that does not exist gives an empty
    // list.
    EXPECT_EQ(write_spot_file(settings.spot_file, {}), "");
    EXPECT_FALSE(QFile::exists(settings.spot_file));
    EXPECT_TRUE(read_spot_lines(settings.spot_file).isEmpty());

    // LF, CR and CR LF all end a line, even mixed in one file, and the last one adds no empty
    // fourth line.
    write_file("spot.txt", "A|0-1 0 0 0\nB|1-0 1 0 0\rC|1-0 0 1 0\r\n");
    EXPECT_EQ(read_spot_lines(settings.spot_file).size(), 3);
}
