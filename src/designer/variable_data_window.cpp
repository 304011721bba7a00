/*
 * Builds the designer's window and carries a job from typing to a finished run. The pages report
 * user changes through changed(), which shows them all again from the one job_form. A chosen or
 * dropped PDF goes into input_list and on to do_action, which checks the job and hands
 * start_generation a closure to run on the thread. From then on the worker and the window meet in
 * status_, which thread_timer_Action polls until the run ends. saved_script_ is the baseline that
 * may_close compares the job with; opening, saving and a load that does not join existing rows set
 * it.
 */
#include "designer/variable_data_window.h"

#include "base/file_types.h"
#include "base/number_text.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/user_folders.h"
#include "base/yes_no.h"
#include "designer/designer_tool.h"
#include "designer/job_script.h"
#include "designer/qt_control_names.h"
#include "generator/generation_run.h"
#include "generator/run_start.h"
#include "job/data_check.h"
#include "job/element_kinds.h"
#include "print/spot_colors.h"
#include "ui/common/cmyk_values_dialog.h"
#include "ui/common/place.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <cmath>

namespace mergix {

namespace {

// What the window says while a run is going and the user asks for another or to close it.
QString job_running_text() {
    // The text also serves as a key: thread_timer_Action withdraws the open message by this same
    // wording, so the places that show it have to take it from here.
    return QStringLiteral("A job is being generated. Please wait until it has finished.");
}

} // namespace

// ---------------------------------------------------------------- construction

variable_data::variable_data(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {
    setObjectName(QStringLiteral("variable_data"));
    setWindowTitle(QStringLiteral("Variable Data"));
    // Made before create_controls, which hands the pages a reference to it.
    form_ = std::make_unique<job_form>(settings.font_names, settings.font_styles, settings.default_font,
                                       settings.pref_unit, read_spot_colors(settings.spot_file));
    create_controls();
    set_measure_unit(settings.pref_unit);
    Event_Open();
    connect_controls();
    show_form();
    // Taken last, once the opening defaults are in the job; otherwise an untouched window would
    // ask about unsaved changes when closed.
    saved_script_ = write_script(form_->job);
}

variable_data::~variable_data() {
    // Hidden while the window is whole: a cell still open for typing hands its text to the job now, not to
    // a window half taken down.
    hide();
    // The run's closure holds `this` and writes to status_, so the thread has to end before the
    // members go.
    create_variable.stop_and_wait();
}

void variable_data::create_controls() {
    // A document window of 900 x 600 that can be minimised and closed but neither resized nor maximised.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(900, 600);

    TabPanel1 = place(new QTabWidget(this), 50, 29, 800, 519);
    help_button = place(new QPushButton(QStringLiteral("HELP"), this), 785, 20, 50, 19);
    copyright_label = place(new QLabel(this), 705, 560, 141, 20);
    copyright_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    script_button = place(new QPushButton(QStringLiteral("SCRIPT"), this), 50, 10, 80, 20);
    variable_type_full = place(new QComboBox(this), 50, 559, 119, 20);
    name_controls({{TabPanel1, "TabPanel1"},
                   {help_button, "help_button"},
                   {copyright_label, "copyright_label"},
                   {script_button, "script_button"},
                   {variable_type_full, "variable_type_full"}});
    help_button->setAutoDefault(false);
    set_help(help_kind::variable_data, help_button);
    script_button->hide();
    variable_type_full->hide();
    set_items(variable_type_full, element_catalogue());

    action_button = new drop_button(QStringLiteral("Variable Data"));
    progress = new QProgressBar;
    name_controls({{action_button, "action_button"}, {progress, "progress"}});
    elements_tab_ = new designer_elements_tab(*form_, action_button, progress);
    template_tab_ = new designer_template_tab(*form_);
    // "+" and "-" choose "1 Point" again, and its handler sets the measuring boxes up for the current row
    // even when the menu already shows it: a row added to an empty table takes the preview's clicks at once.
    elements_tab_->reset_measuring = [this] {
        {
            // Blocked so that a change of index does not set the mode too; the call below does it
            // once, whether or not the index moved.
            const QSignalBlocker block(template_tab_->measure_mode);
            template_tab_->measure_mode->setCurrentIndex(0);
        }
        template_tab_->set_measure_mode(0);
    };
    data_tab_ = new designer_data_tab(*form_, data_, settings().sql_connection);
    layout_tab_ = new designer_layout_tab(*form_);
    // The order here is the order of the tabs. addTab makes the panel the parent of each page, so
    // the page pointers kept in the window do not own them.
    const std::pair<designer_tab*, const char*> pages[] = {{elements_tab_, "VARIABLE SETTING"},
                                                           {template_tab_, "VIEW TEMPLATE"},
                                                           {data_tab_, "SELECT / VIEW DATA"},
                                                           {layout_tab_, "PRINT LAYOUT"}};
    for (const auto& [page, caption] : pages) {
        TabPanel1->addTab(page, QLatin1String(caption));
        page->changed = [this] { changed(); };
    }

    // The HELP button stands over the panel's top edge, right of the tabs.
    help_button->raise();

    // Started before connect_controls joins the slots. No tick is lost, since a QTimer fires from
    // the event loop.
    thread_timer.setInterval(1000);
    thread_timer.start();
    Timer1.setSingleShot(true);
    Timer1.setInterval(100);
    Timer1.start();
}

// What the window sets when it opens.
void variable_data::Event_Open() {
    form_->custom_color_dialog = [this](const QString& start) {
        return ask_cmyk_values(start, settings().picked_color, this);
    };
    copyright_label->setText(copyright_text());
    progress->hide();
    // Written straight into the job, past the pages; the show_form call at the end of construction
    // brings it to the screen.
    form_->job.settings.place_template = true;
    layout_tab_->init_defaults(settings().sheet_presets);
    elements_tab_->num_start->setFocus();
}

// Links the pages through callbacks held here, so that the data page can move the focus to the
// elements page without knowing it.
void variable_data::connect_controls() {
    data_tab_->focus_num_start = [this] { elements_tab_->num_start->setFocus(); };
    template_tab_->color_picked = [this](const QColor& colour) { settings().picked_color = colour; };
    connect(elements_tab_->save_settings, &QPushButton::clicked, this, &variable_data::save_settings_Action);
    connect(elements_tab_->load_settings, &QPushButton::clicked, this, &variable_data::load_settings_Action);
    connect(&thread_timer, &QTimer::timeout, this, &variable_data::thread_timer_Action);
    connect(&Timer1, &QTimer::timeout, this, &variable_data::Timer1_Action);
    connect(action_button, &QPushButton::clicked, this, &variable_data::action_button_Action);
    // The first file alone decides whether the button takes the drop; action_button_DropObject
    // then sorts the whole list.
    action_button->accepts = [](const QStringList& files) { return file_type_pdf().matches(files.first()); };
    action_button->dropped = [this](const QStringList& files) { action_button_DropObject(files); };
}

void variable_data::changed() {
    // Filling a control can itself report a change. While show_form is at work such a report is
    // dropped, or it would start show_form again from within.
    if (!showing_) {
        show_form();
    }
}

void variable_data::show_form() {
    showing_ = true;
    for (designer_tab* page :
         std::initializer_list<designer_tab*>{elements_tab_, template_tab_, data_tab_, layout_tab_}) {
        page->show_form();
    }
    showing_ = false;
}

// ---------------------------------------------------------------- handlers

void variable_data::save_settings_Action() {
    // Text still open in a cell is not in the job yet and would be missing from the saved script.
    finish_cell_edit(elements_tab_->variable_box);
    const QString path = current_prompter().save_file(QString(), QStringLiteral("variable_data.txt"),
                                                      file_type_data_text().name_filter());
    if (path.isEmpty()) {
        return;
    }
    if (QString why; save_script_file(form_->job, path, &why) != script_result::done) {
        current_prompter().message(QStringLiteral("Unable to save ") + QFileInfo(path).fileName() +
                                   QStringLiteral(": ") + why + QLatin1Char('.'));
        return;
    }
    // Reached after a successful save, so a failed or cancelled one leaves the job counted as
    // unsaved.
    saved_script_ = write_script(form_->job);
}

void variable_data::load_settings_Action() {
    finish_cell_edit(elements_tab_->variable_box);
    const QStringList files =
        current_prompter().open_files(QString(), file_type_data_text().name_filter(), false);
    if (files.isEmpty()) {
        return;
    }
    // A job loaded into a table that holds rows already joins them: what the table then holds is saved
    // nowhere.
    const bool joins = !form_->job.elements.empty() && !elements_tab_->old_script->isChecked();
    QStringList rowless;
    // Kept for the message after a joining load: 5 rows before and 8 after are reported as 3.
    const std::size_t rows_before = form_->job.elements.size();
    const script_result r =
        load_script_file(*form_, files.first(), elements_tab_->old_script->isChecked(), &rowless);
    if (r != script_result::done) {
        current_prompter().message(load_failure_message(r, files.first()));
    } else if (!joins) {
        saved_script_ = write_script(form_->job);
    }
    // Done after a failed load too, so that the pages agree with whatever the form now holds.
    show_form();
    if (r == script_result::done && joins) {
        current_prompter().message(
            appended_rows_message(form_->job.elements.size() - rows_before, files.first()));
    }
    if (!rowless.isEmpty()) {
        current_prompter().message(rowless_items_message(rowless, files.first()));
    }
}

bool variable_data::start_generation(run_job job) {
    if (run_active()) {
        current_prompter().message(job_running_text());
        return false;
    }
    // Taken here on the window's thread and copied into the closure, so edits made during the run
    // do not reach it.
    const job_snapshot snapshot = load_memory(form_->job, data_.records, settings().spot_file);
    // A quantity read as 12.7 gives 12 steps and -3 gives 0. With a maximum of 0 Qt shows a busy
    // bar without steps.
    progress->setMaximum(std::max(0, static_cast<int>(std::trunc(read_number(snapshot.m_pg_qty)))));
    progress->setValue(0);
    progress->show();
    // The tick that ends a run stops this timer, so each start has to set it going again.
    thread_timer.start();
    return create_variable.start_job([this, snapshot, job = std::move(job)] { job(snapshot, status_); });
}

void variable_data::stop_work() {
    create_variable.stop_and_wait();
    tool_window::stop_work();
}

void variable_data::action_button_Action() {
    const QStringList files = current_prompter().open_files(
        QStringLiteral("Select Template PDF file"), file_type_pdf().name_filter(filter_case::with_capitals),
        true, desktop_folder());
    if (files.isEmpty()) {
        return;
    }
    input_list = files;
    do_action();
}

void variable_data::action_button_DropObject(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    // A mixed drop goes on with the files kept here; the message comes when none is left.
    const QStringList taken = generator::dropped_template_files(files);
    if (taken.isEmpty()) {
        current_prompter().message(QStringLiteral("Template is not a PDF file."));
        return;
    }
    input_list = taken;
    do_action();
}

void variable_data::do_action() {
    // Comes before the checks and the snapshot, so both see the text the user was still typing.
    finish_cell_edit(elements_tab_->variable_box);
    if (run_active()) {
        current_prompter().message(job_running_text());
        return;
    }
    const QString refusal =
        generator::run_start_refusal(form_->job.settings, static_cast<int>(form_->job.orientation.size()));
    if (!refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    // Gathers the texts of the rows, the variable range, the constants' names and whether a data
    // file is chosen; check_data gets ask_yes_no to put its questions to the user.
    data_check_input check;
    for (const element_row& row : form_->job.elements) {
        check.texts << row[col_text];
    }
    check.var_start = form_->job.settings.var_start;
    check.var_end = form_->job.settings.var_end;
    for (const job_constant& k : form_->job.constants) {
        check.constant_names << k.name;
    }
    check.data_file_chosen = !data_.data_file.isEmpty();
    if (!check_data(check, ask_yes_no)) {
        return;
    }
    // The run gets the first file of the list. Path and data file are copied, because a new choice
    // replaces input_list even while a run is going and do_action then refuses it.
    const QString template_pdf = input_list.value(0);
    const QString data = data_.data_file;
    start_generation([template_pdf, data](const job_snapshot& job, run_status& status) {
        generator::create_variable_run({job, template_pdf, data, generator::all_cores()}, status);
    });
}

void variable_data::Timer1_Action() {
    // The window stands; its controls already hold what opening gave them, so there is nothing to change.
}

void variable_data::thread_timer_Action() {
    // A tick has three outcomes: a run under way moves the bar and returns, a finished one is
    // wound up below, and anything else just clears the bar.
    const tick_action tick = thread_timer_tick(status_);
    if (tick.progress_visible) {
        // QProgressBar ignores a value beyond its maximum: at 11 of 10 the bar would stay where it
        // was, so the value is cut to 10.
        progress->setValue(std::min(tick.progress, progress->maximum()));
        return;
    }
    if (tick.stop_timer) {
        // Stopped before the message is shown, so that no further tick can report the same end
        // while the message is open.
        thread_timer.stop();
        if (tick.progress > 0) {
            progress->setValue(std::min(tick.progress, progress->maximum()));
        }
        delete_run_log(tick);
        template_tab_->refresh_preview();
        // The box that asked the user to wait goes before the run's own message shows.
        current_prompter().withdraw_message(job_running_text());
        current_prompter().message(tick.message);
    }
    progress->setValue(0);
    progress->hide();
}

// ---------------------------------------------------------------- closing

// A run in progress keeps its window: the run reports into it until its end.
bool variable_data::may_close() {
    // What the user was typing into a cell is part of what a close would lose.
    finish_cell_edit(elements_tab_->variable_box);
    if (run_active()) {
        current_prompter().message(job_running_text());
        return false;
    }
    // Compares the written scripts instead of keeping a changed flag: a value altered and then put
    // back does not bring up the question.
    if (write_script(form_->job) != saved_script_ &&
        !current_prompter().ask_yes_no(QStringLiteral("Quit without saving changes ?"))) {
        return false;
    }
    // Left until the close is settled, so a refused close keeps the preview open.
    template_tab_->close_preview();
    return true;
}

variable_data* variable_data_instance(program_settings& settings) {
    // The settings passed in matter when the window is made; one already open keeps those it was
    // built with.
    return single_instance<variable_data>([&settings] { return new variable_data(settings); });
}

// The parent handed in is not used: the designer is built without one and stands as a window of
// its own.
QDialog* open_designer_tool(program_settings& settings, QWidget*) {
    return variable_data_instance(settings);
}

} // namespace mergix
