// GIF import plug-in: the first image of a GIF file, through giflib, as an 8-bit picture of the
// logical screen's size with the image's colour table, and the transparent index its graphic
// control extension names.
#include "../common/PluginKit.h"
#include "Lzw.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const char* const Texts[] = {"00IN", "Glyphforge GIF reader (first image)", "*.gif",
                             "GIF (Graphics Interchange Format)"};

struct Source {
    const std::uint8_t* data;
    long length;
    long position;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* source = static_cast<Source*>(gif->UserData);
    long n = source->length - source->position;
    if (n > count)
        n = count;
    if (n <= 0)
        return 0;
    std::memcpy(buffer, source->data + source->position, static_cast<std::size_t>(n));
    source->position += n;
    return static_cast<int>(n);
}

bool HasSignature(const void* head) {
    return std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0;
}

struct Gif {
    GifFileType* file = nullptr;
    Source source;
    Gif(const void* buf, long len) : source{static_cast<const std::uint8_t*>(buf), len, 0} {
        int error = 0;
        file = DGifOpen(&source, ReadFromMemory, &error);
    }
    ~Gif() {
        int error = 0;
        if (file)
            DGifCloseFile(file, &error);
    }
};

// Each LZW code gives at most 4096 pixels and takes at least 3 bits.
constexpr std::uint64_t LzwRatio = 4096 * 8 / 3;

// Header checks shared by both reading calls: the screen is the picture handed over.
bool ScreenOk(const GifFileType* gif) {
    if (gif->SWidth > 32768 || gif->SHeight > 32768) {
        spikit::ErrorText() = "screen wider or taller than 32768";
        return false;
    }
    return spikit::SizeOk(gif->SWidth, gif->SHeight, "screen");
}

// Where the image's rows go, in the order its data holds them. An image inside the screen is
// decoded straight into the screen's rows; one that reaches outside it goes through a line that
// is then cut to the screen.
class ImageRows {
public:
    ImageRows(spikit::Picture& pic, const GifImageDesc& d, GfSpiProgress proc, intptr_t data)
        : pic_(pic), d_(d),
          inside_(d.Left + d.Width <= pic.Width && d.Top + d.Height <= pic.Height),
          clipAt_(d.Interlace ? d.Height : std::max(0, std::min(d.Height, pic.Height - d.Top))),
          progress_(proc, data, d.Height), order_(static_cast<std::size_t>(d.Height)) {
        if (d.Interlace) {
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            std::size_t k = 0;
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < d.Height; y += step[pass])
                    order_[k++] = y;
        } else {
            for (int y = 0; y < d.Height; ++y)
                order_[static_cast<std::size_t>(y)] = y;
        }
        if (!inside_)
            line_.resize(static_cast<std::size_t>(d.Width));
    }
    int Width() const { return d_.Width; }
    // True when decoding stopped because every later row falls below the screen.
    bool Clipped() const { return clipped_; }
    int Height() const { return d_.Height; }
    bool Stable() const { return inside_; }
    std::uint8_t* Begin(int k) {
        return inside_ ? pic_.Row(d_.Top + order_[static_cast<std::size_t>(k)]) + d_.Left
                       : line_.data();
    }
    bool End(int k) {
        const int row = d_.Top + order_[static_cast<std::size_t>(k)];
        if (!inside_ && row < pic_.Height && d_.Left < pic_.Width)
            std::memcpy(pic_.Row(row) + d_.Left, line_.data(),
                        static_cast<std::size_t>(std::min(d_.Width, pic_.Width - d_.Left)));
        // Rows in data order only go down when the image is not interlaced: past the screen's
        // bottom nothing more can show, so the rest of the data is not decoded.
        if (k + 1 >= clipAt_ && k + 1 < d_.Height) {
            clipped_ = true;
            return false;
        }
        return !progress_.Stop(k + 1);
    }

private:
    spikit::Picture& pic_;
    const GifImageDesc& d_;
    const bool inside_;
    const int clipAt_;
    bool clipped_ = false;
    spikit::Progress progress_;
    std::vector<int> order_;
    std::vector<std::uint8_t> line_;
};

