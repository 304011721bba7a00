// The designer finds its controls by name: a field named after a job setting is bound to that setting, and
// every control carries the name the window's handlers know it by.
#pragma once

#include <QWidget>
#include <initializer_list>
#include <utility>

namespace mergix {

inline void name_controls(std::initializer_list<std::pair<QWidget*, const char*>> names) {
    for (const auto& [widget, name] : names) {
        widget->setObjectName(QLatin1String(name));
    }
}

} // namespace mergix
