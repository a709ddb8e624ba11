#include "widgets/DialEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace gf {

namespace {

bool IsPassedOn(const QKeyEvent* event) {
    // Selecting the whole text is the field's own, so a new number can be typed over it.
    if (event->matches(QKeySequence::SelectAll))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    // Ctrl combinations belong to the dialog (its shortcuts), not to the text editing.
    return (event->modifiers() & Qt::ControlModifier) != 0;
}

} // namespace

TDialEdit::TDialEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(0, 100);
    setSingleStep(1);
    setAccelerated(false);
    // The value follows the text while typing, so Changed reports every keystroke that leaves
    // a number.
    setKeyboardTracking(true);
    connect(this, &QSpinBox::valueChanged, this, &TDialEdit::Changed);
}

void TDialEdit::SetMinValue(int value) {
    setMinimum(value);
}

void TDialEdit::SetMaxValue(int value) {
    setMaximum(value);
}

void TDialEdit::SetRange(int minValue, int maxValue) {
    setRange(minValue, maxValue);
}

void TDialEdit::SetIncrement(int increment) {
    setSingleStep(std::max(increment, 1));
}

int TDialEdit::Value() const {
    // QSpinBox keeps the last acceptable value while the text is unfinished; the text itself is
    // read first so a value typed but not yet committed counts.
    int parsed = 0;
    if (ParseInRange(cleanText(), parsed))
        return parsed;
    return std::clamp(value(), minimum(), maximum());
}

bool TDialEdit::InRange() const {
    int parsed = 0;
    return ParseInRange(cleanText(), parsed);
}

QString TDialEdit::RangeMessage() const {
    QString shown = cleanText().trimmed();
    if (shown.size() > 20)
        shown = shown.left(20) + QStringLiteral("...");
    return QStringLiteral("'%1' is not a number from %2 to %3.")
        .arg(shown)
        .arg(minimum())
        .arg(maximum());
}

void TDialEdit::ShowValue() {
    lineEdit()->setText(textFromValue(Value()));
}

bool TDialEdit::ParseInRange(const QString& text, int& value) const {
    // A number beyond any int is clamped by ParseClamped to a bound; it stays out of range.
    const QString trimmed = text.trimmed();
    int clamped = 0;
    if (!ParseClamped(trimmed, clamped))
        return false;
    bool ok = false;
    const long long exact = trimmed.toLongLong(&ok);
    if (!ok || exact < minimum() || exact > maximum())
        return false;
    value = clamped;
    return true;
}

void TDialEdit::SetValue(int value) {
    setValue(std::clamp(value, minimum(), maximum()));
}

bool TDialEdit::ParseClamped(const QString& text, int& value) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (trimmed[0] == u'-' || trimmed[0] == u'+') {
        negative = trimmed[0] == u'-';
        i = 1;
    }
    if (i == trimmed.size())
        return false;
    // Accumulate in 64 bits and stop growing once far beyond any int: a long string of digits
    // must clamp, not overflow.
    long long magnitude = 0;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c < u'0' || c > u'9')
            return false;
        magnitude = std::min<long long>(magnitude * 10 + (c.unicode() - u'0'), 1LL << 40);
    }
    const long long number = negative ? -magnitude : magnitude;
    value = static_cast<int>(std::clamp<long long>(number, minimum(), maximum()));
    return true;
}

QValidator::State TDialEdit::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty() || trimmed == u"-" || trimmed == u"+")
        return QValidator::Intermediate;
    int value = 0;
    // A number beyond the range may be on its way to one within it ("1" of "16"); it is kept
    // as typed, never clamped.
    if (ParseInRange(trimmed, value))
        return QValidator::Acceptable;
    return ParseClamped(trimmed, value) ? QValidator::Intermediate : QValidator::Invalid;
}

int TDialEdit::valueFromText(const QString& text) const {
    int parsed = 0;
    return ParseInRange(text, parsed) ? parsed : value();
}

QString TDialEdit::textFromValue(int value) const {
    return QString::number(value);
}

void TDialEdit::fixup(QString& input) const {
    // Nothing is corrected silently: text outside the range stays for the user to see.
    Q_UNUSED(input);
}

bool TDialEdit::event(QEvent* event) {
    // Leave the shortcut to the window instead of claiming it for the text field's editing.
    if (event->type() == QEvent::ShortcutOverride && IsPassedOn(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return false;
    }
    return QSpinBox::event(event);
}

void TDialEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ControlModifier) && !InRange()) {
        // The spin box would put the last valid value back; the text stays and the dialog's
        // OK (or whoever hears Refused) tells the user.
        emit Refused();
        event->ignore();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        // The spin box commits what was typed (shown clamped from now on) and emits
        // editingFinished; the key itself still goes on to the dialog's default button.
        QSpinBox::keyPressEvent(event);
        event->ignore();
        return;
    }
    if (IsPassedOn(event)) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void TDialEdit::focusOutEvent(QFocusEvent* event) {
    if (InRange()) {
        QSpinBox::focusOutEvent(event);
        return;
    }
    // QAbstractSpinBox would write the last valid value over the text; the line edit still
    // hears that it lost the focus (its cursor stops blinking).
    if (QLineEdit* edit = lineEdit())
        QCoreApplication::sendEvent(edit, event);
    QWidget::focusOutEvent(event);
    emit Refused();
}

} // namespace gf
