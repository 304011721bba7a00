/*
 * Lays out the n-up window's controls, keeps its option boxes consistent as the user ticks them,
 * and turns their state into a job for the chosen or dropped PDF files. The constructor builds the
 * controls, fills in the opening values and connects the handlers last, so the opening ticks do
 * not set off the interlocks defined here. An interlock may change another box, whose own handler
 * then runs nested inside the first. The open dialog and the drop both end in start(), where
 * read_form() takes a snapshot, read_ups_settings() turns it into settings or a message, and the
 * run gets a ups_job.
 */
#include "impose/ups_window.h"

#include "base/color_menu.h"
#include "base/file_types.h"
#include "base/logo_pictures.h"
#include "base/prompter.h"
#include "base/units.h"
#include "base/user_folders.h"
#include "impose/impose_fields.h"
#include "impose/qt_impose_parts.h"
#include "impose/ups_job.h"
#include "impose/ups_presets.h"
#include "impose/ups_tool.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace mergix {

namespace {

// Where the tab's page starts in the window: the controls are placed by window coordinates.
constexpr QPoint page_origin(52, 55);

QLabel* small_hint(QWidget* page, const QString& text, int left, int top, int width, QPoint origin,
                   int points) {
    // The hint keeps its size where the system font lets the whole text fit, and shrinks where not.
    return fit_caption_font(place_caption(page, text, left, top, width, origin, Qt::AlignCenter), points);
}

// The tick is set while the window is still being built, before connect_handlers(), so it reaches
// none of the toggle handlers of this class.
QCheckBox* check_box(QWidget* page, const QString& caption, bool ticked, int left, int top, int width,
                     int height, QPoint origin) {
    auto* box = place(new QCheckBox(caption, page), left, top, width, height, origin);
    box->setChecked(ticked);
    return box;
}

// A plain line edit for values without a unit label, such as counts, folds and text sizes; an
// empty `text` leaves it blank, which the grid uses as "not given".
QLineEdit* number_field(QWidget* page, const QString& text, int left, int top, int width, QPoint origin) {
    auto* f = place(new QLineEdit(text, page), left, top, width, 22, origin);
    f->setAlignment(Qt::AlignRight);
    return f;
}

// M is the field class to create, measure or measure_n; the caller gets that type back and can
// store it in a measure pointer.
template <typename M>
M* length_field(QWidget* page, const QString& text, int left, int top, int width, QPoint origin) {
    auto* f = place(new M(page), left, top, width, 22, origin);
    f->setText(text);
    f->setAlignment(Qt::AlignRight);
    return f;
}

// Cut marks must print: only rows that stand for process inks stay in the cut-mark colour menu ("None",
// "Gradient", "Random", "White" and spot colours would give marks in no ink). "Custom" stays: its entry
// asks for the inks.
void keep_process_colors(color_picker* picker) {
    // Runs from the last row to the first, because a removal moves the later rows down by one:
    // with rows 0 to 3, removing row 2 moves row 3 to 2, which has been checked already.
    for (int i = picker->count() - 1; i >= 0; --i) {
        const QString name = picker->cname.value(i), value = picker->cvalue.value(i);
        const bool no_ink = name != custom_color_name() && !is_printing_color(value);
        if (no_ink) {
            // The menu rows, `cname` and `cvalue` are matched by index, so the same index must go
            // from all three; otherwise a later choice would pair a name with another row's value.
            picker->removeItem(i);
            picker->cname.removeAt(i);
            picker->cvalue.removeAt(i);
        }
    }
}

} // namespace

