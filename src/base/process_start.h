// What each program of mergix does first, before anything else runs.
#pragma once

namespace mergix {

// A write past the process's file-size limit (ulimit -f, RLIMIT_FSIZE) then fails with EFBIG, which every
// writer reports ("Unable to write a_Combined.pdf: the file is too large."), instead of SIGXFSZ ending the
// program with every window open and every job lost.
void prepare_process();

} // namespace mergix
