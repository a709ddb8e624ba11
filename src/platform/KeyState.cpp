/*
 * Follows the space bar from key events seen by an application-wide event filter, and keeps the
 * result in one flag. The modifiers are asked of the system each time they are needed.
 */
#include "platform/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

namespace gf {

namespace {

bool spaceHeld = false;

class SpaceFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeated presses and releases are ignored, so a held key does not flicker
            // between states.
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
                spaceHeld = event->type() == QEvent::KeyPress;
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            // A release may happen while another application has focus and would never arrive
            // here, so the flag is cleared.
            spaceHeld = false;
        }
        // The base filter returns false, so every event still reaches its receiver.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void KeyState::Install(QObject* application) {
    // Only the first call with a non-null application installs the filter. The filter is the
    // application's child and goes away with it.
    static SpaceFilter* filter = nullptr;
    if (!filter && application) {
        filter = new SpaceFilter(application);
        application->installEventFilter(filter);
    }
}

bool KeyState::SpaceHeld() {
    return spaceHeld;
}
void KeyState::SetSpaceHeld(bool held) {
    spaceHeld = held;
}
bool KeyState::ShiftHeld() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}
bool KeyState::CtrlHeld() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace gf
