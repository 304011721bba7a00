// The run started from the designer window: the action button's dialog and drop, the checks before the
// snapshot, a second start while a run is going, and the result the timer reports.
#include "base/scripted_prompter.h"
#include "designer/variable_data_window.h"
#include "run_test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Also notes the progress bar's value when each message shows, and a picture of the window when asked.
class watching_prompter : public scripted_prompter {
public:
    void message(const QString& text) override {
        if (window) {
            progress_at_message.push_back(window->progress->value());
            if (!picture.empty()) {
                window->grab().save(QString::fromStdString(mergix_test::output_path(picture)));
            }
        }
        scripted_prompter::message(text);
    }

    variable_data* window = nullptr;
    std::vector<int> progress_at_message;
    std::string picture; // file name under the test output
};

class RunWindow : public ::testing::Test {
protected:
    void SetUp() override {
        program_settings& g = settings;
        g.font_names = {"DejaVu Sans"};
        g.font_styles = {"Normal"};
        g.default_font = "DejaVu Sans";
        g.pref_unit = "pt";
        g.spot_file = QString::fromStdString(mergix_test::output_path("spot.txt"));
        auto scripted = std::make_unique<watching_prompter>();
        prompts = scripted.get();
        install_prompter(std::move(scripted));
        window = std::make_unique<variable_data>(settings);
        prompts->window = window.get();
        window->form().job.settings.pg_qty = "2";
        window->form().job.elements.push_back(make_element_row(
            {"Text", "10", "50", "L", "0", "", "", "card [$card]", "DejaVu Sans", "10", "0 0 0 1"}));
        tpl = runtest::template_pdf("card.pdf", {{200, 100}});
    }

    // Waits for the run's end and lets the timer report it.
    void finish() {
        ASSERT_TRUE(window->create_variable.wait(QDeadlineTimer(30000)));
        window->thread_timer_Action();
    }

    void TearDown() override { prompts->window = nullptr; }

    program_settings settings;
    watching_prompter* prompts = nullptr;
    std::unique_ptr<variable_data> window;
    std::string tpl;
};

} // namespace

TEST_F(RunWindow, DialogChoiceRunsOnTheFirstFile) {
    prompts->open_answers.push_back({QString::fromStdString(tpl), "/nowhere/other.pdf"});
    window->action_button->click();
    EXPECT_EQ(window->input_list.size(), 2);
    finish();
    EXPECT_EQ(prompts->messages, QStringList{"card_variable.pdf created."});
    EXPECT_FALSE(runtest::exists(runtest::in_folder(tpl, "error.txt"))); // no problem: the log is removed
    EXPECT_EQ(runtest::read_pages(runtest::in_folder(tpl, "card_variable.pdf")).size(), 2u);
    EXPECT_FALSE(window->progress->isVisible());
}

// The bar reaches the last record before the result shows, however the run's end fell between two ticks.
TEST_F(RunWindow, ProgressReachesTheRecordCountBeforeTheMessage) {
    window->form().job.settings.pg_qty = "5";
    prompts->picture = "run_window_end.png";
    window->action_button_DropObject({QString::fromStdString(tpl)});
    finish();
    EXPECT_EQ(prompts->messages, QStringList{"card_variable.pdf created."});
    EXPECT_EQ(prompts->progress_at_message, std::vector<int>{5});
    EXPECT_EQ(window->progress->maximum(), 5);
    EXPECT_FALSE(window->progress->isVisible());
}

