// The CMYK editor: the four inks cyan, magenta, yellow and black, each a percentage field with a slider
// beside it, and a swatch of the colour they make. The "CMYK Color Values" dialog and the defaults window's
// colour tab are built around it.
//
// A field and its slider keep in step: a typed percentage moves the slider to its whole part (within 0 to
// 100, the field keeps its text), a moved slider writes its value into the field. Which of the two the
// user works with is the entry mode.
#pragma once

#include "base/color_text.h"

#include <QString>
#include <QWidget>
#include <array>

class QLineEdit;
class QSlider;

namespace mergix {

class color_swatch;

// Which controls take the inks: both (a moved slider leaves a field alone that already shows its value,
// so 35.9 stays for 35 and 150 stays at the slider's end), only the fields (the sliders follow them and
// are disabled), or only the sliders (they write the fields, which are disabled and move no slider).
enum class ink_entry { fields_and_sliders, fields, sliders };

class cmyk_editor : public QWidget {
    Q_OBJECT
public:
    // The fields start at "0"; fields and sliders both take the inks.
    explicit cmyk_editor(QWidget* parent = nullptr);

    QLineEdit* cyan;
    QLineEdit* magenta;
    QLineEdit* yellow;
    QLineEdit* black;
    QSlider* cyan_slider;
    QSlider* magenta_slider;
    QSlider* yellow_slider;
    QSlider* black_slider;
    color_swatch* color_box;

    // cyan, magenta, yellow, black.
    std::array<QLineEdit*, 4> fields() const { return {cyan, magenta, yellow, black}; }
    std::array<QSlider*, 4> sliders() const {
        return {cyan_slider, magenta_slider, yellow_slider, black_slider};
    }

    void set_entry(ink_entry entry);

    // Every field set to the same text ("0" clears the inks).
    void set_all(const QString& text);

    // The percentages typed in the four fields.
    cmyk_percents percents() const;

    // The swatch shows the typed percentages.
    void show_color();

private:
    void field_changed(int ink);
    void slider_moved(int ink);

    ink_entry entry_ = ink_entry::fields_and_sliders;
};

// The note shown under every CMYK swatch.
QString swatch_note();

// The OK check of a CMYK entry: percentages outside 0 to 100 get the range message, black at 100 with
// another ink asks the black question. True when the colour may be taken.
bool accept_cmyk(const cmyk_percents& percents);

} // namespace mergix
