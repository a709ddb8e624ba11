#pragma once
// A list of equally sized pictures cut from one picture of glyphs stacked one above the other.
// In each glyph the colour of its bottom-left pixel is transparent. The disabled look of a set of
// glyphs comes from a second list filled the same way; MakeIcon joins the two.
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>

#include <vector>

namespace gf {

class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject* parent = nullptr);
    TImageList(int width, int height, QObject* parent = nullptr);

    // Glyph size, 16 x 16 unless set; changing it empties the list. Sizes below 1 become 1.
    void SetGlyphSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Replaces the glyphs with those cut from strip: height / Height() glyphs (a partial glyph
    // at the bottom is ignored), each from the strip's leftmost Width() columns (columns the
    // strip lacks stay transparent). Returns the number of glyphs.
    int Load(const QImage& strip);
    void Clear();

    int Count() const { return static_cast<int>(images_.size()); }
    // Glyph i with its transparency (ARGB32); a null image or pixmap for an index out of range.
    QImage Image(int index) const;
    QPixmap Pixmap(int index) const;

signals:
    void Changed();

private:
    int width_ = 16;
    int height_ = 16;
    std::vector<QImage> images_;
};

// An icon with glyph index of normal as its normal picture and the same glyph of disabled (when
// it has one) as its disabled picture. At any size and device pixel ratio the glyph is drawn
// enlarged by the largest whole multiple that fits, pixel for pixel, centred: never smoothed.
QIcon MakeIcon(const TImageList& normal, const TImageList& disabled, int index);
// The same without a disabled look of its own: when disabled, the style greys the picture.
QIcon MakeIcon(const TImageList& normal, int index);

// The whole part of a device pixel ratio, at least 1: the factor pictures grow by.
int WholeScale(qreal devicePixelRatio);
// image enlarged scale times by repeating pixels, as a pixmap of that device pixel ratio.
QPixmap ScaledPixmap(const QImage& image, int scale);

} // namespace gf
