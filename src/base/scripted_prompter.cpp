/*
 * Keeps the one prompter in force and implements the scripted one. Each scripted call records what
 * it was asked and returns at once; those that need an answer take the next one from their own
 * queue.
 */
#include "base/scripted_prompter.h"

namespace mergix {

namespace {

std::unique_ptr<prompter>& installed() {
    // Built on the first call, so a prompter is there before any is installed.
    static std::unique_ptr<prompter> p = std::make_unique<scripted_prompter>();
    return p;
}

template <typename T>
T take(std::deque<T>& queue) {
    // front() on an empty deque is undefined, so a used-up queue gives a default value instead.
    if (queue.empty()) {
        return T{};
    }
    T value = queue.front();
    queue.pop_front();
    return value;
}

} // namespace

prompter& current_prompter() {
    return *installed();
}

std::unique_ptr<prompter> install_prompter(std::unique_ptr<prompter> p) {
    // The swap leaves the former prompter in `p`. References from current_prompter() to it last
    // only as long as the caller keeps the returned pointer.
    std::swap(installed(), p);
    return p;
}

void scripted_prompter::message(const QString& text) {
    messages << text;
}

bool scripted_prompter::ask_yes_no(const QString& text) {
    messages << text;
    return take(yes_no_answers);
}

QStringList scripted_prompter::open_files(const QString& caption, const QString& filter, bool,
                                          const QString& start) {
    dialog_filters << filter;
    dialogs.push_back({caption, start, {}, {}});
    return take(open_answers);
}

QString scripted_prompter::save_file(const QString& caption, const QString& default_name,
                                     const QString& filter, const QString& start) {
    dialog_filters << filter;
    dialogs.push_back({caption, start, {}, default_name});
    return take(save_answers);
}

QString scripted_prompter::choose_folder(const QString& caption, const QString& accept,
                                         const QString& start) {
    dialogs.push_back({caption, start, accept, {}});
    return take(folder_answers);
}

} // namespace mergix