// The order of the steps matters: the build functions create the controls that the tab order, the
// run and event_open() use, and the handlers are connected only after the opening values are in
// place.
ups_window::ups_window(program_settings& settings, QWidget* parent) : impose_window(settings, parent) {
    setWindowTitle(QStringLiteral("PLAXON VAVO RIR EDAZ"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // The controls sit at fixed coordinates with no layout to move them, so the window must not be
    // resized.
    setFixedSize(900, 600);
    build_frame();
    auto* page = new QWidget;
    // The page has no parent until the tab widget takes it over here. This must come before the
    // tab order below, as setTabOrder() needs both widgets in the same window.
    TabPanel1->addTab(page, QStringLiteral("VAVO RIR EDAZ"));
    build_sheet_area(page, page_origin);
    build_grid_area(page, page_origin);
    build_marks_and_modes(page, page_origin);

    // The entry fields first, in reading order; the other controls follow them.
    QWidget* const order[] = {
        sh_wd,         sh_ht, prt_wd,   prt_ht,        bleed,   fold_h,   fold_v,   bleed_length,
        bleed_offset,  rows,  columns,  scale_x,       scale_y, xg,       yg,       left_margin,
        bottom_margin, cg,    job_desc, job_desc_size, opa_dia, s_margin, t_margin, w_margin};
    // Starts at 1 because each step links a field to the one before it: 24 fields make 23 links. A
    // new entry field must be added to `order` to get its place in the chain.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    set_help(help_kind::ups, help_button);
    set_measure_unit(settings.pref_unit);
    // The run is given the button, progress bar and file field themselves, so they must exist by
    // now.
    run_ =
        new tool_run(*this, {.action = action_button, .progress = progress, .item = pdf_file, .inputs = {}});
    // Opening values first, connections second. The other way round, a value set while opening
    // could run an interlock and change boxes that are still being set up.
    event_open();
    connect_handlers();
}

void ups_window::build_frame() {
    // The tab widget's corner is at (50, 29) and page_origin is (52, 55), which leaves 2 pixels
    // for the frame and 26 for the tab bar; move the two together.
    TabPanel1 = place(new QTabWidget(this), 50, 29, 800, 525);
    help_button = place(new QPushButton(QStringLiteral("HELP"), this), 785, 19, 50, 20);
    // Push buttons in a dialog are auto-default in Qt, so without this, Enter in an entry field
    // could press the button. The same goes for the run and Switch buttons.
    help_button->setAutoDefault(false);
    copyright_label = place(new QLabel(this), 705, 560, 141, 20);
    copyright_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void ups_window::build_sheet_area(QWidget* page, QPoint o) {
    Canvas1 = place(new QLabel(page), 785, 60, 50, 50, o);
    place_caption(page, QStringLiteral("PDF Filename"), 237, 420, 100, o);
    pdf_file = place(new QLineEdit(page), 349, 420, 299, 22, o);
    // Disabled because files come in by the dialog or a drop, not by typing; the run receives this
    // field as its `item`.
    pdf_file->setEnabled(false);
    action_button = place(new drop_button(QStringLiteral("Voroza Pages"), page), 258, 454, 396, 78, o);
    // Without focus the button is skipped by Tab, and a click on it leaves the cursor in the field
    // being edited.
    action_button->setFocusPolicy(Qt::NoFocus);
    action_button->setAutoDefault(false);
    progress = new QProgressBar(action_button);
    // The bar is a child of the button, so its position counts from the button's corner and not
    // from the page: 269 - 258 = 11 across and 506 - 454 = 52 down. It ends at 385 by 72, inside
    // the button's 396 by 78.
    progress->setGeometry(269 - 258, 506 - 454, 374, 20);
    progress->setTextVisible(false);
    small_hint(page,
               QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"),
               252, 533, 396, o, 11);

    place_caption(page, QStringLiteral("Sheet Size"), 63, 115, 88, o);
    set_names = place(new QComboBox(page), 161, 114, 164, 20, o);
    place_caption(page, QStringLiteral("Sheet Size"), 86, 147, 68, o);
    sh_wd = length_field<measure>(page, QStringLiteral("320.00"), 164, 147, 65, o);
    sh_ht = length_field<measure>(page, QStringLiteral("475.00"), 265, 147, 65, o);
    BevelButton1 = place(new QPushButton(QStringLiteral("Switch"), page), 340, 147, 57, 22, o);
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    BevelButton1->setAutoDefault(false);
    place_caption(page, QStringLiteral("Print Size"), 86, 181, 68, o);
    prt_wd = length_field<measure>(page, QStringLiteral("315.00"), 164, 178, 65, o);
    prt_ht = length_field<measure>(page, QStringLiteral("450.00"), 263, 178, 65, o);
    place_caption(page, QStringLiteral("Bleed"), 52, 212, 100, o);
    bleed = length_field<measure>(page, QStringLiteral("0.00"), 164, 210, 65, o);
    place_caption(page, QStringLiteral("Folds H"), 274, 210, 54, o, Qt::AlignLeft | Qt::AlignVCenter);
    fold_h = number_field(page, QStringLiteral("0"), 329, 210, 33, o);
    place_caption(page, QStringLiteral("V"), 374, 210, 17, o, Qt::AlignLeft | Qt::AlignVCenter);
    fold_v = number_field(page, QStringLiteral("0"), 392, 210, 33, o);
    place_caption(page, QStringLiteral("Cut Mark"), 73, 247, 81, o);
    bleed_length = length_field<measure>(page, QStringLiteral("1.00"), 164, 244, 65, o);
    // The one length field made as measure_n; it is kept in a measure pointer and read through
    // held_text() like its neighbours.
    bleed_offset = length_field<measure_n>(page, QStringLiteral("1.00"), 263, 244, 65, o);
    place_caption(page, QStringLiteral("offset"), 340, 245, 43, o, Qt::AlignLeft | Qt::AlignVCenter);
    place_caption(page, QStringLiteral("Cut Mark Color"), 52, 275, 102, o);
    cut_color_picker = place(new color_picker(settings().spot_file, page), 164, 275, 97, 20, o);
    // The rows are pruned before "Black" is selected, so that the selection is made in the final
    // list and no later removal can shift it.
    keep_process_colors(cut_color_picker);
    cut_color_picker->set_color(QStringLiteral("Black"));

    // One position for each entry of `unit_label`, in the same order. The loop runs to the size of
    // `unit_label`, so a longer array needs more positions here, or the loop would read past the
    // end.
    const QPoint unit_at[] = {{231, 147}, {231, 178}, {230, 211}, {230, 245}, {633, 179}, {633, 210},
                              {633, 147}, {194, 443}, {194, 467}, {194, 492}, {195, 417}};
    for (std::size_t i = 0; i < unit_label.size(); ++i) {
        // Labels 0 to 6 stand beside the sheet and grid fields and are centred; 7 to 10 follow the
        // narrow OPA and margin fields and are left-aligned. Label 6, in the Scale row, is the one
        // passed to connect_shared(), so its index must stay. The "mm" is replaced by the
        // preferred unit in event_open().
        const Qt::Alignment align = i < 7 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
        unit_label[i] =
            place_caption(page, QStringLiteral("mm"), unit_at[i].x(), unit_at[i].y(), 31, o, align);
    }
}

// Rows, columns, scales, gutters and margins all start blank. A blank is a value of its own here:
// blank rows or columns ask for as many as fit, and blank margins ask for a centred grid, as the
// two hints tell the user.
void ups_window::build_grid_area(QWidget* page, QPoint o) {
    small_hint(page, QStringLiteral("Leave blank to maximize"), 569, 94, 157, o, 10);
    place_caption(page, QStringLiteral("Rows"), 489, 114, 68, o);
    rows = number_field(page, {}, 568, 114, 60, o);
    place_caption(page, QStringLiteral("Cols"), 636, 114, 31, o, Qt::AlignLeft | Qt::AlignVCenter);
    columns = number_field(page, {}, 670, 114, 60, o);
    place_caption(page, QStringLiteral("Scale X"), 489, 146, 68, o);
    scale_x = number_field(page, {}, 568, 146, 60, o);
    scale_y = number_field(page, {}, 668, 146, 60, o);
    percent = check_box(page, QStringLiteral("%"), false, 741, 147, 55, 20, o);
    place_caption(page, QStringLiteral("Gutter X"), 457, 179, 100, o);
    xg = length_field<measure>(page, {}, 569, 179, 60, o);
    yg = length_field<measure>(page, {}, 668, 179, 60, o);
    // One label captions two fields: "Y" belongs to `yg` on its left and "C" to `cg` on its right.
    place(new QLabel(QStringLiteral("Y   C"), page), 735, 179, 39, 21, o)->setAlignment(Qt::AlignCenter);
    cg = length_field<measure>(page, {}, 778, 179, 60, o);
    place_caption(page, QStringLiteral("Margin Left"), 478, 210, 81, o);
    left_margin = length_field<measure>(page, {}, 569, 210, 60, o);
    bottom_margin = length_field<measure>(page, {}, 668, 210, 60, o);
    place_caption(page, QStringLiteral("Bottom"), 736, 210, 52, o, Qt::AlignLeft | Qt::AlignVCenter);
    small_hint(page, QStringLiteral("Leave blank to centre"), 572, 233, 157, o, 10);
    centre_page = check_box(page, QStringLiteral("Center Individual page"), false, 485, 256, 169, 20, o);
    equal_margins = check_box(page, QStringLiteral("Equal Margins"), false, 694, 256, 114, 20, o);
}

// Cut marks, duplex, auto rotate and work-and-turn start ticked. A box created here and later
// hidden or disabled still counts, because read_form() reads the tick whatever the box's state.
void ups_window::build_marks_and_modes(QWidget* page, QPoint o) {
    cut_marks = check_box(page, QStringLiteral("Cut Marks"), true, 520, 385, 89, 20, o);
    inner = check_box(page, QStringLiteral("Inner"), false, 616, 385, 64, 20, o);
    sheet_centre = check_box(page, QStringLiteral("Sheet Centre Mark"), false, 263, 277, 154, 20, o);
    // Side-lay marks belong to a plate, and the window offers none: the box stays hidden, off.
    side_lay = check_box(page, QStringLiteral("Side Lay Marks"), false, 182, 335, 121, 20, o);
    side_lay->setEnabled(false);
    side_lay->hide();

    opa = check_box(page, QStringLiteral("OPA"), false, 65, 393, 56, 20, o);
    lmark = check_box(page, QStringLiteral("L Marks"), false, 133, 393, 76, 20, o);
    opalabel4 = place_caption(page, QStringLiteral("OPA Dia"), 63, 416, 78, o);
    opa_dia = length_field<measure>(page, QStringLiteral("4"), 149, 416, 40, o);
    place_caption(page, QStringLiteral("Side Margin"), 62, 442, 78, o);
    s_margin = length_field<measure>(page, QStringLiteral("3"), 148, 442, 40, o);
    place_caption(page, QStringLiteral("Top Margin"), 62, 467, 78, o);
    t_margin = length_field<measure>(page, QStringLiteral("13.5"), 149, 467, 40, o);
    place_caption(page, QStringLiteral("White Margin"), 60, 492, 80, o);
    w_margin = length_field<measure>(page, QStringLiteral("2"), 149, 492, 40, o);

    mixed = check_box(page, QStringLiteral("Mixed Layout"), false, 221, 385, 109, 21, o);
    duplex = check_box(page, QStringLiteral("Duplex"), true, 335, 385, 68, 20, o);
    auto_rotate = check_box(page, QStringLiteral("Auto Rotate"), true, 412, 385, 100, 20, o);
    head = check_box(page, QStringLiteral("Head-Head"), false, 520, 361, 100, 20, o);
    flip_back = check_box(page, QStringLiteral("Flip Back Side"), false, 335, 361, 113, 20, o);
    // Qt takes a single ampersand in a caption as a shortcut mark, so it is doubled to show one.
    turn = check_box(page, QStringLiteral("Work && Turn"), true, 695, 385, 106, 20, o);
    tumble = check_box(page, QStringLiteral("Work && Tumble"), false, 695, 410, 121, 20, o);
    fill_blanks = check_box(page, QStringLiteral("Fill Blanks"), false, 695, 435, 100, 20, o);

    job_desc = place(new QLineEdit(page), 489, 285, 315, 22, o);
    Label38 = place_job_caption(page, job_desc, 443, 285, o);
    Label38->setCursor(Qt::PointingHandCursor);
    job_desc_size = number_field(page, QStringLiteral("10"), 807, 285, 40, o);
    small_hint(page, QStringLiteral("[filename], [page], [pageof], [date] for substitution"), 524, 306, 242,
               o, 10);
    plate_desc = place(new QLineEdit(page), 489, 326, 315, 22, o);
    plate_desc_size = number_field(page, QStringLiteral("36"), 807, 326, 40, o);
    // The plate field and the two size fields have no caption of their own, so these names tell a
    // screen reader what they hold.
    plate_desc->setAccessibleName(QStringLiteral("Plate Text"));
    job_desc_size->setAccessibleName(QStringLiteral("Job Text Size"));
    plate_desc_size->setAccessibleName(QStringLiteral("Plate Text Size"));
}

// Sets the opening state once the controls exist: drop handling, preset menu, first preset, hidden
// boxes and unit labels. Runs before connect_handlers(), so it calls what it needs itself and does
// not count on signals.
void ups_window::event_open() {
    open_shared();
    // The picture may be null; the label then stays empty.
    if (const QImage* logo = logo_picture()) {
        Canvas1->setPixmap(
            QPixmap::fromImage(*logo).scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Judges a drop by its first file alone, and the empty check keeps first() valid. A drop of
    // a.pdf and b.txt is accepted and start() then leaves out b.txt; with b.txt first it is
    // refused.
    action_button->accepts = [](const QStringList& files) {
        return !files.isEmpty() && file_type_pdf().matches(files.first());
    };
    // A drop goes straight to start() without passing choose_files(), which is why start() checks
    // the sizes itself.
    action_button->dropped = [this](const QStringList& files) { start(files); };

    set_names->setCurrentIndex(fill_preset_menu(set_names, settings().sheet_presets.names));
    // Loaded by a direct call, after the index is set, so that currentText() already names the
    // selected preset.
    load_defaults(set_names->currentText());

    // Plates are not offered: their description stays empty and off.
    plate_desc->clear();
    plate_desc->setEnabled(false);
    plate_desc_size->setEnabled(false);

    sheet_centre->hide();
    fill_blanks->hide();
    progress->hide();
    for (QLabel* l : unit_label) {
        l->setText(settings().pref_unit);
    }
}

// toggled() is sent when a tick really changes, by the user or by setChecked() in code, and not
// when the value stays the same. The interlocks below rely on both: changes pass on to the other
// handlers, and the chain ends once nothing changes.
void ups_window::connect_handlers() {
    connect_shared(unit_label[6]);
    connect(action_button, &QPushButton::clicked, this, &ups_window::choose_files);
    connect(mixed, &QCheckBox::toggled, this, &ups_window::mixed_action);
    connect(turn, &QCheckBox::toggled, this, &ups_window::turn_action);
    connect(tumble, &QCheckBox::toggled, this, &ups_window::tumble_action);
    connect(head, &QCheckBox::toggled, this, &ups_window::head_action);
    connect(duplex, &QCheckBox::toggled, this, &ups_window::duplex_action);
    connect(cut_marks, &QCheckBox::toggled, this, &ups_window::cut_marks_action);
}

void ups_window::load_defaults(const QString& name) {
    const QString unit = settings().pref_unit;
    // The preset's fields are fetched for the preferred unit, the one the labels show and
    // read_form() passes on. The cut-mark colour goes to both the picker and `cut_mark_color`, the
    // member the form is read from.
    show_preset(sheet_preset_fields(settings().sheet_presets, name, unit), preset_fields(bleed_offset),
                cut_color_picker, cut_mark_color);
    // The grid counts are blanked with each preset, so a count typed for another sheet does not
    // carry over and the grid is maximized again.
    columns->clear();
    rows->clear();
    sh_wd->setFocus();
    // With the width selected, the next typed digit replaces it.
    sh_wd->selectAll();
}

// Mixed layout excludes both work modes, auto rotate and head-to-head. Ticking it clears and locks
// them; unticking it opens them again as far as the remaining ticks allow.
void ups_window::mixed_action(bool ticked) {
    if (ticked) {
        // Each box is cleared before it is locked, and the work modes go first. Clearing the last
        // ticked mode runs no_mode_steps(), which ticks auto rotate and enables it and `head`; the
        // lines below then switch both off again. In reverse order they would stay open beside a
        // mixed layout.
        turn->setChecked(false);
        turn->setEnabled(false);
        tumble->setChecked(false);
        tumble->setEnabled(false);
        auto_rotate->setChecked(false);
        auto_rotate->setEnabled(false);
        head->setChecked(false);
        head->setEnabled(false);
        return;
    }
    if (!head->isChecked()) {
        turn->setEnabled(true);
        tumble->setEnabled(true);
        auto_rotate->setEnabled(true);
        auto_rotate->setChecked(true);
    }
    // Head-to-head is freed only when neither work mode is ticked, since each mode sets it itself:
    // turn ticks it, tumble clears and locks it.
    if (!turn->isChecked() && !tumble->isChecked()) {
        head->setEnabled(true);
    }
}

// Work-and-turn and work-and-tumble exclude each other. Ticking this one clears the other, sets
// the options the mode needs and holds duplex on.
void ups_window::turn_action(bool ticked) {
    if (!ticked) {
        // When tumble replaces turn, tumble is already ticked as this runs, so the reset is
        // skipped. Without the test, no_mode_steps() would unlock `mixed` and duplex in the middle
        // of tumble's own setup.
        if (!tumble->isChecked()) {
            no_mode_steps();
        }
        return;
    }
    centre_page->setChecked(false);
    mixed->setChecked(false);
    mixed->setEnabled(false);
    auto_rotate->setChecked(true);
    auto_rotate->setEnabled(true);
    head->setChecked(true);
    head->setEnabled(true);
    // Runs tumble_action(false) nested; it finds `turn` ticked and returns without a reset.
    tumble->setChecked(false);
    sheet_centre->setChecked(true);
    sheet_centre->show();
    fill_blanks->show();
    // Turn shows the box and leaves the choice to the user, starting from unticked, even if tumble
    // had ticked it before.
    fill_blanks->setChecked(false);
    duplex->setChecked(true);
    // Locked after it is ticked: both work modes print two sides, so duplex cannot be taken off
    // until the mode is.
    duplex->setEnabled(false);
}

// The counterpart of turn_action(), with two differences: head-to-head is cleared and locked
// instead of ticked, and filling blanks is fixed on instead of offered.
void ups_window::tumble_action(bool ticked) {
    if (!ticked) {
        if (!turn->isChecked()) {
            no_mode_steps();
        }
        return;
    }
    centre_page->setChecked(false);
    mixed->setChecked(false);
    mixed->setEnabled(false);
    auto_rotate->setChecked(true);
    auto_rotate->setEnabled(true);
    // Runs head_action(false) if `head` was ticked, as it is after turn. That handler leaves
    // `mixed` locked because `tumble` is ticked by now.
    head->setChecked(false);
    head->setEnabled(false);
    turn->setChecked(false);
    sheet_centre->setChecked(true);
    sheet_centre->show();
    // Ticked and then hidden: the user gets no choice, but read_form() still passes the tick to
    // the job.
    fill_blanks->setChecked(true);
    fill_blanks->hide();
    duplex->setChecked(true);
    duplex->setEnabled(false);
}

// Runs when the last ticked work mode goes off and lifts the locks the modes had set. The sheet
// centre mark and fill blanks are unticked as well as hidden, because a hidden tick would still
// reach the job.
void ups_window::no_mode_steps() {
    auto_rotate->setEnabled(true);
    auto_rotate->setChecked(true);
    head->setEnabled(true);
    mixed->setEnabled(true);
    sheet_centre->setChecked(false);
    sheet_centre->hide();
    fill_blanks->setChecked(false);
    fill_blanks->hide();
    duplex->setChecked(true);
    duplex->setEnabled(true);
}

// Head-to-head and mixed layout exclude each other, so ticking this one clears and locks `mixed`.
// Unticking it frees the work modes unless `mixed` is on, and frees `mixed` unless a work mode is
// on.
void ups_window::head_action(bool ticked) {
    if (ticked) {
        mixed->setChecked(false);
        mixed->setEnabled(false);
        return;
    }
    if (!mixed->isChecked()) {
        turn->setEnabled(true);
        tumble->setEnabled(true);
    }
    if (!turn->isChecked() && !tumble->isChecked()) {
        mixed->setEnabled(true);
    }
}

void ups_window::duplex_action(bool ticked) {
    // Flipping the back needs a back side. The tick is cleared and not just greyed out, since a
    // disabled box is still read into the form.
    if (!ticked) {
        flip_back->setChecked(false);
    }
    flip_back->setEnabled(ticked);
}

void ups_window::cut_marks_action(bool ticked) {
    // Inner marks are a kind of cut mark, so they go off too; ticking cut marks again does not
    // bring them back.
    if (!ticked) {
        inner->setChecked(false);
    }
}

// Copies the controls as they stand, mostly as raw text: nothing is parsed or checked here, and
// blanks pass through as blanks. A new option needs a line here, or it does not reach the job.
ups_form ups_window::read_form() const {
    ups_form s;
    // The lengths travel as text, so the unit they are written in must travel with them.
    s.unit = settings().pref_unit;
    s.default_font = settings().default_font;
    s.sh_wd = sh_wd->held_text();
    s.sh_ht = sh_ht->held_text();
    s.prt_wd = prt_wd->held_text();
    s.prt_ht = prt_ht->held_text();
    s.cut_marks = cut_marks->isChecked();
    s.inner = inner->isChecked();
    s.bleed = bleed->held_text();
    s.bleed_length = bleed_length->held_text();
    s.bleed_offset = bleed_offset->held_text();
    s.fold_h = fold_h->text();
    s.fold_v = fold_v->text();
    // Taken from the member and not from the picker's text, so whatever changes the colour must
    // keep the member up to date.
    s.cut_mark_color = cut_mark_color;
    s.rows = rows->text();
    s.columns = columns->text();
    s.scale_x = scale_x->text();
    s.scale_y = scale_y->text();
    s.percent = percent->isChecked();
    s.xg = xg->text();
    s.yg = yg->text();
    s.cg = cg->held_text();
    s.left_margin = left_margin->held_text();
    s.bottom_margin = bottom_margin->held_text();
    s.centre_page = centre_page->isChecked();
    s.equal_margins = equal_margins->isChecked();
    s.auto_rotate = auto_rotate->isChecked();
    s.mixed = mixed->isChecked();
    s.duplex = duplex->isChecked();
    s.flip_back = flip_back->isChecked();
    s.head = head->isChecked();
    s.turn = turn->isChecked();
    s.tumble = tumble->isChecked();
    s.fill_blanks = fill_blanks->isChecked();
    s.sheet_centre = sheet_centre->isChecked();
    s.side_lay = side_lay->isChecked();
    s.opa = opa->isChecked();
    s.lmark = lmark->isChecked();
    s.opa_dia = opa_dia->held_text();
    s.s_margin = s_margin->held_text();
    s.t_margin = t_margin->held_text();
    s.w_margin = w_margin->held_text();
    s.job_desc = job_desc->text();
    s.job_desc_size = job_desc_size->text();
    s.plate_desc = plate_desc->text();
    s.plate_desc_size = plate_desc_size->text();
    return s;
}

void ups_window::choose_files() {
    // Checked before the dialog opens, so that nobody picks files for a sheet that cannot be used;
    // start() repeats the check for drops.
    if (!sizes_given()) {
        return;
    }
    const QStringList files = current_prompter().open_files(
        QStringLiteral("Select PDF files to be modified"),
        file_type_pdf().name_filter(filter_case::with_capitals), true, desktop_folder());
    // An empty list means the dialog was cancelled, and nothing happens.
    if (!files.isEmpty()) {
        start(files);
    }
}

void ups_window::start(const QStringList& files) {
    // A second drop or choice during a run is ignored, not queued.
    if (run_->running()) {
        return;
    }
    if (!sizes_given()) {
        return;
    }
    QStringList pdfs;
    for (const QString& f : files) {
        if (file_type_pdf().matches(f)) {
            pdfs << f;
        }
    }
    // With no PDF left after filtering, it ends without a message and before the form is read.
    if (pdfs.isEmpty()) {
        return;
    }
    // The form is read at this moment, so the job gets the options as they are when the run
    // starts. If they do not make valid settings, the reason is shown and nothing runs.
    const auto s = read_ups_settings(read_form());
    if (!s) {
        current_prompter().message(s.message());
        return;
    }
    run_->start(ups_job(*s, pdfs));
}

// The parent is ignored, so the window stands on its own and does not close with the caller's. The
// settings are passed on by reference and must outlive the window.
QDialog* open_ups_tool(program_settings& settings, QWidget*) {
    return single_instance<ups_window>([&settings] { return new ups_window(settings); });
}

} // namespace mergix
