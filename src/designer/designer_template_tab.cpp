#include "designer/designer_template_tab.h"

#include "base/file_types.h"
#include "base/number_text.h"
#include "base/prompter.h"
#include "base/units.h"

#include <QEvent>
#include <QLayout>
#include <cmath>

namespace mergix {

preview_line::preview_line(int index, QWidget* parent) : QFrame(parent), index_(index) {
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("color: black; background: black;"));
    hide();
}

void preview_line::set_points(int x1, int y1, int x2, int y2) {
    setGeometry(std::min(x1, x2), std::min(y1, y2), std::max(1, std::abs(x2 - x1)),
                std::max(1, std::abs(y2 - y1)));
    show();
}

designer_template_tab::designer_template_tab(job_form& form, QWidget* parent) : designer_tab(form, parent) {
    anchor = place(new QComboBox, "anchor", disabled);
    zoom = place(new QSlider(Qt::Horizontal), "zoom");
    live = place(new QCheckBox(QStringLiteral("LIve Zoom")), "live");
    px_1 = place(new QLineEdit, "px_1", read_only);
    py_1 = place(new QLineEdit, "py_1", read_only);
    px_2 = place(new QLineEdit, "px_2", read_only);
    py_2 = place(new QLineEdit, "py_2", read_only);
    px_3 = place(new QLineEdit, "px_3", read_only);
    py_3 = place(new QLineEdit, "py_3", read_only);
    p1_label = place(new QLabel(QStringLiteral("Point 1")), "p1_label");
    p2_label = place(new QLabel(QStringLiteral("Point 2")), "p2_label");
    Label6 = place(new QLabel(QStringLiteral("Distance")), "Label6");
    px_0 = place(new QLineEdit, "px_0", read_only);
    py_0 = place(new QLineEdit, "py_0", read_only);
    Label7 = place(new QLabel(QStringLiteral("Paper Size")), "Label7");
    clear_button = place(new QPushButton(QStringLiteral("C")), "clear_button");
    hor = place(new QScrollBar(Qt::Horizontal), "hor");
    ver = place(new QScrollBar(Qt::Vertical), "ver");
    view_res = place(new QLineEdit, "view_res");
    Label13 = place(new QLabel(QStringLiteral("Resolution")), "Label13");
    pdf_file1 = place(new QLineEdit, "pdf_file1", disabled);
    Label2 = place(new QLabel(QStringLiteral("PDF Filename")), "Label2");
    page_field = place(new QLineEdit, "page_field");
    Prev_button = place(new QPushButton(QStringLiteral("<")), "Prev_button");
    first_button = place(new QPushButton(QStringLiteral("<<")), "first_button");
    next_button = place(new QPushButton(QStringLiteral(">")), "next_button");
    last_button = place(new QPushButton(QStringLiteral(">>")), "last_button");
    go_button = place(new QPushButton(QStringLiteral("GO")), "go_button");
    unit_label = place(new QLabel(QStringLiteral("Units : mm")), "unit_label");
    Label28 = place(new QLabel(QStringLiteral(
                        "Drop pdf files into the above button or Click the button to select pdf files")),
                    "Label28");
    pdf_view_button = place(new drop_button(QStringLiteral("Select PDF")), "pdf_view_button");
    Label38 = place(new QLabel(QStringLiteral("X")), "Label38");
    Label39 = place(new QLabel(QStringLiteral("Y")), "Label39");
    measure_mode = place(new QComboBox, "measure_mode");
    pdf_canvas = place(new preview_canvas_widget(view_), "pdf_canvas");
    PushButton8 = place(new QPushButton(QStringLiteral("Button")), "PushButton8", hidden);
    enter_x = place(new QCheckBox(QStringLiteral("Enter X")), "enter_x");
    enter_y = place(new QCheckBox(QStringLiteral("Enter Y")), "enter_y");
    copied_color = place(new QFrame, "copied_color", hidden);
    copy_color = place(new QCheckBox(QStringLiteral("Copy Color")), "copy_color", hidden);
    enter_a = place(new QCheckBox(QStringLiteral("Enter Angle")), "enter_a");

    for (int i = 3; i >= 0; --i) {
        box_line[i] = new preview_line(i, this);
    }
    for (int i = 0; i < 4; ++i) {
        frame[i] = new preview_line(i, this);
    }

    set_items(anchor, {"Top Left", "Top Right", "Bottom Left", "Bottom Right"});
    set_items(measure_mode,
              {"1 Point", "Centre of 2 Points", "Distance of 2 Points", "Ang & Dist. of 2 Points"});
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
    bind_settings({});

    pdf_view_button->accepts = [](const QStringList& files) {
        return file_type_pdf().matches(files.first());
    };
    pdf_view_button->dropped = [this](const QStringList& files) { preview_DropObject(files); };
    pdf_canvas->dropped = [this](const QStringList& files) { preview_DropObject(files); };
    pdf_canvas->clicked = [this](int x, int y) { pdf_canvas_MouseDown(x, y); };
    connect(pdf_view_button, &QPushButton::clicked, this, &designer_template_tab::pdf_view_button_Action);
    const std::pair<QPushButton*, page_step> steps[] = {{first_button, page_step::first},
                                                        {Prev_button, page_step::previous},
                                                        {next_button, page_step::next},
                                                        {last_button, page_step::last},
                                                        {go_button, page_step::go}};
    for (const auto& [button, step] : steps) {
        connect(button, &QPushButton::clicked, this, [this, step = step] { show_page(step); });
    }
    connect(page_field, &QLineEdit::returnPressed, this, [this] { show_page(page_step::go); });
    connect(zoom, &QSlider::valueChanged, this, [this](int value) {
        if (!view_.has_picture()) {
            return;
        }
        const QSize range = view_.set_zoom(value);
        for (auto [bar, m] : {std::pair{hor, range.width()}, std::pair{ver, range.height()}}) {
            const QSignalBlocker block(bar);
            bar->setRange(-m, m);
            bar->setValue(0);
        }
        pdf_canvas->update();
    });
    connect(live, &QCheckBox::toggled, zoom, &QSlider::setTracking);
    for (QScrollBar* bar : {hor, ver}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            view_.scroll(hor->value(), ver->value());
            pdf_canvas->update();
        });
    }
    connect(anchor, &QComboBox::currentIndexChanged, this, [this] { reset_points(); });
    connect(measure_mode, &QComboBox::currentIndexChanged, this, &designer_template_tab::set_measure_mode);
    connect(clear_button, &QPushButton::clicked, this, &designer_template_tab::clear_button_Action);
    for (auto [box, flag] :
         {std::pair{enter_x, &measure_state::enter_x}, std::pair{enter_y, &measure_state::enter_y},
          std::pair{enter_a, &measure_state::enter_a}}) {
        connect(box, &QCheckBox::toggled, this, [this, flag = flag](bool on) { measure_.*flag = on; });
    }
    p1_label->installEventFilter(this);
    pdf_canvas->installEventFilter(this);
    p2_label->installEventFilter(this);
    enable_nav(false);
    set_measure_mode(0);
}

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
        }
    }
    return designer_tab::eventFilter(watched, event);
}

