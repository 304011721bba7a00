// The card jobs the generation benchmarks share: text rows and one QR code of the record's name and street
// per card, one card per page over the card template of bench_job.h. The plain job has short ASCII names
// and QR level L; the accented one has accented names, a longer title on each card and QR level M, whose
// texts deflate and whose codes encode at another pace.
#pragma once

#include "bench_job.h"
#include "job/element_table.h"
#include "job/job_snapshot.h"

#include <QString>
#include <string>

namespace bench {

enum class card_kind { plain, accented };

inline const char* card_kind_name(card_kind kind) {
    return kind == card_kind::plain ? "short ASCII names, QR level L"
                                    : "accented names, longer titles, QR level M";
}

inline QString card_name(long i, card_kind kind = card_kind::plain) {
    if (kind == card_kind::plain) {
        return QStringLiteral("Customer %1").arg(i + 1);
    }
    static const char* const given[] = {"Françoise", "Jürgen", "Søren",   "Begoña",
                                        "Łukasz",    "Zoë",    "Ångström"};
    static const char* const family[] = {"Müller-Lüdenscheid", "Ðorđević",      "Nuñez de Cáceres",
                                         "Ólafsdóttir",        "Świętokrzyska", "Brontë"};
    return QString::fromUtf8(given[i % 7]) + QLatin1Char(' ') + QString::fromUtf8(family[(i / 7) % 6]) +
           QStringLiteral(" %1").arg(i + 1);
}

inline QString card_street(long i) {
    return QStringLiteral("%1 Harbour Street, Dock %2").arg(i % 997).arg(i % 31);
}

inline QString card_title(long i) {
    static const char* const titles[] = {"Directrice générale des opérations régionales, Île-de-France",
                                         "Geschäftsführer für Qualitätssicherung und Produktentwicklung",
                                         "Senior Vice-President, Customer Experience & Digital Services"};
    return QString::fromUtf8(titles[i % 3]);
}

// The QR level each kind asks for (1 L, 2 M), as the QR row's cell and as zint's option.
inline int card_qr_level(card_kind kind) {
    return kind == card_kind::plain ? 1 : 2;
}

inline mergix::job_snapshot card_job(long records, card_kind kind = card_kind::plain) {
    mergix::job_snapshot m = page_per_record_job(records, QStringLiteral("6"));
    const auto row = [&](const QStringList& cells) { m.m_var.push_back(mergix::make_element_row(cells)); };
    row({"Text", "5", "45", "L", "0", "", "", "[name]", "DejaVu Sans*Bold", "11", "0 0 0 1"});
    row({"Text", "5", "38", "L", "0", "", "", "[street]", "DejaVu Sans", "9", "0 0 0 1"});
    row({"Text", "5", "32", "L", "0", "", "", "No. [$stack]", "DejaVu Sans", "9", "0 0 0 1"});
    if (kind == card_kind::accented) {
        row({"Text", "5", "26", "L", "0", "", "", "[title]", "DejaVu Sans", "6", "0 0 0 1"});
    }
    row({"QR Code", "65", "10", "L", "0", "18", QString::number(card_qr_level(kind)), "[name]|[street]",
         "DejaVu Sans", "0,0,0", "None,0 0 0 1"});
    m.v_count = static_cast<int>(m.m_var.size()) - 1;
    m.records.field_names = {"name", "street"};
    if (kind == card_kind::accented) {
        m.records.field_names << "title";
    }
    m.records.rows.reserve(static_cast<std::size_t>(records));
    for (long i = 0; i < records; ++i) {
        if (kind == card_kind::plain) {
            m.records.rows.push_back({card_name(i), card_street(i)});
        } else {
            m.records.rows.push_back({card_name(i, kind), card_street(i), card_title(i)});
        }
    }
    return m;
}

// The card job of one card per page, ten of them on an A4 sheet.
inline mergix::job_snapshot card_sheet_job(long records, card_kind kind = card_kind::plain) {
    mergix::job_snapshot m = card_job(records, kind);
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
