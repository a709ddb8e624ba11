// The tool panel's transform buttons, the free rotation and stretch dialogs, and Text Input on
// the real windows.
#include "app/EditorFixture.h"
#include "app/Rotate.h"
#include "app/Stretch.h"
#include "bitmap/PixelOps.h"
#include "bitmap/Transforms.h"
#include "drawing/ui/InputText.h"
#include "drawing/ui/TextRaster.h"
#include "platform/Registry.h"
#include "toolpanel/ui/UIntegrator.h"
#include "widgets/DialEdit.h"
#include "widgets/MenuButton.h"
#include "widgets/OpaquePaintBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>

namespace gf::test {
namespace {

IndexedBitmap Numbered(int w, int h) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>(1 + (y * w + x) % 250);
    return b;
}

// Types text into a dial edit as a user would: select all, type, leave.
void TypeInto(TDialEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

class TransformTextTest : public EditorTest {
protected:
    // A 32 x 32 canvas of numbered pixels, its top-left cell taken into the drawing area.
    void OpenAndTake() {
        doc_ = OpenCanvas(Numbered(64, 64), "t.bmp");
        IndexedBitmap canvas = Numbered(64, 64);
        Area().LoadFromCanvas(canvas, {0, 0, 32, 32}, true, 0, 0);
        QApplication::processEvents();
        form->UpdateActions(); // the buttons are enabled when the event loop next waits
    }
    QPoint AreaPoint(int x, int y) {
        const TDrawAreaModel& m = Area();
        const int s = m.PixelSize();
        return QPoint((x - m.HorzPos()) * s + s / 2, (y - m.VertPos()) * s + s / 2);
    }
    // Drags a selection open with the selection tool from corner a to corner b.
    void SelectByDrag(QPoint a, QPoint b) {
        QTest::mouseClick(form->ToolPanel()->ToolButton(1), Qt::LeftButton);
        ASSERT_EQ(Area().Tool(), 1);
        QWidget* box = form->DrawArea()->PaintBox();
        const int s = Area().PixelSize();
        const QPoint from((a.x() - Area().HorzPos()) * s, (a.y() - Area().VertPos()) * s);
        const QPoint to((b.x() - Area().HorzPos()) * s, (b.y() - Area().VertPos()) * s);
        QTest::mouseMove(box, from);
        QTest::mousePress(box, Qt::LeftButton, {}, from);
        QTest::mouseMove(box, to);
        QTest::mouseRelease(box, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }
    void Undo() {
        form->UpdateActions();
        QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }
    void Click(int n) {
        QTest::mouseClick(form->ToolPanel()->TransformButton(n), Qt::LeftButton);
        QApplication::processEvents();
    }

    TChildForm* doc_ = nullptr;
};

TEST_F(TransformTextTest, ButtonsAreEnabledOnlyWithADocument) {
    form->UpdateActions();
    for (int n = 1; n <= 12; ++n)
        EXPECT_FALSE(form->ToolPanel()->TransformButton(n)->isEnabled()) << n;
    OpenAndTake();
    form->UpdateActions();
    for (int n = 1; n <= 12; ++n) {
        EXPECT_TRUE(form->ToolPanel()->TransformButton(n)->isEnabled()) << n;
        EXPECT_FALSE(form->ToolPanel()->TransformButton(n)->toolTip().isEmpty()) << n;
    }
}

// The ten buttons without a dialog, on a selection lifted with the selection tool: each changes
// the floating pixels as its pixel operation does, and one Ctrl+Z brings back the cell as it was
// before the lift, with nothing floating.
TEST_F(TransformTextTest, ButtonsChangeTheSelectionAndOneUndoRestoresIt) {
    OpenAndTake();
    const IndexedBitmap cell = Area().Image;
    const std::function<void(IndexedBitmap&)> ops[10] = {
        [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Up, 1); },
        [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Right, 1); },
        [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Down, 1); },
        [](IndexedBitmap& b) { ShiftWrap(b, ShiftDirection::Left, 1); },
        FlipVertical,
        FlipHorizontal,
        MirrorTopToBottom,
        MirrorLeftToRight,
        RotateRight90,
        RotateLeft90,
    };
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        SelectByDrag({2, 3}, {8, 7}); // 6 x 4
        ASSERT_TRUE(Area().Cell().IsFloating());
        ASSERT_EQ(Area().Selection(), (Rect{2, 3, 8, 7}));
        IndexedBitmap expected = Area().SelectionImage();
        ops[n - 1](expected);
        const std::size_t undoBefore = form->UndoManager().UndoList().size();

