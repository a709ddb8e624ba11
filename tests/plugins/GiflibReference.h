#pragma once
// The GIF plug-in's picture made two ways, for comparing them: from the blocks the plug-in hands
// over, and with giflib's own line decoder placing the first image on the screen the way the
// plug-in does (background or transparent index around it, cut to the screen).
#include <glyphforge/spi.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace giftest {

struct Picture {
    bool Ok = false;
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Palette; // 256 red, green, blue triples
    std::vector<std::uint8_t> Pixels;  // top row first

    bool operator==(const Picture&) const = default;
};

// The 8-bit picture in the plug-in's header and rows blocks (bottom row first).
inline Picture FromBlocks(GfSpiBlock* info, GfSpiBlock* bits) {
    Picture p;
    const auto* h = static_cast<const std::uint8_t*>(gf_spi_block_data(info));
    auto u32 = [&](int at) {
        return static_cast<int>(h[at] | (h[at + 1] << 8) | (h[at + 2] << 16) |
                                (static_cast<std::uint32_t>(h[at + 3]) << 24));
    };
    if (info->size < 40 + 1024 || h[14] != 8)
        return p;
    p.Width = u32(4);
    p.Height = u32(8);
    const std::size_t stride = (static_cast<std::size_t>(p.Width) + 3) / 4 * 4;
    if (bits->size < stride * static_cast<std::size_t>(p.Height))
        return p;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            p.Palette.push_back(h[40 + 4 * i + 2 - c]);
    const auto* rows = static_cast<const std::uint8_t*>(gf_spi_block_data(bits));
    for (int y = 0; y < p.Height; ++y) {
        const std::uint8_t* row = rows + stride * static_cast<std::size_t>(p.Height - 1 - y);
        p.Pixels.insert(p.Pixels.end(), row, row + p.Width);
    }
    p.Ok = true;
    return p;
}

struct MemoryReader {
    const std::uint8_t* Data;
    std::size_t Size, At;
};

inline int ReadMemory(GifFileType* gif, GifByteType* to, int count) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(count), r->Size - r->At);
    std::memcpy(to, r->Data + r->At, n);
    r->At += n;
    return static_cast<int>(n);
}

// The first image through giflib's DGifGetLine; Ok is false where giflib reports an error.
inline Picture DecodeWithGiflib(const std::uint8_t* data, std::size_t size) {
    Picture p;
    MemoryReader reader{data, size, 0};
    int error = 0;
    GifFileType* g = DGifOpen(&reader, ReadMemory, &error);
    if (!g)
        return p;
    struct Closer {
        GifFileType* g;
        ~Closer() {
            int e = 0;
            DGifCloseFile(g, &e);
        }
    } closer{g};
    if (g->SWidth < 1 || g->SHeight < 1 || g->SWidth > 32768 || g->SHeight > 32768)
        return p;
    const int W = g->SWidth, H = g->SHeight;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(W) * H, 0), palette(768, 0);
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(g, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE)
            return p;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g, &code, &ext) == GIF_ERROR)
                return p;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1))
                transparent = ext[4];
            while (ext)
                if (DGifGetExtensionNext(g, &ext) == GIF_ERROR)
                    return p;
            continue;
        }
        if (DGifGetImageDesc(g) == GIF_ERROR)
            return p;
        const GifImageDesc& d = g->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
        // The image's colour table, else the screen's, else a grey ramp.
        const bool table = map && map->Colors;
        for (int i = 0; i < 256; ++i) {
            const GifColorType c =
                table && i < map->ColorCount ? map->Colors[i]
                : table                      ? GifColorType{0, 0, 0}
                        : GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                                       static_cast<GifByteType>(i)};
            palette[3 * i] = c.Red;
            palette[3 * i + 1] = c.Green;
            palette[3 * i + 2] = c.Blue;
        }
        const int fill = transparent >= 0 ? transparent : g->SBackGroundColor;
        if (d.Left != 0 || d.Top != 0 || d.Width != W || d.Height != H)
            std::memset(pixels.data(), fill & 0xFF, pixels.size());
        if (d.Width < 1 || d.Height < 1)
            return p;
        std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
        auto readLine = [&](int y) {
            if (DGifGetLine(g, line.data(), d.Width) == GIF_ERROR)
                return false;
            const int row = d.Top + y;
            for (int x = 0; x < d.Width && row < H; ++x)
                if (d.Left + x < W)
                    pixels[static_cast<std::size_t>(row) * W + d.Left + x] = line[x];
            return true;
        };
        if (d.Interlace) {
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < d.Height; y += step[pass])
                    if (!readLine(y))
                        return p;
        } else {
            // Rows below the screen never show: a reader may stop at the screen's bottom.
            for (int y = 0; y < d.Height && d.Top + y < H; ++y)
                if (!readLine(y))
                    return p;
        }
        p.Ok = true;
        p.Width = W;
        p.Height = H;
        p.Palette = std::move(palette);
        p.Pixels = std::move(pixels);
        return p;
    }
}

} // namespace giftest
