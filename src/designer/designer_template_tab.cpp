/*
 * Builds the preview page's controls, wires them to handlers and turns canvas clicks into measured
 * points, table cells or a picked colour. Opening and rendering go through `page_view_`, which
 * answers later by signals, so the paper size and the button caption are refreshed from those
 * signals and not after the call that started the work. The canvas and `page_view_` share `view_`,
 * and the measuring handlers change `measure_` and then call `show_points` to copy it into the
 * fields. A second document, `text_document_`, is opened on demand for reading text and must be
 * closed whenever the preview changes file.
 */
#include "designer/designer_template_tab.h"

#include "base/file_types.h"
#include "base/number_text.h"
#include "base/prompter.h"
#include "base/units.h"
#include "base/user_folders.h"

#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <cmath>

namespace mergix {

// The order of the steps matters. Controls get their names and start values first, then the
// settings are bound, then the page view is built from the finished controls, and the handlers are
// connected last. The start values therefore run none of the handlers connected here, which would
// otherwise reach a null `page_view_` or half-built controls.
designer_template_tab::designer_template_tab(job_form& form, QWidget* parent) : designer_tab(form, parent) {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // A read-only field of the paper size and the point rows.
    const auto point_field = [this, right](const char* name, int left, int top) {
        auto* field = place(new QLineEdit, name, left, top, 60, 22, read_only);
        field->setAlignment(right);
        return field;
    };
    anchor = place(new QComboBox, "anchor", 410, 390, 120, 20, disabled);
    zoom = place(new QSlider(Qt::Horizontal), "zoom", 410, 322, 171, 23);
    live = place(new QCheckBox(QStringLiteral("LIve Zoom")), "live", 453, 293, 100, 20);
    px_1 = point_field("px_1", 665, 390);
    py_1 = point_field("py_1", 740, 390);
    px_2 = point_field("px_2", 665, 420);
    py_2 = point_field("py_2", 740, 420);
    px_3 = point_field("px_3", 665, 450);
    py_3 = point_field("py_3", 740, 450);
    p1_label = place_label("p1_label", QStringLiteral("Point 1"), 542, 390, 115, 20, right);
    p2_label = place_label("p2_label", QStringLiteral("Point 2"), 542, 420, 115, 20, right);
    Label6 = place_label("Label6", QStringLiteral("Distance"), 542, 450, 116, 20, right);
    px_0 = point_field("px_0", 665, 360);
    py_0 = point_field("py_0", 740, 360);
    Label7 = place_label("Label7", QStringLiteral("Paper Size"), 590, 360, 67, 20, right);
    clear_button = place(new QPushButton(QStringLiteral("C")), "clear_button", 807, 450, 35, 20);

    // The canvas at its largest with the bars beside it; the area reaches to the bars' far edges.
    preview_area_ = place(new QWidget, "preview_area", 60, 67, 340, 480);
    // Both bars are children of `preview_area_`, so their places count from its corner and not
    // from the window's: `hor` at (0, 462) stands at (60, 529) in the window. The right edge of
    // `ver`, 325 + 15, is exactly the area's width of 340.
    hor = new QScrollBar(Qt::Horizontal, preview_area_);
    hor->setObjectName(QStringLiteral("hor"));
    hor->setGeometry(0, 462, 320, 15);
    ver = new QScrollBar(Qt::Vertical, preview_area_);
    ver->setObjectName(QStringLiteral("ver"));
    ver->setGeometry(325, 0, 15, 460);

    view_res = place(new QLineEdit, "view_res", 525, 257, 38, 22);
    Label13 = place_label("Label13", QStringLiteral("Resolution"), 453, 259, 68, 20);
    pdf_file1 = place(new QLineEdit, "pdf_file1", 589, 118, 170, 22, disabled);
    Label2 = place_label("Label2", QStringLiteral("PDF Filename"), 477, 119, 100, 20, right);
    page_field = place(new QLineEdit, "page_field", 688, 257, 40, 22);
    Prev_button = place(new QPushButton(QStringLiteral("<")), "Prev_button", 639, 256, 40, 20);
    first_button = place(new QPushButton(QStringLiteral("<<")), "first_button", 591, 258, 40, 20);
    next_button = place(new QPushButton(QStringLiteral(">")), "next_button", 737, 258, 40, 20);
    last_button = place(new QPushButton(QStringLiteral(">>")), "last_button", 782, 256, 40, 20);
    go_button = place(new QPushButton(QStringLiteral("GO")), "go_button", 688, 285, 40, 20);
    // The unit of the measured values is the preferred unit.
    unit_label =
        place_label("unit_label", QStringLiteral("Units : ") + form_.job.unit, 669, 317, 134, 20, centred);
    Label28 = place_label(
        "Label28",
        QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"), 434,
        225, 396, 20, centred);
    pdf_view_button =
        place(new drop_button(QStringLiteral("Select PDF")), "pdf_view_button", 434, 143, 396, 78);
    Label38 = place_label("Label38", QStringLiteral("X"), 665, 338, 60, 20, centred);
    Label39 = place_label("Label39", QStringLiteral("Y"), 737, 338, 60, 20, centred);
    measure_mode = place(new QComboBox, "measure_mode", 410, 449, 120, 20);
    measure_mode->setAccessibleName(QStringLiteral("Measure"));
    anchor->setAccessibleName(QStringLiteral("Measure From"));
    zoom->setAccessibleName(QStringLiteral("Zoom"));
    page_field->setAccessibleName(QStringLiteral("Page"));
    // The canvas shares its parent with the bars and the `frame` lines, so its geometry can be
    // handed to `place_frame` without converting coordinates.
    pdf_canvas = new pdf_canvas_widget(view_, preview_area_);
    pdf_canvas->setObjectName(QStringLiteral("pdf_canvas"));
    pdf_canvas->move(0, 0);
    PushButton8 = place(new QPushButton(QStringLiteral("Button")), "PushButton8", 688, 482, 80, 20, hidden);
    enter_x = place(new QCheckBox(QStringLiteral("Enter X")), "enter_x", 410, 475, 120, 20);
    enter_y = place(new QCheckBox(QStringLiteral("Enter Y")), "enter_y", 410, 495, 120, 20);
    auto* swatch = new color_swatch;
    swatch->setFixedSize(20, 20);
    copied_color = place(swatch, "copied_color", 505, 360, 20, 20, hidden);
    copy_color = place(new QCheckBox(QStringLiteral("Copy Color")), "copy_color", 410, 361, 95, 20, hidden);
    enter_a = place(new QCheckBox(QStringLiteral("Enter Angle")), "enter_a", 410, 515, 120, 20);

    // The drag rectangle's lines stay hidden at their places; the outline's lines go onto the canvas's
    // edges once a page is shown.
    const int box_left[] = {771, 756, 743, 728};
    for (int i = 3; i >= 0; --i) {
        box_line[i] = place(new preview_line(i, this), "box_line", box_left[i], 57, 60, 60, hidden);
    }
    for (int i = 0; i < 4; ++i) {
        // These lines are created after the canvas under the same parent, so they stack above it
        // and stay visible over the page.
        frame[i] = new preview_line(i, preview_area_);
        frame[i]->setObjectName(QStringLiteral("frame"));
    }

    QFont hint_font = Label28->font();
    hint_font.setPixelSize(11); // sizes count in the units of the places
    fit_label(Label28, hint_font);
    for (QLineEdit* field : {view_res, page_field}) {
        field->setAlignment(right);
    }
    pdf_view_button->setFocusPolicy(Qt::NoFocus);
    for (QScrollBar* bar : {hor, ver}) {
        // A scroll bar takes no keyboard focus by default; without this the two bars would be
        // skipped in the keyboard order set below.
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setSingleStep(5);
    }
    hor->setPageStep(1);
    ver->setPageStep(20);
    zoom->setTickPosition(QSlider::TicksBelow);
    zoom->setTickInterval(50);
    set_items(anchor, {"Top Left", "Top Right", "Bottom Left", "Bottom Right"});
    set_items(measure_mode,
              {"1 Point", "Centre of 2 Points", "Distance of 2 Points", "Ang & Dist. of 2 Points"});
    fit_menu(measure_mode);
    // Raising the minimum to 100 also lifts the slider from its initial 0 to 100, the value that
    // `load_preview` pairs with a `z_value` of 1.
    zoom->setRange(100, 1000);
    zoom->setPageStep(50);
    for (QScrollBar* bar : {hor, ver}) {
        bar->setRange(0, 100);
    }
    view_res->setText(QStringLiteral("150"));
    page_field->setText(QStringLiteral("1"));
    anchor->setCurrentIndex(2);
    live->setChecked(true);
    measure_mode->setCurrentIndex(0);
    zoom->setTracking(true);
    // Binding goes by object name, so it has to follow the `place` calls. The list is empty
    // because this page has no menu that stands for a setting.
    bind_settings({});

    pdf_view_button->accepts = [](const QStringList& files) {
        return file_type_pdf().matches(files.first());
    };
    // A PDF dropped on the button sets the picked colour back to white before it opens. A refused
    // file keeps the colour, and so does a drop on the canvas, which goes straight to
    // `preview_DropObject`.
    pdf_view_button->dropped = [this](const QStringList& files) {
        if (!files.isEmpty() && file_type_pdf().matches(files.first())) {
            pick_color(Qt::white);
        }
        preview_DropObject(files);
    };
    pdf_canvas->dropped = [this](const QStringList& files) { preview_DropObject(files); };
    pdf_canvas->clicked = [this](int x, int y) { pdf_canvas_MouseDown(x, y); };
    // `named_page_view_controls` takes the controls from this object, so all of them must exist by
    // now. As a child of the page, the view is deleted with it.
    page_view_ = new pdf_page_view(view_, named_page_view_controls(*this, frame),
                                   pdf_page_view::page_zoom::kept, this);
    // A first opening and a later recount both carry a page count, so one handler writes the
    // button's caption for both.
    for (const auto counted : {&pdf_page_view::opened, &pdf_page_view::recounted}) {
        connect(page_view_, counted, this,
                [this](int pages) { pdf_view_button->setText(loaded_caption(pages)); });
    }
    connect(page_view_, &pdf_page_view::open_failed, this, [this](const QString& message) {
        // Nothing stays half loaded.
        close_preview();
        current_prompter().message(message);
    });
    // The picture's size and resolution are known once it has arrived, which is why the paper size
    // waits for this signal.
    connect(page_view_, &pdf_page_view::picture_shown, this, &designer_template_tab::show_paper_size);
    connect(page_view_, &pdf_page_view::render_failed, this, [this](const QString& message) {
        show_paper_size();
        current_prompter().message(message);
    });
    connect(pdf_view_button, &QPushButton::clicked, this, &designer_template_tab::pdf_view_button_Action);
    connect(anchor, &QComboBox::currentIndexChanged, this, [this] { reset_points(); });
    connect(measure_mode, &QComboBox::currentIndexChanged, this, &designer_template_tab::set_measure_mode);
    connect(clear_button, &QPushButton::clicked, this, &designer_template_tab::clear_button_Action);
    for (auto [box, flag] :
         {std::pair{enter_x, &measure_state::enter_x}, std::pair{enter_y, &measure_state::enter_y},
          std::pair{enter_a, &measure_state::enter_a}}) {
        // `flag = flag` makes a copy for the lambda: C++17 does not let a structured binding be
        // captured by its name, and the loop's own variable is gone when the box is toggled.
        connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) { measure_.*flag = on; });
    }
    connect(copy_color, &QCheckBox::toggled, this, &designer_template_tab::copy_color_Action);
    connect(PushButton8, &QPushButton::clicked, this, &designer_template_tab::PushButton8_Action);
    for (QWidget* watched : std::initializer_list<QWidget*>{p1_label, p2_label, pdf_canvas, copied_color}) {
        // The labels, the canvas and the swatch are watched from outside: presses on the labels
        // and the swatch, moves and resizes of the canvas.
        watched->installEventFilter(this);
    }
    enable_nav(false);
    // Called directly because the menu's index was set before its handler was connected; this
    // brings the captions and enabled states of the checks in line with `measure_`.
    set_measure_mode(0);

    use_keyboard_order({anchor,       zoom,        live,        px_1,      py_1,         px_2,
                        py_2,         px_3,        py_3,        px_0,      py_0,         clear_button,
                        hor,          ver,         view_res,    pdf_file1, page_field,   Prev_button,
                        first_button, next_button, last_button, go_button, measure_mode, PushButton8,
                        enter_x,      enter_y,     copy_color,  enter_a});
}

