// The single-copy imposition window: the sheet, print area, grid, gutters, margins, scale, bleed and cut
// marks, OPA dots or L marks, the job description and the page order, with the sheet presets and the
// interlocks between the options. Its action button takes PDF files (chosen or dropped) and runs the
// single-copy job (single_job.h) over them.
#pragma once

#include "impose/impose_window.h"
#include "impose/single_settings.h"

#include <QString>
#include <array>

namespace mergix {

class measure_n;
class tool_run;

class single_copy : public impose_window {
    Q_OBJECT
public:
    explicit single_copy(program_settings& settings, QWidget* parent = nullptr);

    // The texts and ticks of the controls now.
    single_form read_form() const;

    // Runs the job over `files` after the size check; false when nothing started.
    bool start(const QStringList& files);

    // The unit caption `index` (0, 1 and 4 to 13); null for any other index.
    QLabel* unit_label(int index) const;

    // Applies the sheet preset `name`, or the built-in values of "Custom".
    void load_defaults(const QString& name) override;

    // The controls of its own; the shared ones are impose_window's.
    QCheckBox* ext_bleed;
    measure_n* bleed_offset;
    measure_n* spine;
    QLabel* Label40;
    QComboBox* job_location;
    QComboBox* repeat;
    QCheckBox* cut_stack;
    QCheckBox* top_down;
    QLineEdit* layout;

private:
    void build();
    void connect_handlers();
    void event_open();
    void init_defaults();
    void action_clicked();
    bool start_job(const QStringList& files);

    void layout_changed();
    void centre_page_action(bool on) override;
    void duplex_changed(bool on);
    void cut_marks_changed(bool on);

    QWidget* form_ = nullptr;
    std::array<QLabel*, 14> units_{};
    tool_run* run_ = nullptr;
};

} // namespace mergix
