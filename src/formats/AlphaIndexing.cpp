/*
 * Brings RGBA pictures, and palette pictures with transparent entries, to indexed form with
 * transparency at index 0. IndexRgba first collects the distinct opaque colours in a small hash
 * table. If they fit, it builds the 8-bit picture directly; otherwise it returns 24 bits, or, when
 * transparent pixels exist, reduces through the DIB class and frees index 0 by merging the least
 * used colour. MoveTransparentEntries builds one index map, rewrites the colour table and remaps
 * every row. Entry 0 is kept apart by SetApartColor after each such change.
 */
#include "formats/AlphaIndexing.h"

#include "formats/DvDIB.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace gf {

namespace {

// Marks a free slot; a stored key is at most 0x00FFFFFF, so it can never equal this value.
constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

// Colours seen so far, 0x00RRGGBB, up to `limit` of them; open addressing, no allocation per
// pixel.
class ColorTable {
public:
    // With the limit of 256 used here, 1024 slots stay at most a quarter full, so a probe for a
    // new colour reaches an empty slot.
    explicit ColorTable(int limit) : limit_(limit), keys_(1024, kEmpty), values_(1024, 0) {}

    // The colour's number in order of first appearance, or -1 once more than `limit` were seen.
    int Find(std::uint32_t color) {
        // Multiplicative hash: the top 10 bits of the 32-bit product pick one of the 1024 slots.
        std::size_t slot = (color * 2654435761u) >> 22;
        for (;; slot = (slot + 1) & 1023) {
            if (keys_[slot] == color)
                return values_[slot];
            if (keys_[slot] == kEmpty)
                break;
        }
        // A new colour past the limit is not stored, so it keeps returning -1, while colours
        // already known still resolve.
        if (static_cast<int>(order_.size()) >= limit_)
            return -1;
        keys_[slot] = color;
        values_[slot] = static_cast<int>(order_.size());
        order_.push_back(color);
        return values_[slot];
    }

    const std::vector<std::uint32_t>& Order() const { return order_; }

private:
    int limit_;
    std::vector<std::uint32_t> keys_;
    std::vector<int> values_;
    std::vector<std::uint32_t> order_;
};

std::uint32_t Packed(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

RGBQuad QuadOf(std::uint32_t c) {
    // Brace order is blue, green, red, reserved, so the low byte of 0x00RRGGBB becomes blue.
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
            static_cast<std::uint8_t>(c >> 16), 0};
}

int Distance(const RGBQuad& a, const RGBQuad& b) {
    const int dr = a.Red - b.Red, dg = a.Green - b.Green, db = a.Blue - b.Blue;
    return dr * dr + dg * dg + db * db;
}

// The opaque pixels as 24 bits; transparent ones take the colour of the first opaque pixel, so
// they add no colour of their own to a reduction.
TDvDIBInfos OpaqueTrueColor(int width, int height, std::span<const std::uint8_t> rgba) {
    TDvDIBInfos infos = TopDownInfos(width, height, 24);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    std::uint8_t fill[3] = {0, 0, 0};
    // Only the first opaque pixel is sought; if none is found, fill stays black.
    for (std::size_t i = 0; i < pixels; ++i)
        if (!IsTransparentAlpha(rgba[i * 4 + 3])) {
            std::memcpy(fill, &rgba[i * 4], 3);
            break;
        }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = &rgba[static_cast<std::size_t>(y) * width * 4];
        std::uint8_t* d = infos.TopDownRow(y);
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            const std::uint8_t* c = IsTransparentAlpha(s[3]) ? fill : s;
            // The source is red, green, blue; 24-bit DIB rows store blue, green, red.
            d[0] = c[2];
            d[1] = c[1];
            d[2] = c[0];
        }
    }
    return infos;
}

