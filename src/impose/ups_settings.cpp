/*
 * Checks the window's texts and turns them into the numbers of a run, stopping at the first
 * problem with its message. The checks on sizes, lengths, colour and fit come before the
 * conversions, which therefore work on texts that have passed them; the descriptions are checked
 * last, while they are read. Two small helpers name the output file and choose the writer from the
 * finished settings.
 */
#include "impose/ups_settings.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"

#include <QDir>
#include <QFileInfo>

namespace mergix {

result<ups_settings> read_ups_settings(const ups_form& f) {
    const QString& u = f.unit;
    if (auto sizes =
            check_sheet_texts({f.sh_wd, f.sh_ht, f.prt_wd, f.prt_ht, f.auto_sheet, f.rows, f.columns});
        !sizes) {
        return failure(sizes.message());
    }
    std::vector<named_length> lengths = common_length_fields(
        {f.sh_wd, f.sh_ht, f.prt_wd, f.prt_ht, f.left_margin, f.bottom_margin, f.cut_marks, f.bleed,
         f.bleed_length, f.bleed_offset, f.opa || f.lmark, f.opa_dia, f.s_margin, f.t_margin, f.w_margin});
    lengths.push_back({QStringLiteral("Gutter X"), f.xg});
    lengths.push_back({QStringLiteral("Gutter Y"), f.yg});
    lengths.push_back({QStringLiteral("Gutter C"), f.cg});
    // Percentages are no lengths, so the scale joins this check just when it is given as a size.
    if (!f.percent) {
        lengths.push_back({QStringLiteral("Scale X"), f.scale_x});
        lengths.push_back({QStringLiteral("Scale Y"), f.scale_y});
    }
    // The plate's texts are left unchecked while the plate is off, since they are not read then.
    if (f.plate) {
        lengths.push_back({QStringLiteral("Plate width"), f.pl_x});
        lengths.push_back({QStringLiteral("Plate height"), f.pl_y});
        lengths.push_back({QStringLiteral("Plate offset"), f.pl_o});
        lengths.push_back({QStringLiteral("Plate gripper"), f.pl_g});
    }
    if (auto checked = check_lengths(lengths, u); !checked) {
        return failure(checked.message());
    }
    // Marks in "None", White or a cancelled colour entry would print in no ink at all.
    if ((f.cut_marks || f.sheet_outline || f.sheet_centre || f.side_lay) &&
        !is_printing_color(f.cut_mark_color)) {
        return failure(QStringLiteral("Please choose a printing colour for the cut marks."));
    }
    if (f.fit_page && f.rows.isEmpty() && f.columns.isEmpty()) {
        return failure(QStringLiteral("Please enter the number of rows and/or columns"));
    }

    ups_settings s;
    s.font = f.default_font.toStdString();
    s.auto_sheet = f.auto_sheet;
    s.sheet_w = field_length(f.sh_wd, u);
    s.sheet_h = field_length(f.sh_ht, u);
    s.print_w = field_length(f.prt_wd, u);
    s.print_h = field_length(f.prt_ht, u);

    s.cut_marks = f.cut_marks;
    s.inner = f.inner;
    // With cut marks off these three stay 0 even if the fields still hold text.
    if (f.cut_marks) {
        s.bleed = field_length(f.bleed, u);
        s.mark_length = field_length(f.bleed_length, u);
        s.mark_offset = field_signed_length(f.bleed_offset, u);
    }
    s.folds_h = whole_int(field_number(f.fold_h));
    s.folds_v = whole_int(field_number(f.fold_v));
    s.cut_color = color_of(f.cut_mark_color);

    s.rows = given_number(f.rows);
    s.columns = given_number(f.columns);
    s.percent = f.percent;
    // The same text means two things, so percent has to travel with the number: a typed 50 stays
    // 50 as a percentage but is converted to points as a length.
    s.scale_x = f.percent ? given_number(f.scale_x) : given_length(f.scale_x, u);
    s.scale_y = f.percent ? given_number(f.scale_y) : given_length(f.scale_y, u);
    s.gutter_x = field_length(f.xg, u);
    s.gutter_y = field_length(f.yg, u);
    // A blank here or in the margins stays without a value, while the gutters above end up as
    // plain numbers.
    s.centre_gutter = given_length(f.cg, u);
    s.left_margin = given_length(f.left_margin, u);
    s.bottom_margin = given_length(f.bottom_margin, u);
    s.centre_page = f.centre_page;
    s.equal_margins = f.equal_margins;
    s.fit_page = f.fit_page;
    s.auto_rotate = f.auto_rotate;

    s.mixed = f.mixed;
    s.duplex = f.duplex;
    s.flip_back = f.flip_back;
    s.head = f.head;
    s.turn = f.turn;
    s.tumble = f.tumble;
    s.fill_blanks = f.fill_blanks;

    // Assigning through a reference to the base replaces just that part and leaves the fields set
    // above alone. The job colour is read only when the picker is not None; otherwise it has no
    // value and no bar is planned.
    static_cast<sheet_furniture&>(s) = read_sheet_furniture(
        f, u,
        same_text(f.job_color_picker, QLatin1StringView("None")) ? std::nullopt
                                                                 : std::optional(color_of(f.job_color)));
    static_cast<corner_marks&>(s) = read_corner_marks(f, u);

    const result<descriptions> texts = read_descriptions(f);
    if (!texts) {
        return failure(texts.message());
    }
    static_cast<descriptions&>(s) = *texts;

    if (f.plate) {
        s.plate = impose_plate{field_length(f.pl_x, u), field_length(f.pl_y, u), field_length(f.pl_o, u),
                               field_length(f.pl_g, u)};
    }
    return s;
}

QString ups_output(const QString& input) {
    const QFileInfo info(input);
    QString name = info.fileName();
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return QDir(info.path()).filePath(name + QStringLiteral("_ups.pdf"));
}

ups_writer_kind writer_kind(const ups_settings& s) {
    // Turn wins when both switches are set.
    if (s.turn) {
        return ups_writer_kind::turn;
    }
    return s.tumble ? ups_writer_kind::tumble : ups_writer_kind::sheets;
}

} // namespace mergix
