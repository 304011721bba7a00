// The start of a generation run from the designer's action button: which dragged files look like a template
// PDF, which dropped files are taken, how the template is opened, and the checks of the layout settings made
// before the snapshot.
#pragma once

#include "pdf/folder_file.h"

#include <QString>
#include <QStringList>

namespace mergix {
struct job_settings;
}

namespace mergix::generator {

// The files a drop takes as the run's input: all of them when the first is a PDF (file_type_pdf, which also
// decides the drag colour of the action button), none otherwise.
QStringList dropped_template_files(const QStringList& files);

// Opens the template PDF at `path` inside its folder, without following a link at its name
// (pdf::FolderFile::open). Where it is not found (not there, a link, not a regular file), `not_found` is
// given what the run says of it: "Template x.pdf not found (it is a link, which is not followed)."
pdf::Result<pdf::FolderFile> open_template_pdf(const QString& path, QString& not_found);

// The message that refuses a run before the snapshot ("Imporper Orientation details", the quantity per file
// that is no multiple of a set); empty when the run may start. `orientation_rows` is the row count of the
// per-card orientation table.
QString run_start_refusal(const job_settings& settings, int orientation_rows);

} // namespace mergix::generator
