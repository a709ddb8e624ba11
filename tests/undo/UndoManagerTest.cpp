/*
 * Tests TUndoManager against fakes of its two interfaces. FakeEnvironment stands for the drawing
 * area, the view settings and the open documents, and FakeDocument for one document. Both append
 * every change the manager asks for to one shared Log, so a test can check which restores happen
 * and in what order. The helpers Stroke and Put record state the way an editor would: clear redo,
 * push the state before the edit, then change it. The cases cover the ten-record limit, clipping
 * of recorded rectangles, the order in which state is restored, records of closed documents,
 * journal rollback and the transparent index.
 */
#include "undo/UndoManager.h"
#include "bitmap/PixelOps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gf {
namespace {

using test::BitmapRows;
using Log = std::vector<std::string>;

IndexedBitmap Filled(int w, int h, int value) {
    IndexedBitmap b(w, h);
    FillBitmap(b, static_cast<ColorIndex>(value));
    return b;
}

// Every pixel different from its neighbours and from other seeds' pixels at the same place.
IndexedBitmap Pattern(int w, int h, int seed) {
    IndexedBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x + 16 * y + 37 * seed) & 0xFF);
    return b;
}

// The pixels of rect of a bitmap, as rows.
std::vector<std::vector<int>> RectRows(const IndexedBitmap& b, const Rect& r) {
    std::vector<std::vector<int>> rows;
    // Right and Bottom are exclusive. The rect must lie inside the bitmap, because rows are read
    // without clipping.
    for (int y = r.Top; y < r.Bottom; ++y)
        rows.emplace_back(b.Row(y) + r.Left, b.Row(y) + r.Right);
    return rows;
}

LogPaletteBlock SeededPalette(int seed) {
    LogPaletteBlock p;
    for (int i = 0; i < 256; ++i)
        p.Entries[i] = {static_cast<std::uint8_t>(i + seed), static_cast<std::uint8_t>(i * 3),
                        static_cast<std::uint8_t>(255 - i), 0};
    return p;
}

std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

class FakeDocument : public IUndoDocument {
public:
    FakeDocument(int id, IndexedBitmap canvas, Log& log)
        : Canvas(std::move(canvas)), Pal(SeededPalette(id)), id_(id), log_(log) {}

    IndexedBitmap Canvas;
    LogPaletteBlock Pal;
    int Transparent = -1;

    int DocumentID() const override { return id_; }
    int TransparentIndex() const override { return Transparent; }
    void SetTransparentIndex(int index) override {
        log_.push_back("SetTransparentIndex " + std::to_string(id_) + " " + std::to_string(index));
        Transparent = index;
    }
    const IndexedBitmap& CanvasImage() const override { return Canvas; }
    const LogPaletteBlock& Palette() const override { return Pal; }
    void ResizeCanvasImage(int width, int height) override {
        log_.push_back("Resize " + std::to_string(id_) + " " + Size(width, height));
        Canvas.SetSize(width, height);
    }
    void SetPalette(const LogPaletteBlock& palette) override {
        log_.push_back("SetPalette " + std::to_string(id_));
        Pal = palette;
    }
    void WriteCanvas(const IndexedBitmap& pixels, int left, int top) override {
        log_.push_back("WriteCanvas " + std::to_string(id_) + " " + std::to_string(left) + "," +
                       std::to_string(top) + " " + Size(pixels.Width(), pixels.Height()));
        // NoTransparentIndex is passed, so every pixel of `pixels` is copied to the canvas at
        // (left, top).
        CopyIndexRect(Canvas, left, top, nullptr, NoTransparentIndex,
                      {0, 0, pixels.Width(), pixels.Height()}, pixels);
    }

private:
    int id_;
    // A reference to the environment's Calls, so document and environment calls land interleaved
    // in one list. The document must not outlive that list.
    Log& log_;
};

// The drawing area and the open documents, logging every change the manager asks for.
class FakeEnvironment : public IUndoEnvironment {
public:
    // Close erases the entry and destroys the document, so FindDocument returns nullptr for it
    // afterwards; this is how a closed document looks to the manager.
    std::map<int, std::unique_ptr<FakeDocument>> Documents;
    int Active = 0;
    IndexedBitmap Area = Filled(16, 16, 0);
    Point Scroll;
    int Width = 16, Height = 16, Zoom = 2;
    Log Calls;

