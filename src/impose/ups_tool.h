// The launcher's way into the n-up window, made on the session's settings.
#pragma once

#include "base/program_settings.h"

class QDialog;
class QWidget;

namespace mergix {

// The n-up window's one instance (the open one, or a new one that deletes itself when it closes).
QDialog* open_ups_tool(program_settings& settings, QWidget* parent);

} // namespace mergix
