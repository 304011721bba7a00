#include "shell/startup.h"

#include "base/data_folder.h"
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

// start_pdfo.pdf, two hexadecimal digits a byte. CR line ends, one LF after "0 4", no line end after
// "%%EOF"; the cross-reference table points at the objects' offsets.
constexpr char start_pdf_hex[] =
    "255044462D312E350D312030206F626A0D3C3C2F54797065202F436174616C6F67202F50616765732032203020523E3E0D65"
    "6E646F626A0D322030206F626A0D3C3C2F436F756E7420312F547970652F50616765732F4B6964735B33203020525D3E3E0D"
    "656E646F626A0D332030206F626A0D3C3C2F506172656E742032203020522F436F6E74656E7473205B5D2F4D65646961426F"
    "785B302E3020302E30203539352E3238203834312E38395D2F547970652F506167653E3E0D656E646F626A0D787265660D30"
    "20340A303030303030303030302036353533352066200D30303030303030303039203030303030206E200D30303030303030"
    "303536203030303030206E200D30303030303030313037203030303030206E200D747261696C65720D3C3C2F53697A652034"
    "202F526F6F742031203020523E3E0D7374617274787265660D3139340D2525454F46";

const QString install_failed = QStringLiteral("Unable to install application.");

bool make_data_folder(const QString& path) {
    if (!QFileInfo(path).isDir()) {
        QDir().mkpath(path);
    }
    return QFileInfo(path).isDir();
}

// Written whole or not at all, so a broken write never leaves a short file that later launches would keep.
// Its bytes are ASCII, written as they are by the writer of the program's text files.
bool write_start_pdf(const QString& path) {
    return write_text_file(path, QString::fromLatin1(start_pdf_bytes())).isEmpty();
}

void read_pref_file(program_settings& g, startup_result& result) {
    g.pref_unit = QStringLiteral("mm");
    QFile file(g.pref_file);
    if (!file.exists()) {
        g.view_vorozad = false;
        return;
    }
    // A named pipe of the name would keep the start waiting for ever.
    if (!QFileInfo(g.pref_file).isFile() || !file.open(QIODevice::ReadOnly)) {
        result.messages << QStringLiteral("Unable to read ") + QDir::toNativeSeparators(g.pref_file);
        return;
    }
    // The first line, whatever its line end.
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    result.ignore_bookmarks = apply_pref_line(g, split_lines(text).constFirst());
}

} // namespace

QByteArray start_pdf_bytes() {
    return QByteArray::fromHex(QByteArray(start_pdf_hex));
}

QString launcher_title(int stage_code) {
    const QString middle = stage_code == app_stage_final ? QStringLiteral(" Utilities - Version : ")
                                                         : QStringLiteral(" Utilities - Beta Version : ");
    return product_name() + middle + version_text() + platform_suffix();
}

std::optional<bool> apply_pref_line(program_settings& g, const QString& line) {
    std::optional<bool> ignore_bookmarks;
    for (const QString& item : line.split(QLatin1Char('|'))) {
        const QString key = item.section(QLatin1Char('~'), 0, 0);
        const QString value =
            item.contains(QLatin1Char('~')) ? item.section(QLatin1Char('~'), 1, 1) : QString();
        if (same_text(key, QLatin1String("ignore_bookmarks"))) {
            ignore_bookmarks = variant_to_bool(value);
        } else if (same_text(key, QLatin1String("view_vorozad"))) {
            g.view_vorozad = variant_to_bool(value);
        } else if (same_text(key, QLatin1String("pref_unit")) && !value.isEmpty()) {
            g.pref_unit = is_unit_word(value) ? value.toLower() : QStringLiteral("mm");
        }
    }
    return ignore_bookmarks;
}

startup_result run_startup(program_settings& g) {
    startup_result result;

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
    if (!QFileInfo::exists(start_pdf) && !write_start_pdf(start_pdf)) {
        result.messages << install_failed;
        return result;
    }
    result.installed = true;

    if (const mergix::result<void> defaults = load_defaults_file(g); !defaults) {
        result.messages << defaults.message();
    }

    read_pref_file(g, result);
    g.units_list =
        QStringList{QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm"), QStringLiteral("pt")};

    g.font_names = font_names_from(system_font_families());
    g.default_font = default_font_for(g.default_font, g.font_names);
    g.font_styles = QStringList{QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                                QStringLiteral("BoldItalic")};
    return result;
}

} // namespace mergix