    FakeDocument& Open(int id, IndexedBitmap canvas) {
        Documents[id] = std::make_unique<FakeDocument>(id, std::move(canvas), Calls);
        // Opening makes the new document active; opening an id that is already open replaces its
        // document.
        Active = id;
        return *Documents[id];
    }
    void Close(int id) {
        Documents.erase(id);
        if (Active == id)
            Active = 0;
    }
    FakeDocument& Doc(int id) { return *Documents.at(id); }

    IUndoDocument* FindDocument(int documentID) override {
        auto it = Documents.find(documentID);
        return it == Documents.end() ? nullptr : it->second.get();
    }
    // Ids in these tests start at 1, so Active 0 finds no document.
    IUndoDocument* ActiveDocument() override { return FindDocument(Active); }
    Point ScrollPos() const override { return Scroll; }
    int CharaWidth() const override { return Width; }
    int CharaHeight() const override { return Height; }
    int CharaZoom() const override { return Zoom; }
    // Hands over a copy of Area, which is what the manager records as the drawing area.
    void ComposeImage(IndexedBitmap& out) const override { out = Area; }
    void SetCharaSizeNumbers(int width, int height) override {
        Calls.push_back("CharaSize " + Size(width, height));
        Width = width;
        Height = height;
    }
    void SetCharaZoom(int zoom) override {
        Calls.push_back("CharaZoom " + std::to_string(zoom));
        Zoom = zoom;
    }
    void RestoreAreaImage(IndexedBitmap image, Point scrollPos) override {
        Calls.push_back("Area " + Size(image.Width(), image.Height()) + " at " +
                        std::to_string(scrollPos.X) + "," + std::to_string(scrollPos.Y));
        Area = std::move(image);
        Scroll = scrollPos;
    }
};

class UndoManagerTest : public ::testing::Test {
protected:
    FakeEnvironment env;
    // Declared after env, so env is already built when the manager is given it.
    TUndoManager undo{env};

    // A drawing-area edit: the image before it is recorded, then the area holds value.
    void Stroke(int value) {
        // The redo list is cleared before the push, as an editor does at the start of a new edit.
        undo.ClearRedo();
        // Document 0 means the active one. Only the whole area is kept; no canvas image is
        // recorded.
        ASSERT_TRUE(undo.PushUndoRecord(0, &env.Area, {0, 0, env.Area.Width(), env.Area.Height()},
                                        nullptr, {}));
        FillBitmap(env.Area, static_cast<ColorIndex>(value));
    }
    // Writing the drawing area into rect of a document (0: the active one).
    void Put(int id, const Rect& rect) {
        // For the fake, id 0 resolves to the active document. The manager is still passed 0 and
        // resolves it itself.
        FakeDocument& doc = env.Doc(id == 0 ? env.Active : id);
        undo.ClearRedo();
        ASSERT_TRUE(undo.PushUndoRecord(id, nullptr, {}, &doc.Canvas, rect));
        // Copies the top-left rect.Width() x rect.Height() of Area onto the canvas at the rect's
        // corner.
        CopyIndexRect(doc.Canvas, rect.Left, rect.Top, nullptr, NoTransparentIndex,
                      {0, 0, rect.Width(), rect.Height()}, env.Area);
    }
    // Strokes fill the whole area, so pixel (0,0) stands for all of it.
    int AreaValue() const { return env.Area.Row(0)[0]; }
};

// ---- the lists ------------------------------------------------------------------------------

TEST_F(UndoManagerTest, ElevenStrokesUndoTenTimesAndTheEleventhDoesNothing) {
    env.Open(1, Pattern(8, 8, 1));
    // Eleven pushes against a limit of 10 drop the oldest record, the one holding area value 0. So
    // 1 is the earliest value that undo can reach.
    for (int i = 1; i <= 11; ++i)
        Stroke(i);
    EXPECT_EQ(undo.UndoList().size(), TUndoManager::UndoLimit);

    // Each undo restores the area as it was before a stroke: 10 after undoing stroke 11, down to
    // 1.
    for (int expected = 10; expected >= 1; --expected) {
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(AreaValue(), expected);
    }
    EXPECT_FALSE(undo.CanUndo());
    env.Calls.clear();
    // With nothing left, Undo returns false and makes no call on the environment.
    EXPECT_FALSE(undo.Undo());
    EXPECT_EQ(AreaValue(), 1);
    EXPECT_TRUE(env.Calls.empty());
    // Each undo pushed an inverse, so ten records wait on the redo list.
    EXPECT_EQ(undo.RedoList().size(), 10u);

    for (int expected = 2; expected <= 11; ++expected) {
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(AreaValue(), expected);
    }
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.UndoList().size(), 10u);
}

