// The variable-data designer window: the job's editor (element table, style panel, gradient editor,
// numbering, template, data and layout settings), its settings-script buttons, and the start of a
// generation run on a background thread that a one-second timer watches.
//
// The window shows a job_form and hands every user change to it; the form runs the reactions of a change
// and the window shows the result. The run works on a snapshot of the form and never touches a control.
// The controls stand in a plain arrangement on the four tabs; the designed layout comes with its own work.
#pragma once

#include "data/data_choice.h"
#include "designer/designer_run.h"
#include "designer/job_form.h"
#include "job/job_snapshot.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/tool_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QGridLayout;

namespace mergix {

// One of the four lines of a line array on the preview page (the page outline `frame`, the drag
// rectangle `box_line`), told apart by its index.
class preview_line : public QFrame {
public:
    preview_line(int index, QWidget* parent);
    int index() const { return index_; }
    // Places the line from (x1, y1) to (x2, y2), one pixel thick, and shows it.
    void set_points(int x1, int y1, int x2, int y2);

private:
    int index_;
};

// The pair of arrows that move the current element row.
struct up_down_arrows {
    QWidget* box = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
};

class variable_data : public tool_window {
public:
    explicit variable_data(program_settings& settings, QWidget* parent = nullptr);
    ~variable_data() override;

    // The job as the window holds it.
    job_form& form() { return *form_; }
    // The chosen data file and its records.
    data_source& data() { return data_; }
    run_status& status() { return status_; }

    // Shows the whole form in the controls; no handler runs while it does.
    void show_form();

    // Starts a generation run of `job` on the thread with a snapshot of the job taken now. Refused with a
    // message while a run is going.
    using run_job = std::function<void(const job_snapshot&, run_status&)>;
    bool start_generation(run_job job);
    bool run_active() const { return create_variable.isRunning(); }

    // Edits a long text or condition; the edited text, or none when cancelled. Replaceable (tests).
    std::function<std::optional<QString>(const QString&)> text_dialog;

    // Places the four outline lines on the edges of `canvas` (left, bottom, right, top) and shows them.
    void place_frame(const QRect& canvas);

