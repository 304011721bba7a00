// The PDF viewer window: one PDF opened or dropped, its pages rendered at a chosen resolution, zoomed,
// scrolled and paged through, and points, distances, centres and margins measured on the page in the
// preferred unit.
//
// The page is the shared page view (ui/common/pdf_page_view.h) with the designer's preview; the measuring
// rows are viewer_points. Every control stands at its window place; the tab panel only frames them.
#pragma once

#include "print/page_view.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/pdf_canvas_widget.h"
#include "ui/common/pdf_page_view.h"
#include "ui/common/tool_window.h"
#include "viewer/viewer_measuring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <array>
#include <memory>

namespace mergix {

class pdf_view : public tool_window {
public:
    explicit pdf_view(program_settings& settings, QWidget* parent = nullptr);
    ~pdf_view() override;

    // True while a PDF is open in the viewer.
    bool viewing() const { return page_view_->is_open(); }
    const QString& view_pdf() const { return view_pdf_; }
    const preview_view& view() const { return view_; }
    const viewer_points& points() const { return points_; }

    // Opens `path` behind the window in place of the PDF shown, and shows its first page; a file that cannot
    // be read is reported and the PDF shown stays. `keep_margins` leaves the saved margins as they are (a
    // drop on the canvas).
    void open_pdf(const QString& path, bool keep_margins = false);

    QPushButton* help_button = nullptr;
    QLabel* copyright_label = nullptr;
    QTabWidget* TabPanel1 = nullptr;
    QSlider* zoom = nullptr;
    QCheckBox* live = nullptr;
    QLineEdit *px_1 = nullptr, *py_1 = nullptr, *px_2 = nullptr, *py_2 = nullptr, *px_3 = nullptr,
              *py_3 = nullptr;
    QLabel *p1_label = nullptr, *p2_label = nullptr, *Label6 = nullptr;
    QLineEdit *px_0 = nullptr, *py_0 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* clear_button = nullptr;
    QScrollBar *hor = nullptr, *ver = nullptr;
    QLineEdit* view_res = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* pdf_file1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* page_field = nullptr;
    QPushButton *Prev_button = nullptr, *first_button = nullptr, *next_button = nullptr,
                *last_button = nullptr, *go_button = nullptr;
    QLabel* unit_label = nullptr;
    pdf_canvas_widget* pdf_canvas = nullptr;
    QLabel* Label28 = nullptr;
    drop_button* pdf_view_button = nullptr;
    std::array<preview_line*, 4> box_line{};
    QLabel* Canvas1 = nullptr;
    QLabel *Label1 = nullptr, *Label14 = nullptr;
    QCheckBox* successive = nullptr;
    QComboBox *measure_mode = nullptr, *anchor = nullptr;
    std::array<preview_line*, 4> Frame{};
    QPushButton* save_margins = nullptr;

protected:
    void closing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void create_controls();
    void connect_controls();
    void Event_Open();
    void pdf_view_button_Action();
    void dropped(const QStringList& files, bool keep_margins);
    void opened(int pages);
    // The paper size of the picture shown, or none.
    void show_paper_size();
    void pdf_canvas_MouseDown(int x, int y);
    void save_margins_Action();
    // The rows, captions, colours and enabled states from points_; `colours` also colours the labels.
    void show_points(bool colours);
    void draw_box();
    std::optional<page_edges> edges_at(const QPoint& window_point) const;

    preview_view view_;
    pdf_page_view* page_view_ = nullptr;
    QString view_pdf_;
    bool keep_margins_ = false; // of the file being opened
    viewer_points points_;
    margin_drag drag_;
};

} // namespace mergix
