// The canvas document model: new images, palettes in step, canvas resizing, names.
#include "documents/CanvasDocument.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gf;
using namespace gf::test;

namespace {

PaletteEntry Entry(RGBColor c) {
    return EntryOf(c);
}

// RGBQuad holds blue, green, red and a zero byte, so both colour tables must carry each palette
// entry's colour in reversed order without its flags byte.
void ExpectInStep(const TCanvasDocument& d) {
    for (std::size_t i = 0; i < 256; ++i) {
        const PaletteEntry& e = d.LogPalette.Entries[i];
        EXPECT_EQ(d.ColorTable()[i], (RGBQuad{e.Blue, e.Green, e.Red, 0})) << i;
        EXPECT_EQ(d.Image.ColorTable()[i], (RGBQuad{e.Blue, e.Green, e.Red, 0})) << i;
    }
}

} // namespace

TEST(CanvasDocument, DefaultPalettesHoldTheTabledColours) {
    struct Case {
        int index;
        std::uint32_t colour; // 0xBBGGRR
    };
    for (Case c : {Case{0, 0x000000}, Case{1, 0x000080}, Case{8, 0xC0DCC0}, Case{16, 0x000040},
                   Case{127, 0xF8FFC0}, Case{246, 0xF0FBFF}, Case{247, 0xA4A0A0},
                   Case{249, 0x0000FF}, Case{255, 0xFFFFFF}})
        EXPECT_EQ(DefaultPalette256()[c.index], ColorFromHex(c.colour)) << c.index;
    EXPECT_EQ(DefaultPalette16()[7], (RGBColor{128, 128, 128}));
    EXPECT_EQ(DefaultPalette16()[8], (RGBColor{192, 192, 192}));
    EXPECT_EQ(DefaultPalette16()[12], (RGBColor{0, 0, 255}));
    EXPECT_EQ(DefaultPalette256()[1], (RGBColor{128, 0, 0})); // dark red
}

TEST(CanvasDocument, NewImagesAreNamedCountedAndFilled) {
    TCanvasDocument a, b;
    // Each document gets the next ID at construction.
    EXPECT_EQ(b.DocumentID, a.DocumentID + 1);
    // NewImageCount counts across documents, so the expected names start after any images made
    // earlier in the run.
    const int first = TCanvasDocument::NewImageCount + 1;
    // The last argument is the fill index, so pixel (255, 255) of a comes out 3.
    a.NewImage(256, 256, false, nullptr, false, 3);
    b.NewImage(16, 8, true, nullptr, false, 0);
    EXPECT_EQ(a.DisplayName, "Image" + std::to_string(first));
    EXPECT_EQ(a.Caption(), "Image" + std::to_string(first) + " (256x256)");
    EXPECT_EQ(b.DisplayName, "Image" + std::to_string(first + 1));
    EXPECT_TRUE(a.FileName.empty());
    EXPECT_FALSE(a.Modified);
    EXPECT_EQ(a.Image.Row(255)[255], 3);
    EXPECT_EQ(a.LogPalette.Entries[200], Entry(DefaultPalette256()[200]));
    // With the sixteen-colour flag only entries 0 to 15 are set; the rest stay zero.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(b.LogPalette.Entries[i], i < 16 ? Entry(DefaultPalette16()[i]) : PaletteEntry{});
    ExpectInStep(a);
    ExpectInStep(b);
}

TEST(CanvasDocument, CopiedPaletteTakesSixteenOrAllEntriesWithFlags) {
    TCanvasDocument source;
    source.NewImage(4, 4, false, nullptr, false, 0);
    // The fourth field is the flags byte: entry 3 carries 1, entry 20 none.
    const PaletteEntry flagged{4, 3, 2, 1}, plain{0xCC, 0xBB, 0xAA, 0};
    source.SetPaletteEntry(3, flagged);
    source.SetPaletteEntry(20, plain);
    TCanvasDocument sixteen, full;
    sixteen.NewImage(4, 4, true, &source, true, 0);
    full.NewImage(4, 4, false, &source, true, 0);
    // The sixteen-colour copy takes entries 0 to 15 with their flags and leaves entry 20 empty;
    // the full copy takes entry 20 as well.
    EXPECT_EQ(sixteen.GetPaletteEntry(3), flagged);
    EXPECT_EQ(sixteen.GetPaletteEntry(20), PaletteEntry{});
    EXPECT_EQ(full.GetPaletteEntry(20), plain);
    ExpectInStep(full);
}

