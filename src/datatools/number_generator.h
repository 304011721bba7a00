// The data generator's number columns: running numbers, numbering with gaps, random codes and calendar
// tables, written as a new data file, as a column added to an existing one, glued to the end of its lines
// or appended as rows.
//
// The window reads its fields into number_settings; generate_refusal tells, before any dialog, why a run
// cannot end (a unique run asking for more codes than exist, gaps that never advance, invalid dates) and
// generate_job writes the file through the tool frame: an existing file that gets a column is read while
// its new version is written beside it, and replaces it only once complete.
#pragma once

#include "base/result.h"
#include "print/job_runner.h"

#include <QString>
#include <cstdint>
#include <random>

namespace mergix {

// The fields of the number options as typed; numbers are read as the leading number of their text.
struct number_settings {
    QString start_num = QStringLiteral("1");
    QString no_digits;
    QString num_count = QStringLiteral("1");
    QString num_prefix;
    QString num_suffix;
    QString skip;
    QString skip_after;
    QString repeat_each;
    QString repeat_after;
    QString field_name;
    bool random_numbers = false;
    bool random_alpha = false;
    bool unique = false;
    bool unique_digits = false;
    bool add_to_data = false;
    bool add_column = false;
    bool add_rows = false;
    bool digit_column = false;
    bool calendar = false;
};

// One random code's rules, settled from the settings.
struct code_rules {
    int length = 0;      // digits or symbols of a code (the whole part of Digits)
    bool numbers = true; // "Random": digits only; else digits and capital letters
    bool unique_digits = false;
    long long min_num = 0; // range form: lower and upper bound, both included
    long long max_num = 0;
};

code_rules code_rules_for(const number_settings& s);

// One random code drawn from `rng`.
QString get_number(const code_rules& rules, std::mt19937_64& rng);

// How many different codes the rules can give (capped at 1e18).
double distinct_codes(const code_rules& rules);

// `value` written with at least `digits` digits (leading zeros; more when it needs them).
QString number_text(double value, int digits);

// Why the run cannot be made as set; empty when it can. Checked before the save dialog.
QString generate_refusal(const number_settings& s);

// The run of "GENERATE DATA" into `output`: the skip generator when Skip's "after" reads above 0, else
// calendar, random codes or running numbers. Random codes come from an engine seeded with `seed`.
job generate_job(const number_settings& s, const QString& output, std::uint64_t seed);

// "Data file <name> created."
QString data_file_created(const QString& path);

} // namespace mergix
