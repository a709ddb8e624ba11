#pragma once
// A numeric entry with up and down buttons holding an integer within MinValue..MaxValue. A value
// written by the program is clamped to the range. What the user types is never replaced behind
// their back: a number outside the range (or no number) stays in the box as typed, Value() keeps
// the last valid value, InRange() is false and RangeMessage() says what is wanted; the dialog's
// OK refuses it with that message (CheckNumberBoxes), and a window without OK hears Refused().
// The buttons, the Up and Down keys and the mouse wheel step by Increment. Enter, Escape and Ctrl
// key combinations go on to the dialog, so Enter presses its default button, Escape cancels it
// and the dialog's shortcuts keep working; Ctrl+A selects the text, as in every text field.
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

    // The number in the text when it is within the range, else the last valid value.
    int Value() const;
    void SetValue(int value);

    // The text is a whole number within the range.
    bool InRange() const;
    // Why the text is refused: "'TEXT' is not a number from MIN to MAX."
    QString RangeMessage() const;
    // Puts Value() back into the text, after the refusal was told.
    void ShowValue();

signals:
    void Changed(int value); // the value changed, by typing, stepping or SetValue
    // Enter was pressed or the box lost the focus while its text is not InRange().
    void Refused();

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    void fixup(QString& input) const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The number the text stands for, clamped to the range; false if it is not a number.
    bool ParseClamped(const QString& text, int& value) const;
    // The number the text stands for when it lies within the range.
    bool ParseInRange(const QString& text, int& value) const;
};

} // namespace gf
