/*
 * Holds the one capturing widget in a QPointer, so a destroyed owner reads as no capture.
 */
#include "platform/MouseCapture.h"

#include <QPointer>
#include <QWidget>

namespace gf {

namespace {
QPointer<QWidget>& Holder() {
    static QPointer<QWidget> holder;
    return holder;
}
std::function<void()>& ReleaseHandler() {
    static std::function<void()> handler;
    return handler;
}
void Released() {
    if (ReleaseHandler())
        ReleaseHandler()();
}
} // namespace

void MouseCapture::Set(QWidget* owner) {
    // A different holder loses its grab before the new one takes it.
    if (Holder() && Holder() != owner)
        Holder()->releaseMouse();
    // The release handler runs only when a capture ends with no new owner. Handing the capture
    // from one widget to another does not call it.
    const bool ended = Holder() && !owner;
    Holder() = owner;
    if (owner)
        owner->grabMouse();
    if (ended)
        Released();
}

void MouseCapture::Release(QWidget* owner) {
    if (!Holder() || (owner && Holder() != owner))
        return;
    Holder()->releaseMouse();
    Holder() = nullptr;
    Released();
}

void MouseCapture::SetReleaseHandler(std::function<void()> handler) {
    ReleaseHandler() = std::move(handler);
}

QWidget* MouseCapture::Owner() {
    return Holder();
}

} // namespace gf
