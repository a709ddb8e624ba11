/*
 * Reads and writes palettes in several kinds of file: raw Act records of red, green and blue, GIMP
 * and JASC text, hex colour lists, RIFF palettes and the colour tables of pictures. The text
 * parsers take numbered lines from TLineReader, whose Fail throws EPaletteFileError naming the
 * file and line. Each parser fills a TPaletteFileData with Count entries and, for open-ended
 * lists, counts the rest in LeftOut. ReadPaletteFileAny picks a parser from the extension and the
 * first 16 bytes, and refuses a result with no colours. FormatPaletteFile builds a file's bytes,
 * which WritePaletteFile saves through SaveFileAtomically.
 */
#include "palette/PaletteFormats.h"

#include "formats/Stream.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace gf {

EPaletteFileError::EPaletteFileError(const std::string& name, int line, const std::string& text)
    : EReadError("'" + name + "'" + (line > 0 ? " line " + std::to_string(line) : std::string()) +
                 ": " + text),
      Line(line) {}

namespace {

// The GIMP parser compares it with the trimmed first line, while format detection only checks that
// the text starts with it.
constexpr std::string_view GimpHeader = "GIMP Palette";
// The pictures the editor opens itself or through the shipped plug-ins.
constexpr const char* PictureExtensions[] = {".bmp", ".dib", ".png", ".gif",  ".pcx",
                                             ".tga", ".lbm", ".iff", ".ilbm", ".pbm"};
constexpr std::string_view JascHeader = "JASC-PAL";
constexpr std::string_view JascVersion = "0100";

// A line feed is not a blank, because lines are already split; the list reader adds it as a
// separator of its own.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// What a text may show of a bad token: at most 20 printable characters.
std::string Shown(std::string_view token) {
    std::string out;
    // Control bytes and DEL become '?', so the message stays printable and on one line; bytes from
    // 0x80 up pass unchanged, thanks to the unsigned comparison.
    for (char c : token.substr(0, 20))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    // A 25-character token shows its first 20 characters followed by "...", all in quotes.
    if (token.size() > 20)
        out += "...";
    return "\"" + out + "\"";
}

// The lines of a text, numbered from 1, each without its line end. A line longer than
// MaxPaletteLineLength is refused.
class TLineReader {
public:
    // name_ only refers to the caller's string, so that string must outlive the reader, because
    // Fail reads it when throwing.
    TLineReader(std::string_view text, const std::string& name) : text_(text), name_(name) {
        // A byte-order mark is no part of the first line.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            text_.remove_prefix(3);
    }
    // A line ends at LF, CR LF or a CR alone.
    bool Next(std::string_view& line) {
        // No empty line follows a final line end: "a\n" gives one line, while "a\n\n" gives two,
        // the second one empty.
        if (pos_ >= text_.size())
            return false;
        // find_first_of gives npos when no line end is left, and the min turns that into the end
        // of the text.
        const std::size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
        line = text_.substr(pos_, end - pos_);
        // For "ab\r\ncd" the first line is "ab" and pos_ moves to 4. After the last line pos_ can
        // pass the size by one, which the check at the top still treats as the end.
        pos_ = end + (text_.substr(end, 2) == "\r\n" ? 2 : 1);
        ++number_;
        // The line is counted first, so the error names the line that was too long.
        if (line.size() > MaxPaletteLineLength)
            Fail("the line is longer than " + std::to_string(MaxPaletteLineLength) + " characters");
        return true;
    }
    int Number() const { return number_; }
    // number_ stays at the last line read, so failures found after the loop, such as too few JASC
    // colours, name the last line of the file.
    [[noreturn]] void Fail(const std::string& text) const {
        // An empty file misses its first line.
        throw EPaletteFileError(name_, std::max(number_, 1), text);
    }

private:
    std::string_view text_;
    const std::string& name_;
    // Offset where the next line starts.
    std::size_t pos_ = 0;
    // How many lines have been handed out, so the current line's number counts from 1.
    int number_ = 0;
};

// Splits at blanks; at most `limit` tokens, the last taking the rest of the line.
std::vector<std::string_view> Tokens(std::string_view line, std::size_t limit) {
    std::vector<std::string_view> out;
    line = Trim(line);
    while (!line.empty()) {
        // Tokens("1 2 3 dark red", 4) gives "1", "2", "3" and "dark red". With a limit of 0 this
        // test never holds, so every blank splits.
        if (out.size() + 1 == limit) {
            out.push_back(line);
            break;
        }
        std::size_t n = 0;
        while (n < line.size() && !IsBlank(line[n]))
            ++n;
        out.push_back(line.substr(0, n));
        // Trimming after each token skips whole runs of blanks between tokens.
        line = Trim(line.substr(n));
    }
    return out;
}

// A decimal number within [lo, hi], or -1.
int Number(std::string_view token, int lo, int hi) {
    // Only plain digits count: signs, blanks and empty tokens give -1, while leading zeros are
    // allowed ("007" is 7).
    if (token.empty())
        return -1;
    int v = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
        // Stopping as soon as v passes hi keeps a long string of digits from overflowing; "300"
        // with hi 255 stops at 300.
        if (v > hi)
            return -1;
    }
    // Because lo is never below 0 in the calls shown here, -1 can't be mistaken for a valid value.
    return v < lo ? -1 : v;
}

