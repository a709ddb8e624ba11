// The animation model: frame texts, the frame list, settings, frame rendering, playback zoom and
// the export names.
#include "animation/AnimationSettings.h"
#include "animation/FrameExport.h"
#include "animation/FrameList.h"
#include "animation/FrameRender.h"
#include "bitmap/PixelOps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace gf;
using namespace gf::test;

namespace {

// The fixed layout puts the X field at characters 4..6, the Y field at 12..14 and the wait at
// 17..20, each right-aligned in blanks, 23 characters in all.
TEST(FrameText, NewFrameHasFixedPositions) {
    const std::string text = FormatFrameText({2, 0}, 200);
    EXPECT_EQ(text, "(X =  2, Y =  0)  200ms");
    EXPECT_EQ(text.size(), 23u);
    EXPECT_EQ(text.substr(4, 3), "  2");
    EXPECT_EQ(text.substr(12, 3), "  0");
    EXPECT_EQ(text.substr(17, 4), " 200");
    EXPECT_EQ(ParseFrameCell(text), (Point{2, 0}));
    EXPECT_EQ(ParseFrameWait(text), 200);
}

TEST(FrameText, ParsesOnlyTheFixedFields) {
    struct Case {
        std::string Text;
        Point Cell;
        int Wait;
    };
    // Each field parses on its own: a broken cell field still yields the wait, a broken wait still
    // yields the cell, and a negative number inside a field is read as it stands.
    const Case cases[] = {
        {"(X =999, Y =999) 9999ms", {999, 999}, 9999},
        {"(X =  1, Y =  3)", {1, 3}, UnparsedFrameWait}, // the older form
        {"(X = -1, Y =  3)   50ms", {-1, 3}, 50},
        {"", NoFrameCell, UnparsedFrameWait},
        {"garbage", NoFrameCell, UnparsedFrameWait},
        {"(X = 1a, Y =  3)  100ms", NoFrameCell, 100},
        {"(X =  1, Y = 3 )  100ms", NoFrameCell, 100}, // no trailing blanks in a number
        {"(X =  1, Y =  3)  1x0ms", {1, 3}, UnparsedFrameWait},
        {"(X =   , Y =  3)  100ms", NoFrameCell, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseFrameCell(c.Text), c.Cell);
        EXPECT_EQ(ParseFrameWait(c.Text), c.Wait);
    }
}

TEST(FrameText, OlderFormGainsTheWait) {
    const std::string old = "(X =  1, Y =  3)";
    // The older form is the 16-character text without the wait.
    ASSERT_EQ(old.size(), OldFrameTextLength);
    const std::string upgraded = UpgradeFrameText(old, 350);
    EXPECT_EQ(upgraded, "(X =  1, Y =  3)  350ms");
    EXPECT_EQ(ParseFrameCell(upgraded), (Point{1, 3}));
    EXPECT_EQ(ParseFrameWait(upgraded), 350);
    // Texts that already carry a wait, or have another length, come back unchanged.
    EXPECT_EQ(UpgradeFrameText("(X =  1, Y =  3)  100ms", 350), "(X =  1, Y =  3)  100ms");
    EXPECT_EQ(UpgradeFrameText("short", 350), "short");
}

TEST(FrameList, AddingMovesTheSelectionToTheNewFrame) {
    TFrameList list;
    // Indexes outside the list give the same no-frame values as text that cannot be parsed.
    EXPECT_EQ(list.FrameCell(0), NoFrameCell);
    EXPECT_EQ(list.FrameWait(-1), UnparsedFrameWait);
    ASSERT_TRUE(list.AddFrame({0, 0}, 100));
    ASSERT_TRUE(list.AddFrame({1, 0}, 150));
    EXPECT_EQ(list.Current(), 1);
    EXPECT_FALSE(list.Selected(0));
    EXPECT_TRUE(list.Selected(1));
    EXPECT_EQ(list.FrameCell(1), (Point{1, 0}));
    EXPECT_EQ(list.FrameWait(1), 150);
    // Cells the three-character fields cannot hold are refused rather than garbled; 999 is the
    // last they hold, on either axis.
    struct Case {
        Point Cell;
        bool Taken;
    };
    for (const Case c : {Case{{999, 0}, true}, Case{{0, 999}, true}, Case{{999, 999}, true},
                         Case{{1000, 0}, false}, Case{{0, 1000}, false}, Case{{-1, 0}, false},
                         Case{{0, -1}, false}}) {
        SCOPED_TRACE(testing::Message() << c.Cell.X << "," << c.Cell.Y);
        // The list keeps growing across the cases, so the count is taken afresh before each add.
        const int before = list.Count();
        EXPECT_EQ(list.AddFrame(c.Cell, 100), c.Taken);
        EXPECT_EQ(list.Count(), before + (c.Taken ? 1 : 0));
        if (c.Taken) {
            EXPECT_EQ(list.FrameCell(list.Count() - 1), c.Cell);
        }
    }
}

TEST(FrameList, WaitRewritesExactlyTheSelectedFrames) {
    TFrameList list;
    for (int i = 0; i < 4; ++i)
        list.AddFrame({i, i + 1}, 200);
    for (int i = 0; i < 4; ++i)
        list.SetSelected(i, i == 1 || i == 3);
    // Only the waits of frames 1 and 3 change; their cells stay as they were.
    list.SetWaitOfSelected(455);
    const int expected[] = {200, 455, 200, 455};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.FrameWait(i), expected[i]) << i;
        EXPECT_EQ(list.FrameCell(i), (Point{i, i + 1})) << i;
    }
    EXPECT_EQ(list.SelectedCount(), 2);
    EXPECT_EQ(list.FirstSelected(), 1);
}

