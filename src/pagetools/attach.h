// The combine tool's attach operation (combine.h holds the tool's settings and its job).
#pragma once

#include "pagetools/combine.h"

namespace mergix {

// Sets page j of every file side by side on output page j, each file in a slot the size of its first page
// (pages stretched to it), horizontally or vertically with the gutter between slots, in list order or
// reversed, alternating the order on even pages when asked. One output "<first>_Join_Hor.pdf" or
// "_Join_Ver.pdf" beside the first file. Needs one file or more.
job attach_job(const combine_settings& settings, const QStringList& files);

} // namespace mergix
