// Scratch-card sets: every value of the list as many times as its quantity, in a new random order for each
// set, one value per line.
#pragma once

#include "print/job_runner.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace mergix {

struct scratch_row {
    QString value;
    QString quantity; // read as a number; below 1 gives no copy
};

struct scratch_settings {
    QList<scratch_row> rows;
    QString setcount = QStringLiteral("1");
};

// "Set count should be atleast 1" when fewer than one set is asked for; empty otherwise.
QString scratch_refusal(const scratch_settings& s);

// Writes the sets into `output`; the order comes from an engine seeded with `seed`.
job scratch_job(const scratch_settings& s, const QString& output, std::uint64_t seed);

} // namespace mergix
