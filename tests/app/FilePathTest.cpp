// The editor's file path: names whose bytes are not UTF-8, and what it shows when a read or a
// save fails for a known cause.
#include "EditorFixture.h"

#include "app/RecentFiles.h"
#include "formats/ImageIO.h"
#include "platform/FileNames.h"

#include <QAction>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace gf;
using namespace gf::test;
namespace fs = std::filesystem;

namespace {

class FilePathTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // From here on every message box is answered Ok and its text is collected in messages,
        // which each test below compares with the texts it expects.
        RecordMessages(QMessageBox::Ok);
    }
};

// A tmpfs mounted for the test's lifetime, with the given options.
class Tmpfs {
public:
    Tmpfs(const fs::path& where, const char* options) : where_(where) {
        fs::create_directories(where_);
        // Mounting needs privileges the test may not have; a failed mount only leaves mounted_
        // false, and the test that uses it checks Mounted() and skips.
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options) == 0;
    }
    ~Tmpfs() {
        // Only a mount this object made is undone; MNT_DETACH detaches it even while files on it
        // are still open.
        if (mounted_)
            ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    // Remounts the same tmpfs read-only in place. It is called last, because nothing can be
    // created on that mount afterwards.
    void MakeReadOnly() {
        ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    }

private:
    fs::path where_;
    bool mounted_ = false;
};

} // namespace

TEST_F(FilePathTest, ANameThatIsNotUtf8OpensSavesAndIsListedInRecentFiles) {
    // The bytes \xe9 and \xff make the name invalid as UTF-8, so bytes holds the raw path as the
    // file system sees it.
    const std::string bytes = dir.File("h\xe9ros\xff.bmp");
    IndexedBitmap picture = PatternBitmap(6, 5, 40);
    WriteImageFile(picture, bytes, SaveFormat::Bmp8);
    // The editor is given the QString that FileNameFromBytes makes; every later name check
    // compares with this value, not with a decoding of its own.
    const QString name = FileNameFromBytes(bytes);
    TChildForm* doc = form->LoadImageFile(nullptr, name);
    ASSERT_NE(doc, nullptr) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(doc->FileName(), name);
    // The undecodable bytes show as U+FFFD in the title, while the file is still found by its real
    // bytes.
    EXPECT_TRUE(doc->windowTitle().contains(QChar(QChar::ReplacementCharacter)));

    PokePixel(form->Session(), doc->DocumentID(), 0, 0, 33);
    form->Session().SetModified(doc->DocumentID(), true);
    form->FileSave();
    EXPECT_FALSE(doc->Doc.Modified);
    // Reading by the raw bytes gives back index 33, so the save wrote to the very file that was
    // opened.
    EXPECT_EQ(ReadImageFile(bytes).Bitmap.Row(0)[0], 33);
    EXPECT_EQ(fs::directory_iterator(dir.Path())->path().string(), bytes); // no second file

    // Listed with replacement characters, stored and read back exactly, and it opens from there.
    EXPECT_EQ(form->FileHistory().Files().first(), name);
    form->FileHistory().SaveHistory();
    form->FileHistory().LoadHistory();
    ASSERT_EQ(form->FileHistory().Files().first(), name);
    // Only the caption's end is checked, since a number prefix such as "&1 " comes first; the
    // literal is the name with each bad byte replaced by U+FFFD encoded in UTF-8.
    const QString caption = form->Action(Command::RecentFile1)->text();
    EXPECT_TRUE(caption.endsWith(QString::fromUtf8("h\xef\xbf\xbdros\xef\xbf\xbd.bmp")))
        << caption.toStdString();
    const auto count = form->Documents().size();
    // Triggering the entry opens the same file again in a new window, so the count grows by one
    // and no message appears.
    form->Action(Command::RecentFile1)->trigger();
    EXPECT_EQ(form->Documents().size(), count + 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(FilePathTest, KnownReadFailuresAreToldAsSuch) {
    // A named pipe with an image extension; the first load must refuse it as not a regular file.
    ASSERT_EQ(::mkfifo(dir.File("pipe.bmp").c_str(), 0666), 0);
    IndexedBitmap picture = PatternBitmap(30, 20, 40);
    WriteImageFile(picture, dir.File("cut.bmp"), SaveFormat::Bmp8);
    // Cutting the 30 x 20 bitmap's file to 1500 bytes keeps its header but drops pixel data, which
    // the loader reports as truncated.
    fs::resize_file(dir.File("cut.bmp"), 1500);
    // A hundred 'x' bytes match no known header, which gives the generic unreadable-file text.
    WriteFileBytes(dir.File("junk.bmp"), std::vector<std::uint8_t>(100, 'x'));
    EXPECT_EQ(form->LoadImageFile(nullptr, QString::fromStdString(dir.File("pipe.bmp"))), nullptr);
    EXPECT_EQ(form->LoadImageFile(nullptr, QString::fromStdString(dir.File("cut.bmp"))), nullptr);
    EXPECT_EQ(form->LoadImageFile(nullptr, QString::fromStdString(dir.File("junk.bmp"))), nullptr);
    // Each load shows its own box, so the three texts arrive in call order.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("'pipe.bmp' is not a regular file"),
                                     QStringLiteral("'cut.bmp' is truncated"),
                                     QStringLiteral("File 'junk.bmp' is not effective...")}));
    EXPECT_TRUE(form->Documents().isEmpty());
}

