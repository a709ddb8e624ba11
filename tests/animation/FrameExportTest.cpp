// Frames written as numbered BMP files and as an animated GIF, read back by our reader and by
// Pillow.
#include "animation/FrameExport.h"
#include "animation/FrameList.h"
#include "animation/GifWriter.h"
#include "animation/PillowGif.h"
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace gf;
using namespace gf::test;

namespace {

// 4 x 2 cells of 5 x 3 pixels; every pixel value distinct within its cell.
IndexedBitmap Sheet() {
    // 20 x 6 pixels split into cells of 5 x 3 gives 4 columns and 2 rows. Each pixel is (x * 11 +
    // y * 37) % 256; for example, pixel (6, 1) is 66 + 37 = 103.
    IndexedBitmap b(20, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            b.Row(y)[x] = static_cast<std::uint8_t>((x * 11 + y * 37) % 256);
    // All 256 entries get different values, so a reader that dropped or shifted palette entries
    // fails the ColorTable comparison. The byte arithmetic wraps in uint8_t, so i * 3 for i = 100
    // is 44.
    for (int i = 0; i < 256; ++i)
        b.ColorTable()[i] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i ^ 0x5A), 0};
    return b;
}

// The pixels of cell at zoom as rows.
std::vector<std::uint8_t> CellPixels(const IndexedBitmap& sheet, Point cell, int cw, int ch,
                                     int zoom) {
    // Builds the expected picture by nearest-neighbour scaling: output pixel (x, y) reads the
    // cell's pixel (x / zoom, y / zoom). For cell (1, 0) with cw 5 and zoom 2, output column 3
    // reads sheet column 5 + 1 = 6.
    std::vector<std::uint8_t> out;
    for (int y = 0; y < ch * zoom; ++y)
        for (int x = 0; x < cw * zoom; ++x)
            out.push_back(sheet.Row(cell.Y * ch + y / zoom)[cell.X * cw + x / zoom]);
    return out;
}

// Copies only Width bytes of each row, top row first, so the result lines up byte for byte with
// CellPixels.
std::vector<std::uint8_t> Pixels(const IndexedBitmap& b) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < b.Height(); ++y)
        out.insert(out.end(), b.Row(y), b.Row(y) + b.Width());
    return out;
}

TEST(FrameExport, WritesNumberedBitmapsAtCharaZoom) {
    TempDir dir;
    const IndexedBitmap image = Sheet();
    // Cells are 5 x 3 at zoom 2, so each exported bitmap is expected to be 10 x 6.
    const TFrameSheet sheet{&image, 5, 3, 2};
    // Each frame is a cell and a wait. Bitmap export ignores the waits, and the order here is not
    // the sheet's order, so the numbering must follow the list.
    const std::vector<TFrame> frames = {{{1, 0}, 100}, {{3, 1}, 200}, {{0, 1}, 1}};
    // An older, longer file is replaced.
    WriteFileBytes(dir.File("hero_002.bmp"), std::vector<std::uint8_t>(5000, 7));
    // ExportBaseName drops the ".bmp" of the document name; the checks below expect "_001" and so
    // on, then ".bmp", appended to that base.
    const std::string base = ExportBaseName(dir.File("hero.bmp"));
    const auto names = ExportFrameBitmaps(sheet, frames, image.ColorTable(), base);
    ASSERT_EQ(names.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
        // Numbering starts at 1 and has three digits: frame 0 becomes hero_001.bmp, and frame 1
        // overwrites the stale hero_002.bmp.
        EXPECT_EQ(names[n], dir.File("hero_00" + std::to_string(n + 1) + ".bmp"));
        const LoadedImage read = ReadImageFile(names[n]);
        ASSERT_EQ(read.Bitmap.Width(), 10);
        ASSERT_EQ(read.Bitmap.Height(), 6);
        // The palette passed in must reach the file unchanged, entry by entry.
        EXPECT_EQ(read.Bitmap.ColorTable(), image.ColorTable());
        EXPECT_EQ(Pixels(read.Bitmap), CellPixels(image, frames[n].Cell, 5, 3, 2));
    }
}

