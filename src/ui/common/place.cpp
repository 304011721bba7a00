/*
 * Builds labels and buttons at fixed positions and shrinks label fonts until their text fits. The
 * makers hand the new control to the header's place templates for its geometry and then set
 * alignment or Enter behaviour on what comes back. The two font setters give the label a size in
 * points or pixels and pass it on to fit_caption, so a label needs its text and final width before
 * any of the three is called.
 */
#include "ui/common/place.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>

namespace mergix {

namespace {

// The application's style, with the click area of check boxes and radio buttons grown to the whole control.
class whole_click_style : public QProxyStyle {
public:
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        // The rect is read through the option, so a null one goes to the base style with the other
        // elements.
        if ((element == SE_CheckBoxClickRect || element == SE_RadioButtonClickRect) && option != nullptr) {
            return option->rect;
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

} // namespace

void take_clicks_anywhere(QAbstractButton* button) {
    if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)) {
        return;
    }
    // One style for every such button of the program, made once the application is there and let go with it.
    static QPointer<whole_click_style> style;
    if (style.isNull()) {
        style = new whole_click_style;
        style->setParent(qApp);
    }
    // A widget does not own the style it is given, hence the parent set above. If the application
    // has deleted the style, the QPointer reads null and the next call makes a new one.
    button->setStyle(style);
}

QLabel* place_caption(QWidget* parent, const QString& text, int left, int top, int width, QPoint origin,
                      Qt::Alignment align) {
    auto* label = place(new QLabel(text, parent), left, top, width, 20, origin);
    label->setAlignment(align);
    return label;
}

QLabel* place_named_label(QWidget* parent, const char* name, const QString& text, int left, int top,
                          int width, Qt::Alignment align) {
    auto* label = place_named(parent, new QLabel(text), name, left, top, width, 20);
    label->setAlignment(align);
    return label;
}

QPushButton* place_named_button(QWidget* parent, const char* name, const char* text, int left, int top,
                                int width) {
    auto* button = place_named(parent, new QPushButton(QLatin1String(text)), name, left, top, width, 20);
    button->setAutoDefault(false);
    return button;
}

QLabel* fit_caption(QLabel* label) {
    QFont f = label->font();
    // A QFont sized in pixels reports a point size of -1, so the sign tells which unit to shrink
    // in.
    const bool pixels = f.pointSize() < 0;
    int size = pixels ? f.pixelSize() : f.pointSize();
    // The text is measured again at each size: from 9, a text that first fits at 7 takes two
    // passes. At 6 the loop ends even if the text is still too wide, and a smaller font stays as
    // it is.
    while (size > 6 && QFontMetrics(f).horizontalAdvance(label->text()) > label->width()) {
        --size;
        if (pixels) {
            f.setPixelSize(size);
        } else {
            f.setPointSize(size);
        }
    }
    label->setFont(f);
    return label;
}

QLabel* fit_caption_font(QLabel* label, int points) {
    QFont f = label->font();
    f.setPointSize(points);
    label->setFont(f);
    return fit_caption(label);
}

QLabel* fit_caption_pixels(QLabel* label, int pixels) {
    QFont f = label->font();
    f.setPixelSize(pixels);
    label->setFont(f);
    return fit_caption(label);
}

} // namespace mergix