    // --- the controls ---
    QTabWidget* TabPanel1 = nullptr;
    QPushButton* help_button = nullptr;
    QLabel* copyright_label = nullptr;
    QPushButton* script_button = nullptr;
    drop_button* action_button = nullptr;
    QProgressBar* progress = nullptr;
    QLineEdit* filter = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label11 = nullptr;
    QWidget* Canvas1 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* prefix_text = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* num_start = nullptr;
    QLabel* Label23 = nullptr;
    QLabel* qty_label = nullptr;
    QLineEdit* pg_qty = nullptr;
    QLineEdit* digits = nullptr;
    QLabel* Label22 = nullptr;
    QLineEdit* pg_no = nullptr;
    QLineEdit* text_col = nullptr;
    QLineEdit* fill_opacity = nullptr;
    QComboBox* stroke_color_picker = nullptr;
    QLineEdit* stroke_opacity = nullptr;
    QSlider* stroke_opacity_slider = nullptr;
    QLineEdit* stroke_col = nullptr;
    QLineEdit* stroke_width = nullptr;
    QCheckBox* of_pages = nullptr;
    QLabel* pg_label = nullptr;
    QComboBox* variable_type = nullptr;
    QComboBox* text_color_picker = nullptr;
    QSlider* fill_opacity_slider = nullptr;
    QTableWidget* variable_box = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QLabel* Label35 = nullptr;
    QLineEdit* suffix_text = nullptr;
    QLabel* Label14 = nullptr;
    QComboBox* font_name = nullptr;
    QLabel* auto_label = nullptr;
    QComboBox* field_names = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* save_settings = nullptr;
    QPushButton* load_settings = nullptr;
    QLabel* Label21 = nullptr;
    QComboBox* vtext_align = nullptr;
    QTableWidget* gradient_box = nullptr;
    QLineEdit* ang_rad = nullptr;
    QComboBox* ang_menu = nullptr;
    QCheckBox* Radial = nullptr;
    QCheckBox* linear = nullptr;
    QPushButton* PushButton7 = nullptr;
    QLabel* Label36 = nullptr;
    QPushButton* gr_del = nullptr;
    QPushButton* gr_add = nullptr;
    QComboBox* font_type = nullptr;
    QLineEdit* skip = nullptr;
    QLabel* Label37 = nullptr;
    QLabel* Label27 = nullptr;
    QComboBox* anchor = nullptr;
    QSlider* zoom = nullptr;
    QCheckBox* live = nullptr;
    QLineEdit* px_1 = nullptr;
    QLineEdit* py_1 = nullptr;
    QLineEdit* px_2 = nullptr;
    QLineEdit* py_2 = nullptr;
    QLineEdit* px_3 = nullptr;
    QLineEdit* py_3 = nullptr;
    QLabel* p1_label = nullptr;
    QLabel* p2_label = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* px_0 = nullptr;
    QLineEdit* py_0 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* clear_button = nullptr;
    QScrollBar* hor = nullptr;
    QScrollBar* ver = nullptr;
    QLineEdit* view_res = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* pdf_file1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* page_field = nullptr;
    QPushButton* Prev_button = nullptr;
    QPushButton* first_button = nullptr;
    QPushButton* next_button = nullptr;
    QPushButton* last_button = nullptr;
    QPushButton* go_button = nullptr;
    QLabel* unit_label = nullptr;
    QLabel* Label28 = nullptr;
    QPushButton* pdf_view_button = nullptr;
    QLabel* Label38 = nullptr;
    QLabel* Label39 = nullptr;
    QComboBox* measure_mode = nullptr;
    QWidget* pdf_canvas = nullptr;
    QLabel* ang_rad_label = nullptr;
    QCheckBox* over_print = nullptr;
    QLabel* Label15 = nullptr;
    QCheckBox* use_as_template = nullptr;
    QCheckBox* number_selected = nullptr;
    QLabel* Label40 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QLineEdit* xy_step = nullptr;
    QLineEdit* cols = nullptr;
    QLineEdit* rows = nullptr;
    measure_n* cardx = nullptr;
    measure_n* cardy = nullptr;
    measure_n* printx = nullptr;
    measure_n* printy = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label42 = nullptr;
    QLabel* Label8 = nullptr;
    measure_n* gutterx = nullptr;
    measure_n* guttery = nullptr;
    measure_n* marginl = nullptr;
    measure_n* marginb = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label29 = nullptr;
    QLabel* Label30 = nullptr;
    QLabel* Label31 = nullptr;
    QPushButton* centrebutton = nullptr;
    QLabel* lunits1 = nullptr;
    QLabel* lunits2 = nullptr;
    QCheckBox* layout = nullptr;
    QComboBox* set_names = nullptr;
    QPushButton* template_button = nullptr;
    QCheckBox* place_template = nullptr;
    measure_n* sheetx = nullptr;
    measure_n* sheety = nullptr;
    QLabel* Label24 = nullptr;
    QPushButton* switch_button = nullptr;
    QLabel* max_x = nullptr;
    QLabel* max_y = nullptr;
    QComboBox* variable_header = nullptr;
    QPushButton* max_button = nullptr;
    QComboBox* function_names = nullptr;
    QLabel* Label44 = nullptr;
    QCheckBox* enter_x = nullptr;
    QCheckBox* enter_y = nullptr;
    QCheckBox* auto_rotate = nullptr;
    QLabel* stroke_label = nullptr;
    QCheckBox* variable_height = nullptr;
    QComboBox* reg_mark = nullptr;
    measure* rm_height = nullptr;
    QLabel* Label49 = nullptr;
    measure* rm_width = nullptr;
    QLabel* Label50 = nullptr;
    QComboBox* rm_align = nullptr;
    QLabel* Label51 = nullptr;
    QLabel* lunits3 = nullptr;
    measure* rm_offset = nullptr;
    QLabel* Label52 = nullptr;
    measure* bleed = nullptr;
    QCheckBox* cut_stack = nullptr;
    QLineEdit* pg_set = nullptr;
    QLabel* card_label = nullptr;
    QLabel* card_label1 = nullptr;
    QFrame* copied_color = nullptr;
    QCheckBox* copy_color = nullptr;
    QLabel* text_label = nullptr;
    QCheckBox* old_script = nullptr;
    QCheckBox* save_number = nullptr;
    QLabel* qty_label1 = nullptr;
    QTableWidget* orientation = nullptr;
    QPushButton* orient_button = nullptr;
    QTableWidget* data_list = nullptr;
    QPushButton* view_data_button = nullptr;
    QLineEdit* view_rows = nullptr;
    QLabel* Label57 = nullptr;
    QPushButton* data_button = nullptr;
    QComboBox* in_file_encoding = nullptr;
    QLabel* encoding_label = nullptr;
    QLineEdit* group = nullptr;
    QLabel* Label41 = nullptr;
    QLineEdit* field_sep = nullptr;
    QLabel* Label56 = nullptr;
    QPushButton* PushButton11 = nullptr;
    QPushButton* PushButton10 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QComboBox* read_file_encoding = nullptr;
    QPushButton* reat_text = nullptr;
    QTableWidget* konstants = nullptr;
    QLabel* Label48 = nullptr;
    QLabel* Label53 = nullptr;
    measure* var_start = nullptr;
    QLabel* Label54 = nullptr;
    measure* var_end = nullptr;
    QCheckBox* ignore_linebreak = nullptr;
    measure* missing_glyph = nullptr;
    QLabel* Label55 = nullptr;
    QLabel* Label59 = nullptr;
    measure* rm_stroke = nullptr;
    QLabel* Label60 = nullptr;
    QLabel* Label61 = nullptr;
    QLineEdit* row_number = nullptr;
    QLineEdit* text_sep = nullptr;
    QLabel* Label62 = nullptr;
    QPushButton* edit_button = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QPushButton* save_button = nullptr;
    QLineEdit* qty_field_name = nullptr;
    QLabel* field_label = nullptr;
    QLineEdit* multiples = nullptr;
    QLabel* multiples_label = nullptr;
    QComboBox* colrow = nullptr;
    QComboBox* start = nullptr;
    QLabel* Label43 = nullptr;
    QCheckBox* reverse = nullptr;
    QLineEdit* qty_per_file = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* sort_button = nullptr;
    QLineEdit* sort_fields = nullptr;
    QCheckBox* enter_a = nullptr;
    QComboBox* text_styles = nullptr;
    QComboBox* mtext_align = nullptr;
    QComboBox* htext_align = nullptr;
    QPushButton* PushButton12 = nullptr;
    QLabel* datafile = nullptr;
    QLineEdit* datafile_name = nullptr;
    QComboBox* variable_type_full = nullptr;
    up_down_arrows UpDownArrows1;
    std::array<preview_line*, 4> box_line{};
    std::array<preview_line*, 4> frame{};

    // The template files of the run being started (chosen or dropped).
    QStringList input_list;

    // The generation thread, its one-second polling timer, and the single-shot timer that acts once after
    // the window has been built.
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
    void variable_box_CellClick(int row, int column);
    void thread_timer_Action();
    void save_settings_Action();
    void load_settings_Action();
    void data_button_Action();
    void in_file_encoding_Change();

protected:
    bool may_close() override;

private:
    template <class W>
    W* place(W* widget, int tab, const char* name, unsigned flags);
    void create_controls();
    void connect_controls();
    void Event_Open();
    void show_settings();
    void show_style();
    void show_table(QTableWidget* table, const std::vector<QStringList>& rows);
    void show_elements();
    void changed();
    data_read_settings read_settings() const;
    void show_data_update(const data_tab_update& update);

    std::unique_ptr<job_form> form_;
    data_source data_;
    std::array<QGridLayout*, 5> grids_{};
    std::array<int, 5> grid_next_{};
    bool showing_ = false;
};

// The designer's one window: the open one, or a new one.
variable_data* variable_data_instance(program_settings& settings);

} // namespace mergix
