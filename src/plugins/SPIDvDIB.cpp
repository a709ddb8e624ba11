/*
 * Reads pictures through import plug-ins and hands each accepted result to a DIB. LoadFromBuffer
 * decides whether the owner's own reader or the plug-ins go first, LoadWithSPIs tries either the
 * one chosen plug-in or the host's ordered list, and TryLoad runs one plug-in: header, size check,
 * decode, block checks through CheckedPluginDIB, then the receiver. Each refusal met on the way is
 * kept by NoteRefusal, and ThrowRefusal turns what was kept into the final exception. TSPIDvDIB
 * copies its settings into its reader before every load, and TSPIImporter runs the same
 * one-plug-in path for the open-file route.
 */
#include "plugins/SPIDvDIB.h"

#include "formats/PictureLimits.h"
#include "formats/Stream.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <utility>

namespace gf {

namespace {

// The text every final refusal starts with; a noted reason follows it after ": ".
constexpr const char* UnknownFormat = "認識できない画像形式です";
// Short data is copied into a zero-padded buffer of this size before any plug-in sees it.
constexpr std::size_t HeadSize = 2048;
// Bytes skipped on the second try, made only when RetrySkipping128 is set and the first try
// failed.
constexpr std::size_t PrefixSize = 128;

// Little-endian read. The top byte is widened before shifting so a byte of 0x80 or more cannot
// land in the sign bit of int; bytes 28 00 00 00 give 40.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Little-endian read; bytes 18 00 give 24.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Little-endian write, lowest byte first.
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A block from a plug-in, released with free() whatever happens.
struct BlockOwner {
    // Null when the plug-in returned no block, and again after HandTo, so each block is freed
    // exactly once by whoever holds it.
    GfSpiBlock* block = nullptr;
    ~BlockOwner() { std::free(block); }
    // The block's bytes, once its size is checked against what malloc really gave: a plug-in
    // that claims more than it allocated is named and refused, never read past its block.
    std::span<const std::uint8_t> Data() const {
        if (!block)
            return {};
        // The usable size may exceed what was requested, so only a stated size beyond the whole
        // allocation is refused.
        const std::size_t allocated = malloc_usable_size(block);
        // Room left after the block's header struct; an allocation smaller than the struct leaves
        // 0, so any non-zero stated size is refused.
        const std::size_t held = allocated < sizeof(GfSpiBlock) ? 0 : allocated - sizeof(GfSpiBlock);
        if (block->size > held)
            throw EPluginLied("the plug-in lied: a block claims " + std::to_string(block->size) +
                              " bytes, " + std::to_string(held) + " were allocated");
        return {static_cast<const std::uint8_t*>(gf_spi_block_data(block)),
                static_cast<std::size_t>(block->size)};
    }
    // Hands the block's first `size` data bytes over to a pixel section.
    void HandTo(PixelSection& section, std::size_t size) {
        // The section takes the whole block as owner and the first size data bytes as its view;
        // clearing block keeps the destructor from freeing what the section now holds.
        section.Adopt(block, static_cast<std::uint8_t*>(gf_spi_block_data(block)), size);
        block = nullptr;
    }
};

// What a reading call's result code says, when the plug-in gives no words of its own.
std::string ResultText(int result) {
    // Used only when the plug-in's own error text is empty.
    switch (result) {
    case GF_SPI_NOT_IMPLEMENTED:
        return "not implemented";
    case GF_SPI_ABORTED:
        return "aborted";
    case GF_SPI_UNKNOWN_FORMAT:
        return "unknown format";
    case GF_SPI_BROKEN_DATA:
        return "broken data";
    case GF_SPI_NO_MEMORY:
        return "out of memory";
    // Any other code is shown by its number, e.g. "error -7".
    default:
        return "error " + std::to_string(result);
    }
}

// Strips one leading dot and lowercases, so ".BMP" and "bmp" both compare as "bmp".
std::string LowerNoDot(std::string ext) {
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Returns the name's tail from its last dot, dot included: "/x/p.PNG" gives ".PNG", while
// "/a.d/file" gives "" because that dot belongs to a folder.
std::string ExtensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

} // namespace

CheckedPluginBlocks CheckedPluginDIB(std::span<const std::uint8_t> info,
                                     std::span<const std::uint8_t> bits) {
    // bad always throws, so every check below that fails ends the function.
    auto bad = [](const char* what) {
        throw EInvalidGraphic(std::string("plug-in result refused: ") + what);
    };
    // The 40 bytes cover every fixed field read below, up to offset 39.
    if (info.size() < 40)
        bad("header block too short");
    const std::uint32_t headerSize = U32(info.data());
    // A longer header is accepted when it fits its block, but only its first 40 bytes are kept.
    if (headerSize < 40 || headerSize > info.size())
        bad("header size");
    const auto width = static_cast<std::int32_t>(U32(info.data() + 4));
    const auto height = static_cast<std::int32_t>(U32(info.data() + 8));
    const int bitCount = U16(info.data() + 14);
    const std::uint32_t compression = U32(info.data() + 16);
    std::uint32_t clrUsed = U32(info.data() + 32);
    // Width must be positive; a negative height stands for top-down rows, so -600 means 600 rows.
    if (width < 1 || width > 32768 || height == 0 || height < -32768 || height > 32768)
        bad("width or height");
    CheckPictureSize(width, height < 0 ? -std::int64_t{height} : height);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        bad("bit count");
    // Bit-field masks would travel outside the header we pass on; such results are refused.
    if (compression != 0)
        bad("compression");
    // A count of 0 at 8 bits or fewer means a full table: 8 bits gives 256 entries, 1 bit gives 2.
    std::uint32_t colors = clrUsed;
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    // A 4-bit picture that states 20 colours is refused: its table holds at most 16.
    if (bitCount <= 8 && colors > (1u << bitCount))
        bad("colour count");
    // A true-colour picture may list up to 256 colours; that table is bounds-checked here but
    // dropped below.
    if (bitCount > 8 && colors > 256)
        bad("colour count");
    // 64-bit arithmetic, so neither the table size nor headerSize plus it can wrap.
    const std::uint64_t tableBytes = std::uint64_t{4} * colors;
    if (headerSize + tableBytes > info.size())
        bad("colour table beyond its block");
    const std::uint64_t rows =
        static_cast<std::uint64_t>(height < 0 ? -std::int64_t{height} : height);
    // Each row is rounded up to whole 4-byte units: 24 bits by width 3 is 72 bits, (72 + 31) / 32
    // * 4 = 12 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(bitCount) * width + 31) / 32 * 4;
    // Cannot overflow: a stride is at most 131072 bytes and there are at most 32768 rows.
    const std::uint64_t pixelBytes = stride * rows;
    // A longer rows block is accepted; the bytes past pixelBytes are ignored.
    if (pixelBytes > bits.size())
        bad("rows beyond their block");

    CheckedPluginBlocks checked;
    std::vector<std::uint8_t>& head = checked.HeadAndTable;
    head.reserve(40 + (bitCount <= 8 ? tableBytes : 0));
    head.assign(info.begin(), info.begin() + 40);
    // Header size becomes 40 because only 40 header bytes are kept, so the table must start right
    // after them.
    Put32(head.data(), 40);
    // Image size field set to the exact row bytes computed above.
    Put32(head.data() + 20, static_cast<std::uint32_t>(pixelBytes));
    // Colours-used field: the table's entry count at 8 bits or fewer, 0 otherwise since that table
    // is left out.
    Put32(head.data() + 32, bitCount <= 8 ? colors : 0);
    // Important-colours field cleared.
    Put32(head.data() + 36, 0);
    // A table beside true-colour rows only names display colours: it is left out.
    if (bitCount <= 8)
        head.insert(head.end(), info.begin() + headerSize, info.begin() + headerSize + tableBytes);
    // Rows still point into the plug-in's block, so they must be used before the caller's
    // BlockOwner frees it unless the block is handed over.
    checked.Rows = bits.first(static_cast<std::size_t>(pixelBytes));
    return checked;
}

// --- TInSPIAble ---------------------------------------------------------------------------------

void TInSPIAble::LoadFromBuffer(std::span<const std::uint8_t> data) {
    // Reset per load so an earlier load's reason cannot show up in this one's error.
    Refusal.clear();
    refusedForSize_ = false;
    // Any exception from the own reader just means "not mine", except a size refusal, which is
    // noted first.
    auto own = [&] {
        try {
            ownReader_(data);
            return true;
        } catch (const EPictureTooLarge& e) {
            NoteRefusal(e.what(), true);
            return false;
        } catch (const std::exception&) {
            return false;
        }
    };
    // Own reader first when the data has no name or its extension matches FormatName (".bmp" with
    // "BMP"); otherwise the plug-ins first, e.g. ".gif". Through ||, the second reader runs only
    // when the first failed.
    const bool ownFirst = FileExt.empty() || LowerNoDot(FileExt) == LowerNoDot(FormatName);
    bool loaded = ownFirst ? (own() || LoadWithSPIs(data)) : (LoadWithSPIs(data) || own());
    if (!loaded)
        ThrowRefusal();
}

// A later reason replaces an earlier one, except that a plain reason never replaces a size
// refusal; a later size refusal does.
void TInSPIAble::NoteRefusal(std::string why, bool tooLarge) {
    // A picture refused for its size says more than any other reader's "not mine".
    if (refusedForSize_ && !tooLarge)
        return;
    Refusal = std::move(why);
    refusedForSize_ = tooLarge;
}

void TInSPIAble::ThrowRefusal() const {
    // A size refusal is raised with its reason alone, without the unknown-format prefix.
    if (refusedForSize_)
        throw EPictureTooLarge(Refusal);
    throw EInvalidGraphic(Refusal.empty() ? std::string(UnknownFormat)
                                          : std::string(UnknownFormat) + ": " + Refusal);
}

bool TInSPIAble::LoadWithSPIs(std::span<const std::uint8_t> data) {
    // With a chosen plug-in the host is not consulted at all.
    if (SPI)
        return LoadWithSPI(data, *SPI);
    TSPIs* host = TSPIs::Instance();
    // No host means no plug-in read, letting LoadFromBuffer fall back to the own reader.
    if (!host)
        return false;
    // Stops at the first plug-in that reads the data.
    for (TInSPI* spi : host->FindSPIs(FileExt))
        if (LoadWithSPI(data, *spi))
            return true;
    return false;
}

bool TInSPIAble::LoadWithSPI(std::span<const std::uint8_t> data, TInSPI& spi) {
    // Every try is framed by Starting and Ending, including one that throws.
    if (OnProgress)
        OnProgress(TDvDIB::ProgressStage::Starting, 0, {});
    bool ok = false;
    try {
        ok = TryLoad(data.data(), data.size(), spi);
        // The retry drops a fixed prefix and only runs when there is data left after it.
        if (!ok && RetrySkipping128 && data.size() > PrefixSize)
            ok = TryLoad(data.data() + PrefixSize, data.size() - PrefixSize, spi);
    } catch (...) {
        // Reports Ending before the exception (an abort, say) continues out of the load.
        if (OnProgress)
            OnProgress(TDvDIB::ProgressStage::Ending, 100, {});
        throw;
    }
    if (OnProgress)
        OnProgress(TDvDIB::ProgressStage::Ending, 100, {});
    return ok;
}

bool TInSPIAble::TryLoad(const std::uint8_t* data, std::size_t size, TInSPI& spi) {
    // Plug-ins take the length as long; data too big for it is not offered to any plug-in.
    if (size > static_cast<std::size_t>(std::numeric_limits<long>::max()))
        return false;
    std::vector<std::uint8_t> head;
    // Only data pointer switches to the padded copy; length below stays the real size.
    if (size < HeadSize) {
        // Plug-ins may look at the first 2048 bytes whatever the file's length.
        head.assign(HeadSize, 0);
        std::memcpy(head.data(), data, size);
        data = head.data();
    }
    const long length = static_cast<long>(size);
    // A plug-in that declines through IsSupported leaves no refusal behind.
    if (spi.IsSupported(FileName.c_str(), data) == 0)
        return false;
    const std::string name = spi.ShortName();
    // Told before any decoding, so the plug-in can refuse an oversized picture itself.
    spi.TellPixelLimit();

    // Cleared so nothing from an earlier plug-in survives into this try.
    PictureInfo = {};
    TransparentIndex = -1;
    GfSpiPictureInfo info{};
    if (spi.GetPictureInfo(data, length, GF_SPI_INPUT_MEMORY, &info) == GF_SPI_OK) {
        PictureInfo.Left = info.left;
        PictureInfo.Top = info.top;
        PictureInfo.Width = info.width;
        PictureInfo.Height = info.height;
        PictureInfo.XDensity = info.x_density;
        PictureInfo.YDensity = info.y_density;
        PictureInfo.ColorDepth = info.color_depth;
        // The info text is freed when this block ends; it is read up to its first zero byte or the
        // end of its checked block.
        BlockOwner text{info.info_text};
        try {
            std::span<const std::uint8_t> t = text.Data();
            const auto end = std::find(t.begin(), t.end(), std::uint8_t{0});
            PictureInfo.Info.assign(t.begin(), end);
        } catch (const EPluginLied& e) {
            NoteRefusal(name + ": " + e.what(), false);
            return false;
        }
        PictureInfo.Obtained = true;
        // The size the header states decides before the plug-in decodes anything.
        if (info.width > 0 && info.height > 0) {
            const std::string problem = PictureSizeProblem(info.width, info.height, MaxPixels());
            if (!problem.empty()) {
                NoteRefusal(name + ": picture " + problem, true);
                return false;
            }
        }
    } else if (info.info_text) {
        // On failure the text block, when one was returned, is still freed.
        std::free(info.info_text);
    }

    BlockOwner infoBlock, bitsBlock;
    // Cleared so an error from an earlier read cannot stop this one.
    progressError_ = nullptr;
    const int result =
        spi.GetPicture(data, length, GF_SPI_INPUT_MEMORY, &infoBlock.block, &bitsBlock.block,
                       &TInSPIAble::SPIProgress, reinterpret_cast<intptr_t>(this));
    // An error caught in SPIProgress is raised only now, after the plug-in has returned; both
    // BlockOwners free their blocks while it unwinds.
    if (progressError_)
        std::rethrow_exception(std::exchange(progressError_, nullptr));
    if (result != GF_SPI_OK || !infoBlock.block || !bitsBlock.block) {
        std::string why = result != GF_SPI_OK ? spi.ErrorText() : std::string();
        // A size refusal is recognised from the plug-in's own words.
        const bool tooLarge = why.find("larger than the limit") != std::string::npos;
        // Fallback reason: the result code's text, or "no picture returned" when the call
        // succeeded without both blocks.
        if (why.empty())
            why = result != GF_SPI_OK ? ResultText(result) : "no picture returned";
        NoteRefusal(name + ": " + why, tooLarge);
        return false;
    }
    CheckedPluginBlocks checked;
    try {
        // Both blocks are size-checked by Data() before CheckedPluginDIB reads either one.
        checked = CheckedPluginDIB(infoBlock.Data(), bitsBlock.Data());
        const std::vector<std::uint8_t>& head = checked.HeadAndTable;
        // Header bytes 14 and 15 hold the bit count; the plug-in's index is asked for only at 1 to
        // 8 bits.
        TransparentIndex = spi.TransparentIndex(head[14] | head[15] << 8); // biBitCount
        const auto rows = std::span<const std::uint8_t>(bitsBlock.Data());
        // The rows begin the block: it becomes the picture's storage, no second copy is made.
        if (checked.Rows.data() == rows.data())
            bitsBlock.HandTo(checked.Owned, checked.Rows.size());
    } catch (const EPictureTooLarge& e) {
        NoteRefusal(name + ": " + e.what(), true);
        return false;
    } catch (const Exception& e) {
        NoteRefusal(name + ": " + e.what(), false); // a bad result counts as a failed read
        return false;
    }
    try {
        // An abort passes straight through so the whole load ends; any other failure of the
        // receiver counts as this plug-in's refusal.
        setDib_(checked);
    } catch (const EAbort&) {
        throw;
    } catch (const EPictureTooLarge& e) {
        NoteRefusal(name + ": " + e.what(), true);
        return false;
    } catch (const Exception& e) {
        NoteRefusal(name + ": " + e.what(), false);
        return false;
    }
    return true;
}

// value is the TInSPIAble passed to GetPicture; a non-zero return asks the plug-in to stop. Once
// an error is stored, every later callback stops it again.
int TInSPIAble::SPIProgress(int done, int total, intptr_t value) {
    auto* self = reinterpret_cast<TInSPIAble*>(value);
    if (!self)
        return 0;
    if (self->progressError_)
        return 1;
    if (!self->OnProgress)
        return 0;
    try {
        const long long percent =
            total > 0 ? static_cast<long long>(std::clamp(done, 0, total)) * 98 / total + 1 : 1;
        self->OnProgress(TDvDIB::ProgressStage::Running, static_cast<int>(percent), {});
        return 0;
    } catch (const EAbort&) {
        self->progressError_ = std::current_exception();
        return 1;
    } catch (...) {
        // Nothing may unwind through the plug-in's code: remember it, stop, report it afterwards.
        self->progressError_ = std::current_exception();
        return 1;
    }
}

// --- TSPIDvDIB ----------------------------------------------------------------------------------

TSPIDvDIB::TSPIDvDIB()
    : spi_(
          [this](std::span<const std::uint8_t> data) {
              // The qualified call picks TDvDIB's own stream reader, not TSPIDvDIB's, so the own
              // reader cannot recurse back into the plug-ins.
              TReadMemoryStream stream(data);
              TDvDIB::LoadFromStream(stream);
          },
          [this](CheckedPluginBlocks& checked) { checked.LoadInto(*this); }) {}

// Copied before every load, so changed settings take effect on the next read.
void TSPIDvDIB::Prepare() {
    spi_.SPI = SPI;
    spi_.RetrySkipping128 = RetrySkipping128;
    spi_.OnProgress = OnProgress;
}

// Names the data for the length of one read.
class TSPIDvDIB::NamedRead {
public:
    // Sets the name and extension for one read and clears them on every exit, a throwing load
    // included, so a later unnamed stream tries the own reader first.
    NamedRead(TInSPIAble& reader, const std::string& fileName) : reader_(reader) {
        reader_.FileExt = ExtensionOf(fileName);
        reader_.FileName = fileName;
    }
    ~NamedRead() {
        reader_.FileExt.clear();
        reader_.FileName.clear();
    }

private:
    TInSPIAble& reader_;
};

// The whole file is read into memory before any reader sees it.
void TSPIDvDIB::LoadFromFile(const std::string& path) {
    std::vector<std::uint8_t> data = ReadWholeFile(path);
    Prepare();
    NamedRead named(spi_, path);
    spi_.LoadFromBuffer(data);
}

void TSPIDvDIB::LoadFromStream(TStream& stream) {
    Prepare();
    // A negative stream size reads as 0; the buffer is then cut to the bytes actually read.
    std::vector<std::uint8_t> data(
        static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Size())));
    // The whole stream is read, wherever its position was.
    stream.Seek(0);
    data.resize(stream.Read(data.data(), data.size()));
    spi_.LoadFromBuffer(data);
}