// More than 255 opaque colours and transparent pixels: the Low reduction to 256, then the least
// used entry merged into its nearest so that index 0 is free for the transparent pixels.
IndexedRgba ReduceWithTransparency(int width, int height, std::span<const std::uint8_t> rgba) {
    TDvDIB dib;
    // The DIB class reduces the 24-bit picture to 8 bits; its palette and indices are then read
    // back through reduced.
    dib.MutableInternal().Install(OpaqueTrueColor(width, height, rgba));
    dib.SetPixelFormat(TDvPixelFormat::dvpf8Bit);
    IndexedRgba result;
    result.Infos = TopDownInfos(width, height, 8);
    const TDvDIBInfos& reduced = dib.Infos();

    // Only opaque pixels are counted, because the transparent ones were painted with the fill
    // colour and all go to index 0 anyway.
    std::array<std::uint64_t, 256> uses{};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = &rgba[static_cast<std::size_t>(y) * width * 4];
        const std::uint8_t* r = reduced.TopDownRow(y);
        for (int x = 0; x < width; ++x)
            if (!IsTransparentAlpha(s[x * 4 + 3]))
                ++uses[r[x]];
    }
    const int count = reduced.Header.ClrUsed ? static_cast<int>(reduced.Header.ClrUsed) : 256;
    int least = 0;
    for (int i = 1; i < count; ++i)
        if (uses[i] < uses[least])
            least = i;
    // nearest starts at any index other than least and is replaced only by a used entry that lies
    // closer; for example, least 0 starts nearest at 1.
    int nearest = least == 0 ? 1 : 0;
    for (int i = 0; i < count; ++i)
        if (i != least && uses[i] > 0 &&
            Distance(reduced.Colors[i], reduced.Colors[least]) <
                Distance(reduced.Colors[nearest], reduced.Colors[least]))
            nearest = i;
    // Old entry 0 moves into the freed slot; the least used colour's pixels join its nearest.
    std::array<std::uint8_t, 256> map;
    for (int i = 0; i < 256; ++i)
        map[i] = static_cast<std::uint8_t>(i);
    result.Infos.Colors = reduced.Colors;
    // If least is 0, its pixels simply go to nearest. Otherwise, old entry 0's colour moves into
    // slot least and its pixels follow it there, while least's own pixels go to nearest, or also
    // to slot least when nearest is 0. Example: with least 17 and nearest 40, index 17 maps to 40
    // and index 0 maps to 17.
    if (least == 0) {
        map[0] = static_cast<std::uint8_t>(nearest);
    } else {
        map[least] = static_cast<std::uint8_t>(nearest == 0 ? least : nearest);
        map[0] = static_cast<std::uint8_t>(least);
        result.Infos.Colors[least] = reduced.Colors[0];
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = &rgba[static_cast<std::size_t>(y) * width * 4];
        const std::uint8_t* r = reduced.TopDownRow(y);
        std::uint8_t* d = result.Infos.TopDownRow(y);
        for (int x = 0; x < width; ++x)
            d[x] = IsTransparentAlpha(s[x * 4 + 3]) ? 0 : map[r[x]];
    }
    result.TransparentIndex = 0;
    // In the second case, entry 0 still duplicates the colour just copied into slot least, so
    // SetApartColor must find it another colour.
    SetApartColor(result.Infos.Colors, 0, result.Infos.Colors[0]);
    return result;
}

// The index each old index takes when the transparent entries move to 0; the colour table is
// changed to match. Empty when no entry is transparent.
std::optional<std::array<std::uint8_t, 256>>
TransparentEntriesMap(const std::array<std::uint8_t, 256>& alpha,
                      std::array<RGBQuad, 256>& colors) {
    // The first transparent entry's colour is the one entry 0 should take, when it can be kept
    // apart.
    int first = -1;
    for (int i = 0; i < 256 && first < 0; ++i)
        if (IsTransparentAlpha(alpha[i]))
            first = i;
    if (first < 0)
        return std::nullopt;
    const RGBQuad transparentColor = colors[first];
    std::array<std::uint8_t, 256> map;
    for (int i = 0; i < 256; ++i)
        map[i] = IsTransparentAlpha(alpha[i]) ? 0 : static_cast<std::uint8_t>(i);
    // An opaque old entry 0 moves into the first transparent slot, which is free because all of
    // that slot's pixels now map to 0. Example: with entries 5 and 9 transparent, 5 and 9 map to
    // 0, 0 maps to 5, and colours[5] takes old colour 0.
    if (first != 0) {
        map[0] = static_cast<std::uint8_t>(first);
        colors[first] = colors[0];
    }
    SetApartColor(colors, 0, transparentColor);
    return map;
}

void RemapRow(std::uint8_t* row, std::size_t width, const std::array<std::uint8_t, 256>& map) {
    for (std::size_t x = 0; x < width; ++x)
        row[x] = map[row[x]];
}

} // namespace

int MoveTransparentEntries(const std::array<std::uint8_t, 256>& alpha, TDvDIBInfos& infos) {
    const auto map = TransparentEntriesMap(alpha, infos.Colors);
    if (!map)
        return -1;
    const std::size_t width = static_cast<std::size_t>(infos.Width());
    for (int y = 0; y < infos.AbsHeight(); ++y)
        RemapRow(infos.TopDownRow(y), width, *map);
    return TransparentIndexConvention;
}