int ColorValue(const TLineReader& lines, std::string_view token) {
    const int v = Number(token, 0, 255);
    if (v < 0)
        lines.Fail(Shown(token) + " is not a colour value from 0 to 255");
    return v;
}

// red green blue from the first three tokens.
PaletteEntry ColorOfTokens(const TLineReader& lines, const std::vector<std::string_view>& tokens) {
    // Tokens after the third are not read here; for a GIMP line the fourth token holds the
    // colour's name.
    if (tokens.size() < 3)
        lines.Fail("a colour needs three values, red, green and blue");
    // The fourth member, the flags, is always 0 for colours read from a file.
    return {static_cast<std::uint8_t>(ColorValue(lines, tokens[0])),
            static_cast<std::uint8_t>(ColorValue(lines, tokens[1])),
            static_cast<std::uint8_t>(ColorValue(lines, tokens[2])), 0};
}

void Add(TPaletteFileData& data, const TLineReader& lines, PaletteEntry entry) {
    // Unlike AddOrLeaveOut, a 257th colour is an error that names its line.
    if (data.Count >= 256)
        lines.Fail("more than 256 colours");
    data.Entries[static_cast<std::size_t>(data.Count++)] = entry;
}

// A colour list: the first 256 are the palette, the rest are only counted.
void AddOrLeaveOut(TPaletteFileData& data, PaletteEntry entry) {
    if (data.Count < 256)
        data.Entries[static_cast<std::size_t>(data.Count++)] = entry;
    else
        ++data.LeftOut;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes are copied as they are, with no decoding, so a byte-order mark stays in front for the
// reader or the header check to skip.
std::string TextOf(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

bool IsListSeparator(char c) {
    // Colours may be separated by blanks, line ends, commas or semicolons, as in
    // "#ff0000,#00ff00".
    return IsBlank(c) || c == '\n' || c == ',' || c == ';';
}

} // namespace

std::vector<RGBColor> ReadColorListText(std::string_view text) {
    // Every failure gives an empty list: text over the limit, or any token that is not '#'
    // followed by 6 or 8 hex digits. "#FF8000" gives red 255, green 128 and blue 0.
    if (text.size() > MaxColorListText)
        return {};
    std::vector<RGBColor> colors;
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsListSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !IsListSeparator(text[end]))
            ++end;
        const std::string_view token = text.substr(at, end - at);
        at = end;
        // The lengths 7 and 9 include the '#'.
        if ((token.size() != 7 && token.size() != 9) || token[0] != '#')
            return {};
        // Room for eight digits; the last two, an alpha, are checked but not used.
        int digits[8] = {};
        for (std::size_t i = 1; i < token.size(); ++i)
            if ((digits[i - 1] = HexDigit(token[i])) < 0)
                return {};
        // Tokens past the 256th are still checked, so a bad one late in the text still empties the
        // result, but they are not kept.
        if (colors.size() < 256)
            colors.push_back({static_cast<std::uint8_t>(digits[0] * 16 + digits[1]),
                              static_cast<std::uint8_t>(digits[2] * 16 + digits[3]),
                              static_cast<std::uint8_t>(digits[4] * 16 + digits[5])});
    }
    return colors;
}