TEST_F(UndoManagerTest, NewEditAfterUndoLeavesNothingToRedo) {
    env.Open(1, Pattern(8, 8, 1));
    Stroke(1);
    Stroke(2);
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(undo.CanRedo());

    // Stroke clears the redo list, so the undone value 2 is gone. Undoing stroke 3 returns to 1.
    Stroke(3);
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_FALSE(undo.Redo());
    EXPECT_EQ(AreaValue(), 3);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(AreaValue(), 1);
}

// A push onto a full undo list while redo records remain (a caller that skipped ClearRedo)
// followed by redo must still keep the limit.
TEST_F(UndoManagerTest, RedoKeepsTheUndoLimit) {
    env.Open(1, Pattern(8, 8, 1));
    for (int i = 1; i <= 10; ++i)
        Stroke(i);
    // Ten strokes fill the undo list. This undo leaves 9 there and 1 on the redo list.
    ASSERT_TRUE(undo.Undo());
    // Pushing without ClearRedo brings the undo list back to 10 while one redo record remains.
    ASSERT_TRUE(undo.PushUndoRecord(0, &env.Area, {0, 0, 16, 16}, nullptr, {}));
    ASSERT_EQ(undo.UndoList().size(), 10u);
    // Redo pushes an inverse onto a full undo list, so the oldest record must go to keep the size
    // at 10.
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(undo.UndoList().size(), 10u);
    EXPECT_EQ(AreaValue(), 10);
}

TEST_F(UndoManagerTest, ClearEmptiesTheNamedLists) {
    env.Open(1, Pattern(8, 8, 1));
    // Resets to one record on each list: after two strokes and one undo, 1 is undoable and 2 is
    // redoable.
    auto fill = [&] {
        undo.ClearAll();
        Stroke(1);
        Stroke(2);
        ASSERT_TRUE(undo.Undo());
        ASSERT_TRUE(undo.CanUndo() && undo.CanRedo());
    };
    fill();
    undo.ClearRedo();
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
    fill();
    undo.ClearUndo();
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_TRUE(undo.CanRedo());
    fill();
    undo.ClearAll();
    EXPECT_FALSE(undo.CanUndo() || undo.CanRedo());
}

// ---- building records -----------------------------------------------------------------------

TEST_F(UndoManagerTest, PushKeepsOnlyTheRectangleInsideTheImage) {
    struct Case {
        const char* name;
        Rect asked;
        Rect kept; // empty: no image kept
    };
    const Case cases[] = {
        {"whole", {0, 0, 10, 8}, {0, 0, 10, 8}},
        {"inner", {2, 3, 7, 5}, {2, 3, 7, 5}},
        {"over the top left", {-2, -3, 4, 5}, {0, 0, 4, 5}},
        {"over the bottom right", {6, 5, 40, 40}, {6, 5, 10, 8}},
        {"extreme coordinates", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 10, 8}},
        {"outside", {20, 20, 30, 30}, {}},
        {"inverted", {5, 5, 2, 2}, {}},
        {"empty", {3, 3, 3, 9}, {}},
    };
    FakeDocument& doc = env.Open(1, Pattern(10, 8, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo.ClearAll();
        // The same bitmap and rect serve as both area and canvas, so both kept images can be
        // checked against one source.
        ASSERT_TRUE(undo.PushUndoRecord(1, &doc.Canvas, c.asked, &doc.Canvas, c.asked));
        const TUndoItem& item = undo.UndoList().back();
        EXPECT_EQ(item.CanvasRect, c.kept);
        EXPECT_EQ(item.AreaRect, c.kept);
        // An empty clipped rect leaves the image unset, rather than keeping a 0x0 bitmap.
        ASSERT_EQ(item.CanvasImage.has_value(), !c.kept.IsEmpty());
        ASSERT_EQ(item.AreaImage.has_value(), !c.kept.IsEmpty());
        if (c.kept.IsEmpty())
            continue;
        EXPECT_EQ(item.CanvasImage->Width(), c.kept.Width());
        EXPECT_EQ(item.CanvasImage->Height(), c.kept.Height());
        EXPECT_EQ(BitmapRows(*item.CanvasImage), RectRows(doc.Canvas, c.kept));
        EXPECT_EQ(BitmapRows(*item.AreaImage), RectRows(doc.Canvas, c.kept));
    }
}

