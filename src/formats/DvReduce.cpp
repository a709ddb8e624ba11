// Adaptive palettes by recursive variance splitting. The Low variant splits a histogram of 5-6-5
// colour cells and maps pixels through a cell table; the High variant splits the pixels
// themselves and maps each pixel by walking the split tree. 8-bit images reduced to 16 colours
// split their colour-table entries weighted by use.
#include "formats/DvConvert.h"

#include "formats/DvConvertDetail.h"
#include "formats/Exceptions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace gf {

namespace detail {

namespace {

// Nearest integer, halves to even (the default rounding mode), kept to a channel's range.
std::uint8_t RoundChannel(long double value) {
    // Under the default mode a mean of 2.5 rounds to 2 and 3.5 to 4; the clamp keeps any result
    // outside 0..255 at the nearer end.
    const long long v = std::llrint(value);
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A step that tests false is skipped, so callers that want no progress reports may pass an empty
// one.
inline void CallStep(const StepFunction& step) {
    if (step)
        step();
}

// Splits weighted colour items into at most 2^maxDepth groups by cutting each group at the mean of
// one channel. Each non-empty leaf appends its weighted mean colour to palette_ and overwrites its
// items' Weight with that colour's index; callers read the index back through each item's Key.
class HistogramDivider {
public:
    // Only a reference to the step is kept, so the step object must outlive the divider;
    // DivideHistogram holds both for the same call.
    HistogramDivider(int maxDepth, const StepFunction& step) : maxDepth_(maxDepth), step_(step) {}

    // items is reordered in place. step is called once per leaf position, 2^maxDepth times in all,
    // whether or not the leaf receives items.
    void Divide(SplitItem* items, std::size_t count, int depth) {
        if (count == 0) {
            // Every leaf position reports progress, reached or not.
            if (depth == maxDepth_) {
                CallStep(step_);
            } else {
                // Both halves of an empty group are empty too; recursing keeps the progress count
                // equal to the number of leaf positions.
                Divide(items, 0, depth + 1);
                Divide(items, 0, depth + 1);
            }
            return;
        }

        // The sums are exact integers, so the means do not depend on the items' order.
        std::uint64_t w = 0, sr = 0, sg = 0, sb = 0, srr = 0, sgg = 0, sbb = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const SplitItem& it = items[i];
            const std::uint64_t r = static_cast<std::uint64_t>(it.Red);
            const std::uint64_t g = static_cast<std::uint64_t>(it.Green);
            const std::uint64_t b = static_cast<std::uint64_t>(it.Blue);
            w += it.Weight;
            sr += it.Weight * r;
            sg += it.Weight * g;
            sb += it.Weight * b;
            srr += it.Weight * r * r;
            sgg += it.Weight * g * g;
            sbb += it.Weight * b * b;
        }
        // Items of weight 0 never occur in practice; treat them as weight 1 rather than divide
        // by zero.
        const long double total = w ? static_cast<long double>(w) : 1.0L;
        const long double mr = static_cast<long double>(sr) / total;
        const long double mg = static_cast<long double>(sg) / total;
        const long double mb = static_cast<long double>(sb) / total;

        // At the full depth the group becomes one palette entry; RGBQuad is filled blue, green,
        // red, reserved, and the index is the palette size before the push.
        if (depth == maxDepth_) {
            const std::uint64_t index = palette_.size();
            palette_.push_back(RGBQuad{RoundChannel(mb), RoundChannel(mg), RoundChannel(mr), 0});
            for (std::size_t i = 0; i < count; ++i)
                items[i].Weight = index;
            CallStep(step_);
            return;
        }

        // Variance as the mean of the squares minus the square of the mean, per channel.
        const long double vr = static_cast<long double>(srr) / total - mr * mr;
        const long double vg = static_cast<long double>(sgg) / total - mg * mg;
        const long double vb = static_cast<long double>(sbb) / total - mb * mb;
        int SplitItem::*channel;
        long double mean;
        // Red wins when vr is at least 4/3 of vg and at least 2/3 of vb. Otherwise blue is chosen
        // when vr exceeds 4/3 of vg, or vb exceeds 3/2 of vg. Example: vr=10, vg=8, vb=20 gives
        // 30<32 and 30<=32, then 40>24, so blue.
        if (3 * vr >= 4 * vg && 3 * vr >= 2 * vb) {
            channel = &SplitItem::Red;
            mean = mr;
        } else if (3 * vr > 4 * vg || 2 * vb > 3 * vg) {
            channel = &SplitItem::Blue;
            mean = mb;
        } else {
            channel = &SplitItem::Green;
            mean = mg;
        }

        // In place from both ends: values up to the mean first, those above it last.
        std::size_t i = 0;
        std::size_t j = count; // one past the last unclassified item
        while (true) {
            while (i < j && items[i].*channel <= mean)
                ++i;
            while (i < j && items[j - 1].*channel > mean)
                --j;
            if (i >= j)
                break;
            std::swap(items[i], items[j - 1]);
            ++i;
            --j;
        }
        // Recursing on the upper part first gives its leaves the lower palette indices, and sets
        // the order of the step calls.
        Divide(items + i, count - i, depth + 1); // upper part first
        Divide(items, i, depth + 1);
    }

    // Moves the palette out, so it yields the colours once, after Divide has run.
    std::vector<RGBQuad> TakePalette() { return std::move(palette_); }

private:
    int maxDepth_;
    const StepFunction& step_;
    std::vector<RGBQuad> palette_;
};

} // namespace

// Returns up to 2^depth colours, fewer when leaves stay empty. On return items is reordered and
// each Weight holds the item's palette index, while Key is left as the caller set it.
std::vector<RGBQuad> DivideHistogram(std::vector<SplitItem>& items, int depth,
                                     const StepFunction& step) {
    HistogramDivider divider(depth, step);
    divider.Divide(items.data(), items.size(), 0);
    return divider.TakePalette();
}

} // namespace detail

