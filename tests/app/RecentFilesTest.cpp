// The recent file list: order and limit, exact path comparison, the stored form under
// "Recent File List", the menu items it drives, and the shortening of long paths.
#include "app/RecentFiles.h"

#include "platform/MouseCapture.h"
#include "platform/Registry.h"
#include "platform/TempRegistry.h"

#include <QAction>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace gf {
namespace {

// Gives every character a width of one, so in these tests a width is just a string length and each
// expected step can be checked against its own length.
int CharCount(const QString& text) {
    return int(text.size());
}

// The path is 38 characters long, and the first step, "/.../ann/Graphics/Game/Chara/hero.bmp", is
// 37. A width of 37 gives that step, and so does 38 - 1. At the other end, ".../hero.bmp" (12)
// gives way to "hero.bmp" (8) once the width drops below 12.
TEST(ShortenPathTest, CutsOneLeadingFolderPerStepUntilTheTextFits) {
    const QString path = QStringLiteral("/home/ann/Graphics/Game/Chara/hero.bmp");
    // Every step of the shortening, longest first; each is the answer for a width of its own
    // length (the first that fits) and for any width between it and the step before.
    const QStringList steps = {
        path,
        QStringLiteral("/.../ann/Graphics/Game/Chara/hero.bmp"),
        QStringLiteral("/.../Graphics/Game/Chara/hero.bmp"),
        QStringLiteral("/.../Game/Chara/hero.bmp"),
        QStringLiteral("/.../Chara/hero.bmp"),
        QStringLiteral("/.../hero.bmp"),
        QStringLiteral(".../hero.bmp"),
        QStringLiteral("hero.bmp"),
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const int width = CharCount(steps[i]);
        EXPECT_EQ(ShortenPath(path, width, CharCount), steps[i]) << width;
        if (i > 0) {
            // A width one below the previous step's length rules that step out, so the next
            // shorter step must answer. This checks every width in the gap as well as the exact
            // lengths.
            EXPECT_EQ(ShortenPath(path, CharCount(steps[i - 1]) - 1, CharCount), steps[i]) << width;
        }
    }
    // The file name is never cut, however narrow the room.
    EXPECT_EQ(ShortenPath(path, 0, CharCount), QStringLiteral("hero.bmp"));
    // Any width of at least 38 leaves the path whole.
    EXPECT_EQ(ShortenPath(path, 1000, CharCount), path);
}

// Worked lengths: "abcdef/g/c.bmp" is 14. At width 13 the answer is ".../g/c.bmp" (11). At 10 that
// is too long, so it becomes ".../c.bmp" (9). At 8 even that fails, leaving "c.bmp". A "..."
// folder in the path itself is cut like any other, and "/" yields an empty name.
TEST(ShortenPathTest, OtherShapesOfPath) {
    struct Case {
        const char* path;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        // Relative paths have no leading "/" to keep; a step may even lengthen the text.
        {"abcdef/g/c.bmp", 14, "abcdef/g/c.bmp"},
        {"abcdef/g/c.bmp", 13, ".../g/c.bmp"},
        {"abcdef/g/c.bmp", 10, ".../c.bmp"},
        {"abcdef/g/c.bmp", 8, "c.bmp"},
        {"ab/cd/e.bmp", 10, ".../e.bmp"}, // through ".../cd/e.bmp", longer than the path
        // A folder whose name starts with "." is cut like any other.
        {"/home/.config/app/x.bmp", 22, "/.../.config/app/x.bmp"},
        {"/home/.config/app/x.bmp", 21, "/.../app/x.bmp"},
        {"/.a/b/c/x.bmp", 12, "/.../c/x.bmp"},
        {"/.../x/y.bmp", 11, "/.../y.bmp"},
        {"/hero.bmp", 8, "hero.bmp"},
        {"hero.bmp", 0, "hero.bmp"},
        {"/", 0, ""},
        {"//x", 0, "x"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        const QString expected = QString::fromUtf8(c.expected);
        // The message names both the path and the width, so a failing case shows which row of the
        // table it came from.
        EXPECT_EQ(ShortenPath(path, c.width, CharCount), expected) << c.path << " @" << c.width;
    }
}

// Builds a history over one separator and four item actions. The actions are owned here, and the
// history only gets raw pointers to them.
class RecentFilesTest : public ::testing::Test {
protected:
    RecentFilesTest() {
        separator_ = std::make_unique<QAction>();
        separator_->setSeparator(true);
        for (auto& action : actions_)
            action = std::make_unique<QAction>();
        history_ = std::make_unique<TOpenFileHistory>(
            separator_.get(), std::array<QAction*, 4>{actions_[0].get(), actions_[1].get(),
                                                      actions_[2].get(), actions_[3].get()});
    }

    // Opens "Recent File List" with the create flag set and hands the open registry to fill. If
    // the key can't be opened, the fatal assertion returns from this helper only, and fill never
    // runs.
    void StoreValues(const std::function<void(TRegistry&)>& fill) {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Recent File List"), true));
        fill(registry);
    }

    // Declared first, so it is constructed before the history and destroyed after it.
    test::TempRegistry store_;
    std::unique_ptr<QAction> separator_;
    std::array<std::unique_ptr<QAction>, 4> actions_;
    // Held by pointer so the constructor can create it after the separator and actions it is
    // given.
    std::unique_ptr<TOpenFileHistory> history_;
};

// Five adds against a limit of four: "/p/1.bmp", the oldest, falls off. Indexes outside 0..3 read
// back as an empty string.
TEST_F(RecentFilesTest, KeepsTheFourNewestFilesNewestFirst) {
    for (const char* path : {"/p/1.bmp", "/p/2.bmp", "/p/3.bmp", "/p/4.bmp", "/p/5.bmp"})
        history_->AddFile(QString::fromLatin1(path));
    EXPECT_EQ(history_->Files(), (QStringList{"/p/5.bmp", "/p/4.bmp", "/p/3.bmp", "/p/2.bmp"}));
    EXPECT_EQ(history_->GetFile(0), QStringLiteral("/p/5.bmp"));
    EXPECT_EQ(history_->GetFile(3), QStringLiteral("/p/2.bmp"));
    EXPECT_EQ(history_->GetFile(4), QString());
    EXPECT_EQ(history_->GetFile(-1), QString());

    // Opening a listed file again moves it to the top without a second entry.
    history_->AddFile(QStringLiteral("/p/3.bmp"));
    EXPECT_EQ(history_->Files(), (QStringList{"/p/3.bmp", "/p/5.bmp", "/p/4.bmp", "/p/2.bmp"}));
    // Adding the file already at the top changes nothing: the count stays at four.
    history_->AddFile(QStringLiteral("/p/3.bmp"));
    EXPECT_EQ(history_->Count(), 4);
    EXPECT_EQ(history_->GetFile(0), QStringLiteral("/p/3.bmp"));
}

TEST_F(RecentFilesTest, PathsDifferingOnlyInLetterCaseAreDifferentFiles) {
    history_->AddFile(QStringLiteral("/p/Hero.bmp"));
    history_->AddFile(QStringLiteral("/p/hero.bmp"));
    EXPECT_EQ(history_->Files(), (QStringList{"/p/hero.bmp", "/p/Hero.bmp"}));
    // Comparison is exact, so the upper-case spelling matches neither entry and nothing is
    // removed.
    history_->RemoveFile(QStringLiteral("/P/HERO.BMP"));
    EXPECT_EQ(history_->Count(), 2);
    history_->RemoveFile(QStringLiteral("/p/Hero.bmp"));
    EXPECT_EQ(history_->Files(), QStringList{"/p/hero.bmp"});
}

// File2 and File4 hold empty strings. Loading skips them, and saving writes the two survivors into
// File1 and File2, with empty strings in the rest.
TEST_F(RecentFilesTest, LoadSkipsEmptyEntriesAndSaveCompactsThem) {
    StoreValues([](TRegistry& r) {
        r.WriteString(QStringLiteral("File1"), QStringLiteral("/p/a.bmp"));
        r.WriteString(QStringLiteral("File2"), QString());
        r.WriteString(QStringLiteral("File3"), QStringLiteral("/p/b.bmp"));
        r.WriteString(QStringLiteral("File4"), QString());
    });
    history_->LoadHistory();
    EXPECT_EQ(history_->Files(), (QStringList{"/p/a.bmp", "/p/b.bmp"}));

    history_->SaveHistory();
    store_.Reload();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Recent File List"), false));
    const char* expected[] = {"/p/a.bmp", "/p/b.bmp", "", ""};
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("File%1").arg(i + 1);
        // Each of the four names must come back as a string value, the empty ones included, not
        // just a string read of whatever is there.
        ASSERT_EQ(registry.GetDataType(name), TRegDataType::String) << i;
        EXPECT_EQ(registry.ReadString(name), QString::fromLatin1(expected[i])) << i;
    }
}

// Each case starts from a deleted key, so values from the previous case can't leak in. Only File3
// present gives {"/p/c"}. An integer at File2 stops the reading there, so File3 is never reached.
// Of File1 to File5, only the first four are read.
TEST_F(RecentFilesTest, LoadFollowsTheKeyStyleReadingRules) {
    struct Case {
        const char* what;
        std::function<void(TRegistry&)> fill;
        QStringList expected;
    };
    const Case cases[] = {
        {"missing values read as empty",
         [](TRegistry& r) { r.WriteString(QStringLiteral("File3"), QStringLiteral("/p/c")); },
         {"/p/c"}},
        {"a number ends the reading",
         [](TRegistry& r) {
             r.WriteString(QStringLiteral("File1"), QStringLiteral("/p/a"));
             r.WriteInteger(QStringLiteral("File2"), 5);
             r.WriteString(QStringLiteral("File3"), QStringLiteral("/p/c"));
         },
         {"/p/a"}},
        {"only four values count",
         [](TRegistry& r) {
             for (int i = 1; i <= 5; ++i)
                 r.WriteString(QStringLiteral("File%1").arg(i), QStringLiteral("/p/%1").arg(i));
         },
         {"/p/1", "/p/2", "/p/3", "/p/4"}},
    };
    for (const Case& c : cases) {
        TRegistry().DeleteKey(QStringLiteral("Recent File List"));
        StoreValues(c.fill);
        // An entry added just before loading must vanish, showing that LoadHistory replaces the
        // list rather than adding to it.
        history_->AddFile(QStringLiteral("/stale.bmp"));
        history_->LoadHistory();
        EXPECT_EQ(history_->Files(), c.expected) << c.what;
    }

    // No key: the list is empty and the key is not created by reading.
    TRegistry().DeleteKey(QStringLiteral("Recent File List"));
    history_->AddFile(QStringLiteral("/stale.bmp"));
    history_->LoadHistory();
    EXPECT_TRUE(history_->Files().isEmpty());
    // Reading alone must not create the key when it is absent.
    EXPECT_FALSE(TRegistry().KeyExists(QStringLiteral("Recent File List")));
}

TEST_F(RecentFilesTest, MenuShowsOneItemPerEntryBehindASeparator) {
    // Each action carries its slot index as data, set by the history's constructor.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(actions_[k]->data().toInt(), k);

    history_->LoadHistory(); // nothing stored
    EXPECT_FALSE(separator_->isVisible());
    for (const auto& action : actions_)
        EXPECT_FALSE(action->isVisible());

    history_->AddFile(QStringLiteral("/p/b.bmp"));
    // Newest first, so "R&D" takes slot 0 and the accelerator "&1". Its "&" is doubled so the menu
    // shows it instead of treating it as an accelerator.
    history_->AddFile(QStringLiteral("/p/R&D.bmp"));
    EXPECT_TRUE(separator_->isVisible());
    EXPECT_TRUE(actions_[0]->isVisible());
    EXPECT_TRUE(actions_[1]->isVisible());
    EXPECT_FALSE(actions_[2]->isVisible());
    EXPECT_FALSE(actions_[3]->isVisible());
    // The digit is the accelerator; an "&" of the path shows as itself.
    EXPECT_EQ(actions_[0]->text(), QStringLiteral("&1 /p/R&&D.bmp"));
    EXPECT_EQ(actions_[1]->text(), QStringLiteral("&2 /p/b.bmp"));

    history_->RemoveFile(QStringLiteral("/p/R&D.bmp"));
    history_->RemoveFile(QStringLiteral("/p/b.bmp"));
    // With the list empty again, the separator hides along with the items.
    EXPECT_FALSE(separator_->isVisible());
    EXPECT_FALSE(actions_[0]->isVisible());
}

// Only slot 0 is given, so the other slots are null. Forty folders at a 12-pixel font are far
// wider than 200 pixels, which forces shortening by the owner's font metrics.
TEST_F(RecentFilesTest, LongPathsAreShortenedToTwoHundredPixelsOfTheOwnersFont) {
    QWidget owner;
    QFont font = owner.font();
    font.setPixelSize(12);
    owner.setFont(font);
    TOpenFileHistory history(nullptr, {actions_[0].get(), nullptr, nullptr, nullptr}, &owner);
    const QString name = QStringLiteral("hero.bmp");
    QString path;
    for (int i = 0; i < 40; ++i)
        path += QStringLiteral("/folder%1").arg(i);
    path += u'/' + name;
    history.AddFile(path);
    const QString caption = actions_[0]->text();
    ASSERT_TRUE(caption.startsWith(QStringLiteral("&1 "))) << caption.toStdString();
    const QString shown = caption.mid(3);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/.../"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u'/' + name)) << shown.toStdString();
    // Dropping "/..." (four characters) must leave a tail of the real path, so the folders kept
    // are the trailing ones, whole.
    EXPECT_TRUE(path.endsWith(shown.mid(4))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown), 200);
}

TEST_F(RecentFilesTest, ChoosingAnItemAsksForItsFileUnlessADragIsGoingOn) {
    history_->AddFile(QStringLiteral("/p/a.bmp"));
    history_->AddFile(QStringLiteral("/p/b.bmp"));
    QSignalSpy chosen(history_.get(), &TOpenFileHistory::FileChosen);
    // Slot 1 holds "/p/a.bmp", because "/p/b.bmp" was added last and sits in slot 0.
    actions_[1]->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("/p/a.bmp"));

    QWidget dragging;
    dragging.show();
    // While a widget holds the mouse capture, triggering an item emits nothing, so the count stays
    // at one.
    MouseCapture::Set(&dragging);
    actions_[0]->trigger();
    MouseCapture::Release(&dragging);
    EXPECT_EQ(chosen.count(), 1);
}

} // namespace
} // namespace gf
