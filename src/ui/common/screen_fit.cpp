#include "ui/common/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace mergix {

namespace {

class screen_fit : public QObject {
public:
    explicit screen_fit(QWidget* content) : QObject(content), content_(content), window_(content->window()) {
        setObjectName(QStringLiteral("screen_fit"));
        window_->installEventFilter(this);
        content_->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { show_control(now); });
        if (window_->isVisible()) {
            shown();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            shown();
        }
        if (watched == window_ && event->type() == QEvent::Resize && built_.isValid()) {
            resized();
        }
        // The window manager puts its frame around the window after it shows: the window fits again with it.
        if (watched == window_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
             event->type() == QEvent::WindowActivate || event->type() == QEvent::UpdateRequest) &&
            built_.isValid() && !fitting_ && frame_size() != frame_) {
            QTimer::singleShot(0, this, [this] { framed(); });
        }
        if (watched == content_ && event->type() == QEvent::Resize && built_.isValid()) {
            place_bars();
        }
        if (watched == content_ && event->type() == QEvent::Wheel && down_ != nullptr && down_->isVisible()) {
            QCoreApplication::sendEvent(down_, event);
            return true;
        }
        return false;
    }

private:
    // The window shows: the first time its size as built is taken and its screen followed.
    void shown() {
        if (!built_.isValid()) {
            built_ = content_->size();
            around_ = window_->size() - content_->size();
            minimum_ = window_->minimumSize();
            maximum_ = window_->maximumSize();
            fixed_ = content_ != window_ || minimum_ == maximum_;
            size_ = window_->size();
            scale_ = window_->devicePixelRatioF();
            connect(window_->windowHandle(), &QWindow::screenChanged, this, [this] { refit(); });
        }
        refit();
    }

    // A size outside the window's minimum and maximum, or its last size in the pixels of a screen of another
    // scale, is the window system's, not the user's: the window takes its size again.
    void resized() {
        const QSize now = window_->size();
        const qreal scale = window_->devicePixelRatioF();
        if (fitting_) {
            scale_ = scale;
            return;
        }
        const bool outside = now.width() < window_->minimumWidth() ||
                             now.height() < window_->minimumHeight() ||
                             now.width() > window_->maximumWidth() || now.height() > window_->maximumHeight();
        const QSizeF pixels_kept = QSizeF(size_) * scale_ / scale; // to a pixel: the screens round
        const bool kept_pixels = scale != scale_ && std::abs(now.width() - pixels_kept.width()) <= 1 &&
                                 std::abs(now.height() - pixels_kept.height()) <= 1;
        if (!outside && !kept_pixels) {
            size_ = now;
            scale_ = scale;
        } else if (now != refused_) {
            refused_ = now;
            QTimer::singleShot(0, this, [this] { refit(); });
        }
    }

    // The window manager's frame (its title bar, its borders) around the window, as the window system has it
    // each time: the widget's own frame geometry can keep a frame of nothing that it read before the manager
    // framed the window, until the window moves.
    QMargins frame_margins() const {
        const QWindow* handle = window_->windowHandle();
        return handle != nullptr ? handle->frameMargins() : QMargins();
    }

    // The window with its frame.
    QRect frame_geometry() const { return window_->geometry().marginsAdded(frame_margins()); }

    // What the frame adds to the window.
    QSize frame_size() const {
        const QMargins frame = frame_margins();
        return {frame.left() + frame.right(), frame.top() + frame.bottom()};
    }

    int bar_width() const {
        return content_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, content_);
    }

    // Whether content of `have` pixels shows its controls through a scroll bar down and across.
    std::pair<bool, bool> bars_for(QSize have) const {
        const int bar = bar_width();
        bool down = built_.height() > have.height();
        const bool across = built_.width() > have.width() - (down ? bar : 0);
        down = down || built_.height() > have.height() - (across ? bar : 0);
        return {down, across};
    }

    // The window at its size on its screen: its size as built, or as the user made it, within the free area
    // of the screen; its minimum and maximum set again.
    void refit() {
        const QScreen* screen = window_->screen();
        if (screen == nullptr || !built_.isValid()) {
            return;
        }
        frame_ = frame_size();
        const QSize room = screen->availableGeometry().size() - frame_ - around_;
        const QSize wanted = (fixed_ ? built_ : size_ - around_).boundedTo(room);
        const auto [down, across] = bars_for(wanted);
        const int bar = bar_width();
        const QSize whole = fixed_ && (down || across)
                                ? QSize(std::min(built_.width() + (down ? bar : 0), room.width()),
                                        std::min(built_.height() + (across ? bar : 0), room.height()))
                                : wanted;

        // Minimum and maximum are let go and set again, so that the window system takes them in the pixels
        // of this screen even where their values stay as they were.
        fitting_ = true;
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (content_ != window_) {
            content_->setMinimumSize(0, 0);
            content_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            content_->setFixedSize(whole);
            if (QLayout* layout = window_->layout()) {
                layout->invalidate();
                layout->activate();
            }
        } else if (fixed_) {
            window_->setFixedSize(whole);
        } else {
            window_->setMinimumSize(minimum_.boundedTo(room));
            window_->setMaximumSize(maximum_);
            window_->resize(whole);
        }
        fitting_ = false;
        place_bars();
    }

    // The window manager has put its frame around the window: the window fits the screen with it, and where
    // the manager placed it with its frame (its title bar, with the close box) off the free area of the
    // screen, it is moved onto it, as far as it fits.
    void framed() {
        refit();
        const QScreen* screen = window_->screen();
        if (screen == nullptr || frame_.isEmpty()) {
            return;
        }
        const QRect area = screen->availableGeometry();
        const QRect frame = frame_geometry();
        const QPoint at(
            std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())),
            std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
        if (at != frame.topLeft()) {
            window_->move(at + window_->pos() - frame.topLeft());
        }
    }

    // The scroll bars the content's size asks for, beside the part of it on screen.
    void place_bars() {
        const auto [down, across] = bars_for(content_->size());
        const int bar = bar_width();
        shown_ = content_->size() - QSize(down ? bar : 0, across ? bar : 0);
        set_bar(down_, Qt::Vertical, down, built_.height() - shown_.height(), shown_.height());
        set_bar(across_, Qt::Horizontal, across, built_.width() - shown_.width(), shown_.width());
        if (down) {
            down_->setGeometry(shown_.width(), 0, bar, shown_.height());
            down_->raise();
        }
        if (across) {
            across_->setGeometry(0, shown_.height(), shown_.width(), bar);
            across_->raise();
        }
    }

    void set_bar(QPointer<QScrollBar>& bar, Qt::Orientation orientation, bool wanted, int range, int page) {
        if (!wanted) {
            if (bar != nullptr) {
                bar->setValue(0);
                bar->hide();
            }
            return;
        }
        if (bar == nullptr) {
            bar = new QScrollBar(orientation, content_);
            bar->setObjectName(orientation == Qt::Vertical ? QStringLiteral("screen_fit_down")
                                                           : QStringLiteral("screen_fit_across"));
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setSingleStep(20);
            connect(bar, &QScrollBar::valueChanged, this, [this] { scroll_to_bars(); });
        }
        bar->setRange(0, range);
        bar->setPageStep(page);
        bar->show();
    }

    // The controls moved to the place the bars give; the bars, which move with them, put back beside them.
    void scroll_to_bars() {
        const QPoint wanted(across_ != nullptr ? across_->value() : 0, down_ != nullptr ? down_->value() : 0);
        const QPoint by = offset_ - wanted;
        offset_ = wanted;
        content_->scroll(by.x(), by.y());
        for (QScrollBar* bar : {down_.data(), across_.data()}) {
            if (bar != nullptr) {
                bar->move(bar->pos() - by);
            }
        }
    }

    // A control that takes the focus out of sight is scrolled into it.
    void show_control(QWidget* control) {
        if (control == nullptr || !content_->isAncestorOf(control) || control == down_ ||
            control == across_) {
            return;
        }
        const QRect place(control->mapTo(content_, QPoint(0, 0)), control->size());
        const auto bring = [](QScrollBar* bar, int start, int end, int shown) {
            if (bar == nullptr || !bar->isVisible()) {
                return;
            }
            if (end > shown) {
                bar->setValue(bar->value() + std::min(end - shown, start));
            } else if (start < 0) {
                bar->setValue(bar->value() + start);
            }
        };
        bring(down_, place.top(), place.bottom() + 1, shown_.height());
        bring(across_, place.left(), place.right() + 1, shown_.width());
    }

    QWidget* content_;
    QWidget* window_;
    QSize built_;   // the content's size as built
    QSize around_;  // what the window holds beside the content: a main window's menu bar
    QSize minimum_; // the window's own minimum and maximum
    QSize maximum_;
    bool fixed_ = false;   // whether the window keeps its built size (or may be resized)
    QSize size_;           // the window's last size as the program or the user made it
    qreal scale_ = 0;      // the scale of the screen it last took a size on
    QSize refused_;        // the last size the window system gave that the window did not take
    QSize frame_;          // the frame the window was last fitted with
    bool fitting_ = false; // while the window is given its size here
    QSize shown_;          // the part of the content on screen
    QPoint offset_;        // how far the controls are scrolled
    QPointer<QScrollBar> down_;
    QPointer<QScrollBar> across_;
};

} // namespace

void fit_to_screen(QWidget* content) {
    if (content->findChild<QObject*>(QStringLiteral("screen_fit"), Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new screen_fit(content);
}

} // namespace mergix