namespace {

using detail::PlainLayout;
using detail::SplitItem;

// One cell per 5-6-5 colour: 5 + 6 + 5 = 16 bits.
constexpr std::size_t CellCount = 65536;

// Example: r=200, g=100, b=50 give 25<<11 | 25<<5 | 6 = 51200 + 800 + 6 = 52006.
inline unsigned CellOf(unsigned r, unsigned g, unsigned b) {
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

// Depth 1..8 means at most 2..256 colours, so every palette index fits in a byte.
void CheckDepth(int depth, const char* routine) {
    if (depth < 1 || depth > 8)
        throw EDvDIBAssert(std::string(routine) + ": Invalid Depth");
}

void CheckTrueColor(const TDvDIBInfos& source, const char* routine) {
    if (source.Header.BitCount != 24 || source.Header.Compression != BI_RGB)
        throw EDvDIBBadDIBType(std::string(routine) + ": Invalid Bitcount");
}

struct LowPalette {
    std::vector<RGBQuad> Colors;
    std::vector<std::uint8_t> CellIndex; // palette index of every histogram cell
};

// Histogram of 5-6-5 cells with the sums of the dropped low bits. 32-bit counters hold the sums
// of any image of up to 2^32 / 8 pixels; larger ones take 64-bit counters.
template <class Counter>
std::vector<SplitItem> CellItems(const TDvDIBInfos& source, const PlainLayout& layout) {
    // Per cell, the sums of the low bits that CellOf drops from each channel, plus the pixel
    // count.
    struct Cell {
        Counter Red, Green, Blue, Count;
    };
    std::vector<Cell> cells(CellCount);
    const std::size_t width = static_cast<std::size_t>(layout.Width);
    for (std::size_t row = 0; row < layout.Rows; ++row) {
        const std::uint8_t* p = source.Bits() + row * layout.RowSize;
        for (std::size_t x = 0; x < width; ++x, p += 3) {
            const unsigned b = p[0], g = p[1], r = p[2];
            Cell& c = cells[CellOf(r, g, b)];
            c.Red += r & 7;
            c.Green += g & 3;
            c.Blue += b & 7;
            ++c.Count;
        }
    }
    std::vector<SplitItem> items;
    for (std::size_t key = 0; key < CellCount; ++key) {
        const Cell& c = cells[key];
        if (c.Count == 0)
            continue;
        SplitItem item;
        // Each channel is the cell's base value plus the truncated mean of the dropped bits.
        // Example: red field 25 gives base 200; pixels with red 201 and 204 add 1 + 4 = 5, 5 / 2 =
        // 2, so Red = 202.
        item.Red = static_cast<int>(c.Red / c.Count + (key >> 11) * 8);
        item.Green = static_cast<int>(c.Green / c.Count + ((key >> 5) & 63) * 4);
        item.Blue = static_cast<int>(c.Blue / c.Count + (key & 31) * 8);
        item.Weight = c.Count;
        // Key keeps the cell number, because the split reorders items and replaces Weight with the
        // palette index.
        item.Key = static_cast<int>(key);
        items.push_back(item);
    }
    return items;
}

LowPalette BuildLowPalette(const TDvDIBInfos& source, const PlainLayout& layout, int depth,
                           const StepFunction& step) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(layout.Width) * layout.Rows;
    std::vector<SplitItem> items = pixels < (std::uint64_t{1} << 29)
                                       ? CellItems<std::uint32_t>(source, layout)
                                       : CellItems<std::uint64_t>(source, layout);
    LowPalette result;
    result.Colors = detail::DivideHistogram(items, depth, step);
    // Cells absent from the image stay at index 0; only cells that the image's own pixels occupy
    // get a real entry.
    result.CellIndex.assign(CellCount, 0);
    for (const SplitItem& item : items)
        result.CellIndex[static_cast<std::size_t>(item.Key)] =
            static_cast<std::uint8_t>(item.Weight);
    return result;
}

// Fills an 8- or 4-bit target row by row from a per-pixel index function of a 24-bit row.
template <class IndexOf>
void WriteIndexedRows(const TDvDIBInfos& source, const PlainLayout& layout, TDvDIBInfos& target,
                      int bitCount, IndexOf&& indexOf) {
    // Row r of the target is filled from row r of the source, so the storage order of the rows is
    // kept.
    const std::size_t width = static_cast<std::size_t>(layout.Width);
    const std::size_t targetRowSize = target.RowSize();
    for (std::size_t row = 0; row < layout.Rows; ++row) {
        const std::uint8_t* p = source.Bits() + row * layout.RowSize;
        std::uint8_t* out = target.Bits() + row * targetRowSize;
        if (bitCount == 8) {
            for (std::size_t x = 0; x < width; ++x, p += 3)
                out[x] = indexOf(p);
        } else {
            // 4-bit rows pack two pixels per byte, the first in the high nibble; for an odd width
            // the last byte's low nibble is left 0.
            std::size_t x = 0;
            for (; x + 1 < width; x += 2, p += 6)
                out[x >> 1] = static_cast<std::uint8_t>((indexOf(p) << 4) | (indexOf(p + 3) & 15));
            if (x < width)
                out[x >> 1] = static_cast<std::uint8_t>(indexOf(p) << 4);
        }
    }
}

// The bit count doubles as the split depth, so 8-bit targets get up to 256 colours and 4-bit
// targets up to 16.
void ConvertTrueColorLow(const TDvDIBInfos& source, TDvDIBInfos& target, int bitCount,
                         const char* routine, const StepFunction& step) {
    target.ReleaseBits(); // whatever fails below, the target holds no section
    CheckTrueColor(source, routine);
    const PlainLayout layout = detail::CheckPlainSource(source, routine);
    target = source.CopyFormat();
    detail::ProduceTarget(target, [&] {
        detail::AllocatePlainTarget(target, bitCount);
        const LowPalette palette = BuildLowPalette(source, layout, bitCount, step);
        const std::uint8_t* table = palette.CellIndex.data();
        // p points at a pixel stored blue, green, red, hence the reversed arguments to CellOf.
        WriteIndexedRows(source, layout, target, bitCount, [table](const std::uint8_t* p) {
            return table[CellOf(p[2], p[1], p[0])];
        });
        detail::SetColorTable(target, palette.Colors);
    });
}

// High variant: a split tree over copies of the pixels. Leaves are all at the full depth; an
// inner node sends a pixel to its lower child when the pixel's channel is at most the threshold.
struct PixelCopy {
    std::uint8_t C[3]; // blue, green, red as in the rows
};

struct SplitNode {
    // A node keeps the default 3 (leaf) until Divide gives it a channel.
    int DivideID = 3; // 0 red, 1 green, 2 blue, 3 leaf
    long double Threshold = 0;
    std::uint8_t PaletteIndex = 0;
    int Lower = 0;
    int Upper = 0;
};

// Sums of a range of pixels, so means and variances need no rescan; Minus yields the upper side as
// parent minus lower.
struct PixelSums {
    std::uint64_t Count = 0;
    std::uint64_t Sum[3] = {0, 0, 0}; // blue, green, red
    std::uint64_t Square[3] = {0, 0, 0};

