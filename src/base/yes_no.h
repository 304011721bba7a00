// The program's one Yes/No question.
#pragma once

#include "base/prompter.h"

#include <QString>

namespace mergix {

// Shows `message` in a modal box with the buttons "Yes" and "No" and waits for the answer; true only for
// Yes (closing the box any other way is No).
inline bool ask_yes_no(const QString& message) {
    return current_prompter().ask_yes_no(message);
}

} // namespace mergix
