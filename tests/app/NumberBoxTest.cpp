// The number boxes of every dialog, typed into as a user does: Ctrl+A selects the text so a new
// number replaces it, and a number outside the box's range is refused with a message by OK,
// never replaced by a clamped value behind the user's back.
#include "EditorFixture.h"
#include "animation/AnimationSettings.h"
#include "animation/ui/Animation.h"
#include "app/CanvasSize.h"
#include "app/CharaSize.h"
#include "app/FileNew.h"
#include "app/Rotate.h"
#include "app/Stretch.h"
#include "drawing/ui/InputText.h"
#include "palette/ui/LoadPal.h"
#include "platform/Registry.h"
#include "widgets/DialEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace gf::test {
namespace {

class NumberBoxTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        RecordMessages(QMessageBox::Ok);
        TRegistry().DeleteKey(QStringLiteral("Load Palette"));
    }
    // Ctrl+A in the box, then the text typed over what it selected.
    static void TypeOver(QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    static QPushButton* Ok(QDialog& d) {
        return d.findChild<QPushButton*>(QStringLiteral("ButtonOk"));
    }
};

using Boxed = std::pair<std::unique_ptr<QDialog>, TDialEdit*>;

// A dialog and the box of it to type into.
template <typename Dialog, typename Base>
Boxed Box(std::unique_ptr<Dialog> dialog, TDialEdit* (Base::*box)() const) {
    TDialEdit* edit = (dialog.get()->*box)();
    return {std::move(dialog), edit};
}

struct BoxCase {
    const char* Dialog;
    // Builds the dialog (owned by the main window) with the box to type into.
    std::function<Boxed(TGlyphforgeMainForm&, const QString& paletteFile)> Build;
    const char* Valid;      // typed over the box's text; OK takes it
    const char* Outside;    // one beyond the range
    const char* RangeShown; // as the message states the range
};

const BoxCase Cases[] = {
    {"New Page",
     [](TGlyphforgeMainForm& main, const QString&) {
         return Box(std::make_unique<TFormFileNew>(&main, true), &TFormFileNew::DialEdit1);
     },
     "10", "21056", "from 1 to 8192"},
    {"The size of the canvas",
     [](TGlyphforgeMainForm& main, const QString&) {
         auto d = std::make_unique<TFormCanvasSize>(&main);
         d->CanvasWidth = d->CanvasHeight = 64;
         return Box(std::move(d), &TFormCanvasSize::DialEdit2);
     },
     "10", "0", "from 1 to 8192"},
    {"Stretch",
     [](TGlyphforgeMainForm& main, const QString&) {
         auto d = std::make_unique<TFormStretch>(&main);
         d->StretchWidth = d->StretchHeight = 64;
         return Box(std::move(d), &TFormStretch::DialEdit1);
     },
     "10", "9000", "from 1 to 8192"},
    {"Freedom rotation",
     [](TGlyphforgeMainForm& main, const QString&) {
         return Box(std::make_unique<TFormRotate>(&main), &TFormRotate::DialEdit1);
     },
     "-10", "-361", "from -360 to 360"},
    {"Letter Input",
     [](TGlyphforgeMainForm& main, const QString&) {
         return Box(std::make_unique<TFormInputText>(&main), &TFormInputText::DialEdit1);
     },
     "10", "65", "from 8 to 64"},
    {"Reading of the palette",
     [](TGlyphforgeMainForm& main, const QString& paletteFile) {
         auto d = std::make_unique<TFormLoadPalette>(&main, main.ActiveDocument()->Doc);
         d->SetFileName(paletteFile);
         d->RadioButton(2)->setChecked(true); // Design: the boxes take input
         TDialEdit* box = d->DialEdit(2);
         return Boxed(std::move(d), box);
     },
     "10", "21056", "from 1 to 256"},
};

TEST_F(NumberBoxTest, CtrlASelectsAndOkRefusesANumberOutsideTheRange) {
    OpenCanvas(PatternBitmap(16, 16, 256), "doc.bmp");
    const std::string palette = dir.File("grey.act");
    WriteFileBytes(palette, std::vector<std::uint8_t>(768, 0x80));
    for (const BoxCase& c : Cases) {
        SCOPED_TRACE(c.Dialog);
        messages.clear();
        auto [dialog, box] = c.Build(*form, QString::fromStdString(palette));
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QApplication::processEvents();
        ASSERT_TRUE(box->isEnabled());

        // Ctrl+A selects everything in the box: the new number replaces the old one.
        TypeOver(box, QString::fromLatin1(c.Valid));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.Valid));
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.Valid).toInt());

        // Outside the range: the text stays as typed, also when the focus moves on, and OK
        // refuses it with a message and gives the box the focus back.
        TypeOver(box, QString::fromLatin1(c.Outside));
        Ok(*dialog)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(box->text(), QString::fromLatin1(c.Outside)) << "replaced behind the user";
        QTest::mouseClick(Ok(*dialog), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.Outside)))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.RangeShown)))
            << messages[0].toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->text(), QString::fromLatin1(c.Outside));

        // Enter goes to OK and is refused the same way.
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(messages.size(), 2);
        EXPECT_TRUE(dialog->isVisible());

        // The text the message selected is typed over; OK takes the number.
        QTest::keyClicks(box, QString::fromLatin1(c.Valid));
        QTest::mouseClick(Ok(*dialog), Qt::LeftButton);
        EXPECT_EQ(messages.size(), 2);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.Valid).toInt());
    }
}

// The character size dialog's boxes are combo boxes: Ctrl+A selects their text too, and their
// range check (4 to 192) already refuses with a message.
TEST_F(NumberBoxTest, CharacterSizeBoxesSelectWithCtrlA) {
    TFormCharaSize dialog(form.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    auto* width = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_NE(width, nullptr);
    TypeOver(width->lineEdit(), QStringLiteral("3"));
    EXPECT_EQ(width->currentText(), QStringLiteral("3"));
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
}

// The animation window's wait box has no OK: a wait outside the range is refused when Enter is
// pressed, and the box shows the wait in force again.
TEST_F(NumberBoxTest, TheAnimationWaitBoxRefusesOnEnter) {
    IndexedBitmap sheet = PatternBitmap(32, 32, 256);
    TFormAnimation window(nullptr, TAnimationSource{{&sheet, 16, 16, 1},
                                                    [&] { return &sheet.ColorTable(); },
                                                    QString()});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TDialEdit* box = window.DialEdit1();
    box->SetValue(300);
    TypeOver(box, QStringLiteral("10")); // below the shortest wait all the way
    EXPECT_EQ(box->text(), QStringLiteral("10"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("'10' is not a number from %1 to %2")
                                         .arg(MinFrameWait)
                                         .arg(MaxFrameWait)))
        << messages[0].toStdString();
    EXPECT_EQ(box->text(), QStringLiteral("300"));
    EXPECT_EQ(box->Value(), 300);
    TypeOver(box, QStringLiteral("450"));
    EXPECT_EQ(box->Value(), 450);
    EXPECT_EQ(messages.size(), 1);
}

} // namespace
} // namespace gf::test