    void Add(const PixelCopy& p) {
        ++Count;
        for (int c = 0; c < 3; ++c) {
            Sum[c] += p.C[c];
            Square[c] += static_cast<std::uint64_t>(p.C[c]) * p.C[c];
        }
    }
    PixelSums Minus(const PixelSums& o) const {
        PixelSums d;
        d.Count = Count - o.Count;
        for (int c = 0; c < 3; ++c) {
            d.Sum[c] = Sum[c] - o.Sum[c];
            d.Square[c] = Square[c] - o.Square[c];
        }
        return d;
    }
};

// Byte offset of a DivideID's channel in a blue, green, red pixel.
constexpr int ChannelOffset[3] = {2, 1, 0};

// Builds the split tree. Nodes exist only for non-empty ranges, and leaves sit at maxDepth.
class PixelDivider {
public:
    PixelDivider(int maxDepth, const StepFunction& step) : maxDepth_(maxDepth), step_(step) {
        // A full tree of depth d has 2^(d+1) - 1 nodes, e.g. 511 for depth 8, the most Divide can
        // create.
        nodes_.reserve((std::size_t{1} << (maxDepth + 1)) - 1);
        nodes_.emplace_back(); // the root
    }

    void Run(std::vector<PixelCopy>& pixels) {
        PixelSums sums;
        for (const PixelCopy& p : pixels)
            sums.Add(p);
        // An image without pixels passes node -1, so no node is touched; nodes_ then holds only
        // the default root, a leaf with index 0, and the palette stays empty.
        Divide(pixels.data(), sums, 0, pixels.empty() ? -1 : 0);
    }

