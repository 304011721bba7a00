// The launcher's way into the vCard generator, made on the session's settings.
#pragma once

#include "base/program_settings.h"

class QDialog;
class QWidget;

namespace mergix {

// The vCard generator's one window (the open one, or a new one that deletes itself when it closes).
QDialog* open_vcard_tool(program_settings& settings, QWidget* parent);

} // namespace mergix
