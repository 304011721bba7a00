// Windows built at a fixed size stay whole on the screen they are on, with the frame a window manager puts
// around them.
//
// The window system keeps a window's size, its minimum and its maximum in the screen's own pixels. Moved to
// a screen of twice the scale, a window would keep its old pixel size and show a quarter of itself, its
// controls standing where they stood and its buttons out of reach: a fitted window takes its size again at
// the new scale, minimum and maximum too. A window larger than the free area of its screen (900 x 600 at
// twice the scale on a 1080-line screen) is made as large as that area and its controls scroll, through a
// scroll bar beside them, the mouse wheel and the focus, so that every control can still be reached; on a
// screen where it fits it is its built size again, its controls at their places.
#pragma once

class QWidget;

namespace mergix {

// Keeps `content`'s window whole on its screen from now on. `content` is the widget of fixed size whose
// controls make the window: the window itself, or a main window's central widget; its size when the window
// first shows is its size as built. A second call does nothing.
void fit_to_screen(QWidget* content);

} // namespace mergix