        Click(n);
        EXPECT_TRUE(SamePixels(Area().SelectionImage(), expected));
        EXPECT_EQ(form->UndoManager().UndoList().size(), undoBefore + 1);
        if (n >= 9) { // 6 x 4 turned keeps its centre: 4 x 6 at (3, 2)
            EXPECT_EQ(Area().Selection(), (Rect{3, 2, 7, 8}));
        }

        Undo();
        EXPECT_FALSE(Area().HasSelection());
        EXPECT_TRUE(SamePixels(Area().Image, cell));
    }
}

// Without a selection a quarter turn works on the whole cell: a 32 x 16 cell becomes 16 x 32,
// the canvas cursor follows, and undo brings back the wide cell and the cursor.
TEST_F(TransformTextTest, TurningTheWholeCellResizesTheCanvasCursor) {
    OpenAndTake();
    IndexedBitmap canvas = Numbered(64, 64);
    Area().LoadFromCanvas(canvas, {0, 0, 32, 16}, true, 0, 0);
    form->Session().SetCellExtent({32, 16, 0, 0});
    const IndexedBitmap wide = Area().Image;
    Click(9);
    EXPECT_EQ(Area().Image.Width(), 16);
    EXPECT_EQ(Area().Image.Height(), 32);
    EXPECT_EQ(form->Session().CursorSize().CursorWidth, 16);
    EXPECT_EQ(form->Session().CursorSize().CursorHeight, 32);
    Undo();
    EXPECT_TRUE(SamePixels(Area().Image, wide));
    EXPECT_EQ(form->Session().CursorSize().CursorWidth, 32);
    EXPECT_EQ(form->Session().CursorSize().CursorHeight, 16);
}

// The rotation dialog hands on (angle + 360) mod 360 and keeps to -360..360; Cancel changes
// nothing and records nothing.
TEST_F(TransformTextTest, RotationDialogAngles) {
    struct Case {
        const char* Typed;
        int Angle; // what OK hands on; -1: OK refuses the angle with a message
    };
    const Case cases[] = {{"-90", 270}, {"360", 0}, {"45", 45}, {"400", -1}, {"-400", -1}};
    RecordMessages(QMessageBox::Ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        messages.clear();
        TFormRotate dialog(form.get());
        dialog.show();
        EXPECT_EQ(dialog.DialEdit1()->Value(), 0);
        TypeInto(dialog.DialEdit1(), QString::fromUtf8(c.Typed));
        EXPECT_EQ(dialog.DialEdit1()->text(), QString::fromUtf8(c.Typed)) << "kept as typed";
        QTest::mouseClick(dialog.ButtonOk(), Qt::LeftButton);
        if (c.Angle < 0) {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QStringLiteral("from -360 to 360")));
            continue;
        }
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Angle, c.Angle);
    }
}

