/*
 * Prepares the settings for one launch and gathers what the user must be told. run_startup settles
 * the data folder first, as the start PDF is written into it, and returns with installed still
 * false when the folder or that PDF cannot be made. After that point, faults in the defaults or
 * preferences only add messages and the start goes on. pref.txt passes through read_pref_file,
 * which decodes it and hands its first line to apply_pref_line; the font lists come last.
 */
#include "shell/startup.h"

#include "base/data_folder.h"
#include "base/error_words.h"
#include "base/product.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"
#include "base/units.h"
#include "print/system_fonts.h"
#include "settings/defaults_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace mergix {

namespace {

const QString install_failed = QStringLiteral("Unable to install application.");

bool make_data_folder(const QString& path) {
    if (!QFileInfo(path).isDir()) {
        QDir().mkpath(path);
    }
    // The folder is looked at again instead of relying on mkpath's answer, so a plain file of that
    // name, or a folder that could not be made, gives false.
    return QFileInfo(path).isDir();
}

// Written whole or not at all, so a broken write never leaves a short file that later launches would keep.
// Its bytes are ASCII, written as they are by the writer of the program's text files.
bool write_start_pdf(const QString& path) {
    return write_text_file(path, QString::fromLatin1(start_pdf_bytes())).isEmpty();
}

void read_pref_file(program_settings& g, startup_result& result) {
    // Set ahead of the checks, so each early return below leaves a valid unit.
    g.pref_unit = QStringLiteral("mm");
    QFile file(g.pref_file);
    if (!file.exists()) {
        g.view_vorozad = false;
        return;
    }
    const QString unreadable = QStringLiteral("Unable to read ") + QDir::toNativeSeparators(g.pref_file) +
                               QStringLiteral(": the unit is mm.");
    // A named pipe of the name would keep the start waiting for ever.
    if (!open_for_reading(file).isEmpty()) {
        result.messages << unreadable;
        return;
    }
    // The first line, whatever its line end.
    const QByteArray bytes = file.read(64 * 1024);
    // read returns what it got before a fault, so the error state, not an empty result, tells a
    // failed read from an empty file.
    if (file.error() != QFileDevice::NoError) {
        result.messages << unreadable;
        return;
    }
    const text_file_read text = decode_text_file(bytes);
    // Bytes cut at the read's end are no fault of the file.
    if (text.undecodable_lines.value(0) == 1 && bytes.size() < 64 * 1024) {
        result.messages << undecodable_line_words(text, QStringLiteral("pref.txt")) +
                               QStringLiteral(": the unit is mm.");
        return;
    }
    QStringList faults;
    result.ignore_bookmarks = apply_pref_line(g, split_lines(text.text).constFirst(), &faults);
    // The line's faults join the messages already gathered, so one launch can report on both the
    // defaults and the preferences.
    result.messages << faults;
}

} // namespace

QString launcher_title(int stage_code) {
    const QString middle = stage_code == app_stage_final ? QStringLiteral(" Utilities - Version : ")
                                                         : QStringLiteral(" Utilities - Beta Version : ");
    return product_name() + middle + version_text() + platform_suffix();
}

// For "pref_unit~ CM |view_vorozad~1" the first item gives the key pref_unit and the value "CM",
// stored as "cm", and the second sets the flag. A later ignore_bookmarks item overwrites an
// earlier one, and the returned optional stays empty when the line has none.
std::optional<bool> apply_pref_line(program_settings& g, const QString& line, QStringList* faults) {
    std::optional<bool> ignore_bookmarks;
    for (const QString& item : line.split(QLatin1Char('|'))) {
        const QString key = item.section(QLatin1Char('~'), 0, 0);
        // A blank typed around a value is not part of it.
        const QString value =
            item.contains(QLatin1Char('~')) ? item.section(QLatin1Char('~'), 1, 1).trimmed() : QString();
        if (same_text(key, QLatin1String("ignore_bookmarks"))) {
            ignore_bookmarks = variant_to_bool(value);
        } else if (same_text(key, QLatin1String("view_vorozad"))) {
            g.view_vorozad = variant_to_bool(value);
        } else if (same_text(key, QLatin1String("pref_unit")) && !value.isEmpty()) {
            g.pref_unit = is_unit_word(value) ? value.toLower() : QStringLiteral("mm");
            if (faults && !is_unit_word(value)) {
                *faults << QStringLiteral(
                               "Line 1 of pref.txt holds no unit (mm, in, cm or pt) for pref_unit (\"") +
                               value + QStringLiteral("\"): the unit is mm.");
            }
        }
    }
    return ignore_bookmarks;
}

startup_result run_startup(program_settings& g) {
    startup_result result;

    if (const QString fault = data_folder_fault(); !fault.isEmpty()) {
        result.messages << QStringLiteral("Unable to install application: ") + fault + QLatin1Char('.');
        return result;
    }
    const QString folder = data_folder_path();
    if (!make_data_folder(folder)) {
        result.messages << install_failed;
        return result;
    }
    g.defaults_file = data_file_path(QStringLiteral("defaults.txt"));
    g.pref_file = data_file_path(QStringLiteral("pref.txt"));
    g.spot_file = data_file_path(QStringLiteral("spot.txt"));
    g.description_file = data_file_path(QStringLiteral("description.txt"));
    const QString start_pdf = data_file_path(QStringLiteral("start_pdfo.pdf"));
    // An existing start PDF is kept as it is; writing is tried only when there is none, and a
    // failed write ends the start-up.
    if (!QFileInfo::exists(start_pdf) && !write_start_pdf(start_pdf)) {
        result.messages << install_failed;
        return result;
    }
    result.installed = true;

    // The local variable result hides the template of that name, hence the qualified
    // mergix::result.
    if (const mergix::result<void> defaults = load_defaults_file(g); !defaults) {
        result.messages << defaults.message();
    } else if (!g.defaults_faults.isEmpty()) {
        result.messages << defaults_faults_message(g.defaults_faults);
    }

    read_pref_file(g, result);
    g.units_list =
        QStringList{QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm"), QStringLiteral("pt")};

    // The names are gathered first because default_font_for picks the default against them.
    g.font_names = font_names_from(system_font_families());
    g.default_font = default_font_for(g.default_font, g.font_names);
    g.font_styles = QStringList{QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                                QStringLiteral("BoldItalic")};
    return result;
}

} // namespace mergix