// LoadFromStream sets no names, so the names set here hold for that whole load.
void TSPIDvDIB::LoadFromStreamWithName(TStream& stream, const std::string& fileName) {
    NamedRead named(spi_, fileName);
    LoadFromStream(stream);
}

// --- The importer
// ---------------------------------------------------------------------------------

bool TSPIImporter::Import(const std::string& path, TDvDIB& dib, int& transparentIndex) {
    // Reset first so a failed import reports no transparent index.
    transparentIndex = -1;
    TSPIs& host = Host();
    // Host() may throw when no host can be made; with no plug-ins the caller can try other
    // importers.
    if (host.Count() == 0)
        return false;
    std::vector<std::uint8_t> data = ReadWholeFile(path);
    // The own reader does nothing, so only plug-ins read here; their result goes straight into
    // dib.
    TInSPIAble reader([](std::span<const std::uint8_t>) {},
                      [&dib](CheckedPluginBlocks& checked) { checked.LoadInto(dib); });
    reader.FileExt = ExtensionOf(path);
    reader.FileName = path;
    reader.OnProgress = OnProgress;
    // Calls LoadWithSPI on each plug-in in FindSPIs order, with the reader's default retry
    // setting.
    for (TInSPI* spi : host.FindSPIs(reader.FileExt))
        if (reader.LoadWithSPI(data, *spi)) {
            transparentIndex = reader.TransparentIndex;
            return true;
        }
    // A plug-in took the file and refused it: its reason is the answer.
    if (!reader.Refusal.empty())
        reader.ThrowRefusal();
    return false;
}

