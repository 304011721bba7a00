// A named pipe where a tool reads a file (a data file, a settings file, a text to convert, a photo) is told
// as a file that cannot be read: nothing waits for ever for something to write into it, and the pipe is
// left as it is. Each case runs under an alarm, so that one that waits ends the test instead of hanging it.
#include "data/data_file_reader.h"
#include "datatools/combine_files.h"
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
