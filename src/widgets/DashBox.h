#pragma once
// A box showing one line of text inside a dashed border that acts as a button: a click (press
// and release of the left button over it, or Space while it has the focus) emits Clicked.
// Text that does not fit is elided in the middle, so both ends of a file name stay readable.
#include <QAbstractButton>

namespace gf {

class TDashBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit TDashBox(QWidget* parent = nullptr);
    explicit TDashBox(const QString& text, QWidget* parent = nullptr);

    // Shown as it stands: an "&" is not an accelerator (file names may contain one).
    QString Text() const { return text_; }
    void SetText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace gf