TEST_F(FilePathTest, AFailedSixteenColourSaveLeavesTheDocumentAsItWas) {
    // Two 64k tmpfs mounts: one is filled to the last byte and one is made read-only, so the two
    // saves fail with different errors.
    Tmpfs full(dir.Path() / "full", "size=64k");
    Tmpfs readOnly(dir.Path() / "ro", "size=64k");
    if (!full.Mounted() || !readOnly.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    // Writes 4096-byte blocks, flushing each, until a write comes up short or a flush fails;
    // flushing makes the full device show up now rather than at fclose. The file is kept so the
    // mount stays full.
    if (std::FILE* filler = std::fopen(dir.File("full/filler").c_str(), "wb")) {
        const std::vector<char> block(4096, 1);
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    readOnly.MakeReadOnly();

    // 200 colours are more than 16, so a save that reduces to 16 colours must change pixels; the
    // snapshots below catch any such change left behind by a failed save.
    TChildForm* doc = OpenCanvas(PatternBitmap(64, 48, 200), "wide.bmp");
    ASSERT_NE(doc, nullptr);
    form->Session().SetSaveFormat(doc->DocumentID(), true, doc->Doc.PngFewestBits);
    form->Session().SetModified(doc->DocumentID(), true);
    const auto rows = BitmapRows(doc->Doc.Image);
    const auto table = doc->Doc.Image.ColorTable();
    const auto palette = doc->Doc.LogPalette.Entries;
    struct Case {
        const char* file;
        QString message;
    };
    const Case cases[] = {
        {"full/wide.bmp", QStringLiteral("Writing 'wide.bmp' failed: no space left on device")},
        {"ro/wide.bmp", QStringLiteral("Writing  'wide.bmp' Failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages.clear();
        // A full device is reported with its cause; a read-only one only with the generic writing
        // text.
        EXPECT_FALSE(form->SaveImageFile(*doc, QString::fromStdString(dir.File(c.file))));
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(BitmapRows(doc->Doc.Image), rows);
        EXPECT_TRUE(doc->Doc.Image.ColorTable() == table);
        EXPECT_TRUE(doc->Doc.LogPalette.Entries == palette);
        EXPECT_TRUE(doc->Doc.Modified);
    }
    // Nothing to undo: the document never changed.
    form->UpdateActions();
    // Undo stays off because neither failed save pushed a change.
    EXPECT_FALSE(form->Action(Command::EditUndo)->isEnabled());
    // A save that works reduces it, as an undoable change.
    messages.clear();
    EXPECT_TRUE(form->SaveImageFile(*doc, QString::fromStdString(dir.File("ok.bmp"))));
    EXPECT_NE(BitmapRows(doc->Doc.Image), rows);
    form->UpdateActions();
    // Undo restores the rows captured before any save.
    form->Action(Command::EditUndo)->trigger();
    EXPECT_EQ(BitmapRows(doc->Doc.Image), rows);
}