TEST_F(UndoManagerTest, PushRecordsTheViewAndTheDocument) {
    env.Open(1, Pattern(10, 8, 1));
    // Document 2 was opened last and so is active; a push with id 0 is recorded for it.
    FakeDocument& doc = env.Open(2, Pattern(12, 6, 2)); // active
    env.Scroll = {3, 4};
    env.Width = 24;
    env.Height = 32;
    env.Zoom = 4;
    // Even with no images, a record keeps the scroll position, the view size and zoom, the canvas
    // size and the palette.
    ASSERT_TRUE(undo.PushUndoRecord(0, nullptr, {}, nullptr, {1, 1, 3, 3}));
    const TUndoItem& item = undo.UndoList().back();
    EXPECT_EQ(item.DocumentID, 2);
    EXPECT_EQ(item.ScrollPos, (Point{3, 4}));
    EXPECT_EQ(item.CharaWidth, 24);
    EXPECT_EQ(item.CharaHeight, 32);
    EXPECT_EQ(item.CharaZoom, 4);
    EXPECT_EQ(item.CanvasWidth, 12);
    EXPECT_EQ(item.CanvasHeight, 6);
    // memcmp compares the palette block byte for byte, flags included.
    EXPECT_EQ(std::memcmp(&item.Palette, &doc.Pal, sizeof(LogPaletteBlock)), 0);
    EXPECT_FALSE(item.AreaImage || item.CanvasImage);
    EXPECT_TRUE(item.CanvasRect.IsEmpty());

    // An explicit id records that document's canvas size even though another document is active.
    ASSERT_TRUE(undo.PushRedoRecord(1, nullptr, {}, nullptr, {}));
    EXPECT_EQ(undo.RedoList().back().DocumentID, 1);
    EXPECT_EQ(undo.RedoList().back().CanvasWidth, 10);
}

TEST_F(UndoManagerTest, PushWithoutAnOpenDocumentRecordsNothing) {
    IndexedBitmap fourBit(8, 8, 4);
    env.Open(1, Pattern(8, 8, 1));
    // Id 7 is not open, so the push returns false and records nothing.
    EXPECT_FALSE(undo.PushUndoRecord(7, &env.Area, {0, 0, 16, 16}, nullptr, {}));
    // This bitmap is rejected with an exception rather than a false return.
    EXPECT_THROW(undo.PushUndoRecord(1, &fourBit, {0, 0, 8, 8}, nullptr, {}),
                 std::invalid_argument);
    env.Close(1);
    // With the active document closed, id 0 resolves to nothing.
    EXPECT_FALSE(undo.PushUndoRecord(0, &env.Area, {0, 0, 16, 16}, nullptr, {}));
    EXPECT_FALSE(undo.PushRedoRecord(0, &env.Area, {0, 0, 16, 16}, nullptr, {}));
    EXPECT_FALSE(undo.CanUndo() || undo.CanRedo());

    // A manager made without an environment refuses pushes, reports nothing to undo, and
    // PurgeClosed does nothing.
    TUndoManager unattached;
    EXPECT_FALSE(unattached.PushUndoRecord(0, &env.Area, {0, 0, 16, 16}, nullptr, {}));
    EXPECT_FALSE(unattached.Undo());
    unattached.PurgeClosed();
}

// ---- restoring ------------------------------------------------------------------------------

TEST_F(UndoManagerTest, UndoThenRedoOfAPut) {
    FakeDocument& doc = env.Open(1, Pattern(10, 8, 1));
    const auto before = BitmapRows(doc.Canvas);
    env.Area = Filled(4, 4, 7);
    // The rect is 4x4, the same size as the area, so Put copies all of it.
    const Rect r{2, 3, 6, 7};
    Put(1, r);
    const auto afterPut = BitmapRows(doc.Canvas);
    ASSERT_NE(afterPut, before);

    env.Area = Filled(4, 4, 9); // the cell edited after the put, current when undo is chosen
    env.Scroll = {1, 2};
    // The put's record carries only the canvas rect. The inverse pushed now keeps the current 4x4
    // area at (0,0) and the scroll {1,2}, which the checks below rely on.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(BitmapRows(doc.Canvas), before);
    EXPECT_EQ(AreaValue(), 9); // the put carried no area image
    const TUndoItem& inverse = undo.RedoList().back();
    EXPECT_EQ(inverse.CanvasRect, r);
    ASSERT_TRUE(inverse.AreaImage.has_value());
    EXPECT_EQ(inverse.AreaRect, (Rect{0, 0, 4, 4}));

    env.Area = Filled(6, 6, 5);
    env.Scroll = {0, 0};
    // Redo applies the inverse: the 4x4 area of 9 replaces the 6x6 area of 5, and the scroll
    // returns to {1,2}.
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(BitmapRows(doc.Canvas), afterPut);
    EXPECT_EQ(BitmapRows(env.Area), BitmapRows(Filled(4, 4, 9)));
    EXPECT_EQ(env.Scroll, (Point{1, 2}));

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(BitmapRows(doc.Canvas), before);
}

