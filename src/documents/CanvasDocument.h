#pragma once
// A canvas document: one image being edited, its 256-entry palette, its file and its unsaved
// state. The palette is held once, in LogPalette; the image's colour table (which is also the
// display colour table) is derived from it by every write, so the two never disagree.
// The window that shows it is TChildForm; everything here works without a screen.
#include "bitmap/IndexedBitmap.h"

#include <array>
#include <cstdint>
#include <string>

namespace gf {

// The document palette as undo records keep it: version 0x300, 256 entries, 1028 bytes.
struct LogPaletteBlock {
    std::uint16_t Version = 0x300;
    std::uint16_t Count = 256;
    std::array<PaletteEntry, 256> Entries{};
    friend bool operator==(const LogPaletteBlock&, const LogPaletteBlock&) = default;
};
static_assert(sizeof(LogPaletteBlock) == 1028);

// The colours a new image starts with: 16 for a 16-colour image, 256 otherwise (red, green, blue).
const std::array<RGBColor, 16>& DefaultPalette16();
const std::array<RGBColor, 256>& DefaultPalette256();

class TCanvasDocument {
public:
    TCanvasDocument(); // takes the next DocumentID

    IndexedBitmap Image; // 8 bits per pixel
    LogPaletteBlock LogPalette;
    // The display colour table: LogPalette as blue, green, red.
    const std::array<RGBQuad, 256>& ColorTable() const { return Image.ColorTable(); }
    int DocumentID = 0;
    std::string FileName;    // full path; empty for a new image
    std::string DisplayName; // file name without folder, or "Image<n>" for a new image
    bool Modified = false;
    bool Is16Colors = false;
    // Saved as a PNG of the fewest bits per pixel its used entries allow.
    bool PngFewestBits = false;
    // The entry drawn as transparent (0 by the editor's convention), or -1: changed through the
    // session, which publishes it and keeps it undoable.
    int TransparentIndex = -1;

    // Counters of the run: documents made and new images named.
    static int DocumentCount;
    static int NewImageCount;

    void NewImage(int width, int height, bool sixteen, const TCanvasDocument* source,
                  bool copyPalette, ColorIndex backColor);
    // The image becomes a copy of bitmap (8 bits), its colour table the document palette.
    void LoadFromBitmap(const IndexedBitmap& bitmap, const std::string& path);
    // Resizes the canvas; the old picture stays at the top left (or is stretched over the new
    // size) and new area takes backColor. Returns false (nothing changed) for the same size.
    bool ResizeCanvas(int width, int height, bool stretch, ColorIndex backColor);

    void SetFileName(const std::string& path);
    void SetDisplayName(const std::string& name);
    // "Name (WxH)", or the name alone while the image has no width.
    std::string Caption() const;

    PaletteEntry GetPaletteEntry(int index) const;
    void SetPaletteEntry(int index, PaletteEntry entry);
    void SetLogPalette(const LogPaletteBlock& palette);
    // The image's colour table becomes the palette (after the image was replaced by a file's).
    void ReadPaletteFromImage();
    // Writes the palette into the image's colour table again (it is always there already).
    void StorePaletteInImage();
    void ExchangeIndices(ColorIndex a, ColorIndex b);
};

} // namespace gf
