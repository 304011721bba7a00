// The CMYK entry dialog "CMYK Color Values": four ink percentages typed or set with sliders, a preview,
// COPY of the colour last picked in a preview.
//
// The dialog starts from a colour string (empty starts from black) and hands back the new colour string
// after OK, empty after Cancel. OK refuses percentages outside 0 to 100 with a message and asks
// "Black is 100%. Ok to proceed ?" when black is 100 and another ink is not 0.
#pragma once

#include <QColor>
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace mergix {

class cmyk_editor;

// Shows a new dialog modally, starting from `start`, with `picked` for COPY; the colour string after OK,
// empty after Cancel.
QString ask_cmyk_values(const QString& start, const QColor& picked = QColor(0, 0, 0),
                        QWidget* parent = nullptr);

class cmyk_values : public QDialog {
    Q_OBJECT
public:
    // Makes the dialog and fills it from `start` (black when empty); `picked` is the colour COPY takes.
    explicit cmyk_values(const QString& start = {}, const QColor& picked = QColor(0, 0, 0),
                         QWidget* parent = nullptr);

    // The colour string: the start colour (black for an empty start) until OK sets the new colour or
    // Cancel empties it.
    const QString& colour() const { return colour_; }

    QCheckBox* enter_values; // checked: the fields take the inks, else the sliders
    QPushButton* copy_button;
    QPushButton* cancel_button;
    QPushButton* ok_button;
    cmyk_editor* ink_editor;

    // The window has no close box: only OK and Cancel end it.
    void reject() override;

private:
    void set_mode();
    void copy_picked();
    void accept_colour();
    void cancel();

    QString colour_;
    QColor picked_;
};

} // namespace mergix
