#include "designer/designer_template_tab.h"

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
    pdf_view_button = place(new QPushButton(QStringLiteral("Select PDF")), "pdf_view_button");
    Label38 = place(new QLabel(QStringLiteral("X")), "Label38");
    Label39 = place(new QLabel(QStringLiteral("Y")), "Label39");
    measure_mode = place(new QComboBox, "measure_mode");
    pdf_canvas = place(new QWidget, "pdf_canvas");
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
    bind_settings({});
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
