/*
 * Checks the texts of the single-copy form, turns them into typed settings and builds the output
 * names. read_single_settings makes nearly all its refusals before it starts to fill the result;
 * only the description texts can still fail near the end. The naming functions work from the input
 * path alone and create nothing on disk.
 */
#include "impose/single_settings.h"

#include "base/number_text.h"
#include "base/units.h"

#include <QDir>
#include <QFileInfo>

namespace mergix {

std::optional<spot_color> spot_of(const QString& text, const QString& spot_file) {
    // The prefix must match exactly, while the name after it is compared without regard to letter
    // case: "S-gold" finds a spot entry named "Gold". An entry that is not a spot is passed over
    // even if its name fits.
    if (!text.startsWith(QLatin1String("S-")) || spot_file.isEmpty()) {
        return std::nullopt;
    }
    const QString name = text.mid(2);
    for (const spot_color& c : read_spot_colors(spot_file)) {
        if (c.is_spot && c.name.compare(name, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return std::nullopt;
}

repeat_order repeat_order_of(const QString& text) {
    const std::pair<const char*, repeat_order> orders[] = {{"Repeat Off", repeat_order::off},
                                                           {"Repeat On", repeat_order::on},
                                                           {"Page Wise", repeat_order::page_wise},
                                                           {"Column Wise", repeat_order::column_wise},
                                                           {"Row Wise", repeat_order::row_wise}};
    for (const auto& [name, order] : orders) {
        if (text == QLatin1String(name)) {
            return order;
        }
    }
    // Text that matches no caption exactly, letter case included, counts as plain repeating and is
    // not an error.
    return repeat_order::on;
}

namespace {

// The items of a gutter field that holds a list ("5,8"), as lengths; none for a single gutter.
std::vector<double> gutter_list(const QString& text, const QString& unit) {
    std::vector<double> list;
    if (!text.contains(QLatin1Char(','))) {
        return list;
    }
    // Qt's split keeps empty parts, so each item stays at the position of its gap: "5,,8" has
    // three items.
    for (const QString& item : text.split(QLatin1Char(','))) {
        list.push_back(field_length(item, unit));
    }
    return list;
}

} // namespace

result<single_settings> read_single_settings(const single_form& f) {
    const QString& u = f.unit;
    if (auto sizes =
            check_sheet_texts({f.sh_wd, f.sh_ht, f.prt_wd, f.prt_ht, f.auto_sheet, f.rows, f.columns});
        !sizes) {
        return failure(sizes.message());
    }
    std::vector<named_length> lengths = common_length_fields(
        {f.sh_wd, f.sh_ht, f.prt_wd, f.prt_ht, f.left_margin, f.bottom_margin, f.cut_marks, f.bleed,
         f.bleed_length, f.bleed_offset, f.opa || f.lmark, f.opa_dia, f.s_margin, f.t_margin, f.w_margin});
    // A gutter may list one gutter after each column or row ("5,8").
    for (const auto& [caption, text] :
         {std::pair{QStringLiteral("Gutter X"), f.xg}, std::pair{QStringLiteral("Gutter Y"), f.yg}}) {
        // A text without a comma splits into itself, so a single gutter and each item of a list go
        // through the same check.
        for (const QString& item : text.split(QLatin1Char(','))) {
            lengths.push_back({caption, item});
        }
    }
    lengths.push_back({QStringLiteral("Spine"), f.spine});
    if (!f.percent) {
        lengths.push_back({QStringLiteral("Scale X"), f.scale_x});
        lengths.push_back({QStringLiteral("Scale Y"), f.scale_y});
    }
    if (auto checked = check_lengths(lengths, u); !checked) {
        return failure(checked.message());
    }
    // Marks in "None", White, a gradient or an unknown colour would print in no ink at all.
    const std::optional<spot_color> spot = spot_of(f.cut_mark_color, f.spot_file);
    // A spot colour found in the file is accepted as ink too. The colour matters only when marks,
    // outline or centre are drawn, so otherwise an unusable one is let through.
    if ((f.cut_marks || f.sheet_outline || f.sheet_centre) && !is_printing_color(f.cut_mark_color) && !spot) {
        return failure(QStringLiteral("Please choose a printing colour for the cut marks."));
    }
    if (f.fit_to_page && f.rows.isEmpty() && f.columns.isEmpty()) {
        return failure(QStringLiteral("Please enter the number of rows and/or columns"));
    }
    if (f.fit_page && whole_number(f.no_pg) < 1) {
        return failure(QStringLiteral("Please enter the number of sheets to fit to."));
    }
    if (!f.pages_per_stack.isEmpty() && read_number(f.pages_per_stack) < 0) {
        return failure(QStringLiteral("Pages per stack cannot be negative."));
    }
    // A stack file counts the sides it holds: an odd count would part a front from its back.
    if (f.duplex && !f.pages_per_stack.isEmpty() && whole_number(f.pages_per_stack) % 2 != 0) {
        return failure(
            QStringLiteral("With Duplex, Pages per stack must be an even number, so that every stack "
                           "holds whole sheets, each front with its own back."));
    }

    single_settings s;
    s.font = f.default_font.toStdString();
    s.auto_sheet = f.auto_sheet;
    s.sheet_w = field_length(f.sh_wd, u);
    s.sheet_h = field_length(f.sh_ht, u);
    s.print_w = field_length(f.prt_wd, u);
    s.print_h = field_length(f.prt_ht, u);

    // Counts, scales and margins are optionals because single_layout treats a missing value
    // differently from a number: without a row count it works out how many rows fit, and without a
    // margin it centres the grid.
    s.rows = given_number(f.rows);
    s.columns = given_number(f.columns);
    s.fit_to_page = f.fit_to_page;
    // Zero switches the fit to sheets off; when it is on, the check above ensures at least 1.
    s.fit_sheets = f.fit_page ? whole_number(f.no_pg) : 0;
    s.percent = f.percent;
    s.scale_x = f.percent ? given_number(f.scale_x) : given_length(f.scale_x, u);
    s.scale_y = f.percent ? given_number(f.scale_y) : given_length(f.scale_y, u);
    // The caption picks the mode by its exact text: "Auto Rotate" lets single_layout choose the
    // fuller grid, "Rotate" turns every page, and any other caption turns none.
    if (!f.auto_rotate) {
        s.rotate = rotate_mode::none;
    } else if (f.auto_rotate_caption == QLatin1String("Auto Rotate")) {
        s.rotate = rotate_mode::automatic;
    } else if (f.auto_rotate_caption == QLatin1String("Rotate")) {
        s.rotate = rotate_mode::every_page;
    } else {
        s.rotate = rotate_mode::none;
    }

    s.gutter_x = field_length(f.xg, u);
    s.gutter_y = field_length(f.yg, u);
    s.gutter_list_x = gutter_list(f.xg, u);
    s.gutter_list_y = gutter_list(f.yg, u);
    s.left_margin = given_length(f.left_margin, u);
    s.bottom_margin = given_length(f.bottom_margin, u);
    s.centre_page = f.centre_page;
    s.equal_margins = f.equal_margins;

    s.cut_marks = f.cut_marks;
    // Without cut marks these three keep their defaults, whatever the fields hold. The offset is
    // read as a signed length, and single_layout tests the sum of length and offset before it
    // reserves room.
    if (f.cut_marks) {
        s.bleed = field_length(f.bleed, u);
        s.mark_length = field_length(f.bleed_length, u);
        s.mark_offset = field_signed_length(f.bleed_offset, u);
    }
    s.ext_bleed = f.ext_bleed;
    s.spine = field_signed_length(f.spine, u);
    s.folds_h = whole_number(f.fold_h);
    s.folds_v = whole_number(f.fold_v);
    s.inner = f.inner;
    s.top_down = f.top_down;
    s.cut_color = color_of(f.cut_mark_color);
    if (f.cut_mark_color.startsWith(QLatin1String("S-"))) {
        s.cut_spot = spot;
    }

    const bool job_bar = f.job_color_name.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0 &&
                         is_printing_color(f.job_color);
    // Assigning through a base-class reference replaces just that part of the settings and leaves
    // the members that single_settings declares itself as they were set above.
    static_cast<sheet_furniture&>(s) =
        read_sheet_furniture(f, u, job_bar ? std::optional(color_of(f.job_color)) : std::nullopt);

    static_cast<corner_marks&>(s) = read_corner_marks(f, u);
    const result<descriptions> texts = read_descriptions(f);
    if (!texts) {
        return failure(texts.message());
    }
    static_cast<descriptions&>(s) = *texts;
    s.job_location = f.job_location;
    if (f.plate) {
        // The plate's numbers go through text so that they get the same unit conversion as typed
        // fields.
        const auto length = [&u](double v) { return field_length(QString::number(v), u); };
        s.plate = impose_plate{length(f.pl_x), length(f.pl_y), length(f.pl_o), length(f.pl_g)};
    }

    s.repeat = repeat_order_of(f.repeat);
    s.duplex = f.duplex;
    s.flip_back = f.flip_back;
    s.cut_stack = f.cut_stack;
    // Any text asks for stack files, even "0", for which single_sequence takes all sides as one
    // stack.
    s.stack_files = !f.pages_per_stack.isEmpty();
    s.pages_per_stack = s.stack_files ? read_number(f.pages_per_stack) : 0;
    return s;
}

QString single_base_name(const QString& input) {
    QString name = QFileInfo(input).fileName();
    // Only a ".pdf" ending is cut, in any letter case: "book.v2.PDF" gives "book.v2", and a name
    // with another ending stays whole.
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return name;
}

QString single_output(const QString& input) {
    return QFileInfo(input).dir().filePath(single_base_name(input) + QStringLiteral("_single.pdf"));
}

QString single_stack_folder(const QString& input) {
    const QFileInfo info(input);
    // completeBaseName drops the last suffix whatever it is, so "notes.txt" gives a folder ending
    // in "notes", while single_base_name keeps "notes.txt" for the files in it.
    return info.dir().filePath(QStringLiteral("Variable Pages from ") + info.completeBaseName());
}

QString single_stack_file(const QString& input, int n) {
    // For "book.pdf" and 2 this is "Variable Pages from book/book_2.pdf" beside the input. Only
    // the path is built, so the folder has to exist before a file is written there.
    return QDir(single_stack_folder(input))
        .filePath(single_base_name(input) + QLatin1Char('_') + QString::number(n) + QStringLiteral(".pdf"));
}

} // namespace mergix
