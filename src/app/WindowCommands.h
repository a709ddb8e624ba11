#pragma once
// The Window menu's arrangements of the document windows, and what every document window gets
// when it is created.
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace gf {

// Cascade: every document window keeps its size (the fitted one), each placed one caption
// height lower and to the right of the one below it, so that every caption stays readable. A
// window that would reach past the bottom of the area starts a new cascade at the top.
void CascadeDocuments(QMdiArea& area);

// The window's own menu keeps its commands but gives up its shortcuts: the command set owns
// every key (Ctrl+W is Fit, Ctrl+F4 is Close).
void PrepareDocumentWindow(QMdiSubWindow& window);

// Runs the action once the top-level window is on the screen (exposed), from the event loop:
// what it reports then appears over the window instead of before it.
void RunWhenExposed(QWidget& window, std::function<void()> action);

} // namespace gf
