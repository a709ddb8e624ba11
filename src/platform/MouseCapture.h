#pragma once
// The one application-wide owner of the mouse capture. A drag anywhere (canvas, drawing area,
// palette area) registers its capture widget here, so "does any control hold the mouse capture"
// is a single question, asked by the commands that are ignored during a drag.
#include <functional>

class QWidget;

namespace gf {

class MouseCapture {
public:
    static void Set(QWidget* owner);
    // Releases the capture when owner holds it (nullptr: whoever holds it).
    static void Release(QWidget* owner = nullptr);
    static QWidget* Owner();
    static bool Active() { return Owner() != nullptr; }
    // Called whenever a capture ends (commands ignored during the drag may be enabled again).
    static void SetReleaseHandler(std::function<void()> handler);
};

} // namespace gf