// A frame whose cell the sheet no longer holds (the character size grew, so the sheet has fewer
// cells, or the stored text names none) stops both exports before anything is written, naming
// the frame; it never becomes a silent frame of index 0.
TEST(FrameExport, AFrameOutsideTheSheetIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const IndexedBitmap image = Sheet(); // 4 x 2 cells of 5 x 3
    // Zoom 1 is enough here; only the refusal and its message matter.
    const TFrameSheet sheet{&image, 5, 3, 1};
    struct Case {
        Point Outside;
        const char* Says;
    };
    // Three ways to miss the 4 x 2 sheet: column 4 past the last column 3, row 2 past the last row
    // 1, and NoFrameCell, shown as (-1, -1). Only the first case pins the whole wording; the
    // others check its start.
    for (const Case c : {Case{{4, 0}, "Frame 2 (X = 4, Y = 0) lies outside the picture, which "
                                      "holds 4 x 2 cells of 5 x 3 pixels"},
                         Case{{0, 2}, "Frame 2 (X = 0, Y = 2)"},
                         Case{NoFrameCell, "Frame 2 (X = -1, Y = -1)"}}) {
        SCOPED_TRACE(c.Says);
        // The bad frame sits at index 1 between two good ones. e.Frame is that 0-based index,
        // while the message counts from 1 and says "Frame 2". The refusal has to come before the
        // good frame at index 0 is written, or the folder would not stay empty.
        const std::vector<TFrame> frames = {{{3, 1}, 100}, {c.Outside, 100}, {{0, 0}, 100}};
        const std::string base = dir.File("hero");
        // Both exports run against the same folder, one after the other, with the same frame list.
        for (bool gif : {false, true}) {
            try {
                if (gif)
                    ExportFramesAsGif(sheet, frames, image.ColorTable(), dir.File("walk.gif"));
                else
                    ExportFrameBitmaps(sheet, frames, image.ColorTable(), base);
                // Reached only if the export returned without throwing.
                ADD_FAILURE() << "exported";
            } catch (const EFrameOutsideSheet& e) {
                EXPECT_EQ(e.Frame, 1);
                EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
            }
        }
        // Checked after both exports, so neither a numbered bitmap nor a GIF, whole or partial,
        // may be left behind.
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing written";
    }
    // The sheet's last cell is still in it.
    EXPECT_NO_THROW(CheckFramesInSheet(sheet, {{{3, 1}, 100}, {{0, 0}, 100}}));
}

TEST(FrameExport, ReadOnlyFolderFailsAndLeavesNothing) {
    TempDir dir;
    const std::string folder = dir.File("locked");
    // Mode 0555 lets the folder be read and entered but not written by an ordinary user.
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    // Permissions do not stop root; an immutable folder does.
    const bool root = ::geteuid() == 0;
    // chattr +i makes the folder immutable, which also stops writes by root. If the command fails,
    // the test cannot set up its case and is skipped.
    if (root && RunCommand("chattr +i '" + folder + "'") != 0)
        GTEST_SKIP() << "cannot make a folder read-only for root here";
    const IndexedBitmap image = Sheet();
    const TFrameSheet sheet{&image, 5, 3, 1};
    // The base "folder/f" would produce "folder/f_001.bmp" inside the locked folder.
    EXPECT_THROW(ExportFrameBitmaps(sheet, {{{0, 0}, 100}}, image.ColorTable(), folder + "/f"),
                 Exception);
    EXPECT_THROW(ExportFramesAsGif(sheet, {{{0, 0}, 100}}, image.ColorTable(), folder + "/a.gif"),
                 Exception);
    // The folder must not hold even a temporary file once both exports have failed.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // Undoes the immutable flag and restores write permission so TempDir can delete the folder
    // afterwards.
    if (root)
        RunCommand("chattr -i '" + folder + "'");
    ::chmod(folder.c_str(), 0755);
}

TEST(FrameExport, MissingFolderFailsAndLeavesNothing) {
    TempDir dir;
    const IndexedBitmap image = Sheet();
    const TFrameSheet sheet{&image, 5, 3, 1};
    // The "none" subfolder never exists; the export must fail rather than create it.
    EXPECT_THROW(ExportFrameBitmaps(sheet, {{{0, 0}, 100}}, image.ColorTable(), dir.File("none/f")),
                 Exception);
    EXPECT_THROW(
        ExportFramesAsGif(sheet, {{{0, 0}, 100}}, image.ColorTable(), dir.File("none/a.gif")),
        Exception);
    // dir holds nothing, so the missing folder was not created either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(GifWriter, DelaysRoundToHundredthsHalfToEven) {
    // Waits are in milliseconds and GIF delays in hundredths of a second. 105 gives 10.5, which
    // rounds to the even 10, while 115 gives 11.5, which rounds to 12. Both 1 and 0 give 1, so no
    // delay comes out as 0. 655350 reaches the 16-bit maximum 65535, and larger waits are clamped
    // to it.
    const std::pair<int, int> cases[] = {{50, 5},     {105, 10},       {115, 12},
                                         {104, 10},   {1, 1},          {0, 1},
                                         {1000, 100}, {655350, 65535}, {9999999, 65535}};
    for (auto [wait, delay] : cases)
        EXPECT_EQ(GifDelayOf(wait), delay) << wait;
}

