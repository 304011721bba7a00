// What each program of mergix does first, before anything else runs.
#pragma once

namespace mergix {

// A write past the process's file-size limit (ulimit -f, RLIMIT_FSIZE) then fails with EFBIG, which every
// writer reports ("Unable to write a_Combined.pdf: the file is too large."), instead of SIGXFSZ ending the
// program with every window open and every job lost.
void prepare_process();

// Called right after the Qt application is made, which sets the C library's locale from the desktop's: the
// C library's number conversions (strtod, printf and the PDF libraries that use them) go back to the "C"
// locale, so that a page box of 595.276 pt is read and written as such on a desktop that writes a decimal
// comma, not cut to 595. Everything else (messages, letter classes, Qt's own locale) stays the desktop's.
void keep_numbers_locale_free();

} // namespace mergix
