// The n-up window: the sheet, print area, grid, marks, layout modes and descriptions of an n-up job, the
// interlocks that keep the options consistent, the sheet presets, and the run button that imposes the
// chosen or dropped PDF files.
//
// The controls are public members named as the handlers know them, so that tests can drive the window
// as a user does. Options the window never shows (plates, side-lay marks, sheet outline, side registration
// marks, colour strip, job-ID colour) stay at the values it opens with and reach the run through the
// settings.
#pragma once

#include "impose/impose_window.h"
#include "impose/ups_settings.h"

#include <QPoint>
#include <array>

namespace mergix {

class tool_run;

class ups_window : public impose_window {
    Q_OBJECT
public:
    explicit ups_window(program_settings& settings, QWidget* parent = nullptr);

    // The texts and ticks of the controls now.
    ups_form read_form() const;

    // Imposes `files` as a drop or the open dialog hands them over: refused with a message when a sheet
    // or print size is missing or the print area is larger than the sheet; files without the ".pdf"
    // extension are left out.
    void start(const QStringList& files);

    // The run button's click: the size check, then the open dialog.
    void choose_files();

    void load_defaults(const QString& name) override;

    // The controls of its own; the shared ones are impose_window's.
    QLabel* Canvas1;
    measure* bleed_offset;
    measure* cg;
    std::array<QLabel*, 11> unit_label{};
    QCheckBox* side_lay;
    QCheckBox* mixed;
    QCheckBox* head;
    QCheckBox* turn;
    QCheckBox* tumble;
    QCheckBox* fill_blanks;
    QLabel* Label38;
    QLineEdit* plate_desc;
    QLineEdit* plate_desc_size;

    tool_run* run() const { return run_; }

private:
    void build_frame();
    void build_sheet_area(QWidget* page, QPoint origin);
    void build_grid_area(QWidget* page, QPoint origin);
    void build_marks_and_modes(QWidget* page, QPoint origin);
    void connect_handlers();
    void event_open();

    void mixed_action(bool ticked);
    void turn_action(bool ticked);
    void tumble_action(bool ticked);
    void no_mode_steps();
    void head_action(bool ticked);
    void duplex_action(bool ticked);
    void cut_marks_action(bool ticked);

    tool_run* run_ = nullptr;
};

} // namespace mergix
