// The character size dialog's checks and messages.
#include "app/CharaSize.h"
#include "app/FormHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace gf;

// A fresh dialog is built for each case, so nothing typed in one case carries into the next; every
// refusal shows one message and leaves the dialog open.
TEST(CharaSizeDialog, RefusesOutOfRangeAndNonNumbersAndKeepsOpen) {
    QStringList shown;
    // Message boxes are collected instead of shown and answered with Ok, so a refusal does not
    // block the test.
    SetMessageBoxHook([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        shown.append(text);
        return QMessageBox::Ok;
    });
    const QString size = QStringLiteral("キャラクタ基本サイズは4～192の範囲で入力してください。");
    const QString grid =
        QStringLiteral("サブグリッドのステップ数は4～192の範囲で入力してください。");
    const QString number = QStringLiteral("入力された値は数値ではありません。");
    struct Case {
        const char *width, *gridWidth;
        QString message; // empty: accepted
    };
    // Widths 200 and 3 fall outside 4 to 192, grid step 3 is below 4, and "abc" and "x1" are not
    // numbers; only 192 with 4 is accepted.
    for (const Case& c :
         {Case{"200", "16", size}, Case{"3", "16", size}, Case{"192", "3", grid},
          Case{"abc", "16", number}, Case{"32", "x1", number}, Case{"192", "4", QString()}}) {
        SCOPED_TRACE(c.width);
        shown.clear();
        TFormCharaSize d(nullptr);
        d.show();
        d.ComboBox1()->setEditText(QString::fromUtf8(c.width));
        d.ComboBox3()->setEditText(QString::fromUtf8(c.gridWidth));
        // In the accepted case the checked box reads back as CharaZoom 2.
        d.CheckBox1()->setChecked(true);
        d.ButtonOk()->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(d.CharaWidth, 192);
            EXPECT_EQ(d.GridWidth, 4);
            EXPECT_EQ(d.CharaZoom, 2);
        } else {
            EXPECT_EQ(shown, QStringList{c.message});
            EXPECT_TRUE(d.isVisible()); // stays open
            // A refused entry writes nothing back: the width stays 32 instead of taking the typed
            // value.
            EXPECT_EQ(d.CharaWidth, 32);
        }
    }
    // The hook captures shown by reference, so it is removed before shown goes out of scope.
    SetMessageBoxHook({});
}

// Fields set before show() appear in the controls once the dialog is shown.
TEST(CharaSizeDialog, ShowsItsFields) {
    TFormCharaSize d(nullptr);
    d.CharaWidth = 48;
    d.GridHeight = 12;
    d.CharaZoom = 2;
    d.CursorNormal = true;
    d.show();
    EXPECT_EQ(d.ComboBox1()->currentText(), QStringLiteral("48"));
    EXPECT_EQ(d.ComboBox4()->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(d.CheckBox1()->isChecked());
    EXPECT_FALSE(d.CheckBox2()->isChecked());
    EXPECT_TRUE(d.CheckBox3()->isChecked());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("The size of the character"));
}

// Typed sizes are read as typed: the lists hold 128 and 32, yet 12 stays 12 and 3 stays 3.
TEST(CharaSizeDialog, TypedSizesAreNotCompletedFromTheList) {
    QStringList shown;
    SetMessageBoxHook([&](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
        shown.append(text);
        return QMessageBox::Ok;
    });
    struct Case {
        int combo;
        const char* typed;
        QString message;
    };
    // combo picks ComboBox1 to ComboBox4, which are read back as CharaWidth, CharaHeight,
    // GridWidth and GridHeight, in that order.
    const Case cases[] = {
        {0, "12", QString()},
        {2, "3", QStringLiteral("サブグリッドのステップ数は4～192の範囲で入力してください。")},
        {1, "19", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        shown.clear();
        TFormCharaSize d(nullptr);
        d.show();
        QComboBox* combos[] = {d.ComboBox1(), d.ComboBox2(), d.ComboBox3(), d.ComboBox4()};
        QComboBox* combo = combos[c.combo];
        // Completion acts only in the focused entry of the active window, as for a user.
        QApplication::setActiveWindow(&d);
        combo->setFocus();
        QApplication::processEvents();
        // Selecting all makes the typed keys replace the current text instead of adding to it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.typed));
        // Tab leaves the entry, where a completion could still change the text, so the text is
        // checked both before and after it.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.typed));
        d.ButtonOk()->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            const int read[] = {d.CharaWidth, d.CharaHeight, d.GridWidth, d.GridHeight};
            // For example, combo 0 typed "12" must give CharaWidth 12, not a longer value from the
            // list.
            EXPECT_EQ(read[c.combo], QString::fromUtf8(c.typed).toInt());
        } else {
            EXPECT_EQ(shown, QStringList{c.message});
        }
    }
    SetMessageBoxHook({});
}