bool designer_template_tab::load_preview(const QString& path) {
    const auto pages = document_.open(path);
    if (!pages) {
        enable_nav(false);
        current_prompter().message(pages.message());
        return false;
    }
    {
        const QSignalBlocker block(zoom);
        zoom->setValue(100);
    }
    view_.z_value = 1;
    for (QScrollBar* bar : {hor, ver}) {
        const QSignalBlocker block(bar);
        bar->setRange(0, 0);
        bar->setValue(0);
    }
    pdf_view_button->setText(loaded_caption(*pages));
    enable_nav(true);
    show_page(page_step::first);
    return true;
}

void designer_template_tab::pdf_view_button_Action() {
    const QStringList files =
        current_prompter().open_files(QStringLiteral("Select the PDF to preview"),
                                      file_type_pdf().name_filter(filter_case::with_capitals), true);
    if (!files.isEmpty()) {
        load_preview(files.first());
    }
}

void designer_template_tab::preview_DropObject(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    if (!file_type_pdf().matches(files.first())) {
        close_preview();
        current_prompter().message(QStringLiteral("Template is not a PDF file."));
        return;
    }
    load_preview(files.first());
}

void designer_template_tab::close_preview() {
    document_.close();
    enable_nav(false);
}

void designer_template_tab::enable_nav(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{first_button, Prev_button, next_button,
                                                            last_button, go_button, page_field}) {
        control->setEnabled(on);
    }
}

