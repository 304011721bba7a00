/*
 * Expands the rows into one flat list of copies, then for each set reorders that list by random
 * keys and writes it through a single text output. The refusal check serves callers beforehand and
 * runs again at the start of the job. The list, the random engine and the output all carry on from
 * one set to the next.
 */
#include "datatools/scratch_sets.h"

#include "base/number_text.h"
#include "datatools/data_text.h"
#include "datatools/number_generator.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace mergix {

QString scratch_refusal(const scratch_settings& s) {
    if (read_number_with_exponent(s.setcount) < 1) {
        return QStringLiteral("Set count should be atleast 1");
    }
    return {};
}

job scratch_job(const scratch_settings& s, const QString& output, std::uint64_t seed) {
    // The run is called after this function returns, so it captures the settings, path and seed by
    // value.
    job j;
    j.outputs = {output};
    j.run = [s, output, seed](job_context& ctx) -> result<QString> {
        if (const QString refusal = scratch_refusal(s); !refusal.isEmpty()) {
            return failure(refusal);
        }
        // A quantity counts its whole copies only, so a set never holds more entries than there are copies.
        std::vector<QString> copies;
        for (const scratch_row& row : s.rows) {
            const long long q = whole_long(read_number_with_exponent(row.quantity), 100000000LL);
            for (long long i = 0; i < q && !ctx.cancelled(); ++i) {
                copies.push_back(row.value);
            }
        }
        text_output out;
        if (auto r = out.start(ctx.outputs(), output); !r) {
            return failure(r.message());
        }
        // Made once for all sets: reseeding inside the loop would draw the same keys for every
        // set.
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> number(0.0, 1.0);
        const long long sets = whole_long(read_number_with_exponent(s.setcount), 1000000000LL);
        std::vector<double> keys(copies.size());
        std::vector<std::size_t> order(copies.size());
        std::vector<QString> shuffled(copies.size());
        for (long long set = 1; set <= sets; ++set) {
            for (double& key : keys) {
                key = number(rng);
            }
            std::iota(order.begin(), order.end(), std::size_t{0});
            // Sorts positions, not values: keys 0.7, 0.2, 0.5 give order 1, 2, 0, so A, B, C
            // becomes B, C, A. Equal keys keep their previous order.
            std::stable_sort(order.begin(), order.end(),
                             [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
            for (std::size_t i = 0; i < order.size(); ++i) {
                shuffled[i] = copies[order[i]];
            }
            // The next set shuffles this set's order; the older list left in shuffled is wholly
            // overwritten then.
            copies.swap(shuffled);
            for (std::size_t i = 0; i < copies.size() && !ctx.cancelled(); ++i) {
                out.record(copies[i]);
            }
            // Also catches a cancel during the copying above, before finish is reached.
            if (ctx.cancelled()) {
                return job_stopped();
            }
            ctx.progress(set, sets, QStringLiteral("Writing sets."));
        }
        if (auto r = out.finish(); !r) {
            return failure(r.message());
        }
        return data_file_created(output);
    };
    return j;
}

} // namespace mergix
