// IFF ILBM and PBM import plug-in: BMHD, CMAP and BODY chunks, 1 to 8 bit-planes (with or without
// a mask plane), ByteRun1 compression or none, Extra-Half-Brite. HAM pictures are refused.
#include "../common/PluginKit.h"

#include <cstring>

namespace {

// Four strings handed to spikit::PluginInfo by GetPluginInfo, which is told the count 4; the two
// must stay in step.
const char* const Texts[] = {"00IN", "Glyphforge IFF ILBM/PBM reader", "*.iff;*.ilbm;*.lbm;*.bbm",
                             "IFF Interleaved Bitmap"};

// Bit masks tested against the CAMG chunk's value: Decode refuses the picture when CamgHam is set,
// and CamgEhb is one of the two ways to select the Extra-Half-Brite palette.
constexpr std::uint32_t CamgHam = 0x800;
constexpr std::uint32_t CamgEhb = 0x80;

// Filled by Parse. The pointers point into the caller's buffer and are null when that chunk is
// absent. The two sizes come from the chunk headers. The int fields are copied out of BMHD.
struct Chunks {
    bool pbm = false;
    const std::uint8_t* bmhd = nullptr;
    const std::uint8_t* cmap = nullptr;
    std::uint32_t cmapSize = 0;
    const std::uint8_t* body = nullptr;
    std::uint32_t bodySize = 0;
    std::uint32_t camg = 0;
    int width = 0, height = 0, planes = 0, masking = 0, compression = 0;
};

// Reads bytes 0 to 11: the FORM tag, then the form type at offset 8. The caller must make at least
// 12 bytes readable.
bool Signature(const std::uint8_t* p) {
    return std::memcmp(p, "FORM", 4) == 0 &&
           (std::memcmp(p + 8, "ILBM", 4) == 0 || std::memcmp(p + 8, "PBM ", 4) == 0);
}

// Walks the chunks of the FORM; false when the file is not one we read.
bool Parse(const std::uint8_t* p, long len, Chunks& c) {
    // The length test comes first because Signature reads 12 bytes.
    if (len < 12 || !Signature(p))
        return false;
    c.pbm = std::memcmp(p + 8, "PBM ", 4) == 0;
    // The FORM size counts the bytes after its 8-byte header, so a size of 1000 gives end 1008.
    long end = 8 + static_cast<long>(spikit::U32BE(p + 4));
    if (end > len || end < 12)
        end = len; // a FORM size that overstates the file is read as far as the file goes
    long pos = 12;
    // Each chunk has an 8-byte header, an id and then a big-endian size. The loop stops once fewer
    // than 8 bytes remain before end.
    while (pos + 8 <= end) {
        const std::uint8_t* id = p + pos;
        const std::uint32_t size = spikit::U32BE(p + pos + 4);
        const long data = pos + 8;
        // end - data is never negative here, so the unsigned compare holds. A chunk that claims
        // more than remains ends the walk, and chunks found before it are kept.
        if (size > static_cast<std::uint32_t>(end - data))
            break;
        // A repeated chunk id replaces the earlier one, so the last one wins. BMHD needs 20 bytes
        // even though only offsets 0 to 10 are read.
        if (std::memcmp(id, "BMHD", 4) == 0 && size >= 20)
            c.bmhd = p + data;
        else if (std::memcmp(id, "CMAP", 4) == 0) {
            c.cmap = p + data;
            c.cmapSize = size;
        } else if (std::memcmp(id, "CAMG", 4) == 0 && size >= 4)
            c.camg = spikit::U32BE(p + data);
        else if (std::memcmp(id, "BODY", 4) == 0) {
            c.body = p + data;
            c.bodySize = size;
        }
        // Chunk data is padded to an even length, so a 5-byte chunk is followed by the next header
        // 6 bytes on.
        pos = data + static_cast<long>(size) + (size & 1);
    }
    // Without BMHD there is no size or depth, so the file is treated as not ours.
    if (!c.bmhd)
        return false;
    c.width = spikit::U16BE(c.bmhd);
    c.height = spikit::U16BE(c.bmhd + 2);
    c.planes = c.bmhd[8];
    c.masking = c.bmhd[9];
    c.compression = c.bmhd[10];
    if (c.width < 1 || c.height < 1 || c.width > 32768 || c.height > 32768)
        return false;
    // PBM stores one byte per pixel and so must say 8 planes. ILBM allows 1 to 8.
    if (c.pbm ? c.planes != 8 : (c.planes < 1 || c.planes > 8))
        return false;
    // Only 0 (stored) and 1 (ByteRun1) are accepted.
    return c.compression <= 1;
}

// ByteRun1: n in 0..127 copies n + 1 bytes, n in -127..-1 repeats the next byte 1 - n times.
class Unpacker {
public:
    // pos_ carries over between Line calls, so plane rows must be asked for in the order they are
    // stored.
    Unpacker(const std::uint8_t* p, std::uint32_t size, bool packed)
        : p_(p), size_(size), packed_(packed) {}
    // Fills exactly n bytes or returns false. A packed run may not reach past n, so a run crossing
    // into the next plane row fails.
    bool Line(std::uint8_t* out, std::size_t n) {
        if (!packed_) {
            // pos_ never exceeds size_, so size_ - pos_ cannot wrap.
            if (n > size_ - pos_)
                return false;
            std::memcpy(out, p_ + pos_, n);
            pos_ += static_cast<std::uint32_t>(n);
            return true;
        }
        std::size_t done = 0;
        while (done < n) {
            if (pos_ >= size_)
                return false;
            // The control byte is read as signed. 0x02 copies the next 3 bytes. 0xFD is -3, which
            // repeats the next byte 1 - (-3) = 4 times.
            const auto c = static_cast<std::int8_t>(p_[pos_++]);
            if (c >= 0) {
                const std::size_t k = static_cast<std::size_t>(c) + 1;
                if (k > size_ - pos_ || k > n - done)
                    return false;
                std::memcpy(out + done, p_ + pos_, k);
                pos_ += static_cast<std::uint32_t>(k);
                done += k;
            } else if (c != -128) {
                const std::size_t k = static_cast<std::size_t>(1 - c);
                // The byte to repeat must still be inside the chunk.
                if (pos_ >= size_ || k > n - done)
                    return false;
                std::memset(out + done, p_[pos_++], k);
                done += k;
            }
        }
        return true;
    }

private:
    const std::uint8_t* p_;
    std::uint32_t size_;
    std::uint32_t pos_ = 0;
    bool packed_;
};

// Called by spikit::ReadPicture from GetPicture to fill pic.
int Decode(const void* buf, long len, spikit::Picture& pic, GfSpiProgress proc, intptr_t data) {
    Chunks c;
    if (!buf || !Parse(static_cast<const std::uint8_t*>(buf), len, c))
        return GF_SPI_UNKNOWN_FORMAT;
    // Parse accepts HAM files and GetPictureInfo does not test this flag, so only decoding refuses
    // them.
    if (c.camg & CamgHam)
        return GF_SPI_UNKNOWN_FORMAT; // hold-and-modify pictures are not indexed: refused
    if (!c.body)
        return spikit::Fail(GF_SPI_BROKEN_DATA, "no BODY chunk");
    if (!spikit::SizeOk(c.width, c.height))
        return GF_SPI_NO_MEMORY;
    // PBM rows are padded to an even byte count: width 5 gives 6. ILBM plane rows are padded to
    // 16-bit words: width 20 gives (20 + 15) / 16 * 2 = 4 bytes.
    const std::size_t planeBytes = c.pbm ? (static_cast<std::size_t>(c.width) + 1) / 2 * 2
                                         : (static_cast<std::size_t>(c.width) + 15) / 16 * 2;
    // A masking value of 1 stores a mask plane after the colour planes. It is read, so 5 planes
    // give 6 stored, but it is never passed to UnpackPlanes.
    const int storedPlanes = c.pbm ? 1 : c.planes + (c.masking == 1 ? 1 : 0);
    const std::size_t lineBytes = planeBytes * storedPlanes;
    // Compares the unpacked body size with the file length, allowing 64 for ByteRun1 and 1 for
    // stored data.
    if (!spikit::Plausible(static_cast<std::uint64_t>(lineBytes) * c.height, len,
                           c.compression ? 64 : 1))
        return spikit::Fail(GF_SPI_BROKEN_DATA, "file too short for its size");
    pic.Width = c.width;
    pic.Height = c.height;
    // Six planes plus either the CAMG flag or a 96-byte CMAP (32 colours) selects half-brite.
    const bool ehb =
        !c.pbm && c.planes == 6 && ((c.camg & CamgEhb) || (c.cmap && c.cmapSize / 3 == 32));
    // 1 plane gives 1 bit, 2 to 4 planes give 4 bits, and 5 to 8 planes (and PBM) give 8 bits.
    pic.BitCount = c.planes == 1 ? 1 : c.planes <= 4 ? 4 : 8;
    pic.Palette.assign(768, 0);
    if (c.cmap) {
        // At most 256 whole RGB triples are used. A 50-byte CMAP gives 16 entries and its last 2
        // bytes are ignored.
        const std::uint32_t n = c.cmapSize / 3 < 256 ? c.cmapSize / 3 : 256;
        std::memcpy(pic.Palette.data(), c.cmap, 3 * n);
    } else {
        // Without CMAP the palette is a grey ramp over 1 << planes entries: 2 planes give 0, 85,
        // 170 and 255.
        const int colors = 1 << c.planes;
        for (int i = 0; i < colors; ++i)
            std::memset(pic.Palette.data() + 3 * i, colors > 1 ? i * 255 / (colors - 1) : 0, 3);
    }
    // Entries 32 to 63 become half-bright copies of 0 to 31 (200 becomes 100), replacing whatever
    // CMAP gave them.
    if (ehb)
        for (int i = 0; i < 32 * 3; ++i)
            pic.Palette[32 * 3 + i] = pic.Palette[i] >> 1;
    if (!pic.Allocate())
        return GF_SPI_NO_MEMORY;

    Unpacker body(c.body, c.bodySize, c.compression == 1);
    std::vector<std::uint8_t> line(lineBytes);
    spikit::Progress progress(proc, data, c.height);
    // Each row reads its stored plane rows in turn into line, then converts line into the picture
    // row.
    for (int y = 0; y < c.height; ++y) {
        // ByteRun1 packs each plane's row on its own.
        for (int plane = 0; plane < storedPlanes; ++plane)
            if (!body.Line(line.data() + planeBytes * plane, planeBytes))
                return spikit::Fail(GF_SPI_BROKEN_DATA, "truncated at row " + std::to_string(y));
        std::uint8_t* row = pic.Row(y);
        if (c.pbm) {
            // PBM: one byte per pixel, and the padding byte is dropped.
            std::memcpy(row, line.data(), static_cast<std::size_t>(c.width));
        } else {
            spikit::UnpackPlanes(line.data(), planeBytes, c.planes, c.width, row);
        }
        // Progress is reported with the count of rows done. A stop request ends decoding with
        // GF_SPI_ABORTED.
        if (progress.Stop(y + 1))
            return GF_SPI_ABORTED;
    }
    return GF_SPI_OK;
}

} // namespace

