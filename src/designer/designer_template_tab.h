// The designer's second tab, "VIEW TEMPLATE": the preview of a template page with its page buttons,
// resolution, zoom and scroll bars, and the measuring tools (points, distance, paper size). The outline of
// the page (`frame`) and the drag rectangle (`box_line`) are lines of four each over the preview.
//
// The canvas and its two scroll bars stand in one area of the page, at the canvas's largest size; showing a
// page fits the canvas to the page's proportions inside it and moves the bars along its edges.
#pragma once

#include "designer/designer_tab.h"
#include "designer/preview_measuring.h"
#include "print/page_view.h"
#include "ui/common/color_swatch_widget.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/pdf_canvas_widget.h"
#include "ui/common/pdf_page_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <array>
#include <functional>

namespace mergix {

class designer_template_tab : public designer_tab {
public:
    explicit designer_template_tab(job_form& form, QWidget* parent = nullptr);

    void show_form() override;

    // Places the four outline lines on the edges of `canvas` (left, bottom, right, top, in the preview
    // area's coordinates) and shows them.
    void place_frame(const QRect& canvas);

    // --- the preview ---
    // Opens `path` behind the window as the preview document and asks for its first page; a file that
    // cannot be read is reported and leaves no document open.
    void load_preview(const QString& path);
    // The preview button: a PDF chosen in a dialog. A drop on the button or the canvas: the first file.
    void pdf_view_button_Action();
    void preview_DropObject(const QStringList& files);
    // Closes the preview document (the picture stays on the canvas) and disables page navigation.
    void close_preview();
    // After a run, which may have written the file the preview shows: the file read again, so that the
    // caption, page count and page buttons follow what it now holds; a file that is gone closes the preview.
    void refresh_preview();
    bool viewing() const { return page_view_->is_open(); }
    // A page button: moves the page field and asks for the page it names. The page renders behind the
    // window; the canvas shows it, fitted and framed, when it arrives.
    void show_page(page_step step);
    void enable_nav(bool on);
    // A click on the canvas at (x, y) canvas points.
    void pdf_canvas_MouseDown(int x, int y);
    void set_measure_mode(int mode);
    void p1_label_MouseDown();
    void p2_label_MouseDown();
    void clear_button_Action();
    // The colour-copy switch: measuring back to one point; ticked, the mode and the X and Y checks are
    // locked.
    void copy_color_Action(bool on);
    // A click on the swatch sets the picked colour back to white.
    void copied_color_MouseDown();
    // Shows the text of page 1 inside the rectangle of point 1 (left, top) and point 2 (right, bottom).
    void PushButton8_Action();

    // Told the colour a click took from the page (or white from the swatch).
    std::function<void(const QColor&)> color_picked;

    const preview_view& view() const { return view_; }
    const measure_state& measuring() const { return measure_; }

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
    drop_button* pdf_view_button = nullptr;
    QLabel* Label38 = nullptr;
    QLabel* Label39 = nullptr;
    QComboBox* measure_mode = nullptr;
    pdf_canvas_widget* pdf_canvas = nullptr;
    QPushButton* PushButton8 = nullptr;
    QCheckBox* enter_x = nullptr;
    QCheckBox* enter_y = nullptr;
    color_swatch* copied_color = nullptr;
    QCheckBox* copy_color = nullptr;
    QCheckBox* enter_a = nullptr;
    std::array<preview_line*, 4> box_line{};
    std::array<preview_line*, 4> frame{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page-size fields from the picture shown, or empty without one.
    void show_paper_size();
    void show_points();
    void reset_points();
    bool row_selected() const;
    void pick_color(const QColor& color);

    QWidget* preview_area_ = nullptr;
    preview_view view_;
    pdf_page_view* page_view_ = nullptr;
    preview_document text_document_; // the file shown, for reading its text
    measure_state measure_;
};

} // namespace mergix