TEST_F(TransformTextTest, FreeRotationButtonTurnsByTheDialogsAngle) {
    OpenAndTake();
    const IndexedBitmap cell = Area().Image;
    const std::size_t undoBefore = form->UndoManager().UndoList().size();

    OnNextModal<TFormRotate>([](TFormRotate& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    Click(11);
    EXPECT_TRUE(SamePixels(Area().Image, cell));
    EXPECT_EQ(form->UndoManager().UndoList().size(), undoBefore);

    OnNextModal<TFormRotate>([](TFormRotate& d) {
        TypeInto(d.DialEdit1(), QStringLiteral("-90"));
        QTest::keyClick(d.DialEdit1(), Qt::Key_Return); // Enter presses OK
    });
    Click(11);
    IndexedBitmap expected = cell;
    RotateFree(expected, 270, Area().BackColor());
    EXPECT_TRUE(SamePixels(Area().Image, expected));
    EXPECT_EQ(form->UndoManager().UndoList().size(), undoBefore + 1);

    // A turn by 0 is still one undo step, like every transform.
    OnNextModal<TFormRotate>([](TFormRotate& d) { d.ButtonOk()->click(); });
    Click(11);
    EXPECT_TRUE(SamePixels(Area().Image, expected));
    EXPECT_EQ(form->UndoManager().UndoList().size(), undoBefore + 2);
}

// The stretch dialog starts with the selection's size (or the cell's) and keeps to 1..8192.
TEST_F(TransformTextTest, StretchDialogStartsWithTheSizeAndStretches) {
    OpenAndTake();
    int shownWidth = 0, shownHeight = 0;
    OnNextModal<TFormStretch>([&](TFormStretch& d) {
        shownWidth = d.DialEdit1()->Value();
        shownHeight = d.DialEdit2()->Value();
        // Sizes outside 1..8192 stay as typed, for OK to refuse (NumberBoxTest).
        TypeInto(d.DialEdit1(), QStringLiteral("9000"));
        EXPECT_FALSE(d.DialEdit1()->InRange());
        TypeInto(d.DialEdit2(), QStringLiteral("0"));
        EXPECT_EQ(d.DialEdit2()->text(), QStringLiteral("0"));
        d.ButtonCancel()->click();
    });
    Click(12);
    EXPECT_EQ(shownWidth, 32);
    EXPECT_EQ(shownHeight, 32);
    EXPECT_EQ(Area().Image.Width(), 32);

    SelectByDrag({4, 4}, {10, 8}); // 6 x 4
    OnNextModal<TFormStretch>([&](TFormStretch& d) {
        shownWidth = d.DialEdit1()->Value();
        shownHeight = d.DialEdit2()->Value();
        TypeInto(d.DialEdit1(), QStringLiteral("12"));
        TypeInto(d.DialEdit2(), QStringLiteral("2"));
        QTest::mouseClick(d.ButtonOk(), Qt::LeftButton);
    });
    Click(12);
    EXPECT_EQ(shownWidth, 6);
    EXPECT_EQ(shownHeight, 4);
    EXPECT_EQ(Area().Selection(), (Rect{4, 4, 16, 6}));
    EXPECT_EQ(Area().Image.Width(), 32); // the cell below keeps its size
}

// The first field has the focus with its text selected: typing a number and Enter is enough.
TEST_F(TransformTextTest, TypingIntoAFreshDialogReplacesTheFirstField) {
    OpenAndTake();
    OnNextModal<TFormStretch>([](TFormStretch& d) {
        EXPECT_EQ(d.focusWidget(), d.DialEdit1());
        QTest::keyClicks(d.focusWidget(), QStringLiteral("48"));
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    });
    Click(12);
    EXPECT_EQ(Area().Image.Width(), 48);
    EXPECT_EQ(Area().Image.Height(), 32);
}

// ---------------------------------------------------------------- text

QFont PixelFont(int pixels, bool italic = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setItalic(italic);
    return f;
}

int CountOf(const IndexedBitmap& b, int value) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        n += static_cast<int>(std::count(b.Row(y), b.Row(y) + b.Width(), value));
    return n;
}

TEST_F(TransformTextTest, TextRasterSizes) {
    const QFont font = PixelFont(20);
    QImage probe(1, 1, QImage::Format_RGB32);
    QFont hard(font);
    hard.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(hard, &probe);

    // Two lines, AB and an empty one: two line heights high, as wide as AB.
    const IndexedBitmap two = RasterTextMask(font, {QStringLiteral("AB"), QString()});
    EXPECT_EQ(two.Height(), 2 * metrics.height());
    EXPECT_EQ(two.Width(), metrics.horizontalAdvance(QStringLiteral("AB")));
    EXPECT_GT(CountOf(two, 1), 0);
    // Nothing of the empty line is drawn.
    for (int y = metrics.height(); y < two.Height(); ++y)
        EXPECT_EQ(std::count(two.Row(y), two.Row(y) + two.Width(), 1), 0) << y;

    // Italic at 40 pixels: 10 pixels wider than the upright advance.
    const QFont italic = PixelFont(40, true);
    QFont hardItalic(italic);
    hardItalic.setStyleStrategy(QFont::NoAntialias);
    const IndexedBitmap slanted = RasterTextMask(italic, {QStringLiteral("Hi")});
    EXPECT_EQ(slanted.Width(),
              QFontMetrics(hardItalic, &probe).horizontalAdvance(QStringLiteral("Hi")) + 10);

    // No lines, or only empty ones: nothing to float.
    EXPECT_EQ(RasterTextMask(font, {}).Width(), 0);
    EXPECT_EQ(RasterTextMask(font, {QString()}).Width(), 0);
}

// Every pixel of the raster is 0 or 1, Latin or Japanese, in every style.
TEST_F(TransformTextTest, TextRasterIsHardEdged) {
    const QString japanese = QString::fromUtf8("日本語のテキスト");
    for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic")}) {
        for (int style = 0; style < 16; ++style) {
            QFont f(family);
            f.setPixelSize(17);
            f.setBold(style & 1);
            f.setItalic(style & 2);
            f.setUnderline(style & 4);
            f.setStrikeOut(style & 8);
            const IndexedBitmap mask =
                RasterTextMask(f, {QStringLiteral("Ag Wy"), japanese, QStringLiteral("x")});
            SCOPED_TRACE((family + QString::number(style)).toStdString());
            ASSERT_GT(mask.Width(), 0);
            const int ones = CountOf(mask, 1);
            EXPECT_GT(ones, 0);
            EXPECT_EQ(ones + CountOf(mask, 0), mask.Width() * mask.Height());
        }
    }
    // The Japanese line has ink of its own (not just the replacement boxes of a missing font).
    QFont jp(QStringLiteral("IPAGothic"));
    jp.setPixelSize(24);
    const IndexedBitmap a = RasterTextMask(jp, {QString::fromUtf8("日")});
    const IndexedBitmap b = RasterTextMask(jp, {QString::fromUtf8("本")});
    EXPECT_GT(CountOf(a, 1), 0);
    EXPECT_FALSE(SamePixels(a, b));
}