TEST(FrameList, DeletingSelectedAndLast) {
    TFrameList list;
    for (int i = 0; i < 5; ++i)
        list.AddFrame({i, 0}, 100);
    for (int i = 0; i < 5; ++i)
        list.SetSelected(i, i == 0 || i == 2);
    // Frames 0 and 2 go, leaving the cells 1, 3 and 4; the current frame, the last one added at
    // index 4, now sits at index 2.
    list.DeleteSelected();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FrameCell(0), (Point{1, 0}));
    EXPECT_EQ(list.FrameCell(1), (Point{3, 0}));
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_EQ(list.Current(), 2);
    list.RemoveLast();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Current(), 1);
    list.Clear();
    list.RemoveLast(); // nothing left: nothing happens
    // Current is -1 while the list is empty.
    EXPECT_EQ(list.Current(), -1);
}

// A settings store in memory: integers and strings by name.
struct MemoryStore : IAnimationSettingsReader, IAnimationSettingsWriter {
    // What KeyExists reports; false stands for a store without the settings key.
    bool Present = true;
    std::map<std::string, int> Integers;
    std::map<std::string, std::string> Strings;
    // Each successful write counts this down; once it reaches zero every later write fails, which
    // tests how saving stops.
    int WritesLeft = 1000;

    bool KeyExists() const override { return Present; }
    bool ReadInteger(const std::string& name, int& value) override {
        auto it = Integers.find(name);
        if (it == Integers.end())
            return false;
        value = it->second;
        return true;
    }
    bool ReadString(const std::string& name, std::string& value) override {
        auto it = Strings.find(name);
        if (it == Strings.end())
            return false;
        value = it->second;
        return true;
    }
    bool WriteInteger(const std::string& name, int value) override {
        if (WritesLeft-- <= 0)
            return false;
        Integers[name] = value;
        // A name holds either an integer or a string, never both, so rewriting a name with the
        // other kind hides its old value from the other reader.
        Strings.erase(name);
        return true;
    }
    bool WriteString(const std::string& name, const std::string& value) override {
        if (WritesLeft-- <= 0)
            return false;
        Strings[name] = value;
        Integers.erase(name);
        return true;
    }
};

TEST(AnimationSettings, RoundTripAndStaleItems) {
    MemoryStore store;
    store.Strings["Items2"] = "(X =  9, Y =  9)  999ms"; // left from a longer earlier list
    TFrameList list;
    list.AddFrame({2, 0}, 200);
    list.AddFrame({1, 1}, 350);
    SaveAnimationSettings(store, 300, list, 3);
    EXPECT_EQ(store.Integers["ItemsCount"], 2);
    // Saving leaves Items2 in place, yet loading reads only ItemsCount items, so the stale item
    // never reaches the frames.
    EXPECT_EQ(store.Strings.count("Items2"), 1u);

    const TAnimationSettings s = LoadAnimationSettings(store);
    EXPECT_EQ(s.WaitTime, 300);
    EXPECT_EQ(s.PlaybackZoom, 3);
    ASSERT_EQ(s.Frames.Count(), 2);
    // Loading makes the last frame current and the only one selected.
    EXPECT_EQ(s.Frames.Items(), list.Items());
    EXPECT_EQ(s.Frames.Current(), 1);
    EXPECT_TRUE(s.Frames.Selected(1));
    EXPECT_FALSE(s.Frames.Selected(0));
}