TEST(GifWriter, PillowReadsTheSameIndicesPaletteAndDurations) {
    if (PythonWithPillow().empty())
        GTEST_SKIP() << "no Python with Pillow";
    TempDir dir;
    const IndexedBitmap image = Sheet();
    const TFrameSheet sheet{&image, 5, 3, 2};
    const std::vector<TFrame> frames = {
        {{0, 0}, 50}, {{3, 1}, 105}, {{2, 0}, 1000}, {{1, 1}, UnparsedFrameWait}};
    const std::string path = dir.File("walk.gif");
    ExportFramesAsGif(sheet, frames, image.ColorTable(), path);

    const PillowGif gif = ReadGifWithPillow(path);
    ASSERT_TRUE(gif.Ok) << gif.Error;
    // A loop count of 0 is GIF's "repeat forever".
    EXPECT_EQ(gif.Loop, 0);
    // 256 entries of three bytes each, red then green then blue, make 768.
    ASSERT_EQ(gif.Palette.size(), 768u);
    for (int i = 0; i < 256; ++i) {
        const RGBQuad& c = image.ColorTable()[static_cast<std::size_t>(i)];
        ASSERT_EQ(gif.Palette[i * 3], c.Red) << i;
        ASSERT_EQ(gif.Palette[i * 3 + 1], c.Green) << i;
        ASSERT_EQ(gif.Palette[i * 3 + 2], c.Blue) << i;
    }
    ASSERT_EQ(gif.Frames.size(), frames.size());
    // Each expected duration is the rounded delay times ten: 105 ms becomes 10 hundredths, which
    // reads back as 100 ms.
    const int durations[] = {50, 100, 1000, 10};
    for (std::size_t n = 0; n < frames.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(gif.Frames[n].Width, 10);
        EXPECT_EQ(gif.Frames[n].Height, 6);
        EXPECT_EQ(gif.Frames[n].Duration, durations[n]);
        // Indices rather than colours are compared, because PillowGif keeps every frame in palette
        // mode.
        EXPECT_EQ(gif.Frames[n].Indices, CellPixels(image, frames[n].Cell, 5, 3, 2));
    }
}

TEST(GifWriter, FailuresOfTheStreamAndTheSourcePassOn) {
    // A stream that refuses every write after the first few bytes.
    struct Full : TStream {
        // The stream accepts 10 bytes in total. After that each Write returns a short count, which
        // WriteAnimatedGif must turn into EWriteError.
        std::size_t Left = 10;
        std::size_t Read(void*, std::size_t) override { return 0; }
        std::size_t Write(const void*, std::size_t n) override {
            const std::size_t w = std::min(n, Left);
            Left -= w;
            return w;
        }
        // Size and Position report 0 and Seek does nothing; this test does not depend on them.
        std::int64_t Size() const override { return 0; }
        std::int64_t Position() const override { return 0; }
        void Seek(std::int64_t) override {}
    } full;
    const std::array<RGBQuad, 256> colors{};
    // The source leaves each frame as handed in and gives a 100 ms wait.
    auto source = [](int, IndexedBitmap&) { return 100; };
    EXPECT_THROW(WriteAnimatedGif(full, 8, 8, colors, 2, source), EWriteError);
    TMemoryStream memory;
    // The exception the source throws for frame 1 must come out as EInvalidGraphic itself, not
    // replaced by a write error.
    EXPECT_THROW(WriteAnimatedGif(memory, 8, 8, colors, 2,
                                  [](int n, IndexedBitmap&) -> int {
                                      if (n == 1)
                                          throw EInvalidGraphic("source failed");
                                      return 100;
                                  }),
                 EInvalidGraphic);
    // A width of 0 is refused as a write error, even with a stream that accepts everything.
    EXPECT_THROW(WriteAnimatedGif(memory, 0, 8, colors, 1, source), EWriteError);
}

} // namespace

