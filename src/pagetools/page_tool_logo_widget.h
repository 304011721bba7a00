// The logo picture at the top right of the page tools' tab pages.
#pragma once

class QLabel;
class QWidget;

namespace mergix {

// A 50 x 50 label showing the application's logo (empty while the picture cannot be read).
QLabel* tool_logo(QWidget* parent);

} // namespace mergix
