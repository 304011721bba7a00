// The variable-data designer window: the frame around the job's editor. It holds the tab panel with one
// page per tab (elements, template view, data, print layout), the controls outside the tabs, the run
// controls, the settings-script Save and Load, and the start of a generation run on a background thread that
// a one-second timer watches.
//
// The window owns the job_form; each page shows it and hands every user change to it, and after a change the
// window shows the whole form again. The run works on a snapshot of the form and never touches a control.
// Closing over a job that differs from what was last saved or loaded (or what a new designer shows) asks
// "Quit without saving changes ?" first.
#pragma once

#include "data/data_choice.h"
#include "designer/designer_data_tab.h"
#include "designer/designer_elements_tab.h"
#include "designer/designer_layout_tab.h"
#include "designer/designer_run.h"
#include "designer/designer_template_tab.h"
#include "designer/job_form.h"
#include "job/job_snapshot.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/tool_window.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>

namespace mergix {

class variable_data : public tool_window {
public:
    explicit variable_data(program_settings& settings, QWidget* parent = nullptr);
    ~variable_data() override;

    // The job as the window holds it.
    job_form& form() { return *form_; }
    // The chosen data file and its records.
    data_source& data() { return data_; }
    run_status& status() { return status_; }

    // The pages of the tab panel, in their order.
    designer_elements_tab& elements_tab() { return *elements_tab_; }
    designer_template_tab& template_tab() { return *template_tab_; }
    designer_data_tab& data_tab() { return *data_tab_; }
    designer_layout_tab& layout_tab() { return *layout_tab_; }

    // Shows the whole form in the pages; no handler runs while it does.
    void show_form();

    // Starts a generation run of `job` on the thread with a snapshot of the job taken now. Refused with a
    // message while a run is going.
    using run_job = std::function<void(const job_snapshot&, run_status&)>;
    bool start_generation(run_job job);
    bool run_active() const { return create_variable.isRunning(); }

    // Stops a generation run under way and waits for it (its files finished stay), besides the tool runs.
    void stop_work() override;

    // --- the controls outside the pages, and the run controls that stand on the first page ---
    QTabWidget* TabPanel1 = nullptr;
    QPushButton* help_button = nullptr;
    QLabel* copyright_label = nullptr;
    QPushButton* script_button = nullptr;
    QComboBox* variable_type_full = nullptr;
    drop_button* action_button = nullptr;
    QProgressBar* progress = nullptr;

    // The template files of the run being started (chosen or dropped).
    QStringList input_list;

    // The generation thread, its one-second polling timer, and the single-shot timer that ticks once,
    // 100 ms after the window has been built (Timer1_Action).
    run_status status_;
    generation_thread create_variable{status_};
    QTimer thread_timer;
    QTimer Timer1;

    // --- handlers ---
    // The action button: a click chooses the template PDF in a dialog, a dropped PDF is taken as it is;
    // either way the chosen files become the input list and do_action starts the run.
    void action_button_Action();
    void action_button_DropObject(const QStringList& files);
    // The checks of the layout settings, the data-file check and the start of the run on the first input.
    void do_action();
    void thread_timer_Action();
    void Timer1_Action();
    void save_settings_Action();
    void load_settings_Action();

protected:
    bool may_close() override;

private:
    void create_controls();
    void connect_controls();
    void Event_Open();
    void changed();

    std::unique_ptr<job_form> form_;
    data_source data_;
    designer_elements_tab* elements_tab_ = nullptr;
    designer_template_tab* template_tab_ = nullptr;
    designer_data_tab* data_tab_ = nullptr;
    designer_layout_tab* layout_tab_ = nullptr;
    bool showing_ = false;
    // The job's script as last saved or loaded, or as the window opened: a job that writes another one
    // holds changes a close would lose.
    QString saved_script_;
};

// The designer's one window: the open one, or a new one.
variable_data* variable_data_instance(program_settings& settings);

} // namespace mergix
