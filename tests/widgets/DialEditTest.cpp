// The dial edit: clamping what the program writes, keeping what the user types (a number outside
// the range is refused, never clamped), stepping by Increment with keys and wheel, text that is
// not a number, and the keys it leaves to its dialog.
#include "widgets/DialEdit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>

namespace gf {
namespace {

// Replaces the text as a user would: select everything, then type.
void TypeText(TDialEdit& edit, const QString& text) {
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

void Wheel(QWidget& widget, int delta) {
    const QPointF pos(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(pos, widget.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

TEST(DialEdit, ClampsWhatTheProgramWritesAndKeepsWhatIsTyped) {
    TDialEdit edit;
    edit.SetRange(1, 8192);
    EXPECT_EQ(edit.MinValue(), 1);
    EXPECT_EQ(edit.MaxValue(), 8192);
    struct Case {
        int written, read;
    };
    for (const Case c : {Case{9000, 8192}, Case{0, 1}, Case{-5, 1}, Case{INT_MIN, 1},
                         Case{INT_MAX, 8192}, Case{640, 640}}) {
        edit.SetValue(c.written);
        EXPECT_EQ(edit.Value(), c.read) << c.written;
    }
    // A typed number outside the range stays as typed; Value() keeps the last number within the
    // range the typing passed through, and the message names the range.
    struct Typed {
        const char* text;
        bool inRange;
        int read;
    };
    for (const Typed c : {Typed{"77", true, 77}, Typed{"9000", false, 900}, Typed{"0", false, 5},
                          Typed{"99999999999999999999", false, 999}}) {
        edit.SetValue(5);
        TypeText(edit, QString::fromLatin1(c.text));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(edit.InRange(), c.inRange) << c.text;
        EXPECT_EQ(edit.Value(), c.read) << c.text;
        if (!c.inRange) {
            EXPECT_TRUE(edit.RangeMessage().contains("is not a number from 1 to 8192"))
                << edit.RangeMessage().toStdString();
        }
    }
    edit.ShowValue();
    EXPECT_EQ(edit.text(), "999");
    EXPECT_TRUE(edit.InRange());
}

TEST(DialEdit, NegativeRange) {
    TDialEdit edit;
    edit.SetRange(-360, 360);
    TypeText(edit, "-90");
    EXPECT_EQ(edit.Value(), -90);
    TypeText(edit, "-999");
    EXPECT_FALSE(edit.InRange());
    EXPECT_EQ(edit.Value(), -99);
    // A minus sign alone is a number being typed: the last value holds.
    TypeText(edit, "-");
    EXPECT_EQ(edit.Value(), -99);
}

TEST(DialEdit, TextThatIsNotANumberReadsAsTheLastValidValue) {
    TDialEdit edit;
    edit.SetRange(0, 255);
    edit.SetValue(42);
    for (const char* text : {"", "-", "abc", "4x2", " "}) {
        edit.findChild<QLineEdit*>()->setText(QString::fromLatin1(text));
        EXPECT_EQ(edit.Value(), 42) << '"' << text << '"';
    }
    // Letters cannot be typed in at all.
    edit.SetValue(42);
    TypeText(edit, "1a2");
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(edit.Value(), 12);
}

TEST(DialEdit, KeysAndWheelStepByIncrement) {
    TDialEdit edit;
    edit.SetRange(0, 100);
    edit.SetIncrement(5);
    EXPECT_EQ(edit.Increment(), 5);
    edit.SetValue(10);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.Value(), 15);
    QTest::keyClick(&edit, Qt::Key_Down);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.Value(), 5);
    Wheel(edit, 120);
    EXPECT_EQ(edit.Value(), 10);
    Wheel(edit, -120);
    Wheel(edit, -120);
    Wheel(edit, -120);
    EXPECT_EQ(edit.Value(), 0); // stops at the minimum
    edit.SetValue(98);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.Value(), 100); // and at the maximum

    edit.SetIncrement(0); // an increment below 1 would never move
    EXPECT_EQ(edit.Increment(), 1);
}

TEST(DialEdit, ChangedReportsNewValues) {
    TDialEdit edit;
    edit.SetRange(1, 8192);
    edit.SetValue(1);
    QSignalSpy changed(&edit, &TDialEdit::Changed);
    edit.SetValue(300);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst().at(0).toInt(), 300);
    edit.SetValue(300);
    EXPECT_EQ(changed.count(), 0);
    // Typing reports each number within the range on the way, never a clamped one.
    TypeText(edit, "9000");
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).toInt(), 900);
    for (const QList<QVariant>& c : changed)
        EXPECT_LE(c.at(0).toInt(), 900);
}

