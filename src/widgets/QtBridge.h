#pragma once
// Small conversions between the model's types and Qt's, and the "short | long" hint rule,
// shared by every window.
#include "bitmap/Types.h"

#include <QRect>
#include <QString>
#include <QWidget>

namespace gf {

inline QRect ToQRect(const Rect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// The part of a hint before "|" (the tooltip) and after it (the status-bar text); a hint
// without "|" is both.
inline QString ShortHint(const QString& hint) {
    const int bar = hint.indexOf(QLatin1Char('|'));
    return (bar < 0 ? hint : hint.left(bar)).trimmed();
}
inline QString LongHint(const QString& hint) {
    const int bar = hint.indexOf(QLatin1Char('|'));
    return (bar < 0 ? hint : hint.mid(bar + 1)).trimmed();
}
inline void SetHint(QWidget* w, const QString& hint) {
    w->setToolTip(ShortHint(hint));
    w->setStatusTip(LongHint(hint));
}

} // namespace gf
