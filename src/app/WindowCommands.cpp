/*
 * Arranges the MDI document windows (cascade, vertical or horizontal tiles, fit of the active
 * one), removes the shortcuts from each document window's system menu, and holds back an action
 * until a top-level window is first exposed. RunWhenExposed either queues the action at once or
 * hands it to a watcher owned by the window, which filters the native window's events and queues
 * the action on the first real expose.
 */
#include "app/WindowCommands.h"

#include "app/CommandHandlers.h"
#include "app/MainUnit.h"
#include "widgets/MdiArea.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace gf {

void CascadeDocuments(QMdiArea& area) {
    // Only visible, unminimized windows take part, bottom of the stack first, so the topmost
    // window ends lowest and furthest to the right.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area.subWindowList(QMdiArea::StackingOrder))
        if (!w->isMinimized() && !w->isHidden())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QSize space = area.viewport()->size();
    QPoint next(0, 0);
    for (QMdiSubWindow* w : windows) {
        if (w->isMaximized())
            w->showNormal();
        // The caption's height: from the window's top edge to its contents.
        const int step =
            std::max(1, w->widget() ? w->widget()->mapTo(w, QPoint(0, 0)).y() : w->height() / 4);
        // The reset only happens after a window has been placed, so a window taller than the area
        // still goes at the origin.
        if (next != QPoint(0, 0) && next.y() + w->height() > space.height())
            next = QPoint(0, 0);
        w->move(next);
        next += QPoint(step, step);
    }
}

void PrepareDocumentWindow(QMdiSubWindow& window) {
    if (QMenu* menu = window.systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
}

namespace {

// Waits on a window for its first expose, runs the action from the event loop, then goes.
class TExposeWatcher : public QObject {
public:
    TExposeWatcher(QWidget& widget, std::function<void()> action)
        : QObject(&widget), widget_(&widget), action_(std::move(action)) {
        widget.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            Run();
        }
        return false;
    }

public:
    void Run() {
        // The action is moved into the queued call, so it runs at most once; the call is tied to
        // the widget, so it does not run if the widget is gone by then.
        QTimer::singleShot(0, widget_, [action = std::move(action_)] { action(); });
        deleteLater();
    }

private:
    QPointer<QWidget> widget_;
    std::function<void()> action_;
};

} // namespace

void RunWhenExposed(QWidget& window, std::function<void()> action) {
    window.winId(); // the native window exists from here on
    // Already on screen: the action is queued now instead of waiting for an expose that may not
    // come.
    if (window.windowHandle()->isExposed()) {
        QTimer::singleShot(0, &window, std::move(action));
        return;
    }
    new TExposeWatcher(window, std::move(action));
}

// ---------------------------------------------------------------- the Window menu

void WindowCascade(TCommandContext& c) {
    CascadeDocuments(c.Documents);
}

void TileDocuments(TCommandContext& c, Qt::Orientation direction) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : c.Documents.subWindowList())
        if (!w->isMinimized())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QSize area = c.Documents.viewport()->size();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        if (direction == Qt::Vertical) {
            // Integer division spreads the remainder: 3 windows in 100 pixels get rows 0-33, 33-66
            // and 66-100, heights 33, 33 and 34.
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            w->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, area.height());
        }
    }
}

void FitActiveWindow(TCommandContext& c) {
    if (TChildForm* form = c.ActiveDocument())
        form->FitWindow();
}

} // namespace gf
