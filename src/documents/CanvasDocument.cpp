/*
 * Keeps one editable 8-bit image together with its palette. LogPalette is the palette, and every
 * palette write also writes the image's colour table, either one entry at a time or all 256
 * through StorePaletteInImage. NewImage and LoadFromBitmap replace the picture, then settle the
 * palette and colour table before clearing Modified; ResizeCanvas changes the picture and sets
 * Modified. Two static counters number the documents and the new-image names for the run, and the
 * default palettes are built once from hex tables.
 */
#include "documents/CanvasDocument.h"

#include "bitmap/PixelOps.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace gf {

// Both start at 0. The constructor pre-increments, so the first document gets ID 1, and NewImage
// names the first new image "Image1".
int TCanvasDocument::DocumentCount = 0;
int TCanvasDocument::NewImageCount = 0;

namespace {

// The tables are written 0xBBGGRR, red in the low byte.
template <std::size_t N>
constexpr std::array<RGBColor, N> FromHex(const std::array<std::uint32_t, N>& hex) {
    // constexpr, so the static tables below are filled when the program is compiled, not on the
    // first call.
    std::array<RGBColor, N> colors{};
    for (std::size_t i = 0; i < N; ++i)
        colors[i] = ColorFromHex(hex[i]);
    return colors;
}

} // namespace

// Returns a reference to a static table that lives for the whole run.
const std::array<RGBColor, 16>& DefaultPalette16() {
    static constexpr std::array<RGBColor, 16> palette = FromHex<16>({
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0,
        0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, //
    });
    return palette;
}

