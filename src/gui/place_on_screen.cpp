#include "gui/place_on_screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// How long the window manager takes to place and frame a window shown.
constexpr int kSettleMs = 200;

// The frame that the window manager draws around a window: the window's own once it is
// shown, before that the one of another window shown (the main window's), the same kind.
QMargins FrameOf(const QWidget* window) {
    auto margins = [](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    };
    if (window->isVisible()) return margins(window);
    const QWidget* other = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
    if (other && other != window && other->isVisible()) return margins(other);
    return {};
}

}  // namespace

void PlaceOnScreen(QWidget* window) {
    if (!window) return;
    const QWidget* reference = window->parentWidget() ? window->parentWidget()->window() : window;
    const QScreen* screen = reference->screen() ? reference->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();

    const QSize inner = window->size();
    const QSize fitting(std::min(inner.width(), free.width() - frameWidth),
                        std::min(inner.height(), free.height() - frameHeight));
    const bool shrunk = fitting != inner;
    if (shrunk) window->resize(fitting.expandedTo(window->minimumSize()));

    // pos() is the frame's top left corner. A new window of the main window goes over its
    // middle; another new one that fits is left where the window manager puts it (beside the
    // others), one that did not fit goes in the middle of the free area.
    QRect outer(window->pos(), window->size().grownBy(frame));
    const bool placedByManager = !window->isVisible() && !window->testAttribute(Qt::WA_Moved);
    if (placedByManager) {
        const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        if (owner && owner->isVisible())
            outer.moveCenter(owner->frameGeometry().center());
        else if (shrunk)
            outer.moveCenter(free.center());
        else
            return;
    }
    const QPoint inside(std::max(free.left(), std::min(outer.left(), free.right() + 1 - outer.width())),
                        std::max(free.top(), std::min(outer.top(), free.bottom() + 1 - outer.height())));
    if (placedByManager || inside != window->pos()) window->move(inside);
}

void ShowInFront(QWidget* window) {
    if (!window) return;
    PlaceOnScreen(window);
    window->show();
    window->raise();
    window->activateWindow();
    // The window manager may have put it elsewhere, or its frame was not known before.
    QTimer::singleShot(kSettleMs, window, [window] { PlaceOnScreen(window); });
}