int Decode(const void* buf, long len, spikit::Picture& pic, GfSpiProgress proc, intptr_t data) {
    if (!buf || len < 13 || !HasSignature(buf))
        return GF_SPI_UNKNOWN_FORMAT;
    Gif gif(buf, len);
    if (!gif.file)
        return spikit::Fail(GF_SPI_BROKEN_DATA, "no GIF header");
    if (!ScreenOk(gif.file))
        return GF_SPI_BROKEN_DATA;
    GifFileType* g = gif.file;
    pic.Width = g->SWidth;
    pic.Height = g->SHeight;
    pic.BitCount = 8;
    if (!spikit::Plausible(static_cast<std::uint64_t>(pic.Width) * pic.Height, len, LzwRatio))
        return spikit::Fail(GF_SPI_BROKEN_DATA, "file too short for its screen");
    if (!pic.Allocate())
        return GF_SPI_NO_MEMORY;
    pic.Palette.assign(768, 0);
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(g, &type) == GIF_ERROR)
            return GF_SPI_BROKEN_DATA;
        if (type == TERMINATE_RECORD_TYPE)
            return GF_SPI_BROKEN_DATA; // no image at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g, &code, &ext) == GIF_ERROR)
                return GF_SPI_BROKEN_DATA;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1))
                transparent = ext[4];
            while (ext) {
                if (DGifGetExtensionNext(g, &ext) == GIF_ERROR)
                    return GF_SPI_BROKEN_DATA;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(g) == GIF_ERROR)
            return GF_SPI_BROKEN_DATA;
        const GifImageDesc& d = g->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
        if (map && map->Colors) {
            for (int i = 0; i < map->ColorCount && i < 256; ++i) {
                pic.Palette[3 * i] = map->Colors[i].Red;
                pic.Palette[3 * i + 1] = map->Colors[i].Green;
                pic.Palette[3 * i + 2] = map->Colors[i].Blue;
            }
        } else {
            for (int i = 0; i < 256; ++i)
                pic.Palette[3 * i] = pic.Palette[3 * i + 1] = pic.Palette[3 * i + 2] =
                    static_cast<std::uint8_t>(i);
        }
        // Outside the first image the screen shows its background (or, with transparency, the
        // transparent index).
        const int fill = transparent >= 0 ? transparent : g->SBackGroundColor;
        if (d.Left != 0 || d.Top != 0 || d.Width != pic.Width || d.Height != pic.Height)
            for (int y = 0; y < pic.Height; ++y)
                std::memset(pic.Row(y), fill & 0xFF, static_cast<std::size_t>(pic.Width));
        // The image is checked against its own size: only the part on the screen is kept, but
        // all of it would be decoded.
        if (!spikit::SizeOk(d.Width, d.Height, "image"))
            return d.Width < 1 || d.Height < 1 ? GF_SPI_BROKEN_DATA : GF_SPI_NO_MEMORY;
        // giflib has read the image descriptor, its colour table and the minimum code size; the
        // data sub-blocks follow, and are decoded here.
        const long at = gif.source.position;
        const int minCodeSize =
            at >= 1 && at <= len ? static_cast<const std::uint8_t*>(buf)[at - 1] : 9;
        if (minCodeSize > 8)
            return spikit::Fail(GF_SPI_BROKEN_DATA, "LZW code size above 8");
        if (!spikit::Plausible(static_cast<std::uint64_t>(d.Width) * d.Height, len - at, LzwRatio))
            return spikit::Fail(GF_SPI_BROKEN_DATA, "file too short for its image");
        std::vector<std::uint8_t> joined;
        if (!gifspi::JoinSubBlocks(static_cast<const std::uint8_t*>(buf) + at,
                                   static_cast<std::size_t>(len - at), joined))
            return spikit::Fail(GF_SPI_BROKEN_DATA, "image data cut short");
        pic.TransparentIndex = transparent;
        ImageRows rows(pic, d, proc, data);
        auto lzw =
            std::make_unique<gifspi::LzwDecoder>(joined.data(), joined.size() - 8, minCodeSize);
        switch (lzw->Decode(rows)) {
        case gifspi::LzwResult::Ok:
            return GF_SPI_OK;
        case gifspi::LzwResult::Aborted:
            return rows.Clipped() ? GF_SPI_OK : GF_SPI_ABORTED;
        default:
            return spikit::Fail(GF_SPI_BROKEN_DATA, "broken image data");
        }
    }
}

} // namespace

GF_SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen) {
    return spikit::PluginInfo(Texts, 4, infono, buf, buflen);
}

GF_SPI_EXPORT int IsSupported(const char*, const void* head) {
    return head && HasSignature(head) ? 1 : 0;
}

GF_SPI_EXPORT int GetPictureInfo(const void* buf, long len, unsigned flag, GfSpiPictureInfo* info) {
    if (!(flag & GF_SPI_INPUT_MEMORY) || !info)
        return GF_SPI_NOT_IMPLEMENTED;
    if (!buf || len < 13 || !HasSignature(buf))
        return GF_SPI_UNKNOWN_FORMAT;
    spikit::ErrorText().clear();
    Gif gif(buf, len);
    if (!gif.file || gif.file->SWidth < 1 || gif.file->SHeight < 1)
        return spikit::Fail(GF_SPI_BROKEN_DATA, "screen width or height 0");
    // The screen's size is told as it stands: the host decides whether to read it.
    spikit::FillInfo(info, gif.file->SWidth, gif.file->SHeight, 8);
    return GF_SPI_OK;
}

GF_SPI_EXPORT int GetPicture(const void* buf, long len, unsigned flag, GfSpiBlock** info,
                             GfSpiBlock** bits, GfSpiProgress progress, intptr_t data) {
    return spikit::ReadPicture(Decode, buf, len, flag, info, bits, progress, data);
}

GF_SPI_EXPORT int GetTransparentIndex(void) {
    return spikit::LastTransparentIndex();
}

GF_SPIKIT_LIMIT_ENTRY_POINTS
