/*
 * Connects the controls that the imposition windows share to the rules that act on them. The
 * window owns no rule of its own for marks, grid or colour: its handlers gather the widget
 * pointers into small structs and pass them to the free functions of qt_impose_parts. The pointers
 * start null, so a derived window has to create its controls before it calls connect_shared() or
 * open_shared().
 */
#include "impose/impose_window.h"

#include "base/product.h"
#include "base/prompter.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/measure_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mergix {

impose_window::impose_window(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {}

void impose_window::connect_shared(QLabel* scale_unit) {
    // Runs at each change of the text, so a Rotate ticked by hand is unticked again when rows or
    // columns are edited afterwards.
    const auto grid = [this] { grid_given(rows, columns, auto_rotate); };
    connect(rows, &QLineEdit::textChanged, this, grid);
    connect(columns, &QLineEdit::textChanged, this, grid);
    connect(BevelButton1, &QPushButton::clicked, this, &impose_window::switch_sizes);
    connect(percent, &QCheckBox::toggled, this, [this, scale_unit](bool ticked) {
        scale_unit->setText(ticked ? QStringLiteral("%") : settings().pref_unit);
    });
    // centre_page_action() is virtual, so an override in a derived window runs from here.
    connect(centre_page, &QCheckBox::toggled, this, [this](bool ticked) { centre_page_action(ticked); });
    connect(equal_margins, &QCheckBox::toggled, this, &impose_window::equal_margins_action);
    // The pointers are gathered, and the unit read, when a box is toggled, so a unit changed in
    // the settings applies from the next toggle.
    const auto marks = [this] { return mark_controls{opa, lmark, opalabel4, w_margin}; };
    connect(opa, &QCheckBox::toggled, this,
            [this, marks](bool ticked) { opa_toggled(marks(), ticked, settings().pref_unit); });
    connect(lmark, &QCheckBox::toggled, this,
            [this, marks](bool ticked) { lmark_toggled(marks(), ticked, settings().pref_unit); });
    connect(set_names, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt reports -1 when no row is current, as after the menu is cleared; there is no preset
        // to load then.
        if (index >= 0) {
            load_defaults(set_names->itemText(index));
        }
    });
    connect(cut_color_picker, &QComboBox::currentIndexChanged, this,
            [this] { take_cut_color(cut_color_picker, cut_mark_color); });
}

void impose_window::open_shared() {
    copyright_label->setText(copyright_text());
    // The casts give the list one element type. If the handlers are connected, emptying a filled
    // rows or columns field also runs the grid rule.
    for (QLineEdit* e : {rows, columns, xg, yg, static_cast<QLineEdit*>(left_margin),
                         static_cast<QLineEdit*>(bottom_margin)}) {
        e->clear();
    }
    fold_h->setText(QStringLiteral("0"));
    fold_v->setText(QStringLiteral("0"));
    opa_dia->setText(QStringLiteral("4mm"));
    s_margin->setText(QStringLiteral("3mm"));
    t_margin->setText(QStringLiteral("12.5mm"));
    w_margin->setText(QStringLiteral("2mm"));
}

sheet_fields impose_window::preset_fields(QLineEdit* bleed_offset) const {
    // Filled by position: the order must stay that of the members of sheet_fields, since swapped
    // line edits would still compile.
    return {sh_wd, sh_ht, prt_wd, prt_ht, left_margin, bottom_margin, bleed, bleed_length, bleed_offset};
}

bool impose_window::sizes_given() const {
    // The qualifier is needed: the member of the same name hides the free function.
    if (!mergix::sizes_given(sh_wd, sh_ht, prt_wd, prt_ht)) {
        current_prompter().message(sizes_message());
        return false;
    }
    return true;
}

spacing_controls impose_window::spacing() const {
    return {xg, yg, left_margin, bottom_margin, inner};
}

void impose_window::centre_page_action(bool ticked) {
    lock_spacing(spacing(), ticked);
    sheet_centre->setChecked(ticked);
    sheet_centre->setVisible(ticked);
    if (ticked) {
        equal_margins->setChecked(false);
    }
}

void impose_window::equal_margins_action(bool ticked) {
    lock_spacing(spacing(), ticked);
    if (ticked) {
        centre_page->setChecked(false);
    }
}

void impose_window::switch_sizes() {
    mergix::switch_sizes(sh_wd, sh_ht, prt_wd, prt_ht);
    // With the sheet width selected, the next number typed replaces it.
    sh_wd->setFocus();
    sh_wd->selectAll();
}

} // namespace mergix