TEST(CanvasDocument, ResizeKeepsTopLeftOrStretches) {
    TCanvasDocument d;
    d.NewImage(100, 100, false, nullptr, false, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            d.Image.Row(y)[x] = static_cast<std::uint8_t>(x);
    // At the same size nothing happens: false is returned and Modified stays unset.
    EXPECT_FALSE(d.ResizeCanvas(100, 100, false, 9));
    EXPECT_FALSE(d.Modified);

    // A copy taken before the first resize serves the stretch case.
    TCanvasDocument s = d;
    ASSERT_TRUE(d.ResizeCanvas(120, 80, false, 9));
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.Image.Width(), 120);
    EXPECT_EQ(d.Image.Height(), 80);
    // The old picture keeps its top-left place: pixel (99, 79) still holds 99, column 100 onward
    // takes the fill 9, and rows from 80 are cut.
    EXPECT_EQ(d.Image.Row(79)[99], 99);
    EXPECT_EQ(d.Image.Row(0)[100], 9);
    EXPECT_EQ(d.Image.Row(40)[119], 9);

    // Stretching 100 columns to 200 maps new column x to old column x / 2, so column 2 reads 1 and
    // 199 reads 99; the 100 rows shrink to 50 the same way.
    ASSERT_TRUE(s.ResizeCanvas(200, 50, true, 9));
    EXPECT_EQ(s.Image.Row(49)[0], 0);
    EXPECT_EQ(s.Image.Row(0)[1], 0); // column 1 of 200 comes from column 0 of 100
    EXPECT_EQ(s.Image.Row(0)[2], 1);
    EXPECT_EQ(s.Image.Row(10)[199], 99);
}

TEST(CanvasDocument, PaletteWritesReachBothTables) {
    TCanvasDocument d;
    d.NewImage(2, 2, false, nullptr, false, 0);
    // The flags byte 0x7F stays in the entry but not in the colour table.
    d.SetPaletteEntry(10, {0x33, 0x22, 0x11, 0x7F});
    EXPECT_EQ(d.GetPaletteEntry(10), (PaletteEntry{0x33, 0x22, 0x11, 0x7F}));
    EXPECT_EQ(d.ColorTable()[10], (RGBQuad{0x11, 0x22, 0x33, 0}));
    ExpectInStep(d);
    LogPaletteBlock p = d.LogPalette;
    p.Entries[5] = {1, 2, 3, 0};
    d.SetLogPalette(p);
    EXPECT_EQ(d.ColorTable()[5], (RGBQuad{3, 2, 1, 0}));
    // Both tables are checked only after StorePaletteInImage, once the image's own table has been
    // brought up to the SetLogPalette change.
    d.StorePaletteInImage();
    ExpectInStep(d);

    IndexedBitmap b = MakeBitmap({{1, 2}, {2, 1}});
    b.ColorTable()[2] = {9, 8, 7, 0};
    // The document is named after the last part of the path and takes the bitmap's table as its
    // palette: quad {9, 8, 7}, in blue, green, red order, becomes entry {7, 8, 9}.
    d.LoadFromBitmap(b, "/some/folder/pic.bmp");
    EXPECT_EQ(d.DisplayName, "pic.bmp");
    EXPECT_EQ(d.Caption(), "pic.bmp (2x2)");
    EXPECT_EQ(d.LogPalette.Entries[2], (PaletteEntry{7, 8, 9, 0}));
    // Swapping indices 1 and 2 rewrites every pixel of either value.
    d.ExchangeIndices(1, 2);
    EXPECT_EQ(BitmapRows(d.Image), (std::vector<std::vector<int>>{{2, 1}, {1, 2}}));
}
