#include "platform/FormArranger.h"

#include "platform/Registry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace gf {

namespace {

void Put(QByteArray& data, int offset, quint32 value) {
    qToLittleEndian<quint32>(value, data.data() + offset);
}

quint32 Get(const QByteArray& data, int offset) {
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

qint32 GetSigned(const QByteArray& data, int offset) {
    return static_cast<qint32>(Get(data, offset));
}

QString ValueName(const QString& componentName) {
    return componentName + QStringLiteral("_Placement");
}

// The record's rectangle as a QRect, or an empty one. Stored numbers may be anything (the file
// can be edited by hand), so the arithmetic is 64-bit and the result is kept in a range QRect
// and the window system can handle.
QRect NormalRect(const TWindowPlacement& p) {
    constexpr qint64 kLimit = 1 << 24; // QWIDGETSIZE_MAX + 1
    const qint64 width = qint64(p.right) - p.left;
    const qint64 height = qint64(p.bottom) - p.top;
    if (width <= 0 || height <= 0)
        return QRect();
    const auto clamp = [&](qint64 v) { return int(std::clamp(v, -kLimit, kLimit)); };
    return QRect(clamp(p.left), clamp(p.top), clamp(std::min(width, kLimit - 1)),
                 clamp(std::min(height, kLimit - 1)));
}

qint64 DistanceSquared(const QPoint& a, const QPoint& b) {
    const qint64 dx = qint64(a.x()) - b.x();
    const qint64 dy = qint64(a.y()) - b.y();
    return dx * dx + dy * dy;
}

// A rectangle goes onto the screen it covers most, or the nearest when it touches none: moved
// into that screen's available area when it touches none, and shrunk to the area (then moved
// onto it) when it is larger.
QRect KeepVisible(const QRect& rect) {
    QRect best;
    qint64 bestCover = 0;
    QRect nearest;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.isEmpty())
            continue;
        const QRect common = area.intersected(rect);
        const qint64 cover = qint64(common.width()) * common.height();
        if (!common.isEmpty() && cover > bestCover) {
            bestCover = cover;
            best = area;
        }
        const qint64 distance = DistanceSquared(area.center(), rect.center());
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = area;
        }
    }
    const bool touches = !best.isEmpty();
    const QRect area = touches ? best : nearest;
    if (area.isEmpty())
        return rect;
    if (touches && rect.width() <= area.width() && rect.height() <= area.height())
        return rect;
    const QSize size = rect.size().boundedTo(area.size());
    const int left =
        std::clamp(rect.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(rect.top(), area.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(left, top), size);
}

} // namespace

QByteArray EncodePlacement(const TWindowPlacement& p) {
    QByteArray data(kPlacementSize, '\0');
    Put(data, 0, p.length);
    Put(data, 4, p.flags);
    Put(data, 8, p.showCmd);
    Put(data, 12, static_cast<quint32>(p.minPosition.x()));
    Put(data, 16, static_cast<quint32>(p.minPosition.y()));
    Put(data, 20, static_cast<quint32>(p.maxPosition.x()));
    Put(data, 24, static_cast<quint32>(p.maxPosition.y()));
    Put(data, 28, static_cast<quint32>(p.left));
    Put(data, 32, static_cast<quint32>(p.top));
    Put(data, 36, static_cast<quint32>(p.right));
    Put(data, 40, static_cast<quint32>(p.bottom));
    return data;
}

std::optional<TWindowPlacement> DecodePlacement(const QByteArray& data) {
    if (data.size() != kPlacementSize)
        return std::nullopt;
    TWindowPlacement p;
    p.length = Get(data, 0);
    p.flags = Get(data, 4);
    p.showCmd = Get(data, 8);
    p.minPosition = QPoint(GetSigned(data, 12), GetSigned(data, 16));
    p.maxPosition = QPoint(GetSigned(data, 20), GetSigned(data, 24));
    p.left = GetSigned(data, 28);
    p.top = GetSigned(data, 32);
    p.right = GetSigned(data, 36);
    p.bottom = GetSigned(data, 40);
    return p;
}

TWindowPlacement GetPlacement(const QWidget& window) {
    TWindowPlacement p;
    const Qt::WindowStates state = window.windowState();
    if (state & Qt::WindowMinimized) {
        p.showCmd = kShowMinimized;
        if (state & Qt::WindowMaximized)
            p.flags = kPlacementRestoreToMaximized;
    } else if (state & Qt::WindowMaximized) {
        p.showCmd = kShowMaximized;
    }
    QRect normal = window.normalGeometry();
    if (normal.isEmpty())
        normal = window.geometry();
    p.left = normal.left();
    p.top = normal.top();
    p.right = normal.left() + normal.width();
    p.bottom = normal.top() + normal.height();
    return p;
}

void SetPlacement(QWidget& window, const TWindowPlacement& p) {
    constexpr Qt::WindowStates kSizeStates =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    const Qt::WindowStates current = window.windowState();
    Qt::WindowStates target = current;
    switch (p.showCmd) {
    case 1: // show normal
    case 4: // show without activating
    case 9: // restore
        target = current & ~kSizeStates;
        break;
    case 2:  // show minimised
    case 6:  // minimise
    case 7:  // show minimised without activating
    case 11: // force minimise
        target = (current & ~kSizeStates) | Qt::WindowMinimized;
        if (p.flags & kPlacementRestoreToMaximized)
            target |= Qt::WindowMaximized;
        break;
    case 3: // show maximised
        target = (current & ~kSizeStates) | Qt::WindowMaximized;
        break;
    default: // hide, show as is, or unknown: the state stays
        break;
    }

    const QRect rect = NormalRect(p);
    if (!rect.isEmpty()) {
        // The normal geometry can only be set in the normal state; going to a maximised state
        // afterwards remembers it for the restore.
        if (current & kSizeStates)
            window.setWindowState(current & ~kSizeStates);
        window.setGeometry(KeepVisible(rect));
    }
    if (window.windowState() != target)
        window.setWindowState(target);
}

void SavePlacement(const QWidget& window, const QString& componentName) {
    if (componentName.isEmpty())
        return;
    TRegistry registry;
    if (registry.OpenKey(QString(), true))
        registry.WriteBinary(ValueName(componentName), EncodePlacement(GetPlacement(window)));
}

bool LoadPlacement(QWidget& window, const QString& componentName, bool restoreShowState) {
    if (componentName.isEmpty())
        return false;
    TRegistry registry;
    if (!registry.OpenKey(QString(), false) ||
        registry.GetDataType(ValueName(componentName)) != TRegDataType::Binary)
        return false;
    std::optional<TWindowPlacement> p =
        DecodePlacement(registry.ReadBinary(ValueName(componentName)));
    if (!p)
        return false;
    if (!restoreShowState)
        p->showCmd = kShowHide;
    SetPlacement(window, *p);
    return true;
}

} // namespace gf