// Keeps the outline on the canvas's edges and turns presses of any mouse button on the labels and
// the swatch into calls. The event is passed on afterwards, so the watched controls still handle
// it themselves. Without a picture the outline is left alone, because `place_frame` would show its
// lines around an empty canvas.
bool designer_template_tab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pdf_canvas && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        view_.has_picture()) {
        place_frame(pdf_canvas->geometry());
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == p1_label) {
            p1_label_MouseDown();
        } else if (watched == p2_label) {
            p2_label_MouseDown();
        } else if (watched == copied_color) {
            copied_color_MouseDown();
        }
    }
    return designer_tab::eventFilter(watched, event);
}

void designer_template_tab::load_preview(const QString& path) {
    {
        // The slider goes back without its signal, so the reset is not taken for a zoom by the
        // user; `z_value` is set by hand below to match.
        const QSignalBlocker block(zoom);
        zoom->setValue(100);
    }
    view_.z_value = 1;
    // `PushButton8_Action` reopens this document only when it is closed, so leaving it open would
    // make it read text from the previous file.
    text_document_.close();
    page_view_->open(path);
}

void designer_template_tab::pdf_view_button_Action() {
    const QStringList files = current_prompter().open_files(
        QStringLiteral("Select the PDF to preview"), file_type_pdf().name_filter(filter_case::with_capitals),
        true, desktop_folder());
    // A cancelled dialog gives an empty list and changes nothing. Of several chosen files the
    // first is shown.
    if (!files.isEmpty()) {
        load_preview(files.first());
    }
}