namespace {

} // namespace

TPaletteFileData ParseActPalette(std::span<const std::uint8_t> bytes) {
    TPaletteFileData data;
    // Whole three-byte records, at most 256: 100 bytes give 33 entries and drop the last byte,
    // while 770 bytes give 256 entries.
    const std::size_t records = std::min<std::size_t>(bytes.size() / 3, 256);
    for (std::size_t i = 0; i < records; ++i)
        data.Entries[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2], 0};
    data.Count = static_cast<int>(records);
    return data;
}

TPaletteFileData ParseGimpPalette(std::string_view text, const std::string& name) {
    TLineReader lines(text, name);
    std::string_view line;
    // The header must be exactly the whole first line apart from blanks.
    if (!lines.Next(line) || Trim(line) != GimpHeader)
        lines.Fail("\"GIMP Palette\" header missing");
    TPaletteFileData data;
    bool named = false, columns = false;
    while (lines.Next(line)) {
        const std::string_view t = Trim(line);
        if (t.empty() || t.front() == '#')
            continue;
        // "Name:" and "Columns:" are only accepted before the first colour; after that such a line
        // is read as a colour and fails.
        if (data.Count == 0 && StartsWith(t, "Name:")) {
            if (named)
                lines.Fail("a second \"Name:\" line");
            named = true;
            continue;
        }
        if (data.Count == 0 && StartsWith(t, "Columns:")) {
            if (columns)
                lines.Fail("a second \"Columns:\" line");
            columns = true;
            // substr(8) skips "Columns:". The number is checked against 0 to 256 but not kept.
            const std::string_view v = Trim(t.substr(8));
            if (Number(v, 0, 256) < 0)
                lines.Fail(Shown(v) + " is not a number of columns from 0 to 256");
            continue;
        }
        AddOrLeaveOut(data, ColorOfTokens(lines, Tokens(t, 4)));
    }
    return data;
}

TPaletteFileData ParseJascPalette(std::string_view text, const std::string& name) {
    TLineReader lines(text, name);
    std::string_view line;
    // Header, version and count must be the first three lines in this order; a blank line among
    // them fails.
    if (!lines.Next(line) || Trim(line) != JascHeader)
        lines.Fail("\"JASC-PAL\" header missing");
    if (!lines.Next(line))
        lines.Fail("the file ends before the version \"0100\"");
    if (Trim(line) != JascVersion)
        lines.Fail(Shown(Trim(line)) + " is not the version \"0100\"");
    if (!lines.Next(line))
        lines.Fail("the file ends before the number of colours");
    const int count = Number(Trim(line), 0, 256);
    if (count < 0)
        lines.Fail(Shown(Trim(line)) + " is not a number of colours from 0 to 256");
    TPaletteFileData data;
    while (lines.Next(line)) {
        const std::string_view t = Trim(line);
        if (t.empty())
            continue;
        // Colours are checked against the announced count as they arrive, so an extra colour fails
        // at its own line.
        if (data.Count == count)
            lines.Fail("more colours than the " + std::to_string(count) + " announced");
        // A fourth value (alpha, in some writers' files) is allowed and ignored.
        const std::vector<std::string_view> tokens = Tokens(t, 5);
        if (tokens.size() > 4)
            lines.Fail("a colour line holds red, green, blue and at most an alpha value");
        if (tokens.size() == 4)
            ColorValue(lines, tokens[3]);
        Add(data, lines, ColorOfTokens(lines, tokens));
    }
    // Too few colours can only be found at the end, so this error names the last line read.
    if (data.Count < count)
        lines.Fail("the file ends after " + std::to_string(data.Count) + " of the " +
                   std::to_string(count) + " colours announced");
    return data;
}

