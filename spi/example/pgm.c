/* Example import plug-in for Glyphforge: binary greyscale PGM files ("P5", maxval up to 255).
 *
 * Build:  cc -std=c99 -shared -fPIC -fvisibility=hidden -I<prefix>/include -o pgm.spi pgm.c
 * Install: copy pgm.spi into one of the plug-in folders (see the manual). */
#include <glyphforge/spi.h>

#include <stdint.h>
#include <string.h>

static const char* const texts[] = {"00IN", "Example PGM reader", "*.pgm",
                                    "Portable Graymap (binary)"};

GF_SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen) {
    size_t n;
    if (infono < 0 || infono >= 4 || buf == NULL || buflen <= 0)
        return 0;
    n = strlen(texts[infono]);
    if (n > (size_t)buflen - 1)
        n = (size_t)buflen - 1;
    memcpy(buf, texts[infono], n);
    buf[n] = 0;
    return (int)n;
}

/* The header: "P5", width, height, maxval, separated by white space (comments start with '#'),
 * then one white-space byte and the rows. Returns the offset of the rows, or 0 when malformed. */
static long parse_header(const unsigned char* p, long len, long* w, long* h, long* maxval) {
    long pos = 2, values[3];
    int i;
    if (len < 2 || p[0] != 'P' || p[1] != '5')
        return 0;
    for (i = 0; i < 3; ++i) {
        long v = 0;
        int digits = 0;
        for (;;) { /* skip white space and comments */
            if (pos >= len)
                return 0;
            if (p[pos] == '#') {
                while (pos < len && p[pos] != '\n')
                    ++pos;
            } else if (p[pos] == ' ' || p[pos] == '\t' || p[pos] == '\r' || p[pos] == '\n') {
                ++pos;
            } else {
                break;
            }
        }
        while (pos < len && p[pos] >= '0' && p[pos] <= '9' && digits < 6) {
            v = v * 10 + (p[pos++] - '0');
            ++digits;
        }
        if (digits == 0)
            return 0;
        values[i] = v;
    }
    if (pos >= len)
        return 0;
    *w = values[0];
    *h = values[1];
    *maxval = values[2];
    if (*w < 1 || *h < 1 || *w > 32768 || *h > 32768 || *maxval < 1 || *maxval > 255)
        return 0;
    return pos + 1;
}

GF_SPI_EXPORT int IsSupported(const char* filename, const void* head) {
    const unsigned char* p = (const unsigned char*)head;
    (void)filename;
    /* head holds at least 2048 bytes, zero-filled past a short file's end. */
    return p != NULL && p[0] == 'P' && p[1] == '5';
}

GF_SPI_EXPORT int GetPictureInfo(const void* buf, long len, unsigned flag, GfSpiPictureInfo* info) {
    long w, h, maxval;
    if (!(flag & GF_SPI_INPUT_MEMORY) || info == NULL)
        return GF_SPI_NOT_IMPLEMENTED;
    if (!parse_header((const unsigned char*)buf, len, &w, &h, &maxval))
        return GF_SPI_UNKNOWN_FORMAT;
    memset(info, 0, sizeof *info);
    info->width = (int32_t)w;
    info->height = (int32_t)h;
    info->color_depth = 8;
    return GF_SPI_OK;
}

GF_SPI_EXPORT int GetPicture(const void* buf, long len, unsigned flag, GfSpiBlock** info,
                             GfSpiBlock** bits, GfSpiProgress progress, intptr_t data) {
    const unsigned char* p = (const unsigned char*)buf;
    long w, h, maxval, start, x, y;
    size_t stride;
    unsigned char *header, *rows;
    GfSpiBlock *info_block, *bits_block;
    int i;

    if (!(flag & GF_SPI_INPUT_MEMORY) || info == NULL || bits == NULL)
        return GF_SPI_NOT_IMPLEMENTED;
    start = parse_header(p, len, &w, &h, &maxval);
    if (!start)
        return GF_SPI_UNKNOWN_FORMAT;
    /* Never read past the input: the rows must all be there. */
    if ((len - start) / w < h)
        return GF_SPI_BROKEN_DATA;

    stride = ((size_t)w + 3) / 4 * 4; /* each row padded to 4 bytes */
    info_block = gf_spi_block_alloc(40 + 4 * 256);
    bits_block = gf_spi_block_alloc(stride * (size_t)h);
    if (info_block == NULL || bits_block == NULL) {
        free(info_block);
        free(bits_block);
        return GF_SPI_NO_MEMORY;
    }

    /* BITMAPINFOHEADER, little-endian: size, width, height, planes, bit count, then zeros except
     * the number of colours used. */
    header = (unsigned char*)gf_spi_block_data(info_block);
    header[0] = 40;
    for (i = 0; i < 4; ++i) {
        header[4 + i] = (unsigned char)(w >> (8 * i));
        header[8 + i] = (unsigned char)(h >> (8 * i));
    }
    header[12] = 1;
    header[14] = 8;
    header[33] = 1; /* 256 colours used */
    /* The colour table: blue, green, red, 0; a grey ramp scaled to maxval. */
    for (i = 0; i < 256; ++i) {
        unsigned char g = (unsigned char)(i > maxval ? 255 : i * 255 / maxval);
        header[40 + 4 * i] = header[41 + 4 * i] = header[42 + 4 * i] = g;
    }

    /* Rows bottom row first. */
    rows = (unsigned char*)gf_spi_block_data(bits_block);
    for (y = 0; y < h; ++y) {
        const unsigned char* src = p + start + y * w;
        unsigned char* dst = rows + stride * (size_t)(h - 1 - y);
        for (x = 0; x < w; ++x)
            dst[x] = src[x];
        if (progress != NULL && (y & 63) == 0 && progress((int)y, (int)h, data) != 0) {
            free(info_block);
            free(bits_block);
            return GF_SPI_ABORTED;
        }
    }
    *info = info_block;
    *bits = bits_block;
    return GF_SPI_OK;
}
