// The launcher's way into the single-copy imposition tool: its window, made on the session's settings.
#pragma once

#include "base/program_settings.h"

class QDialog;
class QWidget;

namespace mergix {

// The single-copy window's one instance (the open one, or a new one that deletes itself when it closes).
QDialog* open_single_copy_tool(program_settings& settings, QWidget* parent);

} // namespace mergix
