/*
 * Changes two process-wide C library settings: one signal's handling and the number locale.
 */
#include "base/process_start.h"

#include <clocale>
#include <csignal>

namespace mergix {

void prepare_process() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void keep_numbers_locale_free() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace mergix
