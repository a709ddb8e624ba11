#pragma once
// Moving a picture onto a new palette: the pixel half of installing a palette. Either every
// index stays (the picture takes on the new colours index by index), or every pixel goes to the
// nearest new colour of its old colour, or the picture is reproduced with error diffusion.
#include "bitmap/IndexedBitmap.h"
#include "bitmap/PaletteOps.h"
#include "bitmap/Types.h"

#include <array>
#include <string>

namespace gf {

using PaletteEntries = std::array<PaletteEntry, 256>;

// 0: the indices stay; 1: nearest colour; 2: error diffusion.
enum class TRemapMode { Keep = 0, Nearest = 1, Diffuse = 2 };

// The entries a remap may choose from, [First, First + Count): 10..245 without the twenty system
// colours, else 1..255 when index 0 is kept as the transparent colour, else all 256.
struct TRemapRange {
    int First = 0;
    int Count = 256;
    int Last() const { return First + Count - 1; }
    friend bool operator==(const TRemapRange&, const TRemapRange&) = default;
};
TRemapRange RemapRange(bool excludeSystem, bool keepZero);

// The nearest-colour table of an install: table[i] is the entry of the range whose new colour
// is nearest to i's old colour (ties to the lowest index unless i itself is among them); with
// keepZero, 0 stays 0.
RemapTable NearestRemapTable(const PaletteEntries& newPalette, const PaletteEntries& oldPalette,
                             bool excludeSystem, bool keepZero);

// Progress of an error diffusion, for a status line and a progress bar.
class IRemapProgress {
public:
    virtual ~IRemapProgress() = default;
    // A run over a picture of width x height pixels begins.
    virtual void Started(int width, int height) {
        (void)width;
        (void)height;
    }
    // Row `row` of `rows` is about to be done; called for rows 0, 10, 20, ...
    virtual void Progress(int row, int rows) = 0;
    // The run is over (also when an error escapes it): the report is cleared.
    virtual void Finished() = 0;
};

// The status text of Progress: "誤差拡散処理中 row/rows".
std::string DiffusionStatusText(int row, int rows);

// Rewrites every pixel index of bitmap (8 bits) to an entry of newPalette reproducing its old
// colour (oldPalette[index]) with error diffusion: 3/8 of each channel's error to the right,
// 3/8 below and 1/4 below right, truncated toward zero and clamped to 0..255 at once. The entry
// for a colour is searched among the candidates listed in its cell of an 8 x 8 x 8 grid of the
// colour cube (a crowded cell keeps its first 64 candidates; an empty one the entry nearest its
// centre), so it is not always the globally nearest. With keepZero, pixels of index 0 stay 0
// and pass no error on; error pushed into them is lost. Candidates: RemapRange.
void DiffuseRemap(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                  const PaletteEntries& oldPalette, bool keepZero, bool excludeSystem,
                  IRemapProgress* progress = nullptr);

namespace detail {
// DiffuseRemap on a chosen number of threads: 0 lets the picture's size decide (as DiffuseRemap
// does), 1 keeps one thread, 2 uses two whenever the picture has more than one band of rows.
// Every choice gives the same pixels; tests use it to run both ways on small pictures.
void DiffuseRemapOnThreads(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                           const PaletteEntries& oldPalette, bool keepZero, bool excludeSystem,
                           IRemapProgress* progress, int threads);
} // namespace detail

// The pixel half of installing newPalette over oldPalette by mode: nothing (Keep), the nearest
// table (Nearest) or DiffuseRemap (Diffuse).
void RemapToPalette(IndexedBitmap& bitmap, const PaletteEntries& newPalette,
                    const PaletteEntries& oldPalette, TRemapMode mode, bool excludeSystem,
                    bool keepZero, IRemapProgress* progress = nullptr);

} // namespace gf
