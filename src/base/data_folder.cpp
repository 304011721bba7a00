/*
 * Works out where the program's files live and supplies the bytes of the blank start PDF. The
 * folder comes from MERGIX_DATA_DIR if it is set, otherwise from the platform's application-data
 * folder, and data_file_path builds on that result. Nothing is cached: each call reads the
 * environment again.
 */
#include "base/data_folder.h"

#include <QDir>
#include <QStringDecoder>
#include <QtGlobal>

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

// The folder MERGIX_DATA_DIR names as the program reads it, and whether its bytes are UTF-8.
struct named_folder {
    // Filled even when the bytes are not valid UTF-8, so that the fault message has a name to
    // show.
    QString name;
    bool utf8 = true;
};

named_folder data_dir_variable() {
    const QByteArray bytes = qgetenv("MERGIX_DATA_DIR");
    QStringDecoder decode(QStringDecoder::Utf8);
    named_folder named{decode(bytes), true};
    // Asked only after the conversion that fills name, since that conversion is what records an
    // error.
    named.utf8 = !decode.hasError();
    return named;
}

} // namespace

// This gives a path even when the variable is not UTF-8, so data_folder_fault has to be asked
// before the folder is used.
QString data_folder_path() {
    const QString overridden = data_dir_variable().name;
    if (!overridden.isEmpty()) {
        // A relative name follows the current folder at the time of the call: "work/../data" in
        // /home/u gives /home/u/data, and a later change of folder gives another path.
        return QDir::cleanPath(QDir::current().absoluteFilePath(overridden));
    }
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
#else
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset.
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
#endif
    return QDir::cleanPath(base + QStringLiteral("/mergix"));
}

QString data_folder_fault() {
    if (data_dir_variable().utf8) {
        return {};
    }
    return QStringLiteral("MERGIX_DATA_DIR names the data folder ") +
           QDir::toNativeSeparators(data_folder_path()) +
           QStringLiteral(
               ", whose name holds a byte that is not UTF-8; no other folder is used in its place");
}

QString data_file_path(const QString& name) {
    return data_folder_path() + QLatin1Char('/') + name;
}

// Names only; a caller gets the full path of each through data_file_path.
QStringList data_file_names() {
    return {QStringLiteral("defaults.txt"),    QStringLiteral("pref.txt"),
            QStringLiteral("spot.txt"),        QStringLiteral("start_pdfo.pdf"),
            QStringLiteral("description.txt"), QStringLiteral("defaults_not_saved.txt")};
}

QByteArray start_pdf_bytes() {
    // Each pair of digits becomes one byte, decoded anew on every call.
    return QByteArray::fromHex(QByteArray(start_pdf_hex));
}

} // namespace mergix
