#include "base/process_start.h"

#include <csignal>

namespace mergix {

void prepare_process() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace mergix