int MoveTransparentEntries(const std::array<std::uint8_t, 256>& alpha, IndexedBitmap& bitmap) {
    const auto map = TransparentEntriesMap(alpha, bitmap.ColorTable());
    if (!map)
        return -1;
    const std::size_t width = static_cast<std::size_t>(bitmap.Width());
    for (int y = 0; y < bitmap.Height(); ++y)
        RemapRow(bitmap.Row(y), width, *map);
    return TransparentIndexConvention;
}

TDvDIBInfos TopDownInfos(int width, int height, int bitCount) {
    TDvDIBInfos infos;
    // 40 is the info header's size; the negative height marks rows stored top first.
    infos.Header.Size = 40;
    infos.Header.Width = width;
    infos.Header.Height = -height;
    infos.Header.Planes = 1;
    infos.Header.BitCount = static_cast<std::uint16_t>(bitCount);
    infos.Header.ClrUsed = bitCount == 8 ? 256 : 0;
    infos.AllocateBits(infos.RowSize() * static_cast<std::size_t>(height));
    return infos;
}

void SetApartColor(std::array<RGBQuad, 256>& colors, int index, RGBQuad wanted) {
    auto taken = [&](const RGBQuad& c) {
        for (int i = 0; i < 256; ++i)
            if (i != index && colors[i].Red == c.Red && colors[i].Green == c.Green &&
                colors[i].Blue == c.Blue)
                return true;
        return false;
    };
    wanted.Reserved = 0;
    // Magenta first: the colour sprite tools use for "transparent" when they need one.
    const RGBQuad candidates[] = {wanted, {255, 0, 255, 0}, {255, 255, 0, 0}, {0, 255, 255, 0}};
    for (const RGBQuad& c : candidates)
        if (!taken(c)) {
            colors[index] = c;
            return;
        }
    // 255 other entries cannot hold all of these 256 shades.
    for (int v = 0; v < 256; ++v) {
        const RGBQuad c{static_cast<std::uint8_t>(v), 0, 255, 0};
        if (!taken(c)) {
            colors[index] = c;
            return;
        }
    }
}

IndexedRgba IndexRgba(int width, int height, std::span<const std::uint8_t> rgba) {
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    bool transparent = false;
    std::uint32_t transparentColor = 0;
    ColorTable table(256);
    bool fits = true;
    // The loop stops at the first colour past 256. At that point transparency is known only for
    // the pixels seen so far, and the later scan completes it.
    for (std::size_t i = 0; i < pixels && fits; ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        if (IsTransparentAlpha(p[3])) {
            if (!transparent)
                transparentColor = Packed(p);
            transparent = true;
        } else if (table.Find(Packed(p)) < 0) {
            fits = false;
        }
    }
    const int opaque = static_cast<int>(table.Order().size());
    // A transparent pixel takes index 0, so 256 opaque colours no longer fit. For example, 256
    // opaque colours plus one transparent pixel go to the reduction.
    if (fits && transparent && opaque == 256) {
        // One more transparent pixel may still come; the count is what matters here.
        fits = false;
    }
    if (!fits) {
        // Transparency seen so far decides nothing: look at the rest.
        for (std::size_t i = 0; i < pixels && !transparent; ++i)
            transparent = IsTransparentAlpha(rgba[i * 4 + 3]);
        if (transparent)
            return ReduceWithTransparency(width, height, rgba);
        // Without transparency, the picture stays 24 bits, with rows reordered from RGB to BGR,
        // for the caller to reduce.
        IndexedRgba result;
        result.Infos = TopDownInfos(width, height, 24);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* s = &rgba[static_cast<std::size_t>(y) * width * 4];
            std::uint8_t* d = result.Infos.TopDownRow(y);
            for (int x = 0; x < width; ++x, s += 4, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        return result;
    }

    IndexedRgba result;
    result.Infos = TopDownInfos(width, height, 8);
    // Opaque colours start after the transparent slot; for example, with transparency, the third
    // colour seen takes index 3.
    const int first = transparent ? 1 : 0;
    for (int i = 0; i < opaque; ++i)
        result.Infos.Colors[first + i] = QuadOf(table.Order()[i]);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = &rgba[static_cast<std::size_t>(y) * width * 4];
        std::uint8_t* d = result.Infos.TopDownRow(y);
        for (int x = 0; x < width; ++x, s += 4)
            d[x] = IsTransparentAlpha(s[3])
                       ? 0
                       : static_cast<std::uint8_t>(first + table.Find(Packed(s)));
    }
    if (transparent) {
        result.TransparentIndex = 0;
        // Entry 0 wants the colour of the first transparent pixel seen, and is given another
        // colour when an opaque entry already holds that one.
        SetApartColor(result.Infos.Colors, 0, QuadOf(transparentColor));
    }
    return result;
}

} // namespace gf
