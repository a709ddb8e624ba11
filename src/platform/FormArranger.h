#pragma once
// Saving and restoring a top-level window's placement (normal rectangle and show state) in the
// settings store, as the binary value "<componentName>_Placement" of the program's root key.
// The value is a 44-byte little-endian record laid out like a registry window placement:
//     0  length (44)        4  flags            8  show command
//     12 minimised x, y     20 maximised x, y   28 normal left, top, right, bottom
// right and bottom lie just outside the rectangle (right = left + width).
#include <QByteArray>
#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

namespace gf {

inline constexpr int kPlacementSize = 44;

// Show commands of the record.
enum : quint32 {
    kShowHide = 0, // leave the show state alone
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
};
// Flag: a minimised window returns to the maximised state.
inline constexpr quint32 kPlacementRestoreToMaximized = 2;

struct TWindowPlacement {
    quint32 length = kPlacementSize;
    quint32 flags = 0;
    quint32 showCmd = kShowNormal;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
};

QByteArray EncodePlacement(const TWindowPlacement& placement);
// Only a record of exactly 44 bytes is a placement.
std::optional<TWindowPlacement> DecodePlacement(const QByteArray& data);

// The window's current placement: its normal geometry (also while minimised or maximised) and
// its show state.
TWindowPlacement GetPlacement(const QWidget& window);
// Applies a placement: QWidget::setGeometry on the normal rectangle, then the show state (a
// hidden window stays hidden; show() afterwards honours the state). A rectangle that would lie
// entirely off every screen is moved (and shrunk if need be) into the nearest screen's available
// area; one larger than the screen it lies on is shrunk to that screen's available area and moved
// onto it; an empty rectangle leaves the geometry alone.
void SetPlacement(QWidget& window, const TWindowPlacement& placement);

// Writes the window's placement as "<componentName>_Placement" in the root key (created when
// missing). Does nothing for an empty component name.
void SavePlacement(const QWidget& window, const QString& componentName);
// Restores a saved placement; without restoreShowState only the rectangle is applied. Returns
// false, leaving the window alone, when the root key or the value is missing or the value is not
// a 44-byte binary value.
bool LoadPlacement(QWidget& window, const QString& componentName, bool restoreShowState);

} // namespace gf
