#pragma once
// A vertical separator between groups of toolbar buttons: 8 pixels wide, an etched line in the
// middle.
#include <QWidget>

namespace gf {

class TToolbarDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 8;

    explicit TToolbarDivider(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace gf
