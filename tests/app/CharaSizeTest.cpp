// The character size dialog's checks and messages.
#include "app/CharaSize.h"
#include "app/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace gf;

TEST(CharaSizeDialog, RefusesOutOfRangeAndNonNumbersAndKeepsOpen) {
    QStringList shown;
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
    for (const Case& c :
         {Case{"200", "16", size}, Case{"3", "16", size}, Case{"192", "3", grid},
          Case{"abc", "16", number}, Case{"32", "x1", number}, Case{"192", "4", QString()}}) {
        SCOPED_TRACE(c.width);
        shown.clear();
        TFormCharaSize d(nullptr);
        d.show();
        d.ComboBox1()->setEditText(QString::fromUtf8(c.width));
        d.ComboBox3()->setEditText(QString::fromUtf8(c.gridWidth));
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
            EXPECT_EQ(d.CharaWidth, 32);
        }
    }
    SetMessageBoxHook({});
}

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