TPaletteFileData ParseHexPalette(std::string_view text, const std::string& name) {
    TLineReader lines(text, name);
    std::string_view line;
    TPaletteFileData data;
    // An empty file gives Count 0 with no error here; ReadPaletteFileAny refuses it later.
    while (lines.Next(line)) {
        std::string_view t = Trim(line);
        if (t.empty())
            continue;
        if (t.front() == '#')
            t.remove_prefix(1);
        // rrggbb, or rrggbbaa whose alpha a palette has no place for.
        int v[8] = {};
        // "#ff8000" leaves "ff8000", so v begins 15, 15, 8, 0, 0, 0 and the colour is 255, 128, 0.
        bool ok = t.size() == 6 || t.size() == 8;
        for (std::size_t i = 0; ok && i < t.size(); ++i)
            ok = (v[i] = HexDigit(t[i])) >= 0;
        if (!ok)
            lines.Fail(Shown(Trim(line)) +
                       " is not a colour rrggbb or rrggbbaa in hexadecimal digits");
        AddOrLeaveOut(data,
            {static_cast<std::uint8_t>(v[0] * 16 + v[1]),
             static_cast<std::uint8_t>(v[2] * 16 + v[3]),
             static_cast<std::uint8_t>(v[4] * 16 + v[5]), 0});
    }
    return data;
}

TPaletteFileData ParseTextPalette(std::string_view text, TPaletteFormat format,
                                  const std::string& name) {
    // The byte-order mark is skipped only for this check; the full text goes to the parser, whose
    // reader strips it.
    const std::string_view start = StartsWith(text, "\xEF\xBB\xBF") ? text.substr(3) : text;
    // A header in the content wins over the format from the file name, so a GIMP file named ".pal"
    // is still read as GIMP.
    if (StartsWith(start, GimpHeader))
        return ParseGimpPalette(text, name);
    if (StartsWith(start, JascHeader))
        return ParseJascPalette(text, name);
    switch (format) {
    case TPaletteFormat::Gimp:
        return ParseGimpPalette(text, name);
    case TPaletteFormat::Jasc:
        return ParseJascPalette(text, name);
    case TPaletteFormat::Hex:
        return ParseHexPalette(text, name);
    // Act and Image have no text form; reaching them without a header is a call that must not
    // happen, not a file error.
    default:
        throw std::invalid_argument("ParseTextPalette: not a text format");
    }
}

TPaletteFormat PaletteFormatForName(const std::string& path, bool forSaving) {
    const std::string ext = LowerExtension(path);
    if (ext == ".gpl")
        return TPaletteFormat::Gimp;
    if (ext == ".pal")
        return TPaletteFormat::Jasc;
    if (ext == ".hex")
        return TPaletteFormat::Hex;
    // An unknown extension means Act when saving and Image when reading: "colors.txt" gives Act
    // for saving and Image for reading.
    if (ext == ".act" || forSaving)
        return TPaletteFormat::Act;
    return TPaletteFormat::Image;
}

std::vector<std::string> PaletteFileFilters() {
    return {"Palette File (*.act)", "GIMP Palette (*.gpl)", "JASC Palette (*.pal)",
            "Hex Colour List (*.hex)"};
}

namespace {

// At most limit bytes from the start of the file.
std::vector<std::uint8_t> ReadHead(const std::string& path, std::size_t limit) {
    // The file size is clamped at 0 and the buffer shrinks to what Read returns, so a short read
    // gives fewer bytes, never stale ones.
    TFileStream in(path, TFileStream::Mode::OpenRead);
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(in.Size(), 0));
    std::vector<std::uint8_t> bytes(std::min(size, limit));
    bytes.resize(in.Read(bytes.data(), bytes.size()));
    return bytes;
}

bool IsPictureName(const std::string& path) {
    const std::string ext = LowerExtension(path);
    return std::any_of(std::begin(PictureExtensions), std::end(PictureExtensions),
                       [&](const char* p) { return ext == p; });
}

TPaletteFileData PictureColors(const std::string& path,
                               const std::vector<ImageImporter*>& importers) {
    // All 256 table entries are copied, and Count then limits how many are used.
    const LoadedImage image = ReadImageFile(path, importers);
    TPaletteFileData data;
    for (std::size_t i = 0; i < 256; ++i)
        data.Entries[i] = ToPaletteEntry(image.Bitmap.ColorTable()[i]);
    // A 16-colour picture gives 16 colours, and any other picture gives 256.
    data.Count = image.Is16Colors ? 16 : 256;
    // A picture that stores fewer colours gives only those (the rest is black already).
    try {
        const ImageFileInfo info = ReadImageFileInfo(path, importers);
        // An 8-bit picture storing 40 colours lowers Count to 40. If this second read fails, the
        // count from the picture stays.
        if (info.BitCount <= 8 && info.Colors > 0 && info.Colors < data.Count)
            data.Count = info.Colors;
    } catch (const Exception&) {
    }
    return data;
}

} // namespace

