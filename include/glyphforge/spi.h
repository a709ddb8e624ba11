/* Glyphforge import plug-in interface.
 *
 * An import plug-in is a shared object named "*.spi" that exports the entry points below with C
 * linkage. The host loads it with dlopen, asks it which files it reads, and calls it with the
 * whole file in memory. Everything a plug-in hands back travels in GfSpiBlock blocks allocated
 * with gf_spi_block_alloc; the host checks every block before it uses one and releases it with
 * free().
 *
 * This header is plain C (C99 or later) and can be included from C++ as well.
 */
#ifndef GLYPHFORGE_SPI_H
#define GLYPHFORGE_SPI_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
#define GF_SPI_EXTERN_C extern "C"
#else
#define GF_SPI_EXTERN_C
#endif

/* Put in front of every entry point: C linkage, exported from the shared object. */
#define GF_SPI_EXPORT GF_SPI_EXTERN_C __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* A block handed from the plug-in to the host: a 64-bit byte count followed by that many bytes.
 * The host reads a block only within its size and releases it with free(). */
typedef struct GfSpiBlock {
    uint64_t size;
} GfSpiBlock;

/* A zero-filled block able to hold `size` bytes of data; NULL when memory is short. */
static inline GfSpiBlock* gf_spi_block_alloc(size_t size) {
    GfSpiBlock* block;
    if (size > (size_t)-1 - sizeof(GfSpiBlock))
        return NULL;
    block = (GfSpiBlock*)calloc(1, sizeof(GfSpiBlock) + size);
    if (block)
        block->size = (uint64_t)size;
    return block;
}

/* The first byte of a block's data. */
static inline void* gf_spi_block_data(GfSpiBlock* block) {
    return (unsigned char*)block + sizeof(GfSpiBlock);
}

/* What GetPictureInfo reports about a picture. info_text is an optional block holding a text
 * (UTF-8, ended by a zero byte or by the block's end), or NULL. */
typedef struct GfSpiPictureInfo {
    int32_t left, top, width, height;
    uint16_t x_density, y_density;
    int16_t color_depth;
    GfSpiBlock* info_text;
} GfSpiPictureInfo;

/* Progress procedure the host passes to GetPicture. A plug-in calls it now and then with the work
 * done so far out of the total; a non-zero return asks it to stop and return GF_SPI_ABORTED. */
typedef int (*GfSpiProgress)(int done, int total, intptr_t data);

/* The `flag` argument of the reading calls: the lowest bits say where the input is. The host
 * always passes the whole file in memory. */
#define GF_SPI_INPUT_MEMORY 1u

/* Results of GetPictureInfo and GetPicture. */
#define GF_SPI_OK 0
#define GF_SPI_NOT_IMPLEMENTED (-1)
#define GF_SPI_ABORTED 1
#define GF_SPI_UNKNOWN_FORMAT 2
#define GF_SPI_BROKEN_DATA 4
#define GF_SPI_NO_MEMORY 5
#define GF_SPI_INTERNAL_ERROR 8

/* Entry points every import plug-in exports.
 *
 * GetPluginInfo: copies text number `infono` into buf (at most buflen bytes with its ending zero)
 *   and returns its length, or 0 when there is no such text. 0: the interface version, "00IN" for
 *   an import plug-in; 1: the plug-in's name; 2n and 2n+1 (n >= 1): a list of file patterns
 *   separated by ";" ("*.gif") and the description of that format.
 * IsSupported: non-zero when the plug-in reads the file. filename is "" when there is none; head
 *   holds the file's first bytes, at least 2048 of them (zero-filled past a short file's end).
 * GetPictureInfo: fills *info from the file in buf (len bytes); returns GF_SPI_OK on success.
 *   info->info_text, when set, becomes the host's.
 * GetPicture: reads the picture in buf (len bytes). On success returns GF_SPI_OK and sets *info to
 *   a block holding a 40-byte little-endian BITMAPINFOHEADER followed by its colour table (blue,
 *   green, red, 0 per entry), and *bits to a block holding the rows, bottom row first, each row
 *   padded to a multiple of 4 bytes. 1, 4 and 8 bits per pixel come with a colour table; 24 bits
 *   per pixel (blue, green, red) without. progress may be NULL. */
GF_SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen);
GF_SPI_EXPORT int IsSupported(const char* filename, const void* head);
GF_SPI_EXPORT int GetPictureInfo(const void* buf, long len, unsigned flag, GfSpiPictureInfo* info);
GF_SPI_EXPORT int GetPicture(const void* buf, long len, unsigned flag, GfSpiBlock** info,
                             GfSpiBlock** bits, GfSpiProgress progress, intptr_t data);

/* Optional entry points the host calls when a plug-in exports them.
 *
 * SetPixelLimit: the largest picture, in pixels (width times height), the host accepts. The host
 *   calls it after loading the plug-in and before its reading calls. A plug-in refuses a larger
 *   picture from its header, before allocating anything for it.
 * GetErrorText: copies into buf (at most buflen bytes with its ending zero) why the last reading
 *   call on this thread failed, in a few words ("width 0", "truncated at row 12",
 *   "picture 32768 x 32768 ... is larger than the limit ..."), and returns its length; 0 when
 *   there is nothing to tell.
 * GetTransparentIndex: the colour table index that the picture of the last successful GetPicture
 *   call on this thread marks as transparent (a GIF's transparent colour), or -1 when it marks
 *   none. The host calls it right after GetPicture succeeds; a plug-in without it hands over
 *   opaque pictures only. */
GF_SPI_EXPORT void SetPixelLimit(uint64_t max_pixels);
GF_SPI_EXPORT int GetErrorText(char* buf, int buflen);
GF_SPI_EXPORT int GetTransparentIndex(void);

/* Optional entry points, looked up by name; this host lists them but never calls them. */
GF_SPI_EXPORT int GetPreview(const void* buf, long len, unsigned flag, GfSpiBlock** info,
                             GfSpiBlock** bits, GfSpiProgress progress, intptr_t data);
GF_SPI_EXPORT int ConfigurationDlg(void* parent, int function);

/* Pointer types of the entry points, as the host looks them up. */
typedef int (*GfSpiGetPluginInfoProc)(int, char*, int);
typedef int (*GfSpiIsSupportedProc)(const char*, const void*);
typedef int (*GfSpiGetPictureInfoProc)(const void*, long, unsigned, GfSpiPictureInfo*);
typedef int (*GfSpiGetPictureProc)(const void*, long, unsigned, GfSpiBlock**, GfSpiBlock**,
                                   GfSpiProgress, intptr_t);
typedef void (*GfSpiSetPixelLimitProc)(uint64_t);
typedef int (*GfSpiGetErrorTextProc)(char*, int);
typedef int (*GfSpiGetTransparentIndexProc)(void);

#ifdef __cplusplus
}
#endif

#endif /* GLYPHFORGE_SPI_H */
