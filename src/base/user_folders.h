// The user's own folders that dialogs and tools start from.
#pragma once

#include <QString>

namespace mergix {

// The user's Desktop folder, or the home folder where there is none.
QString desktop_folder();

} // namespace mergix
