/*
 * Looks a constant up by its case-folded name, so konstant's keys must be case-folded too.
 */
#include "job/job_snapshot.h"

namespace mergix {

std::optional<QString> job_snapshot::constant(const QString& name) const {
    const auto it = konstant.find(name.toCaseFolded());
    if (it == konstant.end()) {
        return std::nullopt;
    }
    return it->second.value;
}

} // namespace mergix