TEST_F(RunWindow, DropsAndChecksBeforeTheRun) {
    window->action_button_DropObject({"/jobs/card.txt", QString::fromStdString(tpl)});
    EXPECT_EQ(prompts->messages, QStringList{"Template is not a PDF file."});
    EXPECT_FALSE(window->run_active());

    window->form().job.settings.layout = true;
    window->form().job.settings.cols = "3";
    window->form().job.settings.rows = "2";
    window->form().job.orientation = {"0", "0", "0", "0"};
    window->action_button_DropObject({QString::fromStdString(tpl)});
    EXPECT_EQ(prompts->messages.last(), "Imporper Orientation details");
    EXPECT_FALSE(window->run_active());

    // A text needing data without a data file: the question, and No starts nothing.
    window->form().job.settings.layout = false;
    window->form().job.elements.push_back(make_element_row({"Text", "1", "1", "", "", "", "", "[name]"}));
    window->action_button_DropObject({QString::fromStdString(tpl)});
    EXPECT_EQ(prompts->messages.last(), "Data file not selected. Proceed ?");
    EXPECT_FALSE(window->run_active());
}

TEST_F(RunWindow, ASecondStartWaitsForTheFirstRun) {
    window->form().job.settings.pg_qty = "3000";
    window->action_button_DropObject({QString::fromStdString(tpl)});
    ASSERT_TRUE(window->run_active());
    // The user edits the job meanwhile: the running job is not touched.
    window->form().job.elements.clear();
    window->action_button_DropObject({QString::fromStdString(tpl)});
    EXPECT_EQ(prompts->messages.last(), "A job is being generated. Please wait until it has finished.");
    finish();
    EXPECT_EQ(prompts->messages.last(), "card_variable.pdf created.");
    const std::string pdf = runtest::in_folder(tpl, "card_variable.pdf");
    EXPECT_EQ(runtest::read_pages(pdf).size(), 3000u);
    // A new window places the template page under the elements.
    EXPECT_EQ(pdftest::page_text(pdf, 3000), "card 3000 P1");
}

// Two copies of the program run templates of one folder: a clean run leaves the error.txt another copy's
// run with problems put in place of its own, which the other copy's message points to, whether the other
// run ends while the clean one goes on or the clean run's work is done before the other begins (its
// window tells the end only at its next tick; the other's log may even be given the clean one's inode).
TEST_F(RunWindow, ACleanRunLeavesTheLogOfAnotherCopysRun) {
    for (const bool clean_run_done_first : {false, true}) {
        SCOPED_TRACE(clean_run_done_first ? "clean run done first" : "other run ends first");
        prompts->messages.clear();
        window->form().job.settings.pg_qty = clean_run_done_first ? "2" : "20000";
        const QString log = QString::fromStdString(runtest::in_folder(tpl, "error.txt"));
        QFile::remove(log);
        window->action_button_DropObject({QString::fromStdString(tpl)});
        if (clean_run_done_first) {
            ASSERT_TRUE(window->create_variable.wait(QDeadlineTimer(30000)));
        } else {
            const QDeadlineTimer begun(30000);
            while (!QFileInfo::exists(log) && !begun.hasExpired()) {
                QThread::msleep(1);
            }
        }

        program_settings other_settings = settings;
        variable_data other(other_settings);
        other.form().job.settings.pg_qty = "1";
        other.form().job.elements.push_back(make_element_row({"Add Pages", "", "", "", "", "", "", "1-2"}));
        const std::string other_tpl = runtest::template_pdf("other.pdf", {{200, 100}});
        ASSERT_EQ(runtest::folder_of(other_tpl), runtest::folder_of(tpl));
        other.action_button_DropObject({QString::fromStdString(other_tpl)});
        ASSERT_TRUE(other.create_variable.wait(QDeadlineTimer(30000)));
        other.thread_timer_Action();
        EXPECT_EQ(prompts->messages.value(0),
                  "other_variable.pdf created with 1 errors. Please check error.txt for details.");
        if (!clean_run_done_first) {
            ASSERT_TRUE(window->run_active())
                << "the long run ended before the other copy's: the test shows nothing";
        }

        finish();
        EXPECT_EQ(prompts->messages.value(1), "card_variable.pdf created.");
        EXPECT_EQ(runtest::lines_of(log.toStdString()),
                  QStringList{"Card 1 : Page : 2 of PDF other.pdf not found"});
    }
}
