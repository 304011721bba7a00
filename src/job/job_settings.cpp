/*
 * Maps the text key of a setting to the job_settings member that holds it. The table stores
 * pointers to members, not values, so one table serves every job_settings object and a caller
 * applies the result to the object it wants to read or write. The variant's alternative, taken
 * from the member's declared type, tells the caller whether it holds a text, a flag or an index.
 */
#include "job/job_settings.h"

#include <QHash>

namespace mergix {

namespace {

const QHash<QString, setting_member>& setting_table() {
    using S = job_settings;
    // Built on the first call and shared by all later ones. Keys must be entered in lower case,
    // since the lookup lowers the key it is given and would miss any other spelling. The two
    // colour picker members have no entry, so their names find nothing, while text_col and
    // stroke_col do.
    static const QHash<QString, setting_member> table = {
        {"num_start", &S::num_start},
        {"digits", &S::digits},
        {"skip", &S::skip},
        {"of_pages", &S::of_pages},
        {"prefix_text", &S::prefix_text},
        {"suffix_text", &S::suffix_text},
        {"group", &S::group},
        {"font_name", &S::font_name},
        {"font_type", &S::font_type},
        {"text_col", &S::text_col},
        {"over_print", &S::over_print},
        {"fill_opacity", &S::fill_opacity},
        {"stroke_col", &S::stroke_col},
        {"stroke_opacity", &S::stroke_opacity},
        {"stroke_width", &S::stroke_width},
        {"use_as_template", &S::use_as_template},
        {"place_template", &S::place_template},
        {"pg_no", &S::pg_no},
        {"qty_field_name", &S::qty_field_name},
        {"multiples", &S::multiples},
        {"reverse", &S::reverse},
        {"start", &S::start},
        {"colrow", &S::colrow},
        {"layout", &S::layout},
        {"auto_rotate", &S::auto_rotate},
        {"sheetx", &S::sheetx},
        {"sheety", &S::sheety},
        {"printx", &S::printx},
        {"printy", &S::printy},
        {"cols", &S::cols},
        {"rows", &S::rows},
        {"cardx", &S::cardx},
        {"cardy", &S::cardy},
        {"gutterx", &S::gutterx},
        {"guttery", &S::guttery},
        {"marginl", &S::marginl},
        {"marginb", &S::marginb},
        {"cut_stack", &S::cut_stack},
        {"qty_per_file", &S::qty_per_file},
        {"pg_set", &S::pg_set},
        {"bleed", &S::bleed},
        {"reg_mark", &S::reg_mark},
        {"rm_width", &S::rm_width},
        {"rm_height", &S::rm_height},
        {"rm_offset", &S::rm_offset},
        {"rm_align", &S::rm_align},
        {"rm_stroke", &S::rm_stroke},
        {"var_start", &S::var_start},
        {"var_end", &S::var_end},
        {"missing_glyph", &S::missing_glyph},
        {"ignore_linebreak", &S::ignore_linebreak},
        {"pg_qty", &S::pg_qty},
        {"filter", &S::filter},
        {"number_selected", &S::number_selected},
        {"save_number", &S::save_number},
    };
    return table;
}

} // namespace

std::optional<setting_member> setting_for_key(const QString& key) {
    const auto it = setting_table().find(key.toLower());
    if (it == setting_table().end()) {
        return std::nullopt;
    }
    // Dereferencing a QHash iterator gives the value alone, not a key and value pair as with
    // std::map.
    return *it;
}

} // namespace mergix
