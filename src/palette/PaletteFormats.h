#pragma once
// The palette files artists exchange, read and written in one place:
// - the 768-byte palette file (".act"): 256 times red, green, blue, no header; a shorter file
//   gives the entries it holds;
// - GIMP palettes (".gpl"): "GIMP Palette", optional "Name:" and "Columns:" lines, "#" comments,
//   then lines "red green blue [name]" (the first 256 are taken, the rest counted as left out);
// - JASC palettes (".pal"): "JASC-PAL", "0100", the count, then that many lines "red green blue";
//   ".pal" also names RIFF palettes ("RIFF", "PAL ", a "data" chunk of version, count and
//   red, green, blue, flags records), which are read too, and plain 768-byte files;
// - hex lists (".hex"): one "rrggbb" (or "rrggbbaa", alpha dropped) a line, the first 256 taken;
// - any picture the editor opens (BMP, PNG, plug-in formats): its colour table.
// A palette read from a file always has 256 entries: those the file does not give are black.
// Lines may end in LF, CR LF or CR alone (old Macintosh files). Every reader takes its input as
// hostile: a bad number, an over-long line, more than 256 entries where the format announces its
// count or a missing header is an EPaletteFileError naming the file and the line.
#include "bitmap/Types.h"
#include "formats/Exceptions.h"
#include "formats/ImageIO.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

enum class TPaletteFormat { Act, Gimp, Jasc, Hex, Image };

// A palette as read from a file: 256 entries (flags 0), how many of them the file gave, and how
// many colours it held beyond the first 256 (a colour list longer than a palette).
struct TPaletteFileData {
    std::array<PaletteEntry, 256> Entries{};
    int Count = 0;
    int LeftOut = 0;
};

// What to tell the user about colours left out of data ("" when none were):
// "The file holds N colours: the first 256 are read, M are left out."
std::string LeftOutNote(const TPaletteFileData& data);

// A file that is not a palette of the format it claims. what() is
// "'NAME' line N: TEXT" (or "'NAME': TEXT" where no line is to blame).
class EPaletteFileError : public EReadError {
public:
    EPaletteFileError(const std::string& name, int line, const std::string& text);
    int Line; // 0 when the file as a whole is at fault
};

// The longest line a text palette may have, and the largest text palette read.
constexpr std::size_t MaxPaletteLineLength = 1024;
constexpr std::size_t MaxTextPaletteSize = 1 << 20;

// The format a name stands for by its extension (any case): ".gpl", ".pal", ".hex", ".act", and
// the pictures the editor opens (".bmp", ".dib", ".png", ".gif", ".pcx", ".tga", ".lbm", ".iff",
// ".ilbm", ".pbm"). Other names give Act when forSaving, else Image (a picture an import plug-in
// may understand, read as 768 bytes when none does).
TPaletteFormat PaletteFormatForName(const std::string& path, bool forSaving);

// The save dialog's filters, "Caption (*.ext)", one per palette format, the 768-byte palette
// file first.
std::vector<std::string> PaletteFileFilters();

// Parsers over a file's contents; name is only used in messages.
TPaletteFileData ParseActPalette(std::span<const std::uint8_t> bytes);
TPaletteFileData ParseGimpPalette(std::string_view text, const std::string& name);
TPaletteFileData ParseJascPalette(std::string_view text, const std::string& name);
TPaletteFileData ParseHexPalette(std::string_view text, const std::string& name);
TPaletteFileData ParseRiffPalette(std::span<const std::uint8_t> bytes, const std::string& name);
// The text formats by their header ("GIMP Palette", "JASC-PAL"), else format's own parser.
TPaletteFileData ParseTextPalette(std::string_view text, TPaletteFormat format,
                                  const std::string& name);

// The colours of a text list as other programs and palette sites copy them: "#rrggbb" (or
// "#rrggbbaa", the alpha dropped) separated by blanks, line ends, commas or semicolons, at most
// 256 of them (more are cut at 256). Text with anything else in it, or longer than
// MaxColorListText, holds none: a word copied from elsewhere is not a colour.
constexpr std::size_t MaxColorListText = 64 * 1024;
std::vector<RGBColor> ReadColorListText(std::string_view text);

// Reads a palette from the file at path in the format its name stands for. A text palette's
// header decides over its extension. A picture's palette is its colour table as the editor
// would open it; a file no reader takes is read as a 768-byte palette file. Raises
// EFOpenError (ENotRegularFile) when the file cannot be opened, EPaletteFileError for a bad
// palette or one that holds no colour at all (an empty file would otherwise read as 256 black
// entries), and the picture readers' exceptions for a damaged picture.
TPaletteFileData ReadPaletteFileAny(const std::string& path,
                                    const std::vector<ImageImporter*>& importers = {});

// The bytes of a palette file of the first count entries (the 768-byte form always holds 256,
// black after count; a picture format is not a palette file: std::invalid_argument). name is
// the palette's name in a GIMP palette.
std::vector<std::uint8_t> FormatPaletteFile(const std::array<PaletteEntry, 256>& entries, int count,
                                            TPaletteFormat format, const std::string& name);

// Writes the first count entries (all 256 by default) in the format, replacing the file only
// once it was written completely (EFCreateError, EWriteError). A GIMP palette is named after
// the file.
void WritePaletteFile(const std::array<PaletteEntry, 256>& entries, const std::string& path,
                      TPaletteFormat format, int count = 256);

} // namespace gf
