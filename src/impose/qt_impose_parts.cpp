/*
 * Holds the rules for the shared imposition controls as free functions that work on whatever
 * widgets they are handed and keep no state between calls. Setting a check box here emits its
 * signal at once, so a connected handler runs nested, before the next statement. The order of
 * statements in the mark functions therefore matters. Presets and the colour picker both end in
 * take_cut_color(), which alone writes the colour string.
 */
#include "impose/qt_impose_parts.h"

#include "base/number_text.h"
#include "base/units.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/place.h"
#include "ui/common/text_input_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <functional>

namespace mergix {

namespace {

// Carries a plain callback instead of a signal, so the class needs no Q_OBJECT. A press of
// whichever mouse button counts as a click.
class click_label : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> pressed;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the event keeps the press from going on to the parent widget.
        event->accept();
        if (pressed) {
            pressed();
        }
    }
};

} // namespace

void opa_toggled(const mark_controls& c, bool on, const QString& unit) {
    if (on) {
        // If L marks were on, this runs lmark_toggled() with false first; it sets the same caption
        // and margin as the lines below, so the nesting does no harm.
        c.lmark->setChecked(false);
        c.white_margin->setText(parse_measure(QStringLiteral("2mm"), unit));
        c.white_margin->setEnabled(true);
    }
    c.size_caption->setText(QStringLiteral("OPA Dia"));
}

void lmark_toggled(const mark_controls& c, bool on, const QString& unit) {
    if (on) {
        // Has to come before the caption is set: unticking OPA runs opa_toggled() with false,
        // which writes "OPA Dia" and would otherwise overwrite "Mark Length".
        c.opa->setChecked(false);
        c.size_caption->setText(QStringLiteral("Mark Length"));
        c.white_margin->clear();
        c.white_margin->setEnabled(false);
        return;
    }
    // Unticking L marks brings back the caption and margin for OPA, although the OPA box itself
    // stays as it is.
    c.size_caption->setText(QStringLiteral("OPA Dia"));
    c.white_margin->setText(parse_measure(QStringLiteral("2mm"), unit));
    c.white_margin->setEnabled(true);
}

void lock_spacing(const spacing_controls& c, bool locked) {
    c.gutter_x->clear();
    c.gutter_y->clear();
    if (locked) {
        c.left_margin->clear();
        c.bottom_margin->clear();
    }
    for (QLineEdit* e : {c.gutter_x, c.gutter_y, c.left_margin, c.bottom_margin}) {
        e->setEnabled(!locked);
    }
    c.inner->setChecked(locked);
}

void grid_given(const QLineEdit* rows, const QLineEdit* columns, QCheckBox* auto_rotate) {
    // One filled field is enough, and the text is not read as a number, so "0" counts as given
    // too.
    const bool given = !rows->text().isEmpty() || !columns->text().isEmpty();
    auto_rotate->setChecked(!given);
    auto_rotate->setText(given ? QStringLiteral("Rotate") : QStringLiteral("Auto Rotate"));
}

void take_cut_color(color_picker* picker, QString& color) {
    if (const QString value = picker->color_value(picker->currentIndex()); !value.isEmpty()) {
        color = value;
    }
}

int fill_preset_menu(QComboBox* menu, const QStringList& names) {
    // In an empty combo box the first item added becomes current, so a handler connected earlier
    // is called for "Custom".
    menu->addItem(QStringLiteral("Custom"));
    menu->addItems(names);
    // Counts the whole menu, which should be empty on entry: "Custom" alone gives 0, "Custom" and
    // two presets make three rows and give 1.
    return menu->count() > 1 ? 1 : 0;
}

void show_preset(const std::vector<preset_field>& preset, const sheet_fields& f, color_picker* picker,
                 QString& color) {
    // Pairs the stored keys with their widgets. A preset key found neither here nor as the colour
    // is ignored, and a field the preset does not mention keeps its text. A key the preset does
    // carry needs a real widget, as setText() is called without a null test.
    const std::pair<const char*, QLineEdit*> lengths[] = {{"sh_wd", f.sh_wd},
                                                          {"sh_ht", f.sh_ht},
                                                          {"prt_wd", f.prt_wd},
                                                          {"prt_ht", f.prt_ht},
                                                          {"left_margin", f.left_margin},
                                                          {"bottom_margin", f.bottom_margin},
                                                          {"bleed", f.bleed},
                                                          {"bleed_length", f.bleed_length},
                                                          {"bleed_offset", f.bleed_offset}};
    for (const preset_field& field : preset) {
        if (field.key == QLatin1StringView("cut_mark_color")) {
            // The picker's own handler stays silent while the row is set, so the colour is taken
            // by the explicit call below.
            const QSignalBlocker quiet(picker);
            picker->set_color(field.text);
            take_cut_color(picker, color);
            continue;
        }
        for (const auto& [key, edit] : lengths) {
            if (field.key != QLatin1StringView(key)) {
                continue;
            }
            // Only a measure field with a stored length can take the length and its unit;
            // otherwise the text alone is set.
            if (auto* length = qobject_cast<measure*>(edit); length && field.length) {
                length->show({field.text, field.length, field.unit}); // shown rounded, held as stored
            } else {
                edit->setText(field.text);
            }
        }
    }
}

bool sizes_given(const QLineEdit* sh_wd, const QLineEdit* sh_ht, const QLineEdit* prt_wd,
                 const QLineEdit* prt_ht) {
    for (const QLineEdit* e : {sh_wd, sh_ht, prt_wd, prt_ht}) {
        // Only a reading of exactly zero counts as missing, and one such field is enough to fail.
        if (read_number(e->text()) == 0) {
            return false;
        }
    }
    return true;
}

const QString& sizes_message() {
    // Built once and kept to the end of the program, so the returned reference stays valid.
    static const QString text = QStringLiteral("Please specify Sheet size and Print area");
    return text;
}

QLabel* place_job_caption(QWidget* page, QLineEdit* job_desc, int left, int top, QPoint origin) {
    // The page is the parent of the label and deletes it with itself.
    auto* label = place(new click_label(QStringLiteral("Job"), page), left, top, 37, 20, origin);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: rgb(0, 138, 57);"));
    // The callback keeps the bare job_desc pointer, so that field must live as long as the label
    // can be clicked.
    label->pressed = [label, job_desc] { job_desc->setText(ask_input(job_desc->text(), label->window())); };
    return label;
}

} // namespace mergix
