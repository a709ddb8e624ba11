#pragma once
// Writing the frames out: numbered 8-bit BMP files beside the document ("Save Turn") and one
// animated GIF. Frames are rendered at the sheet's CharaZoom with the document's colours, each
// file through a temporary file so a failure leaves no partial file behind.
#include "animation/FrameRender.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace gf {

struct TFrame {
    Point Cell;
    int Wait = 0; // milliseconds
};

// The frames of a list, parsed (unparsable ones as NoFrameCell and UnparsedFrameWait).
std::vector<TFrame> FramesOf(const class TFrameList& list);

// The document's file name without its extension (the folder kept); "Noname" when that is empty.
std::string ExportBaseName(const std::string& documentFileName);
// base followed by "_%.3d.bmp" of n + 1 (n counts from 0).
std::string ExportFileName(const std::string& base, int n);
// The message after exporting count (>= 1) files.
std::string ExportReport(const std::string& base, int count);

// A frame whose cell is not in the sheet (the sheet shrank after the frame was chosen, or the
// stored text names no cell); what() names the frame, counted from 1, and its cell.
class EFrameOutsideSheet : public std::runtime_error {
public:
    EFrameOutsideSheet(const TFrameSheet& sheet, int frame, Point cell);
    int Frame; // from 0
};

// Raises EFrameOutsideSheet for the first frame whose cell the sheet does not hold. Both
// exports check this before they write anything: such a frame would come out as a silent
// block of index 0.
void CheckFramesInSheet(const TFrameSheet& sheet, const std::vector<TFrame>& frames);

// Writes every frame as ExportFileName(base, n), replacing existing files; returns the names.
// The first failure raises and ends the export.
std::vector<std::string> ExportFrameBitmaps(const TFrameSheet& sheet,
                                            const std::vector<TFrame>& frames,
                                            const std::array<RGBQuad, 256>& colors,
                                            const std::string& base);

// Writes the frames as one animated GIF; with transparentZero, index 0 is the GIF's transparent
// colour and every frame is disposed to the background.
void ExportFramesAsGif(const TFrameSheet& sheet, const std::vector<TFrame>& frames,
                       const std::array<RGBQuad, 256>& colors, const std::string& path,
                       bool transparentZero = false);

} // namespace gf
