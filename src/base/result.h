// The one way logic reports a failure: a value, or the message that says why there is none.
//
// The message is the user's text, ready for a window or error.txt ("Unable to read spot.txt"); logic never
// shows it itself. `result<void>` carries only the message. Engine calls report through pdf::Status and
// pdf::Result; logic turns those into a message where it hands them on.
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace mergix {

// The failure side of a result, so that `return failure("...")` converts to any result<T>.
struct failure {
    QString message;
    explicit failure(QString text) : message(std::move(text)) {}
};

template <typename T>
class [[nodiscard]] result {
public:
    result(T value) : value_(std::move(value)) {}
    result(failure f) : message_(std::move(f.message)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    const T* operator->() const { return &*value_; }

    // Why there is no value; empty when ok().
    const QString& message() const { return message_; }

private:
    std::optional<T> value_;
    QString message_;
};

template <>
class [[nodiscard]] result<void> {
public:
    result() = default;
    result(failure f) : message_(std::move(f.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& message() const { return message_; }

private:
    QString message_;
    bool failed_ = false;
};

} // namespace mergix
