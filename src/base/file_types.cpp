/*
 * Builds the dialog filters and the extension tests from one set of type descriptions. Each
 * accessor returns a reference to a static object that is made at the first call and stays for the
 * rest of the program. The sets are put together from copies of those types. matches and
 * matches_any test paths, while both name_filter functions write the same extensions as "*"
 * patterns.
 */
#include "base/file_types.h"

namespace mergix {

namespace {

// The extensions come as one text separated by ";". A doubled or trailing ";" would add an empty
// extension, and that would match every path that is not empty.
file_type make(const char* name, const char* label, const char* extensions) {
    return file_type{QString::fromLatin1(name), QString::fromLatin1(label),
                     QString::fromLatin1(extensions).split(QLatin1Char(';'))};
}

QStringList patterns(const file_type& type, filter_case letters = filter_case::as_listed) {
    QStringList result;
    for (const QString& extension : type.extensions) {
        // With capitals, each pattern is followed directly by its upper-case form: "*.tif *.TIF
        // *.tiff *.TIFF".
        result << QLatin1Char('*') + extension;
        if (letters == filter_case::with_capitals) {
            result << QLatin1Char('*') + extension.toUpper();
        }
    }
    return result;
}

// Kept as one joined text so that file_type_data_file can add ";.csv" before splitting it.
const QString& text_extensions() {
    static const QString list =
        QStringLiteral(".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt");
    return list;
}

} // namespace

bool file_type::matches(const QString& path) const {
    for (const QString& extension : extensions) {
        // The size test refuses a path that is nothing but the extension, such as ".pdf".
        if (path.endsWith(extension, Qt::CaseInsensitive) && path.size() > extension.size()) {
            return true;
        }
    }
    return false;
}

QString file_type::name_filter(filter_case letters) const {
    return label + QStringLiteral(" (") + patterns(*this, letters).join(QLatin1Char(' ')) + QLatin1Char(')');
}

const file_type& file_type_pdf() {
    static const file_type t = make("application/pdf", "PDF", ".pdf");
    return t;
}

const file_type& file_type_text() {
    static const file_type t{QStringLiteral("text/plain"), QStringLiteral("Text"),
                             text_extensions().split(QLatin1Char(';'))};
    return t;
}

const file_type& file_type_data_text() {
    static const file_type t{QStringLiteral("text/plain"), QStringLiteral("Text files"),
                             text_extensions().split(QLatin1Char(';'))};
    return t;
}

const file_type& file_type_data_file() {
    static const file_type t{QStringLiteral("text/plain"), QStringLiteral("Text and CSV files"),
                             (text_extensions() + QStringLiteral(";.csv")).split(QLatin1Char(';'))};
    return t;
}

const file_type& file_type_template() {
    static const file_type t = make("template", "Template", ".stp");
    return t;
}

const file_type& file_type_script() {
    static const file_type t = make("script", "Script", ".sts");
    return t;
}

const file_type& file_type_jpeg() {
    static const file_type t = make("image/jpeg", "JPEG", ".jfif;.jpe;.jpeg;.jpg");
    return t;
}

const file_type& file_type_png() {
    static const file_type t = make("image/png", "PNG", ".png");
    return t;
}

const file_type& file_type_tiff() {
    static const file_type t = make("image/x-tiff", "TIFF", ".tif;.tiff");
    return t;
}

const file_type& image_type_jpeg() {
    return file_type_jpeg();
}

const file_type& image_type_png() {
    return file_type_png();
}

const file_type& image_type_tiff() {
    // Has its own entry, unlike the JPEG and PNG picture types, because both its name and its
    // extensions differ from those of file_type_tiff.
    static const file_type t = make("image/tiff", "TIFF", ".jfx;.tif;.tiff");
    return t;
}

const file_type_set& all_file_types_filter() {
    // Calling the accessors here makes each type before it is copied, whatever was used first.
    static const file_type_set set{file_type_pdf(),    file_type_text(), file_type_template(),
                                   file_type_script(), file_type_jpeg(), file_type_png(),
                                   file_type_tiff()};
    return set;
}

const file_type_set& image_types_filter() {
    static const file_type_set set{image_type_jpeg(), image_type_png(), image_type_tiff()};
    return set;
}

bool matches_any(const file_type_set& types, const QString& path) {
    for (const file_type& type : types) {
        if (type.matches(path)) {
            return true;
        }
    }
    return false;
}

QString name_filter(const file_type_set& types) {
    // all gathers the patterns of every type for the combined entry, and entries holds one filter
    // per type. An extension listed by two types of the set would appear twice in all.
    QStringList all;
    QStringList entries;
    for (const file_type& type : types) {
        all << patterns(type);
        entries << type.name_filter();
    }
    // The combined entry can be written only after the loop, yet must come first, hence prepend.
    // Qt separates entries with ";;", so the picture types give "All supported files (*.jfif ...
    // *.tiff);;JPEG (...);;PNG (...);;TIFF (...)".
    entries.prepend(QStringLiteral("All supported files (") + all.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return entries.join(QStringLiteral(";;"));
}

} // namespace mergix
