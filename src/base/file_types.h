// The file types of the program's open and save dialogs and of the controls that take dropped files.
//
// A type is a name, a label for the dialog and its extensions. Dialogs get a Qt name filter built from one
// type or a set; drop targets test a file's extension against the same lists. Extensions compare without
// letter case, and a file without an extension matches no type.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mergix {

// How a name filter writes the extensions: as the type lists them, or each followed by its capitals for a
// file dialog that tells letter case apart ("*.pdf *.PDF").
enum class filter_case { as_listed, with_capitals };

struct file_type {
    QString name;           // "application/pdf"
    QString label;          // "PDF", what a dialog shows
    QStringList extensions; // with their leading ".": ".pdf"

    // True when `path` ends in one of the extensions.
    bool matches(const QString& path) const;

    // "PDF (*.pdf)", or "PDF (*.pdf *.PDF)" with filter_case::with_capitals.
    QString name_filter(filter_case letters = filter_case::as_listed) const;
};

using file_type_set = QList<file_type>;

// The program's documents.
const file_type& file_type_pdf();
const file_type& file_type_text();
const file_type& file_type_template();
const file_type& file_type_script();
const file_type& file_type_jpeg();
const file_type& file_type_png();
const file_type& file_type_tiff();

// Data files and the tab-separated files written from data: the text extensions, labelled "Text files".
const file_type& file_type_data_text();

// The designer's data files: the text extensions and ".csv", labelled "Text and CSV files".
const file_type& file_type_data_file();

// The pictures of the photo resizer; its TIFF type also takes ".jfx".
const file_type& image_type_jpeg();
const file_type& image_type_png();
const file_type& image_type_tiff();

// The seven document types and the three picture types, in that order.
const file_type_set& all_file_types_filter();
const file_type_set& image_types_filter();

// True when `path` matches one of the types.
bool matches_any(const file_type_set& types, const QString& path);

// A Qt name filter for a dialog: one entry that offers every type of the set, then one entry per type.
QString name_filter(const file_type_set& types);

} // namespace mergix