// Entries 0 to 9 and 246 to 255 are the twenty static colours of a system palette.
const std::array<RGBColor, 256>& DefaultPalette256() {
    static constexpr std::array<RGBColor, 256> palette = FromHex<256>({
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, // 0
        0xC0DCC0, 0xF0CAA6, 0xACACAC, 0xBCBCBC, 0xCCCCCC, 0xDCDCDC, 0xECECEC, 0xFCFCFC, // 8
        0x000040, 0x040466, 0x303366, 0x08088C, 0x373B85, 0x0C0CB2, 0x3E43A4, 0x1010D8, // 16
        0x464CC3, 0x2D30E1, 0x1414FF, 0x3636FF, 0x5858FF, 0x7B7BFF, 0x9D9DFF, 0xC0C0FF, // 24
        0x001040, 0x041966, 0x303E66, 0x08238C, 0x374B85, 0x0C2CB2, 0x3E58A4, 0x1036D8, // 32
        0x4666C3, 0x2D53E1, 0x1440FF, 0x365CFF, 0x5879FF, 0x7B96FF, 0x9DB3FF, 0xC0D0FF, // 40
        0x002040, 0x043366, 0x304D66, 0x08468C, 0x376185, 0x0C59B2, 0x3E74A4, 0x106CD8, // 48
        0x4688C3, 0x2D84E1, 0x1480FF, 0x3693FF, 0x58A6FF, 0x7BB9FF, 0x9DCCFF, 0xC0E0FF, // 56
        0x003040, 0x044C66, 0x305C66, 0x08698C, 0x377685, 0x0C86B2, 0x3E90A4, 0x10A3D8, // 64
        0x46AAC3, 0x2DB5E1, 0x14C0FF, 0x36CBFF, 0x58D6FF, 0x7BE1FF, 0x9DECFF, 0xC0F8FF, // 72
        0x004040, 0x046666, 0x30665F, 0x088C8C, 0x37857B, 0x0CB2B2, 0x3EA496, 0x10D8D8, // 80
        0x46C3B2, 0x2DE1D8, 0x14FFFF, 0x36FFFF, 0x58FFFF, 0x7BFFFF, 0x9DFFFF, 0xC0FFFF, // 88
        0x004010, 0x04660B, 0x3A663E, 0x088C16, 0x46854A, 0x0CB221, 0x51A459, 0x10D834, // 96
        0x5DC369, 0x38E178, 0x14FF40, 0x36FF5B, 0x58FF76, 0x7BFF91, 0x9DFFAC, 0xC0FFC8, // 104
        0x304000, 0x4C6604, 0x5C6530, 0x698C08, 0x768337, 0x86B20C, 0x90A13E, 0xA3D810, // 112
        0xAABF46, 0xB5DF2D, 0xC0FF14, 0xCBFF36, 0xD6FF58, 0xE1FF7B, 0xECFF9D, 0xF8FFC0, // 120
        0x403800, 0x665904, 0x665D30, 0x8C7B08, 0x857837, 0xB29C0C, 0xA4933E, 0xD8BE10, // 128
        0xC3AE46, 0xE1C72D, 0xFFE014, 0xFFE536, 0xFFEA58, 0xFFF07B, 0xFFF69D, 0xFFFCC0, // 136
        0x403000, 0x664C04, 0x665430, 0x8C6908, 0x856B37, 0xB2860C, 0xA4823E, 0xD8A310, // 144
        0xC39946, 0xE1AC2D, 0xFFC014, 0xFFC936, 0xFFD258, 0xFFDC7B, 0xFFE69D, 0xFFF0C0, // 152
        0x402000, 0x663304, 0x664530, 0x8C4608, 0x855637, 0xB2590C, 0xA4663E, 0xD86C10, // 160
        0xC37746, 0xE17B2D, 0xFF8014, 0xFF9336, 0xFFA658, 0xFFB97B, 0xFFCC9D, 0xFFE0C0, // 168
        0x401000, 0x661904, 0x663736, 0x8C2308, 0x854240, 0xB22C0C, 0xA44C4A, 0xD83610, // 176
        0xC35754, 0xE14B34, 0xFF4014, 0xFF5C36, 0xFF7958, 0xFF967B, 0xFFB39D, 0xFFD0C0, // 184
        0x400020, 0x660433, 0x633051, 0x8C0846, 0x803766, 0xB20C59, 0x9D3E7B, 0xD8106C, // 192
        0xBB4690, 0xDD2D88, 0xFF1480, 0xFF3693, 0xFF58A6, 0xFF7BB9, 0xFF9DCC, 0xFFC0E0, // 200
        0x300040, 0x4C0466, 0x513066, 0x69088C, 0x663785, 0x860CB2, 0x7B3EA4, 0xA310D8, // 208
        0x9046C3, 0xA82DE1, 0xC014FF, 0xC836FF, 0xD058FF, 0xD87BFF, 0xE09DFF, 0xE8C0FF, // 216
        0x200040, 0x260466, 0x373066, 0x2C088C, 0x423785, 0x330CB2, 0x4C3EA4, 0x3910D8, // 224
        0x5746C3, 0x4B2DE1, 0x4014FF, 0x5C36FF, 0x7958FF, 0x967BFF, 0xB39DFF, 0xD0C0FF, // 232
        0x040404, 0x202020, 0x3C3C3C, 0x585858, 0x747474, 0x909090, 0xF0FBFF, 0xA4A0A0, // 240
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, // 248
    });
    return palette;
}

TCanvasDocument::TCanvasDocument() {
    DocumentID = ++DocumentCount;
}

void TCanvasDocument::NewImage(int width, int height, bool sixteen, const TCanvasDocument* source,
                               bool copyPalette, ColorIndex backColor) {
    // Replacing Image discards the old picture; every pixel then takes backColor.
    Image = IndexedBitmap(width, height);
    Is16Colors = sixteen;
    // The counter advances on every call, so two new images never get the same number within a
    // run.
    SetDisplayName("Image" + std::to_string(++NewImageCount));
    FillBitmap(Image, backColor);
    // All 256 entries are zeroed first, so a 16-colour image has entries 16 to 255 left as
    // PaletteEntry{}.
    LogPalette.Entries.fill(PaletteEntry{});
    const int count = sixteen ? 16 : 256;
    // Only the first count entries are copied from source; a null source or copyPalette false
    // gives the defaults instead.
    if (source && copyPalette) {
        std::copy_n(source->LogPalette.Entries.begin(), count, LogPalette.Entries.begin());
    } else {
        for (int i = 0; i < count; ++i) {
            LogPalette.Entries[i] =
                EntryOf(sixteen ? DefaultPalette16()[i] : DefaultPalette256()[i]);
        }
    }
    // Passing its own member through SetLogPalette writes the palette into the image's colour
    // table.
    SetLogPalette(LogPalette);
    StorePaletteInImage();
    // Modified is cleared last, after the fill and the palette writes.
    Modified = false;
}

