// The combine tool's join operation (combine.h holds the tool's settings and its job).
#pragma once

#include "pagetools/combine.h"

namespace mergix {

// Joins the one page of the last file on `settings.side` of every page of each other file: each page grows
// by the joined page's width (left, right) or height (top, bottom), neither page scaled. One output
// "<name>_Join_left.pdf" (right, top, bottom) beside each file but the last. Needs two files or more.
job join_job(const combine_settings& settings, const QStringList& files);

// The output suffix of a side: "_Join_left.pdf".
QString join_suffix(join_side side);

} // namespace mergix