    std::vector<RGBQuad> TakePalette() { return std::move(palette_); }
    const std::vector<SplitNode>& Nodes() const { return nodes_; }

private:
    // sums describe the range; the partition gathers the lower part's sums on the way, so each
    // level costs one pass over the pixels.
    void Divide(PixelCopy* pixels, const PixelSums& sums, int depth, int node) {
        // A range with pixels always arrives with a valid node: the root, or one made by NewNode
        // just before the call. Empty ranges get -1 and never index nodes_.
        const std::size_t count = sums.Count;
        if (count == 0) {
            if (depth == maxDepth_) {
                detail::CallStep(step_);
            } else {
                Divide(pixels, sums, depth + 1, -1);
                Divide(pixels, sums, depth + 1, -1);
            }
            return;
        }
        const long double n = static_cast<long double>(count);
        long double mean[3], variance[3];
        for (int c = 0; c < 3; ++c) {
            mean[c] = static_cast<long double>(sums.Sum[c]) / n;
            variance[c] = static_cast<long double>(sums.Square[c]) / n - mean[c] * mean[c];
        }
        const long double mb = mean[0], mg = mean[1], mr = mean[2];
        const long double vb = variance[0], vg = variance[1], vr = variance[2];

        // self is used only before any child is created; after the recursion appends nodes, the
        // node is fetched again by index.
        SplitNode& self = nodes_[static_cast<std::size_t>(node)];
        if (depth == maxDepth_) {
            self.DivideID = 3;
            // The index fits a byte because the depth is at most 8.
            self.PaletteIndex = static_cast<std::uint8_t>(palette_.size());
            palette_.push_back(RGBQuad{detail::RoundChannel(mb), detail::RoundChannel(mg),
                                       detail::RoundChannel(mr), 0});
            detail::CallStep(step_);
            return;
        }

        int id;
        // Same red test as the histogram split; blue otherwise wins when vr exceeds 4/3 of vg or
        // vb exceeds twice vg, else green.
        if (3 * vr >= 4 * vg && 3 * vr >= 2 * vb)
            id = 0;
        else if (3 * vr > 4 * vg || 2 * vb > 4 * vg)
            id = 2;
        else
            id = 1;
        const int offset = ChannelOffset[id];
        // mean is stored blue, green, red, so it is indexed by the channel's byte offset, not by
        // id.
        const long double threshold = mean[offset];
        self.DivideID = id;
        self.Threshold = threshold;
        // Channel values are integers: v <= threshold exactly when v <= floor(threshold).
        const int cut = static_cast<int>(std::floor(threshold));

        // lower gathers the sums of each pixel moved to the front as the partition advances; each
        // pixel is added exactly once.
        PixelSums lower;
        std::size_t i = 0;
        std::size_t j = count;
        while (true) {
            while (i < j && pixels[i].C[offset] <= cut)
                lower.Add(pixels[i++]);
            while (i < j && pixels[j - 1].C[offset] > cut)
                --j;
            if (i >= j)
                break;
            std::swap(pixels[i], pixels[j - 1]);
            lower.Add(pixels[i++]);
            --j;
        }
        const PixelSums upper = sums.Minus(lower);

        // The upper child is created and divided before the lower one, so node numbers and palette
        // indices follow an upper-first order.
        int upperNode = -1;
        if (upper.Count != 0)
            upperNode = NewNode();
        Divide(pixels + i, upper, depth + 1, upperNode);
        int lowerNode = -1;
        if (lower.Count != 0)
            lowerNode = NewNode();
        Divide(pixels, lower, depth + 1, lowerNode);
        // A side without pixels is never taken by the image's own pixels; pointing it at the
        // other side keeps every walk inside the tree.
        SplitNode& done = nodes_[static_cast<std::size_t>(node)];
        done.Upper = upperNode >= 0 ? upperNode : lowerNode;
        done.Lower = lowerNode >= 0 ? lowerNode : upperNode;
    }

