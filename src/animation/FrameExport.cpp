/*
 * Turns a frame list into export files. FramesOf parses each list item into a cell and a wait.
 * CheckFramesInSheet rejects the first frame whose cell the sheet lacks. Each exporter runs that
 * check before it writes anything, then renders every frame at the sheet's CharaZoom and writes
 * either numbered 8-bit BMPs or one animated GIF. ExportReport names the files through the same
 * ExportFileName the BMP export uses.
 */
#include "animation/FrameExport.h"

#include "animation/FrameList.h"
#include "animation/GifWriter.h"
#include "formats/ImageIO.h"

#include <cstdio>

namespace gf {

// Unparsable items keep their place as NoFrameCell and UnparsedFrameWait, so frame n is still item
// n of the list and error numbers match it.
std::vector<TFrame> FramesOf(const TFrameList& list) {
    std::vector<TFrame> frames;
    frames.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        frames.push_back({list.FrameCell(i), list.FrameWait(i)});
    return frames;
}

std::string ExportBaseName(const std::string& documentFileName) {
    const std::size_t slash = documentFileName.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = documentFileName.rfind('.');
    // The dot counts only when it lies in the last path component. For "img.v2/walk" the dot at 3
    // is before nameStart 7, so nothing is cut. "img/hero.png" gives "img/hero", and ".png" leaves
    // an empty base, hence "Noname".
    std::string base = dot != std::string::npos && dot >= nameStart
                           ? documentFileName.substr(0, dot)
                           : documentFileName;
    return base.empty() ? "Noname" : base;
}

std::string ExportFileName(const std::string& base, int n) {
    char tail[32];
    // %.3d pads to at least three digits, and n is shifted to count from 1: base "walk" with n 0
    // gives "walk_001.bmp", and n 999 gives "walk_1000.bmp".
    std::snprintf(tail, sizeof tail, "_%.3d.bmp", n + 1);
    return base + tail;
}

std::string ExportReport(const std::string& base, int count) {
    std::string text = "'";
    text += ExportFileName(base, 0);
    if (count <= 1)
        return text += "' を出力しました。";
    text += "' から + \n'";
    text += ExportFileName(base, count - 1);
    return text += "'\nFile of ... was outputted";
}

namespace {

std::string OutsideText(const TFrameSheet& sheet, int frame, Point cell) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Frame %d (X = %d, Y = %d) lies outside the picture, which holds %d x %d cells "
                  "of %d x %d pixels. Nothing was saved.",
                  frame + 1, cell.X, cell.Y, sheet.MaxCol() + 1, sheet.MaxRow() + 1,
                  sheet.CharaWidth, sheet.CharaHeight);
    return text;
}

} // namespace

EFrameOutsideSheet::EFrameOutsideSheet(const TFrameSheet& sheet, int frame, Point cell)
    : std::runtime_error(OutsideText(sheet, frame, cell)), Frame(frame) {}

void CheckFramesInSheet(const TFrameSheet& sheet, const std::vector<TFrame>& frames) {
    for (std::size_t n = 0; n < frames.size(); ++n)
        if (!sheet.HoldsCell(frames[n].Cell))
            throw EFrameOutsideSheet(sheet, static_cast<int>(n), frames[n].Cell);
}

std::vector<std::string> ExportFrameBitmaps(const TFrameSheet& sheet,
                                            const std::vector<TFrame>& frames,
                                            const std::array<RGBQuad, 256>& colors,
                                            const std::string& base) {
    CheckFramesInSheet(sheet, frames);
    std::vector<std::string> names;
    IndexedBitmap frame;
    for (std::size_t n = 0; n < frames.size(); ++n) {
        // Zoom 1 means only CharaZoom applies. The one bitmap is reused for every frame, and its
        // colour table is set to the document's for each file.
        RenderFrame(sheet, frames[n].Cell, 1, frame);
        frame.ColorTable() = colors;
        names.push_back(ExportFileName(base, static_cast<int>(n)));
        WriteImageFile(frame, names.back(), SaveFormat::Bmp8);
    }
    return names;
}

void ExportFramesAsGif(const TFrameSheet& sheet, const std::vector<TFrame>& frames,
                       const std::array<RGBQuad, 256>& colors, const std::string& path,
                       bool transparentZero) {
    CheckFramesInSheet(sheet, frames);
    const int s = sheet.CharaZoom;
    // The GIF size equals RenderFrame's output at zoom 1, which WriteAnimatedGif requires of every
    // frame the lambda renders.
    SaveAnimatedGif(
        path, sheet.CharaWidth * s, sheet.CharaHeight * s, colors, static_cast<int>(frames.size()),
        [&](int n, IndexedBitmap& frame) {
            const TFrame& f = frames[static_cast<std::size_t>(n)];
            RenderFrame(sheet, f.Cell, 1, frame);
            return f.Wait;
        },
        transparentZero ? 0 : -1);
}

} // namespace gf
