// The card job the generation benchmarks share: a one-page template, three text rows and one QR code of
// the record's name and street per card, one card per page.
#pragma once

#include "bench_util.h"
#include "job/element_table.h"
#include "job/job_snapshot.h"
#include "pdf/document.h"

#include <QString>
#include <string>

namespace bench {

inline QString card_name(long i) {
    return QStringLiteral("Customer %1").arg(i + 1);
}

inline QString card_street(long i) {
    return QStringLiteral("%1 Harbour Street, Dock %2").arg(i % 997).arg(i % 31);
}

inline mergix::job_snapshot card_job(long records) {
    mergix::job_snapshot m;
    m.pref_unit = "mm";
    m.m_num_start = "1";
    m.m_digits = "6";
    m.m_skip = "1";
    m.m_pg_qty = QString::number(records);
    m.m_multiples = "1";
    m.m_use_as_template = true;
    m.m_place_template = true;
    m.m_pg_no = "1";
    m.m_start = "BL";
    m.m_colrow = "Row Wise";
    m.m_cols = "1";
    m.m_rows = "1";
    m.m_reg_mark = "None";
    m.m_var_start = "[";
    m.m_var_end = "]";
    const auto row = [&](const QStringList& cells) { m.m_var.push_back(mergix::make_element_row(cells)); };
    row({"Text", "5", "45", "L", "0", "", "", "[name]", "DejaVu Sans*Bold", "11", "0 0 0 1"});
    row({"Text", "5", "38", "L", "0", "", "", "[street]", "DejaVu Sans", "9", "0 0 0 1"});
    row({"Text", "5", "32", "L", "0", "", "", "No. [$stack]", "DejaVu Sans", "9", "0 0 0 1"});
    row({"QR Code", "65", "10", "L", "0", "18", "1", "[name]|[street]", "DejaVu Sans", "0,0,0",
         "None,0 0 0 1"});
    m.v_count = static_cast<int>(m.m_var.size()) - 1;
    m.records.field_names = {"name", "street"};
    m.records.rows.reserve(static_cast<std::size_t>(records));
    for (long i = 0; i < records; ++i) {
        m.records.rows.push_back({card_name(i), card_street(i)});
    }
    return m;
}

// The card's template page (90 x 54 mm, a light tint) written to `path`.
inline void write_card_template(const std::string& path) {
    pdf::Document doc;
    need(doc.create_new_pdf(path), "create_new_pdf");
    need(doc.append_page(), "append_page");
    need(doc.set_page_width(255.12), "set_page_width");
    need(doc.set_page_height(153.07), "set_page_height");
    const double tint[] = {0.1, 0, 0, 0};
    need(doc.set_fill_color(tint), "set_fill_color");
    need(doc.rectangle(0, 0, 255.12, 153.07, 3), "rectangle");
    need(doc.close_file(), "close_file");
}

} // namespace bench
