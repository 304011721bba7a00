// The CMYK entry dialog "CMYK Color Values": four ink percentages typed or set with sliders, a preview,
// COPY of the colour last picked in a preview.
//
// The dialog starts from a colour string (empty starts from black) and hands back the new colour string
// after OK, empty after Cancel. OK refuses percentages outside 0 to 100 with a message and asks
// "Black is 100%. Ok to proceed ?" when black is 100 and another ink is not 0.
#pragma once

#include "base/color_text.h"

#include <QColor>
#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace mergix {

class color_swatch;

// Shows a new dialog modally, starting from `start`, with `picked` for COPY; the colour string after OK,
// empty after Cancel.
QString ask_cmyk_values(const QString& start, const QColor& picked = QColor(0, 0, 0),
                        QWidget* parent = nullptr);

// The pieces every CMYK entry shares (this dialog and the defaults window's colour tab).

// An ink slider: 0 to 100 in steps of 1, pages of 20, tracking.
QSlider* new_ink_slider(QWidget* parent);

// The position a slider takes for the text of its field: the number cut to its whole part, within 0 to 100.
int ink_slider_value(const QLineEdit* field);

// The percentages typed in the four fields (cyan, magenta, yellow, black).
cmyk_percents typed_percents(const std::array<QLineEdit*, 4>& fields);

// The OK check: percentages outside 0 to 100 get the range message, black at 100 with another ink asks
// the black question. True when the colour may be taken.
bool accept_cmyk(const cmyk_percents& percents);

class cmyk_values : public QDialog {
    Q_OBJECT
public:
    // Makes the dialog and fills it from `start` (black when empty); `picked` is the colour COPY takes.
    explicit cmyk_values(const QString& start = {}, const QColor& picked = QColor(0, 0, 0),
                         QWidget* parent = nullptr);

    // The colour string: the start colour (black for an empty start) until OK sets the new colour or
    // Cancel empties it.
    const QString& colour() const { return colour_; }

    QLineEdit* cyan;
    QLineEdit* magenta;
    QLineEdit* yellow;
    QLineEdit* black;
    QSlider* cyan_slider;
    QSlider* magenta_slider;
    QSlider* yellow_slider;
    QSlider* black_slider;
    QCheckBox* enter_values;
    QPushButton* copy_button;
    QPushButton* cancel_button;
    QPushButton* ok_button;
    color_swatch* color_box;

    // The window has no close box: only OK and Cancel end it.
    void reject() override;

private:
    std::array<QLineEdit*, 4> fields() const { return {cyan, magenta, yellow, black}; }
    std::array<QSlider*, 4> sliders() const {
        return {cyan_slider, magenta_slider, yellow_slider, black_slider};
    }
    void field_changed(int ink);
    void slider_moved(int ink);
    void set_mode();
    void show_color();
    void copy_picked();
    void accept_colour();
    void cancel();

    QString colour_;
    QColor picked_;
};

} // namespace mergix