TEST_F(TransformTextTest, HugeTextIsCutToTheLargestRaster) {
    const QStringList lines(2000, QStringLiteral("W"));
    const IndexedBitmap mask = RasterTextMask(PixelFont(64), lines);
    EXPECT_EQ(mask.Height(), MaxTextRasterSize);
}

// Ctrl+T: typed text floats in the drawing colour on the background colour, only those two;
// the text and the font come back the next time, and Cancel keeps both.
TEST_F(TransformTextTest, TextInputPlacesLettering) {
    TRegistry().DeleteKey(TFormInputText::SettingsKey);
    OpenAndTake();
    form->Session().SetDrawColor(9);
    form->Session().SetBackColor(4);
    OnNextModal<TFormInputText>([](TFormInputText& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Letter Input"));
        EXPECT_EQ(d.focusWidget(), d.Memo1());
        EXPECT_EQ(d.DialEdit1()->MinValue(), 8);
        EXPECT_EQ(d.DialEdit1()->MaxValue(), 64);
        // Nothing saved: the default face is shown, not an empty box.
        EXPECT_EQ(d.ComboBox1()->currentText(), QFontInfo(d.MemoFont()).family());
        const int dejavu = d.ComboBox1()->findText(QStringLiteral("DejaVu Sans"));
        ASSERT_GE(dejavu, 0);
        d.ComboBox1()->setCurrentIndex(dejavu);
        TypeInto(d.DialEdit1(), QStringLiteral("20"));
        QTest::mouseClick(d.CheckBox(1), Qt::LeftButton);
        EXPECT_TRUE(d.MemoFont().bold());
        EXPECT_EQ(d.MemoFont().family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(d.MemoFont().pixelSize(), 20);
        d.Memo1()->setFocus();
        QTest::keyClicks(d.Memo1(), QStringLiteral("AB"));
        QTest::keyClick(d.Memo1(), Qt::Key_Return); // a new line, not OK
        // Japanese comes in through the input method, as committed text.
        d.Memo1()->insertPlainText(QString::fromUtf8("字"));
        EXPECT_TRUE(d.isVisible());
        d.ButtonOk()->click();
    });
    form->Action(Command::ToolDrawText)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Area().Cell().IsFloating());
    EXPECT_EQ(Area().Tool(), 1);
    const IndexedBitmap& text = Area().SelectionImage();
    const int draw = CountOf(text, 9);
    EXPECT_GT(draw, 0);
    EXPECT_EQ(draw + CountOf(text, 4), text.Width() * text.Height());
    EXPECT_EQ(form->Commands().LastText,
              (QStringList{QStringLiteral("AB"), QString::fromUtf8("字")}));

    // Again: the text and the font are offered; Cancel (Escape in the memo) keeps LastText.
    OnNextModal<TFormInputText>([](TFormInputText& d) {
        EXPECT_EQ(d.Lines(), (QStringList{QStringLiteral("AB"), QString::fromUtf8("字")}));
        EXPECT_EQ(d.ComboBox1()->currentText(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(d.DialEdit1()->Value(), 20);
        EXPECT_TRUE(d.CheckBox(1)->isChecked());
        EXPECT_FALSE(d.CheckBox(2)->isChecked());
        QTest::keyClicks(d.Memo1(), QStringLiteral("zzz"));
        QTest::keyClick(d.Memo1(), Qt::Key_Escape);
    });
    const Rect before = Area().Selection();
    form->Action(Command::ToolDrawText)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->Commands().LastText,
              (QStringList{QStringLiteral("AB"), QString::fromUtf8("字")}));
    EXPECT_EQ(Area().Selection(), before);
}

// The font is kept in "Draw Text"; a saved name that is not installed shows the face drawn in its
// place while the memo keeps the name, and sizes go through points with the pixel height beside.
TEST_F(TransformTextTest, FontSettings) {
    TRegistry().DeleteKey(TFormInputText::SettingsKey);
    {
        TKeyWriter w(TFormInputText::SettingsKey);
        w.String(QStringLiteral("FontName"), QStringLiteral("No Such Face 123"));
        w.Integer(QStringLiteral("FontPitch"), 0);
        w.Integer(QStringLiteral("FontSize"), 18); // points: 24 pixels
        w.Bool(QStringLiteral("FontBold"), false);
        w.Bool(QStringLiteral("FontItalic"), true);
        // FontUnderLine missing: the reading ends, strike-out stays off.
        w.Bool(QStringLiteral("FontStrikeOut"), true);
    }
    {
        TFormInputText d(form.get());
        // The list shows the face the text is drawn with; the memo keeps the saved name.
        ASSERT_GE(d.ComboBox1()->currentIndex(), 0);
        EXPECT_EQ(d.ComboBox1()->currentText(), QFontInfo(d.MemoFont()).family());
        EXPECT_EQ(d.MemoFont().family(), QStringLiteral("No Such Face 123"));
        EXPECT_EQ(d.DialEdit1()->Value(), 24);
        EXPECT_TRUE(d.CheckBox(2)->isChecked());
        EXPECT_FALSE(d.CheckBox(4)->isChecked());
        QTest::mouseClick(d.CheckBox(3), Qt::LeftButton);
        d.ButtonOk()->click();
    }
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(TFormInputText::SettingsKey, false));
    EXPECT_EQ(r.ReadString(QStringLiteral("FontName")), QStringLiteral("No Such Face 123"));
    EXPECT_EQ(r.ReadInteger(QStringLiteral("FontSize")), 18);
    EXPECT_TRUE(r.ReadBool(QStringLiteral("FontItalic")));
    EXPECT_TRUE(r.ReadBool(QStringLiteral("FontUnderLine")));
    EXPECT_FALSE(r.ReadBool(QStringLiteral("FontStrikeOut")));
    r.CloseKey();
    r.DeleteKey(TFormInputText::SettingsKey);

    // Every height comes back as it was confirmed, though whole points cannot tell some apart.
    for (int pixels : {8, 13, 14, 15, 33, 64}) {
        SCOPED_TRACE(pixels);
        {
            TFormInputText d(form.get());
            d.DialEdit1()->SetValue(pixels);
            d.ButtonOk()->click();
        }
        TFormInputText again(form.get());
        EXPECT_EQ(again.DialEdit1()->Value(), pixels);
        EXPECT_EQ(again.MemoFont().pixelSize(), pixels);
    }
    // Points edited by hand win over a height that no longer agrees with them.
    {
        TKeyWriter w(TFormInputText::SettingsKey);
        w.Integer(QStringLiteral("FontSize"), 24);
    }
    EXPECT_EQ(TFormInputText(form.get()).DialEdit1()->Value(), 32);
    r.DeleteKey(TFormInputText::SettingsKey);

    // Without settings: Arial at 12 pixels.
    TFormInputText fresh(form.get());
    EXPECT_EQ(fresh.MemoFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(fresh.DialEdit1()->Value(), 12);
}

} // namespace
} // namespace gf::test