TPaletteFileData ParseRiffPalette(std::span<const std::uint8_t> bytes, const std::string& name) {
    // 32-bit little-endian value; callers make sure that four bytes are present at that offset.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                          static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    auto tag = [&](std::size_t at, std::string_view t) {
        return at + 4 <= bytes.size() && std::equal(t.begin(), t.end(), bytes.begin() + at);
    };
    // tag checks the bounds itself, so a file shorter than 12 bytes fails here too.
    if (!tag(0, "RIFF") || !tag(8, "PAL "))
        throw EPaletteFileError(name, 0, "not a RIFF palette");
    // The chunks after the form type; the colours are in "data".
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        // Comparing against the bytes left after the chunk header avoids adding size to body,
        // which could overflow.
        if (size > bytes.size() - body)
            throw EPaletteFileError(name, 0, "a chunk runs past the end of the file");
        if (tag(at, "data")) {
            if (size < 4)
                throw EPaletteFileError(name, 0, "the colour chunk is too small");
            // The body starts with two bytes that are not read, then a 16-bit little-endian count,
            // then four bytes per colour: red, green, blue and a fourth byte that is ignored.
            const int count = bytes[body + 2] | bytes[body + 3] << 8;
            if (count > 256)
                throw EPaletteFileError(name, 0, "more than 256 colours");
            // For 256 colours the chunk must hold at least 4 + 1024 = 1028 bytes.
            if (4 + 4 * static_cast<std::size_t>(count) > size)
                throw EPaletteFileError(name, 0, "the colour chunk is shorter than its colours");
            TPaletteFileData data;
            for (int i = 0; i < count; ++i) {
                const std::size_t e = body + 4 + 4 * static_cast<std::size_t>(i);
                data.Entries[static_cast<std::size_t>(i)] = {bytes[e], bytes[e + 1], bytes[e + 2],
                                                             0};
            }
            data.Count = count;
            return data;
        }
        // Chunk bodies of odd size are followed by one padding byte: a size of 5 moves to body +
        // 6.
        at = body + size + (size & 1);
    }
    throw EPaletteFileError(name, 0, "no colour chunk");
}

namespace {

bool HasTextHeader(const std::string& start) {
    for (std::string_view header : {GimpHeader, JascHeader})
        if (StartsWith(start, header) || StartsWith(start, "\xEF\xBB\xBF" + std::string(header)))
            return true;
    return false;
}

TPaletteFileData ReadTextPalette(const std::string& path, TPaletteFormat format) {
    // Reading one byte more than the limit is what tells a file that is too large from one exactly
    // at the limit.
    const std::vector<std::uint8_t> bytes = ReadHead(path, MaxTextPaletteSize + 1);
    if (bytes.size() > MaxTextPaletteSize)
        throw EPaletteFileError(path, 0, "larger than a palette file can be");
    return ParseTextPalette(TextOf(bytes), format, path);
}

} // namespace

namespace {

TPaletteFileData ReadAnyFormat(const std::string& path,
                               const std::vector<ImageImporter*>& importers) {
    const TPaletteFormat format = PaletteFormatForName(path, false);
    // ".act" is always read as raw records, whatever it starts with.
    if (format == TPaletteFormat::Act)
        return ParseActPalette(ReadHead(path, 768));
    const std::string start = TextOf(ReadHead(path, 16));
    // A name without a known extension that still starts with a text header is parsed as GIMP, but
    // ParseTextPalette then lets the header choose.
    if (HasTextHeader(start) || format == TPaletteFormat::Gimp || format == TPaletteFormat::Hex)
        return ReadTextPalette(path,
                               format == TPaletteFormat::Image ? TPaletteFormat::Gimp : format);
    if (format == TPaletteFormat::Jasc) {
        // ".pal" also names RIFF palettes and plain 768-byte palette files.
        if (StartsWith(start, "RIFF"))
            return ParseRiffPalette(ReadHead(path, 16 + 8 + 4 + 4 * 256 + 4096), path);
        return ParseActPalette(ReadHead(path, 768));
    }
    // Another name: a picture, or else a 768-byte palette file.
    if (IsPictureName(path))
        return PictureColors(path, importers);
    // For an unknown extension, the picture readers are tried first. A file that can't be opened
    // keeps its error, and any other failure falls back to raw records.
    try {
        return PictureColors(path, importers);
    } catch (const EFOpenError&) {
        throw;
    } catch (const Exception&) {
        return ParseActPalette(ReadHead(path, 768));
    }
}

} // namespace