GF_SPI_EXPORT int GetPluginInfo(int infono, char* buf, int buflen) {
    return spikit::PluginInfo(Texts, 4, infono, buf, buflen);
}

// Only the signature in the first 12 bytes of head is checked.
GF_SPI_EXPORT int IsSupported(const char*, const void* head) {
    return head && Signature(static_cast<const std::uint8_t*>(head)) ? 1 : 0;
}

GF_SPI_EXPORT int GetPictureInfo(const void* buf, long len, unsigned flag, GfSpiPictureInfo* info) {
    // Only input held in memory is handled.
    if (!(flag & GF_SPI_INPUT_MEMORY) || !info)
        return GF_SPI_NOT_IMPLEMENTED;
    Chunks c;
    if (!buf || !Parse(static_cast<const std::uint8_t*>(buf), len, c))
        return GF_SPI_UNKNOWN_FORMAT;
    // The plane count is reported as the depth, which is 8 for PBM.
    spikit::FillInfo(info, c.width, c.height, c.planes);
    return GF_SPI_OK;
}

GF_SPI_EXPORT int GetPicture(const void* buf, long len, unsigned flag, GfSpiBlock** info,
                             GfSpiBlock** bits, GfSpiProgress progress, intptr_t data) {
    return spikit::ReadPicture(Decode, buf, len, flag, info, bits, progress, data);
}

GF_SPIKIT_LIMIT_ENTRY_POINTS