TEST_F(UndoManagerTest, UndoOfAPutAfterTheCanvasWasResized) {
    FakeDocument& doc = env.Open(1, Pattern(8, 6, 1));
    const IndexedBitmap original = doc.Canvas;
    const Rect r{1, 1, 4, 3};
    env.Area = Filled(3, 2, 200);
    Put(1, r);
    doc.Canvas = Pattern(12, 10, 2); // resized without a record of its own
    const auto resized = BitmapRows(doc.Canvas);

    env.Calls.clear();
    ASSERT_TRUE(undo.Undo());
    // The view size is set first even though it has not changed. Then the canvas is resized back
    // to the recorded 8x6, and only the kept 3x2 rect is written at (1,1). The palette is
    // unchanged, so no SetPalette call appears.
    EXPECT_EQ(env.Calls, (Log{"CharaSize 16x16", "Resize 1 8x6", "WriteCanvas 1 1,1 3x2"}));
    EXPECT_EQ(doc.Canvas.Width(), 8);
    EXPECT_EQ(doc.Canvas.Height(), 6);
    EXPECT_EQ(RectRows(doc.Canvas, r), RectRows(original, r));

    const TUndoItem& inverse = undo.RedoList().back();
    // The canvas size changed, so the inverse keeps the whole present 12x10 canvas instead of the
    // rect r.
    EXPECT_EQ(inverse.CanvasRect, (Rect{0, 0, 12, 10}));
    EXPECT_EQ(inverse.CanvasWidth, 12);
    ASSERT_TRUE(inverse.CanvasImage.has_value());
    EXPECT_EQ(BitmapRows(*inverse.CanvasImage), resized);

    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(BitmapRows(doc.Canvas), resized);
}