// Records the key presses that reach the object it watches.
class KeyRecorder : public QObject {
public:
    std::vector<QKeyCombination> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Control) // QTest presses the modifier key itself first
            keys.push_back(key->keyCombination());
        return false;
    }
};

struct DialogFixture {
    QDialog dialog;
    KeyRecorder recorder;
    TDialEdit* edit;
    QAction* shortcut;

    DialogFixture() {
        auto* layout = new QVBoxLayout(&dialog);
        edit = new TDialEdit(&dialog);
        edit->SetRange(1, 8192);
        edit->SetValue(100);
        layout->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        shortcut = new QAction(&dialog);
        shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        dialog.addAction(shortcut);
        dialog.installEventFilter(&recorder);
        dialog.show();
        dialog.activateWindow();
        edit->setFocus();
    }
};

TEST(DialEdit, EnterPressesTheDialogsDefaultButton) {
    DialogFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    TypeText(*f.edit, "0250");
    QSignalSpy finished(f.edit, &QAbstractSpinBox::editingFinished);
    QSignalSpy refused(f.edit, &TDialEdit::Refused);
    QTest::keyClick(f.edit, Qt::Key_Return);
    EXPECT_GE(finished.count(), 1);
    EXPECT_EQ(refused.count(), 0);
    EXPECT_EQ(f.dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.edit->Value(), 250);
    EXPECT_EQ(f.edit->text(), "250"); // the text shows the value once committed
}

// Enter or leaving the box with a number outside the range keeps the text and says so; the
// dialog's OK (CheckNumberBoxes) or the window turns that into a message.
TEST(DialEdit, EnterAndLeavingWithANumberOutsideTheRangeKeepTheTextAndRefuse) {
    // A window without a default button, like the animation window.
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TDialEdit(&window);
    edit->SetRange(1, 8192);
    edit->SetValue(100);
    auto* other = new QPushButton(QStringLiteral("Other"), &window);
    other->setAutoDefault(false);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QSignalSpy refused(edit, &TDialEdit::Refused);
    TypeText(*edit, "9000");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(edit->text(), "9000");
    TypeText(*edit, "0");
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.count() == 2; }, 5000));
    EXPECT_EQ(edit->text(), "0") << "the focus left, the text stays";
    EXPECT_FALSE(edit->InRange());
    EXPECT_EQ(edit->Value(), 900) << "the last number within the range the typing passed";
}

TEST(DialEdit, EscapeCancelsTheDialog) {
    DialogFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    f.dialog.setResult(QDialog::Accepted);
    QTest::keyClick(f.edit, Qt::Key_Escape);
    EXPECT_EQ(f.dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(f.dialog.isVisible());
}

TEST(DialEdit, CtrlKeysReachTheDialogsShortcuts) {
    DialogFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    QSignalSpy triggered(f.shortcut, &QAction::triggered);
    TypeText(*f.edit, "250");
    // Ctrl+Z would otherwise undo the typing inside the field.
    QTest::keyClick(f.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(f.edit->Value(), 250);
    EXPECT_TRUE(f.dialog.isVisible());

    // A Ctrl key without a shortcut reaches the dialog itself; plain keys stay in the field.
    QTest::keyClick(f.edit, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(f.edit, Qt::Key_4);
    const std::vector<QKeyCombination> expected = {Qt::ControlModifier | Qt::Key_S};
    EXPECT_EQ(f.recorder.keys, expected);
    EXPECT_EQ(f.edit->text(), "2504");
    EXPECT_EQ(f.edit->Value(), 2504);

    // Ctrl+A is the field's own: it selects the text, so the next number replaces it.
    QTest::keyClick(f.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.edit, "10");
    EXPECT_EQ(f.edit->text(), "10");
    EXPECT_EQ(f.recorder.keys, expected);
}

} // namespace
} // namespace gf
