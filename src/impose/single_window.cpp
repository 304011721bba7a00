/*
 * Lays out the single-copy window at fixed places, keeps its dependent options in step and turns
 * what the window shows into a run. The constructor builds the controls, connects them, makes the
 * runner and last fills in the opening values, because these steps use what the earlier ones made.
 * A click and a drop both pass the size check and meet in start_job, which takes a snapshot with
 * read_form, lets read_single_settings judge it and hands the settings and the file list to the
 * runner as a single_job. Controls used here but not declared in the class belong to
 * impose_window.
 */
#include "impose/single_window.h"

#include "base/file_types.h"
#include "base/number_text.h"
#include "base/prompter.h"
#include "base/units.h"
#include "base/user_folders.h"
#include "impose/qt_impose_parts.h"
#include "impose/single_job.h"
#include "impose/single_tool.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace mergix {

namespace {

const QString tool_caption = QStringLiteral("Voroza Single Copy");

} // namespace

// The order of the calls matters: connect_handlers and the runner take pointers that build sets,
// and event_open comes last so that the preset it selects meets handlers that are already
// connected.
single_copy::single_copy(program_settings& settings, QWidget* parent) : impose_window(settings, parent) {
    setWindowTitle(tool_caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(900, 600);
    build();
    set_measure_unit(settings.pref_unit);
    connect_handlers();
    // form_ holds the editable controls, so the runner gets them as one widget; the Help button is
    // a child of the window itself and stays outside it.
    run_ = new tool_run(*this,
                        {.action = action_button, .progress = progress, .item = pdf_file, .inputs = {form_}});
    set_help(help_kind::single, help_button);
    event_open();
}

void single_copy::build() {
    TabPanel1 = place(new QTabWidget(this), 46, 23, 800, 525);
    TabPanel1->addTab(new QWidget, QStringLiteral("VOROZA SINGLE COPY"));
    // The tab's controls lie on a clear layer over the tab panel, so that they stand exactly at their window
    // places whatever the style makes of the tab's frame.
    form_ = place(new QWidget(this), 0, 0, 900, 600);
    QWidget* page = form_;
    // A zero offset: form_ starts at the window's corner, so window places serve unchanged for its
    // children.
    const QPoint o;
    const auto caption = [&](const char* text, int left, int top, int width,
                             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        return place_caption(page, QString::fromUtf8(text), left, top, width, o, align);
    };
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto centre = Qt::AlignCenter;
    // Returns the pointer it was given with its own type, so a measure, a measure_n or a plain
    // line edit can be placed and stored in one statement. Pass false to keep Qt's left alignment,
    // as the job text does.
    const auto field = [&](auto* w, int left, int top, int width, bool right_aligned = true) {
        place(w, left, top, width, 22, o);
        if (right_aligned) {
            w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return w;
    };
    // The index is the slot that unit_label looks up later. Slots 2, 3 and 11 are not filled in
    // this function and stay null, so code that walks units_ has to test each label.
    const auto unit = [&](int index, int left, int top) {
        units_[static_cast<std::size_t>(index)] = caption("mm", left, top, 31, centre);
    };
    // The tick is set before connect_handlers runs, so a starting state sets off none of the
    // interlocks connected there.
    const auto box = [&](const char* text, int left, int top, int width, bool ticked = false) {
        auto* b = place(new QCheckBox(QString::fromUtf8(text), page), left, top, width, 20, o);
        b->setChecked(ticked);
        return b;
    };
    // The hints take their own size, made smaller where the system font would not let the text fit.
    const auto small = fit_caption_font;

    caption("Sheet Size", 66, 115, 88, right);
    set_names = place(new QComboBox(page), 164, 115, 164, 20, o);

    caption("Sheet Size", 86, 148, 68, right);
    sh_wd = field(new measure(page), 164, 145, 65);
    unit(0, 230, 146);
    sh_ht = field(new measure(page), 265, 145, 65);
    BevelButton1 = place(new QPushButton(QStringLiteral("Switch"), page), 340, 145, 57, 22, o);
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    caption("Print Size", 86, 179, 68, right);
    prt_wd = field(new measure(page), 164, 176, 65);
    unit(1, 230, 177);
    prt_ht = field(new measure(page), 265, 176, 65);
    caption("Folds H", 342, 178, 54);
    fold_h = field(new QLineEdit(QStringLiteral("0"), page), 395, 177, 40);
    caption("V", 442, 178, 17);
    fold_v = field(new QLineEdit(QStringLiteral("0"), page), 460, 178, 40);
    caption("Bleed", 52, 211, 100, right);
    bleed = field(new measure(page), 164, 209, 50);
    unit(13, 222, 210);
    ext_bleed = box("Ext. Bleed only", 265, 210, 123);
    caption("Cut Mark", 73, 241, 81, right);
    bleed_length = field(new measure(page), 164, 241, 50);
    unit(12, 222, 241);
    bleed_offset = field(new measure_n(page), 263, 241, 50);
    caption("offset", 317, 241, 43);
    caption("Spine", 364, 241, 43);
    spine = field(new measure_n(page), 406, 241, 40);
    spine->setText(QStringLiteral("0"));

    caption("Rows", 505, 121, 68, right);
    rows = field(new QLineEdit(page), 584, 121, 60);
    caption("Cols", 652, 121, 31);
    columns = field(new QLineEdit(page), 684, 121, 60);
    small(caption("Leave blank to maximize", 588, 145, 157, centre), 10);
    caption("Scale X", 505, 168, 68, right);
    scale_x = field(new QLineEdit(page), 584, 168, 60);
    unit(10, 649, 169);
    scale_y = field(new QLineEdit(page), 684, 168, 60);
    percent = box("%", 757, 169, 55);
    caption("Gutter X", 505, 201, 68, right);
    xg = field(new QLineEdit(page), 585, 201, 60);
    unit(4, 649, 201);
    yg = field(new QLineEdit(page), 684, 200, 60);
    caption("Y", 751, 201, 31);
    caption("Margin Left", 494, 229, 81, right);
    left_margin = field(new measure(page), 585, 229, 60);
    unit(5, 649, 229);
    bottom_margin = field(new measure(page), 684, 229, 60);
    fit_caption(caption("Bottom", 752, 229, 43));
    small(caption("Leave blank to centre", 588, 248, 157, centre), 10);
    centre_page = box("Center Individual page", 486, 272, 169);
    equal_margins = box("Equal Margins", 691, 272, 111);

    caption("Cut Mark Color", 52, 271, 102, right);
    cut_color_picker = place(new color_picker(settings().spot_file, page), 164, 271, 97, 20, o);
    sheet_centre = box("Sheet Centre Mark", 273, 272, 169);
    opa = box("OPA", 71, 399, 56);
    lmark = box("L Marks", 139, 399, 76);
    opalabel4 = caption("OPA Dia", 69, 422, 78, right);
    opa_dia = field(new measure(page), 155, 422, 40);
    unit(9, 201, 423);
    caption("Side Margin", 68, 448, 78, right);
    s_margin = field(new measure(page), 154, 448, 40);
    unit(6, 200, 449);
    caption("Top Margin", 68, 473, 78, right);
    t_margin = field(new measure(page), 155, 473, 40);
    unit(7, 200, 473);
    caption("White Margin", 66, 498, 80, right);
    w_margin = field(new measure(page), 155, 498, 40);
    unit(8, 200, 498);

    job_desc = field(new QLineEdit(page), 487, 299, 315, false);
    Label40 = place_job_caption(page, job_desc, 446, 299, o);
    job_desc_size = field(new QLineEdit(QStringLiteral("10"), page), 805, 299, 40);
    small(caption("[filename], [page], [pagefb], [pageof], [date] for substitution", 478, 326, 334, centre),
          10);
    // read_form passes on the index, not the text, and the writer tests it for 0, so the order of
    // these two items is fixed.
    job_location = place(new QComboBox(page), 730, 348, 114, 20, o);
    job_location->addItems({QStringLiteral("Right Bottom"), QStringLiteral("Bottom Right")});

    // Here the text itself is passed on and matched by repeat_order_of, so a reworded item must be
    // changed there too. Event_open relies on "Repeat Off" being item 0.
    repeat = place(new QComboBox(page), 302, 345, 113, 20, o);
    repeat->addItems({QStringLiteral("Repeat Off"), QStringLiteral("Repeat On"), QStringLiteral("Page Wise"),
                      QStringLiteral("Column Wise"), QStringLiteral("Row Wise")});
    duplex = box("Duplex", 300, 370, 70, true);
    job_desc_size->setAccessibleName(QStringLiteral("Job Text Size"));
    repeat->setAccessibleName(QStringLiteral("Repeat"));
    job_location->setAccessibleName(QStringLiteral("Job Text Place"));
    // Qt shows the doubled ampersand as a single one; one alone would turn the next character into
    // a shortcut key.
    cut_stack = box("Cut && Stack", 410, 370, 191, true);
    flip_back = box("Flip Back", 300, 395, 100);
    // The caption is data as well: read_form sends it along with the tick, and the form tells
    // "Auto Rotate" from "Rotate" by it.
    auto_rotate = box("Auto Rotate", 410, 395, 100, true);
    cut_marks = box("Cut Marks", 517, 395, 92, true);
    inner = box("Inner", 611, 395, 62);
    top_down = box("Top Down", 656, 418, 100, true);

    caption("PDF Filename", 233, 418, 100, right);
    pdf_file = place(new QLineEdit(page), 345, 417, 299, 22, o);
    pdf_file->setEnabled(false);
    action_button = place(new drop_button(tool_caption, page), 248, 444, 396, 78, o);
    action_button->setFocusPolicy(Qt::NoFocus);
    // In a dialog, Enter typed in a field can press an auto-default button; this keeps it from
    // opening the file chooser.
    action_button->setAutoDefault(false);
    // The bar is a child of the button, so its window place is taken from the button's corner: 259
    // - 248 = 11 across and 497 - 444 = 53 down, which leaves its 20 points of height inside the
    // button's 78.
    progress = place(new QProgressBar(action_button), 259 - 248, 497 - 444, 374, 20);
    progress->setRange(0, 100);
    auto* hint = caption("Drop pdf files into the above button or Click the button to select pdf files", 248,
                         524, 396, centre);
    small(hint, 11);
    caption("Manual Layout", 723, 476, 97, right);
    layout = place(new QLineEdit(page), 723, 500, 109, 22, o);

    // Made after form_, which spans the whole window: later siblings lie on top in Qt, so the
    // button stays visible and takes its own clicks.
    help_button = place(new QPushButton(QStringLiteral("HELP"), this), 785, 19, 50, 20);
    help_button->setAutoDefault(false);
    copyright_label = place(new QLabel(this), 705, 560, 141, 20);
    copyright_label->setAlignment(right);

    // The fields a user fills first come first in the Tab order.
    QWidget* order[] = {sh_wd,   sh_ht,   prt_wd, prt_ht, rows,        columns,
                        scale_x, scale_y, xg,     yg,     left_margin, bottom_margin};
    // Links neighbours pairwise, starting at 1 because each step looks back one place: 12 fields
    // give 11 links.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

// Needs the controls of build, since a pointer taken earlier would not be set yet. units_[10], the
// caption beside the scale fields, goes to the shared handlers of the base.
void single_copy::connect_handlers() {
    connect_shared(units_[10]);
    connect(layout, &QLineEdit::textChanged, this, [this] { layout_changed(); });
    connect(duplex, &QCheckBox::toggled, this, &single_copy::duplex_changed);
    connect(cut_marks, &QCheckBox::toggled, this, &single_copy::cut_marks_changed);
    connect(action_button, &QPushButton::clicked, this, &single_copy::action_clicked);
    // One file that is not a PDF refuses the whole drop. The test for an empty list is needed
    // because all_of is true when there is nothing to look at.
    action_button->accepts = [](const QStringList& files) {
        return !files.isEmpty() && std::all_of(files.begin(), files.end(),
                                               [](const QString& f) { return file_type_pdf().matches(f); });
    };
    action_button->dropped = [this](const QStringList& files) { start(files); };
}

void single_copy::event_open() {
    open_shared();
    repeat->setCurrentIndex(0);
    duplex->setChecked(true);
    init_defaults();
    progress->hide();
    // Replaces the "mm" that build wrote by the preferred unit, skipping the slots without a
    // label.
    for (QLabel* label : units_) {
        if (label) {
            label->setText(settings().pref_unit);
        }
    }
}

// Refills the preset menu silently, then selects the first preset with signals on. Qt reports a
// change of index only when it differs, and filling an empty combo box makes item 0 current by
// itself; without the step to -1, choosing item 0 would be no change and its preset would not be
// announced.
void single_copy::init_defaults() {
    int first = 0;
    {
        const QSignalBlocker quiet(set_names);
        set_names->clear();
        first = fill_preset_menu(set_names, settings().sheet_presets.names);
        set_names->setCurrentIndex(-1);
    }
    set_names->setCurrentIndex(first);
}

// The name is compared without regard to case. A preset's fields are made for the preferred unit,
// while the built-in lengths below carry "mm" in their text, so they mean the same size whatever
// unit is preferred; the bleed of 0 needs none.
void single_copy::load_defaults(const QString& name) {
    if (name.compare(QLatin1String("Custom"), Qt::CaseInsensitive) != 0) {
        show_preset(sheet_preset_fields(settings().sheet_presets, name, settings().pref_unit),
                    preset_fields(bleed_offset), cut_color_picker, cut_mark_color);
    } else {
        sh_wd->setText(QStringLiteral("320.00mm"));
        sh_ht->setText(QStringLiteral("475.00mm"));
        prt_wd->setText(QStringLiteral("315.00mm"));
        prt_ht->setText(QStringLiteral("450.00mm"));
        left_margin->clear();
        bottom_margin->clear();
        bleed->setText(QStringLiteral("0.00"));
        bleed_length->setText(QStringLiteral("1.00mm"));
        bleed_offset->setText(QStringLiteral("0.00mm"));
        cut_color_picker->set_color(QStringLiteral("Black"));
    }
    // A colour the picker no longer offers (a removed spot colour) falls back to black.
    if (cut_color_picker->currentIndex() < 0) {
        cut_color_picker->set_color(QStringLiteral("Black"));
    }
    // Blank rows and columns mean as many as fit, so a grid typed for the previous sheet is not
    // carried over to the new one.
    columns->clear();
    rows->clear();
    // The width is focused and selected so that typing replaces it at once.
    sh_wd->setFocus();
    sh_wd->selectAll();
}

// Null also comes back for an index in range whose slot has no label, so callers must test the
// result.
QLabel* single_copy::unit_label(int index) const {
    if (index < 0 || index >= static_cast<int>(units_.size())) {
        return nullptr;
    }
    return units_[static_cast<std::size_t>(index)];
}

// Copies texts and ticks without judging them; read_single_settings does that. Members not
// assigned here keep the defaults of single_form, such as auto_sheet and plate, both false. A new
// control therefore has no effect on a run until it gets a line here.
single_form single_copy::read_form() const {
    single_form s;
    s.unit = settings().pref_unit;
    s.default_font = settings().default_font;
    s.spot_file = settings().spot_file;
    s.sh_wd = sh_wd->held_text();
    s.sh_ht = sh_ht->held_text();
    s.prt_wd = prt_wd->held_text();
    s.prt_ht = prt_ht->held_text();
    s.rows = rows->text();
    s.columns = columns->text();
    s.scale_x = scale_x->text();
    s.scale_y = scale_y->text();
    s.percent = percent->isChecked();
    s.auto_rotate = auto_rotate->isChecked();
    s.auto_rotate_caption = auto_rotate->text();
    s.xg = xg->text();
    s.yg = yg->text();
    s.left_margin = left_margin->held_text();
    s.bottom_margin = bottom_margin->held_text();
    s.centre_page = centre_page->isChecked();
    s.equal_margins = equal_margins->isChecked();
    s.bleed = bleed->held_text();
    s.ext_bleed = ext_bleed->isChecked();
    s.bleed_length = bleed_length->held_text();
    s.bleed_offset = bleed_offset->held_text();
    s.spine = spine->held_text();
    s.fold_h = fold_h->text();
    s.fold_v = fold_v->text();
    s.cut_marks = cut_marks->isChecked();
    s.inner = inner->isChecked();
    s.top_down = top_down->isChecked();
    s.cut_mark_color = cut_mark_color;
    // The form's own "3.00" would be read in the preferred unit, so 3 mm is converted first; in
    // inches that is about 0.118.
    s.r_offset = plain_qtext_digits(convert_length(3, QStringLiteral("mm"), s.unit), 12); // 3 mm in any unit
    s.sheet_centre = sheet_centre->isChecked();
    s.opa = opa->isChecked();
    s.lmark = lmark->isChecked();
    s.opa_dia = opa_dia->held_text();
    s.s_margin = s_margin->held_text();
    s.t_margin = t_margin->held_text();
    s.w_margin = w_margin->held_text();
    s.job_desc = job_desc->text();
    s.job_desc_size = job_desc_size->text();
    s.job_location = job_location->currentIndex();
    s.repeat = repeat->currentText();
    s.duplex = duplex->isChecked();
    s.flip_back = flip_back->isChecked();
    s.cut_stack = cut_stack->isChecked();
    return s;
}

// Sizes are checked before the file chooser opens, so nobody picks files for a run that cannot
// start. It then calls start_job directly, as start would repeat the check; a cancelled chooser
// gives an empty list and ends here.
void single_copy::action_clicked() {
    if (!sizes_given()) {
        return;
    }
    const QStringList files =
        current_prompter().open_files(QStringLiteral("Select PDF files to be vorozad for Single Copy"),
                                      QStringLiteral("PDF (*.pdf)"), true, desktop_folder());
    if (!files.isEmpty()) {
        start_job(files);
    }
}

// The way in for drops and outside callers, which have not checked the sizes yet. An empty list
// returns before the size check is made.
bool single_copy::start(const QStringList& files) {
    if (files.isEmpty() || !sizes_given()) {
        return false;
    }
    return start_job(files);
}

// Settings are read and judged before the job exists, so a refused form shows its message and no
// file is handed on. The result is otherwise that of the runner's own start.
bool single_copy::start_job(const QStringList& files) {
    const auto s = read_single_settings(read_form());
    if (!s) {
        current_prompter().message(s.message());
        return false;
    }
    return run_->start(single_job(*s, files));
}

// Inner follows the layout text while cut marks are on: any text ticks and locks it, an empty
// field unticks and frees it. Without cut marks there is nothing to draw inside, so it is unticked
// and locked.
void single_copy::layout_changed() {
    if (cut_marks->isChecked()) {
        inner->setChecked(!layout->text().isEmpty());
        inner->setEnabled(layout->text().isEmpty());
    } else {
        inner->setChecked(false);
        inner->setEnabled(false);
    }
}

// The sheet centre mark stays in view here, and the inner marks stay ticked when Equal Margins gives way.
void single_copy::centre_page_action(bool on) {
    lock_spacing(spacing(), on);
    if (on) {
        // Slots listening to Equal Margins run during this call, so the two ticks that follow have
        // the last word.
        equal_margins->setChecked(false);
        sheet_centre->setChecked(true);
        inner->setChecked(true);
    } else {
        // Leaving the mode undoes just this tick; Equal Margins stays off and Inner stays as it
        // is.
        sheet_centre->setChecked(false);
    }
}

// Flip Back is cleared in both directions and can be chosen only with duplex on. Turning duplex on
// also ticks Cut & Stack, but leaves it free to be unticked; turning duplex off keeps that tick as
// it stands.
void single_copy::duplex_changed(bool on) {
    flip_back->setChecked(false);
    flip_back->setEnabled(on);
    if (on) {
        cut_stack->setChecked(true);
    }
    cut_stack->setEnabled(true);
}

// The counterpart of layout_changed, with the same locks. With an empty layout it just frees Inner
// and leaves the tick alone, so Inner does not come back by itself after cut marks were off.
void single_copy::cut_marks_changed(bool on) {
    if (on) {
        if (!layout->text().isEmpty()) {
            inner->setChecked(true);
            inner->setEnabled(false);
        } else {
            inner->setEnabled(true);
        }
    } else {
        inner->setChecked(false);
        inner->setEnabled(false);
    }
}

// The parent is not used: the window is made without one, so it does not close with the caller's
// window. The settings are passed by reference and must outlive it.
QDialog* open_single_copy_tool(program_settings& settings, QWidget*) {
    return single_instance<single_copy>([&settings] { return new single_copy(settings); });
}

} // namespace mergix