TEST_F(UndoManagerTest, PaletteOnlyRecordRestoresThePaletteAndNoPixel) {
    struct Case {
        const char* name;
        std::function<void(LogPaletteBlock&)> change;
    };
    // Each case changes a single byte somewhere in the block, and each must still count as a
    // palette change.
    const Case cases[] = {
        {"colour",
         [](LogPaletteBlock& p) {
             p.Entries[5] = {1, 2, 3, 0};
         }},
        {"flags byte only", [](LogPaletteBlock& p) { p.Entries[200].Flags = 4; }},
        {"last entry", [](LogPaletteBlock& p) { p.Entries[255].Blue ^= 0xFF; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo.ClearAll();
        FakeDocument& doc = env.Open(1, Pattern(8, 8, 1));
        env.Area = Pattern(16, 16, 3);
        const LogPaletteBlock recorded = doc.Pal;
        undo.ClearRedo();
        // A record with no images carries only the view settings, the canvas size and the palette.
        ASSERT_TRUE(undo.PushUndoRecord(0, nullptr, {}, nullptr, {}));
        c.change(doc.Pal);
        const LogPaletteBlock changed = doc.Pal;

        env.Calls.clear();
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(std::memcmp(&doc.Pal, &recorded, sizeof(LogPaletteBlock)), 0);
        EXPECT_EQ(BitmapRows(doc.Canvas), BitmapRows(Pattern(8, 8, 1)));
        EXPECT_EQ(BitmapRows(env.Area), BitmapRows(Pattern(16, 16, 3)));
        // The log holds the view size and the palette and no canvas or area write, so not one
        // pixel is touched.
        EXPECT_EQ(env.Calls, (Log{"CharaSize 16x16", "SetPalette 1"}));

        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(std::memcmp(&doc.Pal, &changed, sizeof(LogPaletteBlock)), 0);
    }
}

TEST_F(UndoManagerTest, RestoresViewSettingsFirstAndTheAreaLast) {
    struct Case {
        const char* name;
        int zoomAfterPush;
        Log expected;
    };
    // The view size is always set. CharaZoom is called only when the recorded zoom differs from
    // the present one, which is why the two logs differ by that one line.
    const Case cases[] = {
        {"zoom changed",
         4,
         {"CharaSize 16x16", "CharaZoom 2", "Resize 1 8x8", "SetPalette 1", "WriteCanvas 1 0,0 8x8",
          "Area 16x16 at 5,7"}},
        {"zoom unchanged",
         2,
         {"CharaSize 16x16", "Resize 1 8x8", "SetPalette 1", "WriteCanvas 1 0,0 8x8",
          "Area 16x16 at 5,7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo.ClearAll();
        env.Width = env.Height = 16;
        env.Zoom = 2;
        env.Scroll = {5, 7};
        env.Area = Filled(16, 16, 3);
        FakeDocument& doc = env.Open(1, Pattern(8, 8, 1));
        // Both the whole area and the whole canvas are recorded before everything is changed
        // below.
        ASSERT_TRUE(undo.PushUndoRecord(0, &env.Area, {0, 0, 16, 16}, &doc.Canvas, {0, 0, 8, 8}));

        env.Width = 32;
        env.Height = 24;
        env.Zoom = c.zoomAfterPush;
        env.Scroll = {0, 0};
        env.Area = Filled(32, 24, 4);
        doc.Canvas = Pattern(6, 6, 2);
        doc.Pal.Entries[9].Red ^= 1;

        env.Calls.clear();
        ASSERT_TRUE(undo.Undo());
        // The order is view size, then zoom, then canvas size, palette and canvas pixels, and last
        // the area together with its scroll position.
        EXPECT_EQ(env.Calls, c.expected);
        EXPECT_EQ(env.Zoom, 2);
        EXPECT_EQ(BitmapRows(doc.Canvas), BitmapRows(Pattern(8, 8, 1)));
        EXPECT_EQ(BitmapRows(env.Area), BitmapRows(Filled(16, 16, 3)));

        // The inverse holds the whole present state and redo brings it back.
        const TUndoItem& inverse = undo.RedoList().back();
        EXPECT_EQ(inverse.CharaWidth, 32);
        EXPECT_EQ(inverse.CharaHeight, 24);
        EXPECT_EQ(inverse.CharaZoom, c.zoomAfterPush);
        env.Calls.clear();
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(env.Width, 32);
        EXPECT_EQ(env.Height, 24);
        EXPECT_EQ(env.Zoom, c.zoomAfterPush);
        EXPECT_EQ(BitmapRows(doc.Canvas), BitmapRows(Pattern(6, 6, 2)));
        EXPECT_EQ(BitmapRows(env.Area), BitmapRows(Filled(32, 24, 4)));
        // Redo also ends with the area, which is restored to the present 32x24 at scroll (0,0).
        EXPECT_EQ(env.Calls.back(), "Area 32x24 at 0,0");
    }
}

TEST_F(UndoManagerTest, UndoAcrossTwoDocuments) {
    FakeDocument& first = env.Open(1, Pattern(6, 6, 1));
    FakeDocument& second = env.Open(2, Pattern(6, 6, 2));
    const auto firstBefore = BitmapRows(first.Canvas);
    const auto secondBefore = BitmapRows(second.Canvas);
    env.Area = Filled(2, 2, 250);

    env.Active = 1;
    // Put with id 0 takes whichever document is active at push time, so the two records carry ids
    // 1 and 2.
    Put(0, {0, 0, 2, 2});
    env.Active = 2;
    Put(0, {3, 3, 5, 5});
    const auto firstPut = BitmapRows(first.Canvas);
    const auto secondPut = BitmapRows(second.Canvas);

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(BitmapRows(second.Canvas), secondBefore);
    EXPECT_EQ(BitmapRows(first.Canvas), firstPut);
    ASSERT_TRUE(undo.Undo()); // the other document's record, though it is not active
    EXPECT_EQ(BitmapRows(first.Canvas), firstBefore);
    ASSERT_EQ(undo.RedoList().size(), 2u);
    // The redo list runs oldest first: document 2's inverse, then document 1's. Redo therefore
    // restores document 1 first.
    EXPECT_EQ(undo.RedoList()[0].DocumentID, 2);
    EXPECT_EQ(undo.RedoList()[1].DocumentID, 1);

    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(BitmapRows(first.Canvas), firstPut);
    EXPECT_EQ(BitmapRows(second.Canvas), secondBefore);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(BitmapRows(second.Canvas), secondPut);
}

// ---- closed documents -----------------------------------------------------------------------

TEST_F(UndoManagerTest, RecordsOfAClosedDocumentAreSkipped) {
    FakeDocument& kept = env.Open(1, Pattern(6, 6, 1));
    env.Open(2, Pattern(6, 6, 2));
    const auto before = BitmapRows(kept.Canvas);
    env.Area = Filled(2, 2, 250);
    Put(1, {0, 0, 2, 2});
    Put(2, {0, 0, 2, 2});
    Put(2, {2, 2, 4, 4});
    env.Close(2);

    // Both records of the closed document 2 are dropped without being applied, and document 1's
    // record is restored. Only document 1 gets an inverse.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(BitmapRows(kept.Canvas), before);
    EXPECT_FALSE(undo.CanUndo());
    ASSERT_EQ(undo.RedoList().size(), 1u);
    EXPECT_EQ(undo.RedoList().back().DocumentID, 1);
}

TEST_F(UndoManagerTest, NothingHappensWhenOnlyClosedDocumentsHaveRecords) {
    env.Open(2, Pattern(6, 6, 2));
    // These strokes are recorded for document 2, the active one at push time.
    Stroke(1);
    Stroke(2);
    env.Close(2);
    env.Open(3, Pattern(6, 6, 3));
    EXPECT_TRUE(undo.CanUndo()); // until purged

    env.Calls.clear();
    // When every remaining record belongs to a closed document, Undo drops them all and returns
    // false. The area and the environment are left untouched.
    EXPECT_FALSE(undo.Undo());
    EXPECT_TRUE(env.Calls.empty());
    EXPECT_EQ(AreaValue(), 2);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());

    // The stroke is recorded for document 3, which is then closed; PurgeClosed removes its only
    // record.
    Stroke(3);
    env.Close(3);
    undo.PurgeClosed();
    EXPECT_FALSE(undo.CanUndo());
}

TEST_F(UndoManagerTest, PurgeClosedStopsAtTheNewestOpenRecordOfEachList) {
    for (int id = 1; id <= 4; ++id)
        env.Open(id, Pattern(6, 6, id));
    for (int id : {4, 1, 2, 3}) {
        env.Active = id;
        // After this loop the undo list holds ids 4, 1, 2, 3, oldest first.
        Stroke(id);
    }
    ASSERT_TRUE(undo.Undo()); // redo: [3]
    ASSERT_TRUE(undo.Undo()); // redo: [3, 2]; undo: [4, 1]
    env.Close(4);
    env.Close(2);
    // Each list is trimmed from its newest end until an open document is reached. Undo [4,1] ends
    // in the open 1 and keeps both records. Redo [3,2] loses 2 and stops at 3.
    undo.PurgeClosed();
    ASSERT_EQ(undo.UndoList().size(), 2u); // the closed 4 lies under an open record
    EXPECT_EQ(undo.UndoList().back().DocumentID, 1);
    ASSERT_EQ(undo.RedoList().size(), 1u);
    EXPECT_EQ(undo.RedoList().back().DocumentID, 3);

    // Undoing document 1 puts its inverse on the redo list, which becomes [3,1].
    ASSERT_TRUE(undo.Undo());
    EXPECT_FALSE(undo.Undo()); // drops the record of 4
    EXPECT_FALSE(undo.CanUndo());

    env.Close(3);
    undo.PurgeClosed();
    EXPECT_EQ(undo.RedoList().size(), 2u); // the closed 3 lies under the inverse of the step on 1
    env.Close(1);
    // Now the newest record, 1, is closed and so is 3 beneath it, so trimming empties the redo
    // list.
    undo.PurgeClosed(); // runs on past several closed records
    EXPECT_FALSE(undo.CanRedo());
}

// ---- the journal: a failed edit taken back whole --------------------------------------------

// Each record's area value (the first pixel of its area image, -1 without one), oldest first.
std::vector<int> Values(const std::deque<TUndoItem>& list) {
    std::vector<int> v;
    for (const TUndoItem& item : list)
        v.push_back(item.AreaImage ? item.AreaImage->Row(0)[0] : -1);
    return v;
}

TEST_F(UndoManagerTest, RollbackOfAJournalRestoresBothListsAndTheStateBeforeTheEdit) {
    struct Case {
        const char* name;
        std::function<void()> failedEdit; // what ran before the failure
    };
    const std::vector<Case> cases = {
        {"one stroke", [this] { Stroke(50); }},
        {"three strokes",
         [this] {
             for (int v : {50, 51, 52})
                 Stroke(v);
         }},
        {"strokes past the limit push the oldest out",
         [this] {
             // Fifteen strokes push old records out past the limit; rollback must bring those back
             // as well.
             for (int v = 60; v < 75; ++v)
                 Stroke(v);
         }},
        {"undo then redo",
         [this] {
             ASSERT_TRUE(undo.Undo());
             ASSERT_TRUE(undo.Redo());
             ASSERT_TRUE(undo.Undo());
         }},
        {"undo, then a stroke clears the redo list",
         [this] {
             ASSERT_TRUE(undo.Undo());
             Stroke(80);
         }},
        {"clear all", [this] { undo.ClearAll(); }},
        {"no record at all: the area changed alone", [] { /* nothing recorded */ }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.Open(1, Pattern(8, 8, 1));
        undo.ClearAll();
        // The undo list holds areas 0..3 and then gives up 3. That leaves undo [0,1,2], redo [4]
        // and the area at 3.
        for (int v = 1; v <= 4; ++v)
            Stroke(v);
        ASSERT_TRUE(undo.Undo()); // one record waits on the redo list: area shows 3
        const auto undoBefore = Values(undo.UndoList());
        const auto redoBefore = Values(undo.RedoList());
        const int areaBefore = AreaValue();

        undo.BeginJournal();
        c.failedEdit();
        // Rollback returns both lists, and the area, to how they stood at BeginJournal.
        undo.RollbackJournal();

        EXPECT_EQ(Values(undo.UndoList()), undoBefore);
        EXPECT_EQ(Values(undo.RedoList()), redoBefore);
        if (std::string(c.name).starts_with("no record"))
            continue; // nothing recorded, nothing to restore from
        EXPECT_EQ(AreaValue(), areaBefore);
        // The lists still work as before: undo goes back to 2, redo to 3 and 4.
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(AreaValue(), 2);
        ASSERT_TRUE(undo.Redo());
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(AreaValue(), 4);
    }
}

TEST_F(UndoManagerTest, AnEndedJournalKeepsTheEditAndTellsOfEveryListChange) {
    int changes = 0;
    // Counts each notification that the lists changed.
    undo.OnListsChanged = [&] { ++changes; };
    env.Open(1, Pattern(8, 8, 1));
    undo.BeginJournal();
    Stroke(7);
    // EndJournal keeps the edit, so a rollback afterwards finds no open journal.
    undo.EndJournal();
    undo.RollbackJournal(); // nothing open: nothing to take back
    EXPECT_EQ(AreaValue(), 7);
    EXPECT_EQ(undo.UndoList().size(), 1u);
    // The stroke's push counts once; its ClearRedo on an empty redo list adds nothing.
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(undo.Undo());
    undo.ClearRedo();
    undo.ClearRedo(); // already empty: no change to tell
    // The undo raises one notification although it changes both lists. The first ClearRedo raises
    // one more and the second raises none, giving 1+1+1 = 3.
    EXPECT_EQ(changes, 3);
}

// The transparent index is part of what a record keeps: undo and redo bring it back, and a
// record whose index did not change does not set it again.
TEST_F(UndoManagerTest, TransparentIndexComesBackWithUndoAndRedo) {
    FakeDocument& doc = env.Open(1, Pattern(8, 8, 1));
    undo.ClearRedo();
    ASSERT_TRUE(undo.PushUndoRecord(0, nullptr, {}, nullptr, {}));
    doc.Transparent = 0; // the document gained a transparent colour (a PNG with alpha reopened)
    env.Calls.clear();
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(doc.Transparent, -1);
    // Undo must have called SetTransparentIndex with the recorded -1.
    EXPECT_NE(std::find(env.Calls.begin(), env.Calls.end(), "SetTransparentIndex 1 -1"),
              env.Calls.end());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(doc.Transparent, 0);

    undo.ClearAll();
    // This record covers a canvas-only change. The index stays 0 throughout, so the undo below
    // must not set it.
    ASSERT_TRUE(undo.PushUndoRecord(0, nullptr, {}, &doc.Canvas, {0, 0, 2, 2}));
    doc.Canvas.Row(0)[0] = 9;
    env.Calls.clear();
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(doc.Transparent, 0);
    for (const std::string& call : env.Calls)
        EXPECT_EQ(call.rfind("SetTransparentIndex", 0), std::string::npos) << call;
}

} // namespace
} // namespace gf
