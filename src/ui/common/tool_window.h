// The base of every tool window the launcher opens.
//
// A tool window works on the session's program settings. It remembers the preferred unit it found when it
// opened and puts it back when it closes (a tool may change the unit while it is open), sets that unit on
// its measurement fields, opens its help from HELP and closes that help with itself. A window with work
// that must not be lost refuses to close through `may_close`. Escape never closes a tool window (it would
// throw away the user's lists and fields): it closes through its close box and its own buttons. The launcher
// owns the list of open tools and opens each at most once; `single_instance` gives the one window of a type
// to code that asks for it. On a screen of another scale it takes its size again, and on a screen too small
// for it its controls scroll (fit_to_screen, screen_fit.h).
#pragma once

#include "base/program_settings.h"
#include "ui/common/help_texts.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace mergix {

class tool_window : public QDialog {
    Q_OBJECT
public:
    tool_window(program_settings& settings, QWidget* parent = nullptr);

    program_settings& settings() const { return settings_; }
    // The preferred unit when the window opened; closing puts it back.
    const QString& start_unit() const { return start_unit_; }
    // True once the window has agreed to close.
    bool is_closed() const { return closed_; }

    // Every measurement field of the window takes `unit`.
    void set_measure_unit(const QString& unit);

    // The window's help: `help_button` opens the help window of `kind` modally over this window, and
    // closing this window closes that help if it is open. Call it once the window's controls are made:
    // the button is raised above them.
    void set_help(help_kind kind, QPushButton* help_button);

    // `guard` is asked before may_close each time the window is about to close; false keeps it open (the
    // guard has told the user why). The tool frame keeps a window with a running job open through it.
    void add_close_guard(std::function<bool()> guard);

    void reject() override;

    // Ends the window's running work at once, as its Stop would, without asking, and waits until it has
    // ended: what it had not finished is removed, the files it finished stay. For the program's end when
    // the desktop ends it (a logout). The jobs of its tool runs (tool_run.h); a window with work of its
    // own stops that too.
    virtual void stop_work();

protected:
    // False keeps the window open; the window has told the user why.
    virtual bool may_close() { return true; }
    // Runs once the window has agreed to close, before the unit is put back.
    virtual void closing() {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Before the window shows, its check boxes and radio buttons take a click anywhere on their place
    // (take_clicks_anywhere, place.h), as the windows' design has them, and its controls take the names a
    // screen reader speaks from the captions beside them (name_controls_by_captions, control_names.h).
    void showEvent(QShowEvent* event) override;

private:
    bool close_window();

    program_settings& settings_;
    QString start_unit_;
    std::optional<help_kind> help_;
    std::vector<std::function<bool()>> close_guards_;
    bool closed_ = false;
};

// The one window of type W while it exists, otherwise a new one from `make` that deletes itself when it
// closes.
template <class W, class Make>
W* single_instance(Make make) {
    static QPointer<W> window;
    if (!window) {
        window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

} // namespace mergix
