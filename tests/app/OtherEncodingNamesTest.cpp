// Names whose bytes are not UTF-8 (a file "spr\xe9.bmp" from an old Latin-1 system) are listed
// by the Open, Save and palette dialogs, and the one chosen opens with its bytes intact.
#include "platform/OtherEncodingNames.h"
#include "app/EditorFixture.h"
#include "platform/FileNames.h"

#include <QFileDialog>
#include <QListWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace gf;
using namespace gf::test;

namespace {

const std::string Latin1Sprite = "spr\xe9.bmp";
const std::string Latin1Palette = "pal\xe9.act";

// Waits for the next modal file dialog, checks its list of names in another encoding, and
// chooses the first with the Enter key. listed gets what the list showed.
void ChooseOtherEncodingName(QStringList& listed) {
    QTimer::singleShot(0, [&listed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("OtherEncodingNames"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        if (list->count() == 0) {
            dialog->reject();
            return;
        }
        EXPECT_TRUE(list->isVisibleTo(dialog));
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Return);
    });
}

class OtherEncodingNames : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        IndexedBitmap picture(6, 5, 8);
        picture.Row(3)[2] = 9;
        TDvDIB dib;
        dib.Assign(picture);
        dib.SaveToFile(dir.File(Latin1Sprite));
        dib.SaveToFile(dir.File("plain.bmp"));
        WriteFileBytes(dir.File(Latin1Palette), std::vector<std::uint8_t>(768, 3));
        WriteFileBytes(dir.File("note\xe9.txt"), {1});
        ::mkdir(dir.File("folder\xe9.bmp").c_str(), 0700); // a folder is no file to choose
    }
    QString Folder() const { return QString::fromStdString(dir.File("")); }
};

} // namespace

TEST_F(OtherEncodingNames, FolderListingKeepsTheBytesAndFollowsTheFilter) {
    const auto bytesOf = [](const QStringList& paths) {
        std::vector<std::string> out;
        for (const QString& p : paths)
            out.push_back(FileNameBytes(p));
        return out;
    };
    EXPECT_EQ(bytesOf(TOtherEncodingNames::InFolder(Folder(), {QStringLiteral("*.BMP")})),
              std::vector<std::string>{dir.File(Latin1Sprite)});
    EXPECT_EQ(bytesOf(TOtherEncodingNames::InFolder(Folder(), {QStringLiteral("*")})),
              (std::vector<std::string>{dir.File("note\xe9.txt"), dir.File(Latin1Palette),
                                        dir.File(Latin1Sprite)}));
    EXPECT_TRUE(TOtherEncodingNames::InFolder(Folder(), {QStringLiteral("*.png")}).isEmpty());
}

TEST_F(OtherEncodingNames, EachFileDialogListsAndReturnsTheName) {
    const QString sprite = FileNameFromBytes(dir.File(Latin1Sprite));
    const QString palette = FileNameFromBytes(dir.File(Latin1Palette));
    const QString shownSprite = DisplayFileName(FileNameFromBytes(Latin1Sprite));
    TFileDialogs dialogs;
    struct Case {
        const char* what;
        std::function<QString()> run;
        QString shown, chosen;
    };
    const Case cases[] = {
        {"open",
         [&] {
             return dialogs.GetOpenFileNames(form.get(), Folder() + QStringLiteral("plain.bmp"))
                 .value(0);
         },
         shownSprite, sprite},
        {"save as",
         [&] {
             int filter = 1;
             return dialogs.GetSaveFileName(form.get(), Folder(), filter);
         },
         shownSprite, sprite},
        {"save palette",
         [&] { return dialogs.GetPaletteSaveFileName(form.get(), Folder() + "x.act"); },
         DisplayFileName(FileNameFromBytes(Latin1Palette)), palette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList listed;
        ChooseOtherEncodingName(listed);
        const QString chosen = c.run();
        EXPECT_EQ(listed, QStringList{c.shown});
        EXPECT_EQ(FileNameBytes(chosen), FileNameBytes(c.chosen));
    }
}

// The whole way: File > Open, the name chosen in the list, the picture open as a document.
TEST_F(OtherEncodingNames, OpenCommandOpensTheChosenFile) {
    RecordMessages(QMessageBox::Ok);
    form->FileDialogs = std::make_unique<TFileDialogs>();
    OpenCanvas(IndexedBitmap(3, 3, 8), "plain.bmp"); // Open starts in this folder
    QStringList listed;
    ChooseOtherEncodingName(listed);
    form->Action(Command::FileOpen)->trigger();
    EXPECT_EQ(listed, QStringList{DisplayFileName(FileNameFromBytes(Latin1Sprite))});
    ASSERT_EQ(form->Documents().size(), 2) << messages.join(u'\n').toStdString();
    TChildForm* doc = form->ActiveDocument();
    EXPECT_EQ(FileNameBytes(doc->FileName()), dir.File(Latin1Sprite));
    EXPECT_EQ(doc->Doc.Image.Width(), 6);
    EXPECT_TRUE(messages.isEmpty());
}
