// The start of a generation run from the designer's action button: which dragged files look like a template
// PDF, which dropped files are taken, and the checks of the layout settings made before the snapshot.
#pragma once

#include <QString>
#include <QStringList>

namespace mergix {
struct job_settings;
}

namespace mergix::generator {

// The files a drop takes as the run's input: all of them when the first is a PDF (file_type_pdf, which also
// decides the drag colour of the action button), none otherwise.
QStringList dropped_template_files(const QStringList& files);

// The message that refuses a run before the snapshot ("Imporper Orientation details", the quantity per file
// that is no multiple of a set); empty when the run may start. `orientation_rows` is the row count of the
// per-card orientation table.
QString run_start_refusal(const job_settings& settings, int orientation_rows);

} // namespace mergix::generator
