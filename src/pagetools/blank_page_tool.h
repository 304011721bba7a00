// The launcher's way into the blank-page tool and the blank-PDF tool, made on the session's settings.
#pragma once

#include "base/program_settings.h"

class QDialog;
class QWidget;

namespace mergix {

// Each tool's one window (the open one, or a new one that deletes itself when it closes).
QDialog* open_blank_page_tool(program_settings& settings, QWidget* parent);
QDialog* open_blank_pdf_tool(program_settings& settings, QWidget* parent);

} // namespace mergix
