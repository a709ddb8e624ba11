// The cell being edited and its floating selection, as a value and as the session changes it.
#include "session/EditCell.h"
#include "session/EditorSession.h"

#include "bitmap/PixelOps.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gf {
namespace {

using test::SamePixels;

constexpr ColorIndex Back = 3;

// A 12 x 10 cell where every pixel differs from its neighbours, with some background pixels.
IndexedBitmap Pattern() {
    IndexedBitmap b(12, 10);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x + y) % 5 == 0 ? Back : 20 + x + 12 * y);
    return b;
}

IndexedBitmap Part(const IndexedBitmap& b, const Rect& r) {
    IndexedBitmap out(r.Width(), r.Height());
    CopyIndexRect(out, 0, 0, nullptr, NoTransparentIndex, r, b);
    return out;
}

TEST(EditCell, LiftLeavesTheBackgroundAndComposingShowsTheCellAsBefore) {
    for (const int transparent : {NoTransparentIndex, int{Back}}) {
        SCOPED_TRACE(transparent);
        TEditCell cell;
        cell.Image = Pattern();
        const IndexedBitmap before = cell.Image;
        const Rect r{2, 3, 7, 6};
        cell.SetFrame(r);
        EXPECT_TRUE(cell.HasSelection());
        EXPECT_FALSE(cell.IsFloating()) << "a frame alone has no pixels";

        cell.Lift(Back);
        EXPECT_TRUE(cell.IsFloating());
        EXPECT_TRUE(cell.LiftPending);
        EXPECT_TRUE(SamePixels(cell.Floating(), Part(before, r)));
        for (int y = 0; y < before.Height(); ++y)
            for (int x = 0; x < before.Width(); ++x) {
                const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                ASSERT_EQ(cell.Image.Row(y)[x], inside ? Back : before.Row(y)[x]) << x << "," << y;
            }
        // Lifted but unmoved, the cell looks exactly as it did, and putting the pixels back
        // gives the cell before the lift.
        EXPECT_TRUE(SamePixels(cell.Composed(nullptr, transparent), before));
        IndexedBitmap unlifted;
        cell.Unlifted(unlifted);
        EXPECT_TRUE(SamePixels(unlifted, before));

        // Dropped, the floating pixels are gone and the hole stays.
        IndexedBitmap lifted = cell.Image;
        cell.Drop();
        EXPECT_FALSE(cell.HasSelection());
        EXPECT_EQ(cell.Floating().Width(), 0);
        EXPECT_TRUE(SamePixels(cell.Image, lifted));
        EXPECT_TRUE(SamePixels(cell.Composed(nullptr, transparent), lifted));
    }
}

TEST(EditCell, CommitDrawsWhatComposeShowsAndKeepsMaskedColours) {
    struct Case {
        const char* name;
        int dx, dy; // where the placed pixels move
    };
    const Case cases[] = {
        {"inside", 3, 2}, {"over the right edge", 9, 4}, {"above and left", -2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedBitmap pixels(4, 3);
        FillBitmap(pixels, 90);
        pixels.Row(1)[1] = Back; // transparent while the effect is on
        pixels.Row(2)[3] = 91;

        TEditCell cell;
        cell.Image = Pattern();
        cell.Place({0, 0}, pixels);
        EXPECT_FALSE(cell.LiftPending);
        cell.MoveBy(c.dx, c.dy);
        EXPECT_EQ(cell.Selection(), (Rect{c.dx, c.dy, c.dx + 4, c.dy + 3}));

        // Without a mask, committing draws exactly what composing shows.
        const IndexedBitmap composed = cell.Composed(nullptr, Back);
        TEditCell unmasked = cell;
        unmasked.Commit(nullptr, Back);
        EXPECT_FALSE(unmasked.HasSelection());
        EXPECT_TRUE(SamePixels(unmasked.Image, composed));
        if (c.dx == 3) {
            EXPECT_EQ(composed.Row(2)[3], 90);
            EXPECT_EQ(composed.Row(3)[4], cell.Image.Row(3)[4]) << "transparent pixel";
        }

        // With a mask, cell pixels of a masked colour stay; the rest is as composed.
        TColorMask mask;
        const ColorIndex masked = cell.Image.Row(std::max(c.dy, 0) + 2)[std::max(c.dx, 0)];
        mask.Flags[masked] = 1;
        TEditCell protectedCell = cell;
        protectedCell.Commit(&mask, Back);
        // Composing under the same mask (an undo record, a stamp) gives what committing draws.
        EXPECT_TRUE(SamePixels(cell.Composed(&mask, Back), protectedCell.Image));
        for (int y = 0; y < composed.Height(); ++y)
            for (int x = 0; x < composed.Width(); ++x) {
                const ColorIndex below = cell.Image.Row(y)[x];
                ASSERT_EQ(protectedCell.Image.Row(y)[x],
                          below == masked ? below : composed.Row(y)[x])
                    << x << "," << y;
            }
    }
}

// Each selection event as a short line.
std::string Describe(const TSelectionChanged& e) {
    auto rect = [](const Rect& r) {
        return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
               std::to_string(r.Right) + "," + std::to_string(r.Bottom);
    };
    return rect(e.Previous) + (e.WasFloating ? " floating" : "") + " -> " + rect(e.Now) +
           (e.Floating ? " floating" : "");
}

TEST(EditCell, TheSessionPublishesEverySelectionChangeOnce) {
    TEditorSession session;
    std::vector<std::string> heard;
    session.Subscribe([&](const TSessionEvent& e) {
        if (const auto* s = std::get_if<TSelectionChanged>(&e))
            heard.push_back(Describe(*s));
    });
    session.CellImage() = Pattern();
    const IndexedBitmap before = session.Cell().Image;

    session.SetSelectionFrame({1, 1, 4, 3});
    session.SetSelectionFrame({1, 1, 4, 3}); // unchanged: nothing to tell
    session.LiftSelection(Back);
    session.MoveSelection(0, 0);
    session.MoveSelection(2, 1);
    session.CommitSelection(nullptr, NoTransparentIndex);
    session.CommitSelection(nullptr, NoTransparentIndex); // nothing left to commit
    session.DropSelection();
    IndexedBitmap pixels(3, 2);
    FillBitmap(pixels, 77);
    session.PlaceSelection({1, 1}, pixels);
    session.PlaceSelection({1, 1}, pixels); // same place, new pixels: shown again
    session.DropSelection();

    const std::vector<std::string> expected = {
        "0,0,0,0 -> 1,1,4,3",
        "1,1,4,3 -> 1,1,4,3 floating",
        "1,1,4,3 floating -> 3,2,6,4 floating",
        "3,2,6,4 floating -> 0,0,0,0",
        "0,0,0,0 -> 1,1,4,3 floating",
        "1,1,4,3 floating -> 1,1,4,3 floating",
        "1,1,4,3 floating -> 0,0,0,0",
    };
    EXPECT_EQ(heard, expected);
    // The lifted block was committed two right and one down; its old place kept the background.
    EXPECT_EQ(session.Cell().Image.Row(2)[3], before.Row(1)[1]);
    EXPECT_EQ(session.Cell().Image.Row(1)[1], Back);
}

} // namespace
} // namespace gf
