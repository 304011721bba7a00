// The launcher's tools: one row per tool button, and the window each button opens.
//
// A new tool is its logic, its window and one row here: the row names the tool, places its button and
// makes its window through the tool's factory header.
#pragma once

#include "base/program_settings.h"

#include <QString>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace mergix {

struct launcher_tool {
    int index;       // the button's index
    QString caption; // the button's caption ("&&" shows one "&")
    QString name;    // the tool's name in the launcher's list of open windows ("combine")
    int left;
    int top;
    int height;
    // Makes the tool's window on the session's settings; empty while the tool is not available, and the
    // button then says so.
    std::function<QDialog*(program_settings& settings, QWidget* parent)> make;
};

// The launcher's tools, in the order of their buttons.
std::vector<launcher_tool> tool_table();

} // namespace mergix
