// The crop of a photo to the proportions of its print, the preview card's shape and the output's pixel size.
//
// The crop is the rectangle of the photo, in photo pixels, that fills the print: its size follows the card's
// proportions (fit by the photo's height or width, then shrunk by the zoom), its place the anchor and the two
// position offsets. Where the crop is larger than the photo it reaches past the photo's edges; that part of
// the print holds no photo pixels.
#pragma once

#include "base/result.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace mergix::photos {

enum class fit_mode { automatic, width, height };

struct crop_settings {
    QSize photo;             // W x H, pixels
    QSize card = {200, 250}; // the preview card, pixels
    int print_width = 20;    // ow, whole millimetres
    int print_height = 25;   // oh
    fit_mode mode = fit_mode::automatic;
    int zoom = 0;   // percent; 100 halves the crop's sides
    int hor = 0;    // subtracted from the left edge
    int ver = 0;    // added to the top edge
    int row = 2;    // anchor row: 1 top, 2 centre, 3 bottom
    int column = 2; // anchor column: 1 left, 2 centre, 3 right
};

// The lowest zoom the slider offers: at -100 the crop would have no finite size.
constexpr int min_zoom = -99;
constexpr int max_zoom = 300;

// The crop (cpl, cpt, cpw, cph) for `s`. A photo without pixels gives an empty rectangle.
QRect crop_rect(const crop_settings& s);

// The card's shape for a print of `width` x `height` whole millimetres: 200 wide when the print is
// relatively wider than 200 x 250, else 250 high; no side below 1 pixel. Refused for a side below 1 mm.
result<QSize> card_size(int width, int height);

// The range of a position slider for a photo side of `pixels`: -trunc(pixels / 2) to trunc(pixels / 2).
int position_limit(int pixels);

// The output picture's size: each side trunc(mm / 25.4 x resolution). Refused, with the user's message, for
// a resolution outside 1 ... 65535 dpi or a side outside 1 ... max_output_side pixels.
constexpr int max_output_side = 30000;
result<QSize> output_size(double width_mm, double height_mm, int resolution);

// A print-size field's text after editing: a text ending in "in", "cm" or "mm" (any letter case) becomes its
// number in millimetres with two decimals (".8in" gives "20.32"), the unit word alone becomes empty; any
// other text stays as typed.
QString print_size_text(const QString& text);

} // namespace mergix::photos
