#pragma once
// A numeric entry with up and down buttons holding an integer within MinValue..MaxValue. Every
// value read or written is clamped to the range; text that is not a number (while the user is
// typing, say) reads as the last valid value. The buttons, the Up and Down keys and the mouse
// wheel step by Increment. Enter, Escape and Ctrl key combinations go on to the dialog, so Enter
// presses its default button, Escape cancels it and the dialog's shortcuts keep working.
#include <QSpinBox>

namespace gf {

class TDialEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TDialEdit(QWidget* parent = nullptr);

    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }
    // Setting one end beyond the other moves the other end along (as QSpinBox does).
    void SetMinValue(int value);
    void SetMaxValue(int value);
    void SetRange(int minValue, int maxValue);

    int Increment() const { return singleStep(); }
    void SetIncrement(int increment); // at least 1

    // The number in the text clamped to the range, or the last valid value.
    int Value() const;
    void SetValue(int value);

signals:
    void Changed(int value); // the value changed, by typing, stepping or SetValue

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    void fixup(QString& input) const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The number the text stands for, clamped to the range; false if it is not a number.
    bool ParseClamped(const QString& text, int& value) const;
};

} // namespace gf