void designer_template_tab::preview_DropObject(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    // A refused file leaves the page that is shown, and its document, as they were.
    if (!file_type_pdf().matches(files.first())) {
        current_prompter().message(QStringLiteral("Template is not a PDF file."));
        return;
    }
    load_preview(files.first());
}

void designer_template_tab::close_preview() {
    page_view_->close();
    text_document_.close();
}

void designer_template_tab::refresh_preview() {
    if (!viewing()) {
        return;
    }
    if (!QFileInfo::exists(page_view_->path())) {
        close_preview();
        return;
    }
    // Going through `load_preview` also puts the zoom back to 100 and closes the text document, so
    // later text reads come from the rewritten file.
    load_preview(page_view_->path());
}

void designer_template_tab::enable_nav(bool on) {
    page_view_->enable_nav(on);
}

void designer_template_tab::show_page(page_step step) {
    page_view_->show_page(step);
}

void designer_template_tab::show_paper_size() {
    // The size of the page shown: its picture at the resolution it was rendered at, to the last part of a
    // pixel.
    const double res = pdf_canvas->picture_resolution();
    // The test on `res` keeps the divisions below from dividing by zero. A picture 1275 pixels
    // wide rendered at 150 gives 72 / 150 * 1275 = 612 points, which are then converted to the
    // job's unit and shown with two decimals. Without a picture both fields are emptied.
    const bool shown = view_.has_picture() && res > 0;
    const QString& unit = form_.job.unit;
    px_0->setText(shown ? fixed_qtext(72 / res * points_to_unit(view_.pdf_width, unit), 2) : QString());
    py_0->setText(shown ? fixed_qtext(72 / res * points_to_unit(view_.pdf_height, unit), 2) : QString());
}

