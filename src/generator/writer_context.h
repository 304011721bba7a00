// Everything an element writer gets besides the drawing target: the element row, the page, the record and
// the run's services. The generation run fills one per element row when it starts and brings the card and
// page up to date before each draw; a writer reads it and changes nothing in it except through the problem
// sink.
#pragma once

#include "job/element_table.h"
#include "pdf/folder_file.h"
#include "pdf/handles.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace mergix::generator {

struct clip_outline;
struct barcode_key;
struct barcode_symbol;

// Bar code symbols encoded away from the writer, for a run on several threads.
class barcode_source {
public:
    virtual ~barcode_source() = default;
    // The symbol of `key` for card `card`, exactly as encode_symbol gives it and valid until the next call;
    // null when the writer is to draw nothing (a pass that only looks ahead at the data).
    virtual const barcode_symbol* symbol(int card, const barcode_key& key) = 0;
};

// A page of another PDF file imported for the run: its template and its displayed size in points.
struct placed_page {
    pdf::Template tmpl;
    double width = 0;
    double height = 0;
};

// The writers name the cells of a row by the element table's columns.
using enum mergix::element_column;

struct writer_context {
    QStringList row;   // the element row's twelve cells
    int row_index = 0; // index in the element table; problem lines show it + 1
    int card = 0;      // the record's card number
    double page_width = 0;
    double page_height = 0;
    QString unit = QStringLiteral("mm"); // the job's length unit

    // The text of a cell for this record: variables replaced (a name found nowhere gives the empty text).
    // Without a resolver texts stay as they are.
    std::function<QString(const QString&)> resolve_variables;
    // The same for the text writer, which draws nothing for a text whose reference names nothing: none
    // then. Without it resolve_variables serves.
    std::function<std::optional<QString>(const QString&)> resolve_known_variables;
    // Whether the last resolution stopped short (a text that refers to itself or grows past its limit): it
    // gave no text, and its problem line is the run's.
    std::function<bool()> resolution_stopped;
    // The text functions ("@@name{...}") evaluated; called only for texts that hold "@@".
    std::function<QString(const QString&)> call_function;
    // The markers around variable names.
    QString variable_start = QStringLiteral("[");
    QString variable_end = QStringLiteral("]");

    // The spot colour registered for a name on this page (letter case ignored), none when unregistered.
    std::function<std::optional<pdf::ColorSpace>(const QString&)> spot_color;

    // The folder image names are looked up in (the template PDF's folder).
    QString image_folder;

    // The page `page` of the PDF file open as `file` (folder_file), imported once per run for each file as
    // it is on disk, read through that open file alone, and placed as the same form in every output
    // document; none when the file or page cannot be read.
    std::function<std::optional<placed_page>(const pdf::FolderFile& file, int page)> placed_pdf_page;

    // The file `name` inside `folder` (an "Image" row's picture, a "PDF" row's file), open for reading
    // (pdf::FolderFile::open) and kept open for the run while the name still names it; none: opened at
    // each call.
    std::function<pdf::Result<pdf::FolderFile>(const std::string& folder, const std::string& name)>
        folder_file;

    // The header facts of the image file open as `file`, read once per run for each file as it is on disk;
    // none: pdf::image_info reads them at each call.
    std::function<pdf::Result<pdf::ImageInfo>(const pdf::FolderFile& file)> image_header;

    // The outlines of "Clip" rows waiting for the next "Set Clip"; null outside a run.
    clip_outline* pending_clip = nullptr;

    // The card layout's sheet and print area in points, for marks that frame the print area.
    bool card_layout = false;
    double sheet_width = 0;
    double sheet_height = 0;
    double print_width = 0;
    double print_height = 0;

    // Receives each problem as its error.txt line ("Card 3 Line 5 : ...").
    std::function<void(const QString&)> report;

    // Whether the run has data records (some writers treat blank lines differently then).
    bool has_records = false;
    // What a paragraph shows for a character its font has no glyph for, and whether "|" stays a plain
    // character in paragraphs instead of breaking the line.
    QString missing_glyph = QStringLiteral("?");
    bool ignore_linebreak = false;

    // Random colours; a writer uses it when set and a generator of its own otherwise.
    std::mt19937_64* random = nullptr;

    // Where the bar code writer gets its symbols; null: it encodes them itself.
    barcode_source* barcodes = nullptr;

    // What the row's writer read from its cells before the first card (its registry entry's `prepare`), so
    // that no card reads them again. A writer that finds nothing of its own here reads the cells itself.
    std::any prepared;

    // Cell `c`, empty when the row is short.
    QString cell(int c) const { return c < row.size() ? row.at(c) : QString(); }

    // Whether resolving leaves `text` as it is: it holds no end marker of a reference and no "@@".
    bool resolves_to_itself(const QString& text) const;

    // Cell text with variables and, when it holds "@@", text functions resolved.
    QString resolved(const QString& text) const;
    QString resolve_vars(const QString& text) const;
    std::optional<QString> resolve_known_vars(const QString& text) const;
    bool stopped_short() const { return resolution_stopped && resolution_stopped(); }
    QString resolve_functions(const QString& text) const;

    // Writes "Card <card> Line <row + 1> : <problem>".
    void problem(const QString& text) const;
};

} // namespace mergix::generator