void designer_template_tab::show_page(page_step step) {
    if (!document_.is_open()) {
        return;
    }
    const page_move move = move_page(step, page_field->text(), document_.page_count());
    if (move.field != page_field->text()) {
        page_field->setText(move.field);
        page_field->repaint();
    }
    const double res = preview_resolution(view_res->text());
    if (read_number(view_res->text()) != res) {
        view_res->setText(plain_qtext(res));
    }
    const auto picture = document_.render(move.page, res);
    if (!picture) {
        current_prompter().message(picture.message());
        return;
    }
    pdf_canvas->set_picture(*picture);
    view_.fit(picture->width(), picture->height());
    scale_pic();
    pdf_canvas->repaint();
}

void designer_template_tab::scale_pic() {
    const QSize canvas = view_.canvas_size();
    pdf_canvas->setFixedSize(canvas);
    hor->setFixedWidth(canvas.width());
    ver->setFixedHeight(canvas.height());
    const double res = preview_resolution(view_res->text());
    const QString& unit = form_.job.unit;
    px_0->setText(fixed_qtext(72 / res * points_to_unit(view_.pdf_width, unit), 2));
    py_0->setText(fixed_qtext(72 / res * points_to_unit(view_.pdf_height, unit), 2));
    if (layout()) {
        layout()->activate();
    }
    place_frame(pdf_canvas->geometry());
}

bool designer_template_tab::row_selected() const {
    return !form_.job.elements.empty() && form_.editor.crow >= 0;
}

void designer_template_tab::pdf_canvas_MouseDown(int x, int y) {
    const auto point = measure_click(view_, x, y, pdf_canvas->width(), pdf_canvas->height(),
                                     preview_resolution(view_res->text()), form_.job.unit);
    if (!point) {
        return;
    }
    const bool row = row_selected() && valid_row(form_.job.elements, form_.editor.crow);
    const std::vector<cell_write> cells = measure_.click(point->x, point->y, row);
    for (const cell_write& cell : cells) {
        form_.set_cell(form_.editor.crow, cell.column, cell.text);
    }
    show_points();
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

void designer_template_tab::show_points() {
    QLineEdit* const xs[] = {px_0, px_1, px_2, px_3};
    QLineEdit* const ys[] = {py_0, py_1, py_2, py_3};
    for (int i = 1; i < 4; ++i) {
        xs[i]->setText(measure_.px[i]);
        ys[i]->setText(measure_.py[i]);
    }
    const QString black = QStringLiteral("color: #000000;");
    const QString grey = QStringLiteral("color: #A0A0A0;");
    p1_label->setStyleSheet(measure_.c_point == 1 ? black : grey);
    p2_label->setStyleSheet(measure_.c_point == 1 ? grey : black);
    Label6->setText(measure_.result_label);
    for (auto [box, on, caption] : {std::tuple{enter_x, measure_.enter_x, measure_.enter_x_caption},
                                    std::tuple{enter_y, measure_.enter_y, measure_.enter_y_caption},
                                    std::tuple{enter_a, measure_.enter_a, measure_.enter_a_caption}}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
        box->setText(caption);
        box->setEnabled(measure_.enter_enabled);
    }
}

void designer_template_tab::show_form() {
    show_settings({});
}

void designer_template_tab::place_frame(const QRect& canvas) {
    frame[0]->set_points(canvas.left(), canvas.top(), canvas.left(), canvas.bottom());
    frame[1]->set_points(canvas.left(), canvas.bottom(), canvas.right(), canvas.bottom());
    frame[2]->set_points(canvas.right(), canvas.top(), canvas.right(), canvas.bottom());
    frame[3]->set_points(canvas.left(), canvas.top(), canvas.right(), canvas.top());
}

} // namespace mergix