bool TSPIImporter::ImportInfo(const std::string& path, ImageFileInfo& info) {
    TSPIs& host = Host();
    if (host.Count() == 0)
        return false;
    std::vector<std::uint8_t> data = ReadWholeFile(path);
    // The length is capped at what long holds and taken before padding, so plug-ins see the file's
    // real length.
    const long length = static_cast<long>(std::min<std::size_t>(
        data.size(), static_cast<std::size_t>(std::numeric_limits<long>::max())));
    if (data.size() < HeadSize)
        data.resize(HeadSize, 0); // plug-ins may look at 2048 bytes whatever the file's length
    for (TInSPI* spi : host.FindSPIs(ExtensionOf(path))) {
        // A declining plug-in is skipped for the next one.
        if (spi->IsSupported(path.c_str(), data.data()) == 0)
            continue;
        spi->TellPixelLimit();
        GfSpiPictureInfo found{};
        const int result = spi->GetPictureInfo(data.data(), length, GF_SPI_INPUT_MEMORY, &found);
        // Owning the text here frees it on every path, the continue below included.
        BlockOwner text{found.info_text};
        // A failed call or a non-positive side moves on to the next plug-in.
        if (result != GF_SPI_OK || found.width < 1 || found.height < 1)
            continue;
        info.Width = found.width;
        info.Height = found.height;
        info.BitCount = found.color_depth;
        // A palette size only for 1 to 8 bits: 8 gives 256, 24 gives 0.
        info.Colors = found.color_depth >= 1 && found.color_depth <= 8 ? 1 << found.color_depth : 0;
        info.Compression = "none";
        return true;
    }
    return false;
}

// A factory that returns null leaves host_ null, so every later call tries again and throws again.
TSPIs& TSPIImporter::Host() {
    if (!host_) {
        host_ = makeHost_();
        if (!host_)
            throw EInvalidGraphic("no plug-in host");
    }
    return *host_;
}

} // namespace gf