TEST(AnimationSettings, ReadingStopsAtTheFirstBadValue) {
    struct Case {
        const char* Name;
        std::function<void(MemoryStore&)> Spoil;
        int Wait, Frames, Zoom;
    };
    // Every case starts from a saved wait of 300, three frames and zoom 2, so the expected values
    // show where reading stopped; for example, a missing Items1 keeps one frame and never reaches
    // ZoomSize, which stays at its default of 1.
    const Case cases[] = {
        {"no key", [](MemoryStore& m) { m.Present = false; }, 200, 0, 1},
        {"wait is text",
         [](MemoryStore& m) {
             m.Strings["WaitTime"] = "300";
             m.Integers.erase("WaitTime");
         },
         200, 0, 1},
        {"count missing", [](MemoryStore& m) { m.Integers.erase("ItemsCount"); }, 300, 0, 1},
        {"second item missing", [](MemoryStore& m) { m.Strings.erase("Items1"); }, 300, 1, 1},
        {"item is a number",
         [](MemoryStore& m) {
             m.Strings.erase("Items2");
             m.Integers["Items2"] = 5;
         },
         300, 2, 1},
        {"zoom missing", [](MemoryStore& m) { m.Integers.erase("ZoomSize"); }, 300, 3, 1},
        {"zoom 0", [](MemoryStore& m) { m.Integers["ZoomSize"] = 0; }, 300, 3, 1},
        {"zoom huge", [](MemoryStore& m) { m.Integers["ZoomSize"] = 1 << 30; }, 300, 3, 4},
        {"wait beyond the box", [](MemoryStore& m) { m.Integers["WaitTime"] = 5000; }, 1000, 3, 2},
        {"count beyond the items", [](MemoryStore& m) { m.Integers["ItemsCount"] = 1 << 30; }, 300,
         3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MemoryStore m;
        TFrameList list;
        for (int i = 0; i < 3; ++i)
            list.AddFrame({i, 0}, 100);
        SaveAnimationSettings(m, 300, list, 2);
        // Out-of-range values are clamped instead of stopping the read: a wait of 5000 loads as
        // 1000 and reading goes on to zoom 2, while a huge zoom loads as 4.
        c.Spoil(m);
        const TAnimationSettings s = LoadAnimationSettings(m);
        EXPECT_EQ(s.WaitTime, c.Wait);
        EXPECT_EQ(s.Frames.Count(), c.Frames);
        // An ItemsCount far beyond the stored items reads the three that are there, fails at
        // Items3 and so leaves the zoom at 1.
        EXPECT_EQ(s.PlaybackZoom, c.Zoom);
    }
}

TEST(AnimationSettings, GarbageAndOlderTextsLoad) {
    MemoryStore m;
    m.Integers = {{"WaitTime", 250}, {"ItemsCount", 3}, {"ZoomSize", 2}};
    // Texts that parse to no cell still load as frames, and the older form takes the stored
    // WaitTime of 250 as its wait.
    m.Strings = {{"Items0", "(X =  1, Y =  3)"}, {"Items1", "\x01\xff nonsense"}, {"Items2", ""}};
    const TAnimationSettings s = LoadAnimationSettings(m);
    ASSERT_EQ(s.Frames.Count(), 3);
    EXPECT_EQ(s.Frames.FrameCell(0), (Point{1, 3}));
    EXPECT_EQ(s.Frames.FrameWait(0), 250);
    for (int i : {1, 2}) {
        EXPECT_EQ(s.Frames.FrameCell(i), NoFrameCell);
        EXPECT_EQ(s.Frames.FrameWait(i), UnparsedFrameWait);
    }
}

TEST(AnimationSettings, WritingStopsAtTheFirstFailure) {
    MemoryStore m;
    m.WritesLeft = 3; // WaitTime, ItemsCount, Items0
    TFrameList list;
    list.AddFrame({0, 0}, 100);
    list.AddFrame({1, 0}, 100);
    SaveAnimationSettings(m, 200, list, 2);
    // The fourth write, Items1, fails and nothing after it is tried, so ZoomSize is absent too.
    EXPECT_EQ(m.Strings.count("Items0"), 1u);
    EXPECT_EQ(m.Strings.count("Items1"), 0u);
    EXPECT_EQ(m.Integers.count("ZoomSize"), 0u);
}

// A 3 x 2 cell sheet of 4 x 3 pixel cells (plus a strip that is no whole cell): pixel values
// say which cell and where.
IndexedBitmap Sheet() {
    // Cells are 4 x 3, so 14 x 7 pixels hold three whole columns and two whole rows, with 2 pixel
    // columns and 1 pixel row to spare. The largest value, at (13, 6), is 1 + 120 + 40 + 1 + 0 =
    // 162, which fits a byte.
    IndexedBitmap b(14, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 14; ++x)
            b.Row(y)[x] =
                static_cast<std::uint8_t>(1 + (x / 4) * 40 + (y / 3) * 20 + x % 4 + (y % 3) * 4);
    return b;
}

TEST(RenderFrame, MagnifiesTheCellOrShowsColourZero) {
    const IndexedBitmap image = Sheet();
    // The sheet's last value 2 and zoom 3 together scale each pixel to a 6 x 6 block, so cell (2,
    // 1), whose top-left pixel is (8, 3), renders as 24 x 18.
    const TFrameSheet sheet{&image, 4, 3, 2};
    EXPECT_EQ(sheet.MaxCol(), 2);
    EXPECT_EQ(sheet.MaxRow(), 1);
    IndexedBitmap out;
    RenderFrame(sheet, {2, 1}, 3, out);
    ASSERT_EQ(out.Width(), 4 * 2 * 3);
    ASSERT_EQ(out.Height(), 3 * 2 * 3);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
            ASSERT_EQ(out.Row(y)[x], image.Row(3 + y / 6)[8 + x / 6]) << x << "," << y;
    // Cells beyond the whole columns and rows, negative cells and NoFrameCell all render as a
    // cell-sized block of colour 0, 8 pixels wide at zoom 1.
    for (Point beyond : {Point{3, 0}, Point{0, 2}, Point{-1, 0}, NoFrameCell}) {
        RenderFrame(sheet, beyond, 1, out);
        ASSERT_EQ(out.Width(), 8);
        EXPECT_EQ(MaxColorIndex(out), 0) << beyond.X << "," << beyond.Y;
    }
}

TEST(PlaybackZoom, KeepsThePointedPixelAndClampsTheScroll) {
    const IndexedBitmap image = Sheet();
    const TFrameSheet sheet{&image, 32, 32, 1};
    // A 64 x 64 client: zoom 4 makes the frame 128 x 128 pixels.
    TPlaybackPlacement p = SetPlaybackZoom(sheet, 4, 20, 20, 40, 40, 64, 64);
    // The scroll puts pixel 20 under the pointer at 40: (20 x 4 - 40) / 4 = 10.
    EXPECT_EQ(p.Scroll, (Point{10, 10}));
    EXPECT_EQ(p.PaintBox, (Rect{-40, -40, 88, 88}));
    // Pixel 20 lands under the pointer: (20 - 10) * 4 - 40 = 0 .. right at 40 with the offset.
    EXPECT_EQ(p.PaintBox.Left + 20 * 4, 40);
    // Near the far edge the scroll stops where the frame's end meets the view's.
    p = SetPlaybackZoom(sheet, 4, 31, 31, 0, 0, 64, 64);
    // The largest scroll is (128 - 64) / 4 = 16.
    EXPECT_EQ(p.Scroll, (Point{16, 16}));
    // Near the start it stops at 0.
    p = SetPlaybackZoom(sheet, 4, 1, 1, 60, 60, 64, 64);
    EXPECT_EQ(p.Scroll, (Point{0, 0}));
    // A frame smaller than the client is centred and not scrolled.
    p = SetPlaybackZoom(sheet, 1, 5, 5, 50, 50, 64, 48);
    EXPECT_EQ(p.Scroll, (Point{0, 0}));
    // At zoom 1 the 32 x 32 frame sits at ((64 - 32) / 2, (48 - 32) / 2) = (16, 8).
    EXPECT_EQ(p.PaintBox, (Rect{16, 8, 48, 40}));
}

TEST(FrameExport, NamesAndReport) {
    struct Case {
        std::string Document, Base;
    };
    const Case cases[] = {
        {"/art/hero.bmp", "/art/hero"},
        {"/art/hero", "/art/hero"},
        {"/art.v2/hero", "/art.v2/hero"},
        {"/art/hero.final.png", "/art/hero.final"},
        {"", "Noname"},
        {".bmp", "Noname"},
    };
    // Only the last extension of the file name is removed; dots in folder names stay, and an empty
    // name or one that is all extension becomes Noname.
    for (const Case& c : cases)
        EXPECT_EQ(ExportBaseName(c.Document), c.Base) << c.Document;
    EXPECT_EQ(ExportFileName("/art/hero", 0), "/art/hero_001.bmp");
    EXPECT_EQ(ExportFileName("/art/hero", 2), "/art/hero_003.bmp");
    // The index counts from 0 and the number in the name from 1, padded to at least three digits.
    EXPECT_EQ(ExportFileName("a", 999), "a_1000.bmp");
    EXPECT_EQ(ExportReport("/art/hero", 1), "'/art/hero_001.bmp' を出力しました。");
    // One file is reported by its name; several are reported by the first and the last name.
    EXPECT_EQ(ExportReport("/art/hero", 3),
              "'/art/hero_001.bmp' から + \n'/art/hero_003.bmp'\nFile of ... was outputted");
}

} // namespace
