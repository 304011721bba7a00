// The page tool: its options, and the batch that runs the chosen one over every input PDF, telling the
// user each file's result before it takes the next.
#pragma once

#include "pagetools/page_select.h"
#include "print/job_runner.h"

#include <QString>
#include <QStringList>
#include <string>

namespace pdf {
struct Status;
}

namespace mergix {

// The page tool's options, by the index of their radio buttons.
enum class page_option {
    select = 0,
    even = 1,
    odd = 2,
    reverse = 3,
    interleave = 4,
    remove = 5,
    split = 6,
    calendar = 7,
    black_white = 8
};

struct page_tool_settings {
    page_option option = page_option::select;
    QString pages; // the page list, or the split text
    bool back = false;
    bool last_page = false;
    QString sections = QStringLiteral("2");
};

// How many of the pages to come a selection or a split has the engine read at once.
inline constexpr int pages_read_ahead = 256;

// "<base><suffix>" beside `input`.
QString page_output(const QString& input, const QString& suffix);

// The batch over `files`: one message per file, in order ("report.pdf created with even pages.", or the
// option's "Unable to ..." after the file's own refusal); a failed file costs only itself.
job page_tool_job(const page_tool_settings& settings, const QStringList& files);

// The user's text for a failed engine call on the output `file`; an input that changed while it was read is
// named instead.
QString engine_message(const pdf::Status& status, const QString& file);

} // namespace mergix