namespace {

// giflib's own decoder over a block of memory: every frame's pixels.
std::vector<std::vector<std::uint8_t>> DecodeWithGiflib(const std::vector<std::uint8_t>& data) {
    // A read cursor over the caller's vector, reached by giflib through UserData.
    struct Source {
        const std::vector<std::uint8_t>* Data;
        std::size_t At = 0;
    } source{&data};
    // giflib calls this to fill its buffer. It copies at most the bytes left and returns that
    // count, so a short count tells giflib the data has run out.
    auto read = [](GifFileType* gif, GifByteType* buffer, int length) {
        auto* s = static_cast<Source*>(gif->UserData);
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(length), s->Data->size() - s->At);
        std::memcpy(buffer, s->Data->data() + s->At, n);
        s->At += n;
        return static_cast<int>(n);
    };
    int error = 0;
    // DGifOpen returns null when the header cannot be read; the function then returns no frames,
    // which fails the callers' size checks.
    GifFileType* gif = DGifOpen(&source, read, &error);
    std::vector<std::vector<std::uint8_t>> frames;
    if (!gif)
        return frames;
    // DGifSlurp decodes every image into SavedImages. If it fails, frames stays empty.
    if (DGifSlurp(gif) == GIF_OK)
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            // Each image's raster holds Width * Height index bytes, taken from its own image
            // descriptor.
            const std::size_t size =
                static_cast<std::size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
            frames.emplace_back(image.RasterBits, image.RasterBits + size);
        }
    // Closed on both paths, since gif is non-null here even if slurping failed.
    DGifCloseFile(gif, &error);
    return frames;
}

// Frames that make the coder fill its table and start over many times (noise), never (a flat
// frame) and one pixel, decoded by giflib to exactly the pixels written.
TEST(GifWriter, CoderRoundTripsNoiseFlatAndTinyFrames) {
    // 301 x 257 gives 77357 pixels per frame, enough for noise to fill the coder's code table many
    // times over.
    const int w = 301, h = 257;
    std::vector<IndexedBitmap> frames;
    // A fixed seed makes the frames the same on every run. The high bits (seed >> 16) are used,
    // and the cast to uint8_t keeps the low 8 of those.
    std::uint32_t seed = 12345;
    for (int kind = 0; kind < 4; ++kind) {
        IndexedBitmap f(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>(seed >> 16);
                // kind 0 is noise, kind 1 is flat 77, and kind 2 takes noise % 4 plus a band x /
                // 40. Since x / 40 runs from 0 to 7, kind 2 uses only 11 values. kind 3 is the
                // pattern (x * y) % 256.
                f.Row(y)[x] = static_cast<std::uint8_t>(kind == 0   ? noise
                                                        : kind == 1 ? 77
                                                        : kind == 2 ? (noise % 4) + x / 40
                                                                    : (x * y) % 256);
            }
        frames.push_back(std::move(f));
    }
    const std::array<RGBQuad, 256> colors{};
    TMemoryStream out;
    // The source copies the stored frame into the writer's buffer and gives every frame 100 ms.
    WriteAnimatedGif(out, w, h, colors, static_cast<int>(frames.size()),
                     [&](int n, IndexedBitmap& frame) {
                         frame = frames[static_cast<std::size_t>(n)];
                         return 100;
                     });
    const auto decoded = DecodeWithGiflib(out.Data());
    ASSERT_EQ(decoded.size(), frames.size());
    // Each decoded frame must equal the written indices byte for byte, in row order.
    for (std::size_t n = 0; n < frames.size(); ++n)
        EXPECT_EQ(decoded[n], Pixels(frames[n])) << "frame " << n;

    // A single pixel is the smallest frame the coder handles.
    IndexedBitmap one(1, 1);
    one.Row(0)[0] = 200;
    TMemoryStream tiny;
    WriteAnimatedGif(tiny, 1, 1, colors, 1, [&](int, IndexedBitmap& frame) {
        frame = one;
        return 50;
    });
    // Exactly one frame with exactly one byte, 200, is expected back.
    EXPECT_EQ(DecodeWithGiflib(tiny.Data()), (std::vector<std::vector<std::uint8_t>>{{200}}));
}

} // namespace