    int NewNode() {
        nodes_.emplace_back();
        return static_cast<int>(nodes_.size() - 1);
    }

    int maxDepth_;
    const StepFunction& step_;
    std::vector<SplitNode> nodes_;
    std::vector<RGBQuad> palette_;
};

struct HighPalette {
    std::vector<RGBQuad> Colors;
    std::vector<SplitNode> Nodes;
};

HighPalette BuildHighPalette(const TDvDIBInfos& source, const PlainLayout& layout, int depth,
                             const StepFunction& step) {
    const std::size_t width = static_cast<std::size_t>(layout.Width);
    std::vector<PixelCopy> pixels(width * layout.Rows);
    PixelCopy* out = pixels.data();
    for (std::size_t row = 0; row < layout.Rows; ++row) {
        const std::uint8_t* p = source.Bits() + row * layout.RowSize;
        for (std::size_t x = 0; x < width; ++x, p += 3, ++out)
            *out = PixelCopy{{p[0], p[1], p[2]}};
    }
    PixelDivider divider(depth, step);
    divider.Run(pixels);
    // Nodes() returns a reference; HighPalette keeps its own copy of the tree.
    return HighPalette{divider.TakePalette(), divider.Nodes()};
}

// The tree in the form the per-pixel walk wants: channel offset, integer cut and both children.
struct WalkNode {
    // Cut is the floor of a mean within 0..255, so 16 bits hold it; Child is indexed by the
    // comparison result.
    std::int16_t Cut = 0;
    std::uint8_t Offset = 0;
    std::uint8_t Leaf = 1;
    std::uint8_t Index = 0;
    std::uint16_t Child[2] = {0, 0}; // lower, upper
};

void ConvertTrueColorHigh(const TDvDIBInfos& source, TDvDIBInfos& target, int bitCount,
                          const char* routine, const StepFunction& step) {
    target.ReleaseBits(); // whatever fails below, the target holds no section
    CheckTrueColor(source, routine);
    const PlainLayout layout = detail::CheckPlainSource(source, routine);
    target = source.CopyFormat();
    detail::ProduceTarget(target, [&] {
        detail::AllocatePlainTarget(target, bitCount);
        const HighPalette palette = BuildHighPalette(source, layout, bitCount, step);
        std::vector<WalkNode> walk(palette.Nodes.size());
        for (std::size_t k = 0; k < walk.size(); ++k) {
            const SplitNode& n = palette.Nodes[k];
            WalkNode& w = walk[k];
            if (n.DivideID == 3) {
                w.Leaf = 1;
                w.Index = n.PaletteIndex;
            } else {
                w.Leaf = 0;
                w.Offset = static_cast<std::uint8_t>(ChannelOffset[n.DivideID]);
                // The walk uses the same floor as the partition, so each image pixel reaches the
                // leaf whose mean it helped form.
                w.Cut = static_cast<std::int16_t>(std::floor(n.Threshold));
                w.Child[0] = static_cast<std::uint16_t>(n.Lower);
                w.Child[1] = static_cast<std::uint16_t>(n.Upper);
            }
        }
        const WalkNode* nodes = walk.data();
        WriteIndexedRows(source, layout, target, bitCount, [nodes](const std::uint8_t* p) {
            const WalkNode* n = nodes;
            // Example: Offset 2 (red), Cut 127 and a pixel with red 200 give 200 > 127 = 1, so the
            // walk takes Child[1], the upper side.
            while (!n->Leaf)
                n = nodes + n->Child[p[n->Offset] > n->Cut];
            return n->Index;
        });
        detail::SetColorTable(target, palette.Colors);
    });
}

} // namespace

