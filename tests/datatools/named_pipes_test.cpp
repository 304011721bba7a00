// A named pipe where a tool reads a file (a data file, a settings file, a text to convert, a photo) is told
// as a file that cannot be read: nothing waits for ever for something to write into it, and the pipe is
// left as it is. Each case runs under an alarm, so that one that waits ends the test instead of hanging it.
#include "data/data_file_reader.h"
#include "datatools/collate_data.h"
#include "datatools/combine_files.h"
#include "datatools/line_conversions.h"
#include "datatools/split_file.h"
#include "datatools/vcard_cards.h"
#include "datatools_fixture.h"
#include "designer/job_form.h"
#include "designer/job_script.h"
#include "photos/photo_file.h"
#include "print/spot_colors.h"
#include "tamil/tamil_text_file.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace mergix;

TEST(named_pipes, a_pipe_read_as_a_file_is_refused_at_once) {
    const QString folder = datatools_test::fresh_folder();
    const QString pipe = QDir(folder).filePath("members.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    struct reader {
        const char* name;
        std::function<QString()> read; // what it tells
    };
    const reader readers[] = {
        {"a data file of the designer",
         [&] { return read_data_file(pipe, {}, [](const QString&) { return true; }).message; }},
        {"a data tool's input",
         [&] {
             return datatools_test::run_with(
                        combine_job(combine_mode::append, {pipe}, {}, QDir(folder).filePath("all.txt")))
                 .result.message;
         }},
        {"a settings file",
         [&] {
             job_form form({"Helvetica"}, {"Normal"}, "Helvetica", "mm", {});
             return load_script_file(form, pipe, false) == script_result::cannot_open
                        ? QStringLiteral("refused")
                        : QString();
         }},
        {"a text to convert", [&] { return read_file_bytes(pipe).message(); }},
        {"a photo",
         [&] {
             const QString photo = QDir(folder).filePath("shot.jpg");
             static_cast<void>(QFile::rename(pipe, photo));
             const QString told = photos::read_photo(photo, QSize(300, 200)).message();
             static_cast<void>(QFile::rename(photo, pipe));
             return told;
         }},
    };
    for (const reader& r : readers) {
        SCOPED_TRACE(r.name);
        ::alarm(20);
        const QString told = r.read();
        ::alarm(0);
        EXPECT_FALSE(told.isEmpty());
        EXPECT_TRUE(std::filesystem::is_fifo(QFile::encodeName(pipe).toStdString()));
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("all.txt")));
}

// A pipe or a device as the input of a data tool is told as one, whatever the tool, and nothing is written.
TEST(named_pipes, a_data_tools_input_that_is_a_pipe_or_a_device_is_told_as_one) {
    const QString folder = datatools_test::fresh_folder();
    const QString pipe = QDir(folder).filePath("p.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    for (const QString& input : {pipe, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(input.toStdString());
        vcard_settings cards;
        cards.data_file = input;
        const struct {
            const char* name;
            job j;
        } tools[] = {
            {"split", split_job({"1", false}, input)},
            {"collate", collate_job({"1", "1", false}, input, QDir(folder).filePath("c.txt"))},
            {"combine", combine_job(combine_mode::append, {input}, {}, QDir(folder).filePath("d.txt"))},
            {"line to tab", conversion_job(conversion::line_to_tab, {}, input)},
            {"vCards", vcard_job(cards, vcard_form::card, QDir(folder).filePath("v"))},
        };
        for (const auto& t : tools) {
            SCOPED_TRACE(t.name);
            ::alarm(20);
            const auto r = datatools_test::run_with(t.j, {true, true});
            ::alarm(0);
            EXPECT_FALSE(r.result.ok);
            EXPECT_EQ(r.result.message, "Unable to read " + QFileInfo(input).fileName() +
                                            ": it is a pipe or a device, not a file.");
        }
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"p.txt"});
}
