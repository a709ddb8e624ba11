#include "platform/MouseCapture.h"

#include <QPointer>
#include <QWidget>

namespace gf {

namespace {
QPointer<QWidget>& Holder() {
    static QPointer<QWidget> holder;
    return holder;
}
} // namespace

void MouseCapture::Set(QWidget* owner) {
    if (Holder() && Holder() != owner)
        Holder()->releaseMouse();
    Holder() = owner;
    if (owner)
        owner->grabMouse();
}

void MouseCapture::Release(QWidget* owner) {
    if (!Holder() || (owner && Holder() != owner))
        return;
    Holder()->releaseMouse();
    Holder() = nullptr;
}

QWidget* MouseCapture::Owner() {
    return Holder();
}

} // namespace gf
