// One run of the program: the settings every tool works on, made at start-up and owned by the launcher.
#pragma once

#include "base/program_settings.h"

namespace mergix {

struct session {
    program_settings settings;
};

} // namespace mergix