void TCanvasDocument::LoadFromBitmap(const IndexedBitmap& bitmap, const std::string& path) {
    // Checked before anything changes, so a bitmap of another depth leaves the document as it was.
    if (bitmap.BitCount() != 8)
        throw std::invalid_argument("LoadFromBitmap: the bitmap must have 8 bits per pixel");
    Image = bitmap;
    SetFileName(path);
    // The palette is taken from the new bitmap's colour table and replaces the old document
    // palette; FileName and DisplayName were set just before.
    ReadPaletteFromImage();
    StorePaletteInImage();
    Modified = false;
}

bool TCanvasDocument::ResizeCanvas(int width, int height, bool stretch, ColorIndex backColor) {
    // For the same size nothing is touched, not even Modified.
    if (width == Image.Width() && height == Image.Height())
        return false;
    // The copy is needed because SetSize and the fill overwrite the pixels the old picture is
    // drawn from.
    IndexedBitmap old = Image;
    Image.SetSize(width, height);
    FillBitmap(Image, backColor);
    const Rect whole{0, 0, old.Width(), old.Height()};
    if (stretch)
        StretchIndexRect(Image, Rect{0, 0, width, height}, old, nullptr, NoTransparentIndex, whole);
    else
        CopyIndexRect(Image, 0, 0, nullptr, NoTransparentIndex, whole, old);
    Modified = true;
    return true;
}

void TCanvasDocument::SetFileName(const std::string& path) {
    FileName = path;
    // Only '/' separates folders here; a path without one is its own display name.
    auto slash = path.find_last_of('/');
    SetDisplayName(slash == std::string::npos ? path : path.substr(slash + 1));
}

void TCanvasDocument::SetDisplayName(const std::string& name) {
    DisplayName = name;
}

std::string TCanvasDocument::Caption() const {
    // An image with no width gives the name alone, without a "(0x0)" size.
    if (Image.Width() == 0)
        return DisplayName;
    return DisplayName + " (" + std::to_string(Image.Width()) + "x" +
           std::to_string(Image.Height()) + ")";
}

PaletteEntry TCanvasDocument::GetPaletteEntry(int index) const {
    // at() throws std::out_of_range outside 0 to 255; a negative index becomes a huge size_t and
    // throws too.
    return LogPalette.Entries.at(static_cast<std::size_t>(index));
}

void TCanvasDocument::SetPaletteEntry(int index, PaletteEntry entry) {
    auto i = static_cast<std::size_t>(index);
    LogPalette.Entries.at(i) = entry;
    // Only this one colour-table entry is rewritten, which keeps the two in step without a full
    // copy.
    Image.ColorTable()[i] = ToRGBQuad(entry);
}

void TCanvasDocument::SetLogPalette(const LogPaletteBlock& palette) {
    LogPalette = palette;
    StorePaletteInImage();
}

void TCanvasDocument::ReadPaletteFromImage() {
    // Copies the colour table into the palette, then writes it back, so the table is exactly what
    // the palette converts to.
    for (std::size_t i = 0; i < 256; ++i)
        LogPalette.Entries[i] = ToPaletteEntry(Image.ColorTable()[i]);
    StorePaletteInImage();
}

// The image's colour table is a plain copy here, so no pixel can move; the pixels are left
// exactly as they are.
void TCanvasDocument::StorePaletteInImage() {
    for (std::size_t i = 0; i < 256; ++i)
        Image.ColorTable()[i] = ToRGBQuad(LogPalette.Entries[i]);
}

void TCanvasDocument::ExchangeIndices(ColorIndex a, ColorIndex b) {
    // Swaps the two indices in the pixels; LogPalette and Modified are not changed here.
    SwapIndices(Image, a, b);
}

} // namespace gf
