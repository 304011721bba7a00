// Pages render behind the window: a test that looks at the picture waits for it first.
#pragma once

#include "ui/common/pdf_canvas_widget.h"

#include <QTest>

namespace mergix_test {

// Runs the event loop until the page the canvas asked for has arrived or failed; false on a time-out.
inline bool wait_for_picture(const mergix::pdf_canvas_widget* canvas, int timeout_ms = 60000) {
    return QTest::qWaitFor([canvas] { return !canvas->rendering(); }, timeout_ms);
}

} // namespace mergix_test
