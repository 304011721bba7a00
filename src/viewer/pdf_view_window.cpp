/*
 * Builds the PDF viewer window and joins its controls to the page view and to the measuring state.
 * A file from the dialog or a drop goes through open_pdf to page_view_, whose signals bring back
 * the page count, the picture or an error. Clicks and drags on the page are turned into page edges
 * by measure_edges and given to points_, and show_points then copies points_ to the controls.
 * view_ is shared by the canvas, the page view and the measuring, so a measurement refers to the
 * page on show.
 */
#include "viewer/pdf_view_window.h"

#include "base/file_types.h"
#include "base/logo_pictures.h"
#include "base/number_text.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/user_folders.h"
#include "ui/common/place.h"
#include "viewer/pdf_view_tool.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <algorithm>

namespace mergix {

namespace {

// Black marks the label of the point that is armed, grey the other one; show_points picks between
// them.
const QString black = QStringLiteral("color: #000000;");
const QString grey = QStringLiteral("color: #A0A0A0;");

} // namespace

// The order counts. The limits in view_ are set before create_controls hands view_ to the canvas
// and the page view, and Event_Open needs the controls to exist. Connecting comes last, so that
// the first values set in the combo boxes and check boxes do not run this window's handlers.
pdf_view::pdf_view(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {
    setObjectName(QStringLiteral("pdf_view"));
    setWindowTitle(QStringLiteral("PDF VIEW"));
    view_.cmax_w = 325;
    view_.cmax_h = 460;
    create_controls();
    Event_Open();
    connect_controls();
}

pdf_view::~pdf_view() = default;

void pdf_view::create_controls() {
    // A document window of 900 x 600 that can be minimised and closed but neither resized nor maximised.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(900, 600);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // The tab panel frames the controls, which stand on the window at their window places.
    const auto point_field = [this, right](const char* name, int left, int top) {
        auto* field = place_named(this, new QLineEdit, name, left, top, 60, 22);
        // Read-only rather than disabled, so the value can still be selected and copied.
        // show_points fills rows 1 to 3 and show_paper_size fills row 0.
        field->setReadOnly(true);
        field->setAlignment(right);
        return field;
    };

    help_button = place_named_button(this, "help_button", "HELP", 785, 20, 50);
    help_button->resize(50, 19);
    copyright_label = place_named_label(this, "copyright_label", {}, 705, 560, 141, right);
    TabPanel1 = place_named(this, new QTabWidget, "TabPanel1", 50, 29, 796, 519);
    TabPanel1->addTab(new QWidget, QStringLiteral("PDF VIEW"));
    // Puts the panel beneath its siblings. help_button was created before it and reaches into its
    // top edge (20 + 19 = 39, the panel starts at 29), so without this the panel would cover part
    // of the button.
    TabPanel1->lower();
    zoom = place_named(this, new QSlider(Qt::Horizontal), "zoom", 410, 330, 171, 23);
    live = place_named(this, new QCheckBox(QStringLiteral("LIve Zoom")), "live", 453, 301, 100, 20);
    px_1 = point_field("px_1", 665, 390);
    py_1 = point_field("py_1", 740, 390);
    px_2 = point_field("px_2", 665, 420);
    py_2 = point_field("py_2", 740, 420);
    px_3 = point_field("px_3", 665, 450);
    py_3 = point_field("py_3", 740, 450);
    p1_label = place_named_label(this, "p1_label", QStringLiteral("Point 1"), 553, 390, 96, right);
    p2_label = place_named_label(this, "p2_label", QStringLiteral("Point 2"), 553, 420, 96, right);
    Label6 = place_named_label(this, "Label6", QStringLiteral("Distance"), 582, 450, 67, right);
    px_0 = point_field("px_0", 665, 360);
    py_0 = point_field("py_0", 740, 360);
    Label7 = place_named_label(this, "Label7", QStringLiteral("Paper Size"), 582, 360, 67, right);
    clear_button = place_named_button(this, "clear_button", "C", 807, 450, 35);
    hor = place_named(this, new QScrollBar(Qt::Horizontal), "hor", 60, 529, 321, 15);
    ver = place_named(this, new QScrollBar(Qt::Vertical), "ver", 382, 67, 15, 460);
    view_res = place_named(this, new QLineEdit(QStringLiteral("150")), "view_res", 525, 257, 38, 22);
    view_res->setAlignment(right);
    Label13 = place_named_label(this, "Label13", QStringLiteral("Resolution"), 453, 259, 68,
                                Qt::AlignLeft | Qt::AlignVCenter);
    pdf_file1 = place_named(this, new QLineEdit, "pdf_file1", 589, 118, 170, 22);
    pdf_file1->setEnabled(false);
    Label2 = place_named_label(this, "Label2", QStringLiteral("PDF Filename"), 477, 119, 100, right);
    page_field = place_named(this, new QLineEdit(QStringLiteral("1")), "page_field", 691, 257, 40, 22);
    page_field->setAlignment(right);
    page_field->setAccessibleName(QStringLiteral("Page"));
    Prev_button = place_named_button(this, "Prev_button", "<", 639, 256, 40);
    first_button = place_named_button(this, "first_button", "<<", 593, 256, 40);
    next_button = place_named_button(this, "next_button", ">", 737, 258, 40);
    last_button = place_named_button(this, "last_button", ">>", 782, 256, 40);
    go_button = place_named_button(this, "go_button", "GO", 687, 285, 40);
    // The measured values are in the preferred unit, and the label says which.
    unit_label = place_named_label(this, "unit_label", QStringLiteral("Units : ") + settings().pref_unit, 669,
                                   317, 134, centred);
    pdf_canvas = place_named(this, new pdf_canvas_widget(view_), "pdf_canvas", 60, 68, 320, 460);
    pdf_canvas->setFixedSize(320, 460);
    pdf_canvas->setFocusPolicy(Qt::NoFocus);
    Label28 = place_named_label(
        this, "Label28",
        QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"), 434,
        225, 396, centred);
    fit_caption_pixels(Label28, 11); // sizes count in the units of the places
    pdf_view_button = place_named(this, new drop_button(QStringLiteral("Select PDF")), "pdf_view_button", 435,
                                  142, 396, 78);
    pdf_view_button->setFocusPolicy(Qt::NoFocus);
    // In a dialog, Enter presses an auto-default button; this keeps Enter typed in a field such as
    // page_field from opening the file dialog.
    pdf_view_button->setAutoDefault(false);
    const int box_left[] = {405, 410, 418, 425};
    // The four sides of the margin box. They stay hidden until a drag starts, and draw_box gives
    // them their real ends, so the places here are only a start. Mouse events pass through them,
    // so a side lying under the pointer does not take the mouse from what is beneath it.
    for (int i = 0; i < 4; ++i) {
        box_line[i] = place_named(this, new preview_line(i, nullptr), "box_line", box_left[i], 67, 60, 60);
        box_line[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        box_line[i]->hide();
    }
    Canvas1 = place_named(this, new QLabel, "Canvas1", 785, 60, 50, 50);
    // Without a logo the label stays empty. The aspect ratio is kept, so a logo that is not square
    // fills 50 pixels in one direction only: 200 x 100 becomes 50 x 25.
    if (const QImage* logo = logo_picture()) {
        Canvas1->setPixmap(
            QPixmap::fromImage(logo->scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    Label1 = place_named_label(this, "Label1", QStringLiteral("X"), 665, 338, 60, centred);
    Label14 = place_named_label(this, "Label14", QStringLiteral("Y"), 740, 338, 60, centred);
    successive =
        place_named(this, new QCheckBox(QStringLiteral("Successive")), "successive", 405, 472, 100, 20);
    measure_mode = place_named(this, new QComboBox, "measure_mode", 405, 450, 171, 20);
    // The order must be that of viewer_mode, because connect_controls casts the index straight to
    // it. An entry added or moved here needs the same change in the enum.
    measure_mode->addItems({"1 Point", "Distance - 2 Points", "Centre - 2 Points", "margins"});
    anchor = place_named(this, new QComboBox, "anchor", 405, 360, 171, 20);
    measure_mode->setAccessibleName(QStringLiteral("Measure"));
    anchor->setAccessibleName(QStringLiteral("Measure From"));
    zoom->setAccessibleName(QStringLiteral("Zoom"));
    // The same rule holds here for viewer_anchor, and in both directions: show_points also casts
    // points_.anchor back to an index of this list.
    anchor->addItems({"Top Left", "Top Right", "Bottom Left", "Bottom Right"});
    const int frame_left[] = {549, 537, 525, 515};
    for (int i = 0; i < 4; ++i) {
        Frame[i] = place_named(this, new preview_line(i, nullptr), "Frame", frame_left[i], 484, 60, 60);
        Frame[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        Frame[i]->hide();
    }
    save_margins = place_named_button(this, "save_margins", "Save Margins", 665, 484, 135);
    save_margins->setEnabled(false);
    // Created only after the controls above, because named_page_view_controls takes them from this
    // window and Frame must already hold its four lines.
    page_view_ = new pdf_page_view(view_, named_page_view_controls(*this, Frame),
                                   pdf_page_view::page_zoom::whole, this);

    zoom->setRange(100, 1000);
    zoom->setValue(100);
    zoom->setSingleStep(1);
    zoom->setPageStep(50);
    zoom->setTickPosition(QSlider::TicksBelow);
    zoom->setTickInterval(50);
    zoom->setTracking(false);
    live->setChecked(true);
    for (QScrollBar* bar : {hor, ver}) {
        bar->setRange(0, 100);
        bar->setSingleStep(5);
        bar->setTracking(true);
    }
    hor->setPageStep(1);
    ver->setPageStep(20);

    QWidget* const order[] = {zoom,         live,        px_1,         py_1,        px_2,
                              py_2,         px_3,        py_3,         px_0,        py_0,
                              clear_button, hor,         ver,          view_res,    pdf_file1,
                              page_field,   Prev_button, first_button, next_button, last_button,
                              go_button,    successive,  measure_mode, anchor,      save_margins};
    // Each step links one control to its predecessor: i = 1 puts live after zoom, i = 2 puts px_1
    // after live. pdf_view_button and pdf_canvas are left out, as they take no focus.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    set_help(help_kind::variable_data, help_button);
}

void pdf_view::Event_Open() {
    copyright_label->setText(copyright_text());
    // Green while the files dragged hold a PDF, which a drop shows.
    pdf_view_button->accepts = [](const QStringList& files) {
        // An empty list gives false, so a drag without files is not accepted.
        return std::any_of(files.begin(), files.end(),
                           [](const QString& f) { return file_type_pdf().matches(f); });
    };
    anchor->setCurrentIndex(0);
    // Selecting the origin arms point 1, so that the first click on a page sets it.
    points_.set_anchor(viewer_anchor::top_left);
    // The labels get their first colours here, so the colours are asked for as well as the texts.
    show_points(true);
    live->setChecked(true);
    // create_controls left tracking off. It is turned on to agree with the ticked live box, so the
    // slider reports its value while it is dragged and not only on release.
    zoom->setTracking(true);
    zoom->setValue(100);
    page_view_->enable_nav(false);
}

void pdf_view::connect_controls() {
    connect(pdf_view_button, &QPushButton::clicked, this, &pdf_view::pdf_view_button_Action);
    // The two drop targets differ only in the flag: a PDF dropped on the button clears the saved
    // crop margins once it has opened, one dropped on the canvas keeps them.
    pdf_view_button->dropped = [this](const QStringList& files) { dropped(files, false); };
    pdf_canvas->dropped = [this](const QStringList& files) { dropped(files, true); };
    // These coordinates count from the canvas corner, unlike those of the window's own mouse
    // events, which edges_at has to convert.
    pdf_canvas->clicked = [this](int x, int y) { pdf_canvas_MouseDown(x, y); };
    connect(page_view_, &pdf_page_view::opened, this, &pdf_view::opened);
    // A new count changes only the caption. It does not go through opened, so the saved margins
    // survive it.
    connect(page_view_, &pdf_page_view::recounted, this,
            [this](int pages) { pdf_view_button->setText(loaded_caption(pages)); });
    connect(page_view_, &pdf_page_view::open_failed, this,
            [](const QString& message) { current_prompter().message(message); });
    connect(page_view_, &pdf_page_view::picture_shown, this, &pdf_view::show_paper_size);
    // The paper size is brought up to date before the message, so the fields already agree with
    // the canvas when the user reads it.
    connect(page_view_, &pdf_page_view::render_failed, this, [this](const QString& message) {
        show_paper_size();
        current_prompter().message(message);
    });
    // Clearing keeps the label colours as they are; only texts and enabled states are refreshed.
    connect(clear_button, &QPushButton::clicked, this, [this] {
        points_.clear_points();
        show_points(false);
    });
    // The mode, the origin and the successive box follow one pattern: the control changes points_,
    // then show_points copies the whole state back, since one choice can change captions, values
    // and which controls are enabled.
    connect(measure_mode, &QComboBox::currentIndexChanged, this, [this](int index) {
        points_.set_mode(static_cast<viewer_mode>(index));
        show_points(true);
    });
    connect(anchor, &QComboBox::currentIndexChanged, this, [this](int index) {
        points_.set_anchor(static_cast<viewer_anchor>(index));
        show_points(true);
    });
    connect(successive, &QCheckBox::toggled, this, [this](bool on) {
        points_.set_successive(on);
        show_points(true);
    });
    connect(save_margins, &QPushButton::clicked, this, &pdf_view::save_margins_Action);
    // A QLabel has no clicked signal, so presses on the two captions are caught in eventFilter.
    for (QWidget* watched : {static_cast<QWidget*>(p1_label), static_cast<QWidget*>(p2_label)}) {
        watched->installEventFilter(this);
    }
}

void pdf_view::closing() {
    page_view_->close();
}

// ---------------------------------------------------------------- opening

void pdf_view::pdf_view_button_Action() {
    const QStringList files = current_prompter().open_files(
        QStringLiteral("Select the PDF to view"), file_type_pdf().name_filter(filter_case::with_capitals),
        false, desktop_folder());
    // An empty list means that nothing was chosen, and the PDF shown stays. Opening from here uses
    // the default keep_margins = false, so it clears the saved margins just as a drop on the
    // button does.
    if (!files.isEmpty()) {
        open_pdf(files.first());
    }
}

// Opens at most one file. From a.txt, b.pdf and c.pdf it takes b.pdf; from a.txt and c.png it
// opens nothing and the message names a.txt, the first file, whatever the others are.
void pdf_view::dropped(const QStringList& files, bool keep_margins) {
    if (files.isEmpty()) {
        return;
    }
    // The first PDF of the files dropped is shown; the others are no PDFs or wait for a drop of their own.
    const auto pdf = std::find_if(files.begin(), files.end(),
                                  [](const QString& file) { return file_type_pdf().matches(file); });
    if (pdf == files.end()) {
        current_prompter().message(QFileInfo(files.first()).fileName() +
                                   QStringLiteral(" is not a PDF file."));
        return;
    }
    open_pdf(*pdf, keep_margins);
}

// The flag is stored before the open because opened, which reads it, is reached through a signal
// of page_view_. The margins are not touched here, so a file that fails to open leaves them as
// they were.
void pdf_view::open_pdf(const QString& path, bool keep_margins) {
    keep_margins_ = keep_margins;
    page_view_->open(path);
}

// Runs once page_view_ reports a PDF as open. Only now does view_pdf_ change, so after a failed
// open it still names the earlier file.
void pdf_view::opened(int pages) {
    view_pdf_ = page_view_->path();
    if (!keep_margins_) {
        settings().crop_margins = {};
    }
    pdf_view_button->setText(loaded_caption(pages));
}

// ---------------------------------------------------------------- the page shown

void pdf_view::show_paper_size() {
    // The size of the page shown: its picture at the resolution it was rendered at, to the last part of a
    // pixel.
    const double res = pdf_canvas->picture_resolution();
    // Without a picture, or with a resolution of 0, both fields are emptied, so the size of an
    // earlier page does not linger.
    const bool shown = view_.has_picture() && res > 0;
    px_0->setText(shown ? exact_length_text(view_.pdf_width, res, settings().pref_unit) : QString());
    py_0->setText(shown ? exact_length_text(view_.pdf_height, res, settings().pref_unit) : QString());
}

// ---------------------------------------------------------------- measuring

void pdf_view::pdf_canvas_MouseDown(int x, int y) {
    // A click without a page measures nothing.
    const auto at = measure_edges(view_, x, y, pdf_canvas->width(), pdf_canvas->height(),
                                  pdf_canvas->picture_resolution(), settings().pref_unit);
    if (!at) {
        return;
    }
    // The labels are recoloured only when the click moved the armed point, for example from 1 to
    // 2. Otherwise the colours are already right and only the values are refreshed.
    const int before = points_.c_point;
    points_.click(*at);
    show_points(before != points_.c_point);
}

// Measures a point given in window coordinates, as the drag supplies them. With the canvas at (60,
// 68), window point (100, 168) becomes (40, 100) on the canvas. The result is empty when
// measure_edges finds nothing to measure there. pos() counts from the parent, so the canvas must
// stay a direct child of the window.
std::optional<page_edges> pdf_view::edges_at(const QPoint& window_point) const {
    const QPoint on_canvas = window_point - pdf_canvas->pos();
    return measure_edges(view_, on_canvas.x(), on_canvas.y(), pdf_canvas->width(), pdf_canvas->height(),
                         pdf_canvas->picture_resolution(), settings().pref_unit);
}

// A press on a caption arms its point. Point 2 cannot be armed in one_point mode. The event is
// always passed on to the base class, so the label and the base class still get it.
bool pdf_view::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == p1_label) {
            points_.choose_point1();
            show_points(true);
        } else if (watched == p2_label && points_.mode != viewer_mode::one_point) {
            points_.choose_point2();
            show_points(true);
        }
    }
    return tool_window::eventFilter(watched, event);
}

// drag_.press stands last in the condition, so a drag can become active only in margins mode with
// a picture shown. The pointer and the canvas geometry are both in window coordinates. A press
// that starts no drag goes to the base class.
void pdf_view::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only the margins mode drags a box, and only from a page that is shown.
    if (points_.mode != viewer_mode::margins || !view_.has_picture() ||
        !drag_.press(at.x(), at.y(), pdf_canvas->geometry())) {
        tool_window::mousePressEvent(event);
        return;
    }
    event->accept();
    // The sides get their places before they are shown, so they do not flash at the ends of an
    // earlier box. raise then keeps them above the canvas.
    draw_box();
    for (preview_line* line : box_line) {
        line->show();
        line->raise();
    }
    points_.c_point = 1;
    show_points(true);
}

void pdf_view::mouseMoveEvent(QMouseEvent* event) {
    // Without a drag of its own the window leaves the move to the base class; mouseReleaseEvent
    // makes the same test.
    if (!drag_.active) {
        tool_window::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    drag_.drag(at.x(), at.y());
    draw_box();
}

void pdf_view::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag_.active) {
        tool_window::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const auto [top_left, bottom_right] = drag_.release(at.x(), at.y());
    for (preview_line* line : box_line) {
        line->hide();
    }
    const auto first = edges_at(top_left);
    const auto second = edges_at(bottom_right);
    // Both corners must be measurable, or the box is dropped and the earlier values stay: half a
    // box would mix a new corner with an old one.
    if (first && second) {
        points_.margin_box(*first, *second);
    }
    // Runs even when no box was taken, because the press changed the armed point and the labels
    // must match points_.
    show_points(true);
}

// drag_ works in window coordinates and the lines are children of the window, so the ends need no
// conversion. Side i of drag_.lines() belongs to box_line[i].
void pdf_view::draw_box() {
    const auto lines = drag_.lines();
    for (int i = 0; i < 4; ++i) {
        const QLine& l = lines[static_cast<std::size_t>(i)];
        box_line[static_cast<std::size_t>(i)]->set_points(l.x1(), l.y1(), l.x2(), l.y2());
    }
}

// Stores the texts as displayed, in the order x and y of point 1, then x and y of point 2. They
// last until another PDF opens, unless that one was dropped on the canvas.
void pdf_view::save_margins_Action() {
    settings().crop_margins = {px_1->text(), py_1->text(), px_2->text(), py_2->text()};
    current_prompter().message(QStringLiteral("Margins saved.\nCan be used in Resize module for cropping."));
}

// The one place where points_ is copied to the controls, so every handler that changes points_
// calls it afterwards. Index 0 of the arrays is the paper size, which show_paper_size fills; the
// loop therefore starts at 1, and i matches the index in points_.px and points_.py.
void pdf_view::show_points(bool colours) {
    QLineEdit* const xs[] = {px_0, px_1, px_2, px_3};
    QLineEdit* const ys[] = {py_0, py_1, py_2, py_3};
    for (int i = 1; i < 4; ++i) {
        xs[i]->setText(points_.px[i]);
        ys[i]->setText(points_.py[i]);
    }
    if (colours) {
        p1_label->setStyleSheet(points_.c_point == 1 ? black : grey);
        p2_label->setStyleSheet(points_.c_point == 1 ? grey : black);
    }
    p1_label->setText(points_.p1_caption);
    p2_label->setText(points_.p2_caption);
    {
        // Without the blocker a changed tick would emit toggled, whose handler calls
        // set_successive and then show_points again, in the middle of this update.
        const QSignalBlocker block(successive);
        successive->setChecked(points_.successive);
        successive->setEnabled(points_.successive_enabled);
    }
    {
        // Blocked for the same reason: the handler would call set_anchor, and selecting an origin
        // arms point 1, which would undo the state being shown.
        const QSignalBlocker block(anchor);
        anchor->setCurrentIndex(static_cast<int>(points_.anchor));
        anchor->setEnabled(points_.anchor_enabled);
    }
    save_margins->setEnabled(points_.save_enabled);
}

// The lambda builds the window for single_instance. settings is passed by reference, so it must
// outlive the window, which reads the unit from it and writes the margins to it.
QDialog* open_pdf_view_tool(program_settings& settings, QWidget* parent) {
    return single_instance<pdf_view>([&settings, parent] { return new pdf_view(settings, parent); });
}

} // namespace mergix
