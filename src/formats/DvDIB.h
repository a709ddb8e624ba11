#pragma once
// TDvDIB: a device-independent bitmap held in the Windows DIB layout, the bridge between image
// files and the editor's IndexedBitmaps. Several TDvDIB objects may share one storage
// (TDvInternalDIB); the storage is copied on the first change (UniqueDIB).
#include "bitmap/IndexedBitmap.h"
#include "formats/DvConvert.h"
#include "formats/DvDIBInfos.h"
#include "formats/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gf {

enum class TDvPixelFormat {
    dvpf1Bit = 0,
    dvpf4Bit = 1,
    dvpf4BitRLE = 2,
    dvpf8Bit = 3,
    dvpf8BitRLE = 4,
    dvpf24Bit = 5,
    dvpfHalftone = 6,
    dvpfHalftoneBW = 7,
};

// A logical palette: up to 256 entries of red, green, blue, flags.
using LogPalette = std::vector<PaletteEntry>;

// Largest side a reader accepts.
constexpr int MaxImageSide = 32768;

// What a file said about itself before the DIB was brought into its held form (16- and 32-bit
// pixels are widened to 24 on reading, and the bit-field compression is gone then).
struct DibSourceFormat {
    int BitCount = 8;
    std::uint32_t Compression = BI_RGB;
    int HeaderSize = 40;
};

// What a BMP file's headers and colour table say, read without its pixels.
struct BmpHeadInfo {
    int Width = 0;
    int Height = 0;
    int BitCount = 0; // as stored (16 and 32 included)
    int Colors = 0;   // colour-table entries held (at most 256)
    std::uint32_t Compression = BI_RGB;
};
// Reads a BMP file's headers and colour table, checked as the full reader checks them, and
// stops where the pixels begin.
BmpHeadInfo ReadBmpHeadInfo(TStream& stream);

class TDvInternalDIB {
public:
    TDvInternalDIB(); // a 1 x 1, 8-bit image with two black colour entries

    int Width = 1;
    int Height = 1; // absolute value of the header height
    TDvDIBInfos Infos;
    bool PaletteChanged = true;
    std::optional<LogPalette> Palette; // built from the colour table on demand
    DibSourceFormat Source;

    void CreateDIB(int width, int height, int bitCount, int colorCount);
    void FreeDIB();
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromClipboardFormat(std::span<const std::uint8_t> block);
    // The same block held as two pieces: header with colour table, and rows (copied once, or
    // taken over from `adopt` when it holds exactly the rows the header calls for).
    void LoadFromClipboardParts(std::span<const std::uint8_t> headAndTable,
                                std::span<const std::uint8_t> rows, PixelSection* adopt = nullptr);
    std::vector<std::uint8_t> SaveToClipboardFormat() const;
    void UpdatePalette();
    TDvPixelFormat GetPixelFormat() const;
    void SetPixelFormat(TDvPixelFormat target, int quality, const StepFunction& step,
                        RGBColor monochrome);
    void CreateTrueColorPalette(int quality, const StepFunction& step);
    // Takes new infos as the held image: sizes from its header, cached palette dropped.
    void Install(TDvDIBInfos&& infos);

private:
    void LoadFromClipboardStreams(TStream& head, TStream& pixels, PixelSection* adopt = nullptr);
};

class TDvDIB {
public:
    enum class ProgressStage { Starting, Running, Ending };
    using ProgressHandler =
        std::function<void(ProgressStage stage, int percent, const std::string& message)>;

    TDvDIB();
    TDvDIB(const TDvDIB& other);            // shares the storage
    TDvDIB& operator=(const TDvDIB& other); // shares the storage
    ~TDvDIB();

    std::uint8_t ReductionQuality = 0;       // 0 Low, 1 High
    RGBColor MonochromeColor{255, 255, 255}; // becomes white in 1-bit conversions
    std::uint8_t DrawMode = 0;               // 0 normal, 1 halftone, 2 halftone black and white
    ProgressHandler OnProgress;
    std::function<void()> OnChange;

    // Sharing.
    void Assign(const TDvDIB* source); // nullptr: a fresh default image
    void Assign(const IndexedBitmap& source);
    void AssignTo(TDvDIB& dest) const { dest.Assign(this); }
    // Gives the bitmap this DIB's size, bit count (1-bit images are unpacked to 8 bits of 0 and 1;
    // 24-bit images cannot be held and raise EDvDIBAssert), colour table and pixels.
    void AssignTo(IndexedBitmap& dest) const;
    // The same, leaving this DIB a fresh default image: the pixels of a 4- or 8-bit picture held
    // by this DIB alone move to the bitmap without a copy when they live in a malloc block (a
    // plug-in's result, a small picture); otherwise they are copied.
    void MoveTo(IndexedBitmap& dest);
    void UniqueDIB();
    int RefCount() const { return static_cast<int>(internal_.use_count()); }

    // Files and memory blocks.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    // A file that ends before its pixels raises ETruncatedFile.
    void LoadFromFile(const std::string& path);
    // Written to a temporary file beside the target, renamed over it when complete.
    void SaveToFile(const std::string& path) const;
    static constexpr unsigned CF_DIB = 8;
    void LoadFromClipboardFormat(unsigned format, std::span<const std::uint8_t> data);
    // A CF_DIB block whose rows are held apart from its header and colour table.
    void LoadFromClipboardParts(std::span<const std::uint8_t> headAndTable,
                                std::span<const std::uint8_t> rows, PixelSection* adopt = nullptr);
    std::vector<std::uint8_t> SaveToClipboardFormat(unsigned& format) const;
    unsigned GetClipboardFormat() const { return CF_DIB; }

    // Size, bit count, palette.
    bool GetEmpty() const { return false; }
    int GetWidth() const;
    int GetHeight() const;
    void SetWidth(int value);
    void SetHeight(int value);
    int GetBitCount() const;
    void SetBitCount(int value);
    std::optional<LogPalette> GetPalette() const;
    void SetPalette(const LogPalette* value);
    bool PaletteModified() const { return paletteModified_; }
    void SetPaletteModified(bool value) { paletteModified_ = value; }

    // Pixel format.
    TDvPixelFormat GetPixelFormat() const;
    void SetPixelFormat(TDvPixelFormat value);
    void CreateTrueColorPalette();

    // Direct access for the readers, writers and tests.
    const TDvInternalDIB& Internal() const;
    TDvInternalDIB& MutableInternal(); // after UniqueDIB
    const TDvDIBInfos& Infos() const { return Internal().Infos; }

private:
    static void CopyColorTable(const TDvDIBInfos& infos, IndexedBitmap& dest);
    void ReleaseInternalDIB();
    void UpdatePaletteModified();
    void Changed();
    void RequireInternal(const char* operation) const;
    void ProgressStart(int total, const std::string& message);
    void ProgressStep();
    void ProgressEnd();

    std::shared_ptr<TDvInternalDIB> internal_;
    bool paletteModified_ = false;
    int progressTotal_ = 0;
    int progressCount_ = 0;
    std::string progressMessage_;
};

} // namespace gf
