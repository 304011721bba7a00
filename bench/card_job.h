// The card job the generation benchmarks share: three text rows and one QR code of the record's name and
// street per card, one card per page over the card template of bench_job.h.
#pragma once

#include "bench_job.h"
#include "job/element_table.h"
#include "job/job_snapshot.h"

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
    mergix::job_snapshot m = page_per_record_job(records, QStringLiteral("6"));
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

// The card job of one card per page, ten of them on an A4 sheet.
inline mergix::job_snapshot card_sheet_job(long records) {
    mergix::job_snapshot m = card_job(records);
    m.m_layout = true;
    m.m_sheetx = "210";
    m.m_sheety = "297";
    m.m_cardx = "90";
    m.m_cardy = "54";
    m.m_cols = "2";
    m.m_rows = "5";
    m.m_gutterx = "5";
    m.m_guttery = "2";
    m.m_marginl = "12.5";
    m.m_marginb = "8.5";
    m.m_bleed = "0";
    return m;
}

} // namespace bench
