// The program's name, version and footer texts.
#pragma once

#include <QString>

namespace mergix {

// The application's version and release stage (3 is a final release).
inline constexpr int app_major_version = 1;
inline constexpr int app_minor_version = 0;
inline constexpr int app_bug_version = 0;
inline constexpr int app_stage_final = 3;
inline constexpr int app_stage_code = app_stage_final;

inline QString product_name() {
    return QStringLiteral("mergix");
}
inline QString version_text() {
    return QStringLiteral("%1.%2.%3").arg(app_major_version).arg(app_minor_version).arg(app_bug_version);
}
inline QString platform_suffix() {
    return QStringLiteral(" - 64 Bit");
}
// The footer of every window.
inline QString copyright_text() {
    return QStringLiteral("\u00A9 mergix");
}

} // namespace mergix
