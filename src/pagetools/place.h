// The combine tool's place operation (combine.h holds the tool's settings and its job).
#pragma once

#include "pagetools/combine.h"

namespace mergix {

// Places pages of the last file on the listed pages of each other file, at the anchor, alignment and scale
// of the settings, in front of or behind the page. Output page l shows target page ((l - 1) mod n) + 1; the
// output has as many pages as the longer of the target and the placed file; the j-th listed page gets
// placed page ((j - 1) mod q) + 1. One output "<name>_Placed.pdf" beside each file but the last.
job place_job(const combine_settings& settings, const QStringList& files);

} // namespace mergix