TPaletteFileData ReadPaletteFileAny(const std::string& path,
                                    const std::vector<ImageImporter*>& importers) {
    TPaletteFileData data = ReadAnyFormat(path, importers);
    // Count 0 comes from an empty hex or Act file, a GIMP file with no colours, or a JASC or RIFF
    // file announcing 0.
    if (data.Count == 0)
        throw EPaletteFileError(path, 0, "the file holds no colours");
    return data;
}

std::string LeftOutNote(const TPaletteFileData& data) {
    if (data.LeftOut <= 0)
        return {};
    // Count 256 and LeftOut 44 give "The file holds 300 colours: the first 256 are read, 44 left
    // out."
    return "The file holds " + std::to_string(data.Count + data.LeftOut) + " colours: the first " +
           std::to_string(data.Count) + " are read, " + std::to_string(data.LeftOut) +
           " left out.";
}

std::vector<std::uint8_t> FormatPaletteFile(const std::array<PaletteEntry, 256>& entries, int count,
                                            TPaletteFormat format, const std::string& name) {
    // A negative count writes no colours and a count over 256 writes 256.
    count = std::clamp(count, 0, 256);
    std::string text;
    char line[64];
    auto entry = [&](int i) { return entries[static_cast<std::size_t>(i)]; };
    switch (format) {
    case TPaletteFormat::Act: {
        // Act is always 768 bytes; entries from count up stay zero.
        std::vector<std::uint8_t> bytes(768, 0);
        for (int i = 0; i < count; ++i) {
            bytes[3 * i] = entry(i).Red;
            bytes[3 * i + 1] = entry(i).Green;
            bytes[3 * i + 2] = entry(i).Blue;
        }
        return bytes;
    }
    case TPaletteFormat::Gimp: {
        std::string oneLine;
        // Line ends in the name become spaces, so the "Name:" line can't break the header.
        for (char c : name)
            oneLine += (c == '\n' || c == '\r') ? ' ' : c;
        text = "GIMP Palette\nName: " + oneLine + "\nColumns: 16\n#\n";
        for (int i = 0; i < count; ++i) {
            // Entry 5 of 255, 128, 0 gives "255 128   0\tIndex 5"; 64 bytes are room enough for
            // any such line.
            std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", entry(i).Red,
                          entry(i).Green, entry(i).Blue, i);
            text += line;
        }
        break;
    }
    case TPaletteFormat::Jasc:
        // JASC uses CR LF line ends and an exact count, as ParseJascPalette expects.
        text = "JASC-PAL\r\n0100\r\n" + std::to_string(count) + "\r\n";
        for (int i = 0; i < count; ++i) {
            std::snprintf(line, sizeof line, "%d %d %d\r\n", entry(i).Red, entry(i).Green,
                          entry(i).Blue);
            text += line;
        }
        break;
    case TPaletteFormat::Hex:
        for (int i = 0; i < count; ++i) {
            // Lowercase digits with no '#', one colour per line, which ParseHexPalette reads back.
            std::snprintf(line, sizeof line, "%02x%02x%02x\n", entry(i).Red, entry(i).Green,
                          entry(i).Blue);
            text += line;
        }
        break;
    case TPaletteFormat::Image:
        throw std::invalid_argument("FormatPaletteFile: a picture is not a palette file");
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

void WritePaletteFile(const std::array<PaletteEntry, 256>& entries, const std::string& path,
                      TPaletteFormat format, int count) {
    // The file's stem becomes the name, which only the GIMP format writes.
    const std::string name = std::filesystem::path(path).stem().string();
    SaveFileAtomically(path, FormatPaletteFile(entries, count, format, name));
}

} // namespace gf