// Tests for a non-empty table and a row that is not negative, but not for the upper end;
// `pdf_canvas_MouseDown` adds `valid_row` before it writes to the row.
bool designer_template_tab::row_selected() const {
    return !form_.job.elements.empty() && form_.editor.crow >= 0;
}

// One click can do two things: pick the colour under it when colour copying is on, and set a
// measuring point. The colour comes first and does not depend on a point being found. The point
// goes to `measure_`, which answers with the cells to write, and those go into the current row.
void designer_template_tab::pdf_canvas_MouseDown(int x, int y) {
    if (measure_.copy_color) {
        const auto at = picture_point(view_, x, y, pdf_canvas->width(), pdf_canvas->height());
        // Outside the picture there is no point, and a default `QColor` is invalid, so the picked
        // colour stays as it was.
        if (const QColor color = at ? pdf_canvas->color_at(*at) : QColor(); color.isValid()) {
            pick_color(color);
        }
    }
    // The picture's own resolution: the field may have changed since it was rendered.
    const auto point = measure_click(view_, x, y, pdf_canvas->width(), pdf_canvas->height(),
                                     pdf_canvas->picture_resolution(), form_.job.unit);
    if (!point) {
        return;
    }
    const bool row = row_selected() && valid_row(form_.job.elements, form_.editor.crow);
    const std::vector<cell_write> cells = measure_.click(point->x, point->y, row);
    for (const cell_write& cell : cells) {
        // `set_cell` stores the text as it is, without the follow-up rules that `edit_cell`
        // applies to typed text.
        form_.set_cell(form_.editor.crow, cell.column, cell.text);
    }
    show_points();
    // A click that wrote no cell left the form unchanged, so the window has nothing to show again.
    if (!cells.empty()) {
        report_change();
    }
}