// Checks the depth itself, unlike the converters, whose depth is the target bit count. Returns
// only the colours, at most 2^depth of them.
std::vector<RGBQuad> CreateLowPalette(const TDvDIBInfos& source, int depth,
                                      const StepFunction& step) {
    const char* routine = "CreateLowPalette";
    CheckDepth(depth, routine);
    CheckTrueColor(source, routine);
    const PlainLayout layout = detail::CheckPlainSource(source, routine);
    return BuildLowPalette(source, layout, depth, step).Colors;
}

std::vector<RGBQuad> CreateHighPalette(const TDvDIBInfos& source, int depth,
                                       const StepFunction& step) {
    const char* routine = "CreateHighPalette";
    CheckDepth(depth, routine);
    CheckTrueColor(source, routine);
    const PlainLayout layout = detail::CheckPlainSource(source, routine);
    return BuildHighPalette(source, layout, depth, step).Colors;
}

void ConvertTrueColorTo8BitRGBLow(const TDvDIBInfos& source, TDvDIBInfos& target,
                                  const StepFunction& step) {
    ConvertTrueColorLow(source, target, 8, "ConvertTrueColorTo8BitRGBLow", step);
}

void ConvertTrueColorTo4BitRGBLow(const TDvDIBInfos& source, TDvDIBInfos& target,
                                  const StepFunction& step) {
    ConvertTrueColorLow(source, target, 4, "ConvertTrueColorTo4BitRGBLow", step);
}

void ConvertTrueColorTo8BitRGBHigh(const TDvDIBInfos& source, TDvDIBInfos& target,
                                   const StepFunction& step) {
    ConvertTrueColorHigh(source, target, 8, "ConvertTrueColorTo8BitRGBHigh", step);
}

void ConvertTrueColorTo4BitRGBHigh(const TDvDIBInfos& source, TDvDIBInfos& target,
                                   const StepFunction& step) {
    ConvertTrueColorHigh(source, target, 4, "ConvertTrueColorTo4BitRGBHigh", step);
}

void Convert8BitRGBTo4BitRGB(const TDvDIBInfos& source, TDvDIBInfos& target,
                             const StepFunction& step) {
    const char* routine = "Convert8BitRGBTo4BitRGB";
    target.ReleaseBits(); // whatever fails below, the target holds no section
    if (source.Header.BitCount != 8 || source.Header.Compression != BI_RGB)
        throw EDvDIBBadDIBType(std::string(routine) + ": Invalid Bitcount or Compression");
    const PlainLayout layout = detail::CheckPlainSource(source, routine);
    target = source.CopyFormat();
    detail::ProduceTarget(target, [&] {
        detail::AllocatePlainTarget(target, 4);
        const std::size_t width = static_cast<std::size_t>(layout.Width);

        // One split item per colour index in use, weighted by its pixel count.
        std::uint64_t counts[256] = {};
        // Counts each colour index used by the image's pixels; the row padding is not read.
        for (std::size_t row = 0; row < layout.Rows; ++row) {
            const std::uint8_t* p = source.Bits() + row * layout.RowSize;
            for (std::size_t x = 0; x < width; ++x)
                ++counts[p[x]];
        }
        std::vector<SplitItem> items;
        for (int index = 0; index < 256; ++index) {
            if (counts[index] == 0)
                continue;
            const RGBQuad& c = source.Colors[static_cast<std::size_t>(index)];
            // Each item takes the colour-table entry's channels, weighted by its pixel count, with
            // the old index as Key.
            items.push_back(SplitItem{c.Red, c.Green, c.Blue, counts[index], index});
        }
        // Depth 4 gives at most 16 colours for the 4-bit target.
        const std::vector<RGBQuad> palette = detail::DivideHistogram(items, 4, step);
        std::uint8_t map[256] = {};
        for (const SplitItem& item : items)
            map[item.Key] = static_cast<std::uint8_t>(item.Weight);

        const std::size_t targetRowSize = target.RowSize();
        for (std::size_t row = 0; row < layout.Rows; ++row) {
            const std::uint8_t* p = source.Bits() + row * layout.RowSize;
            std::uint8_t* out = target.Bits() + row * targetRowSize;
            for (std::size_t x = 0; x < width; ++x)
                out[x >> 1] = static_cast<std::uint8_t>(
                    out[x >> 1] | ((x & 1) == 0 ? map[p[x]] << 4 : map[p[x]]));
        }
        detail::SetColorTable(target, palette);
    });
}

} // namespace gf
