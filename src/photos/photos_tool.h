// The launcher's way into the photo resizer, made on the session's settings.
#pragma once

#include "base/program_settings.h"

class QDialog;
class QWidget;

namespace mergix {

// The photo resizer's one instance (the open one, or a new one that deletes itself when it closes).
QDialog* open_photos_tool(program_settings& settings, QWidget* parent);

} // namespace mergix