void designer_template_tab::set_measure_mode(int mode) {
    measure_.set_mode(mode, row_selected());
    show_points();
}

void designer_template_tab::reset_points() {
    measure_.clear_points();
    // Makes point 1 the current one, which `show_points` marks by drawing its label in black.
    measure_.c_point = 1;
    show_points();
}

void designer_template_tab::p1_label_MouseDown() {
    measure_.choose_point1();
    show_points();
}

void designer_template_tab::p2_label_MouseDown() {
    measure_.choose_point2();
    show_points();
}

void designer_template_tab::clear_button_Action() {
    measure_.clear_points();
    show_points();
}

void designer_template_tab::copy_color_Action(bool on) {
    {
        // With the signal blocked, `set_measure_mode` does not run in between; `set_copy_color`
        // below makes the whole change to `measure_` in one step. The menu returns to the first
        // row on unticking too.
        const QSignalBlocker block(measure_mode);
        measure_mode->setCurrentIndex(0);
    }
    measure_.set_copy_color(on, row_selected());
    measure_mode->setEnabled(!on);
    show_points();
}

void designer_template_tab::copied_color_MouseDown() {
    pick_color(Qt::white);
}

void designer_template_tab::pick_color(const QColor& color) {
    copied_color->set_color(color);
    // `color_picked` may be unset, and calling an empty `std::function` throws.
    if (color_picked) {
        color_picked(color);
    }
}

void designer_template_tab::PushButton8_Action() {
    const QString& unit = form_.job.unit;
    const auto points = [&unit](const QLineEdit* field) {
        return unit_to_points(read_number_with_exponent(field->text()), unit);
    };
    // The text is read from a document of the window's own, opened for it when first asked.
    if (!text_document_.is_open() && viewing() && !text_document_.open(page_view_->path())) {
        text_document_.close();
    }
    const auto text =
        text_document_.text_in(1, pdf::Rect{points(px_1), points(py_2), points(px_2), points(py_1)});
    current_prompter().message(text ? *text : text.message());
}

void designer_template_tab::show_points() {
    QLineEdit* const xs[] = {px_0, px_1, px_2, px_3};
    QLineEdit* const ys[] = {py_0, py_1, py_2, py_3};
    // Starts at 1 because entry 0 is the paper size, which `show_paper_size` writes.
    for (int i = 1; i < 4; ++i) {
        xs[i]->setText(measure_.px[i]);
        ys[i]->setText(measure_.py[i]);
    }
    const QString black = QStringLiteral("color: #000000;");
    const QString grey = QStringLiteral("color: #A0A0A0;");
    p1_label->setStyleSheet(measure_.c_point == 1 ? black : grey);
    p2_label->setStyleSheet(measure_.c_point == 1 ? grey : black);
    Label6->setText(measure_.result_label);
    for (auto [box, on, caption, enabled] :
         {std::tuple{enter_x, measure_.enter_x, measure_.enter_x_caption, measure_.xy_enabled},
          std::tuple{enter_y, measure_.enter_y, measure_.enter_y_caption, measure_.xy_enabled},
          std::tuple{enter_a, measure_.enter_a, measure_.enter_a_caption, measure_.enter_enabled}}) {
        // `toggled` would write the check's state back into `measure_`, so it is blocked while the
        // state is being shown.
        const QSignalBlocker block(box);
        box->setChecked(on);
        box->setText(caption);
        box->setEnabled(enabled);
    }
}

void designer_template_tab::show_form() {
    show_settings({});
}

void designer_template_tab::place_frame(const QRect& canvas) {
    // The qualifier is needed: the member of the same name hides the free function, which takes
    // the lines as well.
    mergix::place_frame(frame, canvas);
}

} // namespace mergix
