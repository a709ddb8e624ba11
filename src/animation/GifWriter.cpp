#include "animation/GifWriter.h"

#include "formats/Exceptions.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <future>
#include <thread>
#include <vector>

namespace gf {

namespace {

// giflib hands out blocks of at most 255 bytes; they are gathered here and passed on in large
// writes. An exception of the stream is kept and raised again once giflib has returned.
struct TGifSink {
    TStream& Out;
    std::vector<std::uint8_t> Buffer;
    std::exception_ptr Failure;

    void Drain() {
        if (!Buffer.empty() && !Failure) {
            try {
                Out.WriteBuffer(Buffer.data(), Buffer.size());
            } catch (...) {
                Failure = std::current_exception();
            }
        }
        Buffer.clear();
    }
};

int WriteToSink(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<TGifSink*>(gif->UserData);
    if (sink->Failure)
        return 0;
    sink->Buffer.insert(sink->Buffer.end(), data, data + length);
    if (sink->Buffer.size() >= (1u << 16))
        sink->Drain();
    return sink->Failure ? 0 : length;
}

// The LZW coder of the image data. giflib's own coder looks every string up through function
// calls per pixel; this one keeps the strings in a small open-addressed table (64 KiB, so it
// stays in the cache) probed inline, and is faster. Its output is ordinary GIF image data (8-bit
// minimum code size, clear code first, codes growing from 9 to 12 bits, a clear when the table is
// full) in sub-blocks of at most 255 bytes, which giflib writes as it stands.
class TLzwCoder {
public:
    // Codes the image's pixels into Blocks().
    void Encode(const IndexedBitmap& frame) {
        out_.clear();
        blockLength_ = 0;
        bits_ = 0;
        bitCount_ = 0;
        NewTable();
        Emit(ClearCode);
        int prefix = frame.Row(0)[0];
        for (int y = 0; y < frame.Height(); ++y) {
            const std::uint8_t* row = frame.Row(y);
            for (int x = y == 0 ? 1 : 0; x < frame.Width(); ++x) {
                const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | row[x];
                std::uint32_t slot = (key * 2654435761u) >> (32 - TableBits);
                while (table_[slot] != Empty && table_[slot] >> 12 != key)
                    slot = (slot + 1) & (TableSize - 1);
                if (table_[slot] != Empty) {
                    prefix = static_cast<int>(table_[slot] & 0xFFF);
                    continue;
                }
                Emit(prefix);
                prefix = row[x];
                if (next_ >= MaxCode) {
                    Emit(ClearCode);
                    NewTable();
                } else {
                    table_[slot] = key << 12 | static_cast<std::uint32_t>(next_);
                    // The decoder reads wider codes once the newest one needs the extra bit.
                    if (next_ == 1 << width_ && width_ < 12)
                        ++width_;
                    ++next_;
                }
            }
        }
        Emit(prefix);
        // The decoder adds one more entry after the last code before it reads the end code.
        if (next_ == 1 << width_ && width_ < 12)
            ++width_;
        Emit(EndCode);
        if (bitCount_ > 0)
            PutByte(static_cast<std::uint8_t>(bits_));
        EndBlock();
    }
    // The sub-blocks (each a length byte and its data) of the last image coded.
    const std::vector<std::uint8_t>& Blocks() const { return out_; }

private:
    static constexpr int ClearCode = 256;
    static constexpr int EndCode = 257;
    static constexpr int MaxCode = 4095; // the table is full when this code would be next

    void NewTable() {
        std::fill(table_.begin(), table_.end(), Empty);
        width_ = 9;
        next_ = 258;
    }
    void Emit(int code) {
        bits_ |= static_cast<std::uint64_t>(code) << bitCount_;
        bitCount_ += width_;
        while (bitCount_ >= 8) {
            PutByte(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }
    void PutByte(std::uint8_t byte) {
        if (blockLength_ == 0)
            out_.push_back(0); // the length byte, filled in by EndBlock
        out_.push_back(byte);
        if (++blockLength_ == 255)
            EndBlock();
    }
    void EndBlock() {
        if (blockLength_ == 0)
            return;
        out_[out_.size() - static_cast<std::size_t>(blockLength_) - 1] =
            static_cast<std::uint8_t>(blockLength_);
        blockLength_ = 0;
    }

    // Entries are the 20-bit string key (prefix code, pixel) above its 12-bit code; at most
    // 3837 of the 16384 slots are ever used, so probes stay short.
    static constexpr int TableBits = 14;
    static constexpr std::uint32_t TableSize = 1u << TableBits;
    static constexpr std::uint32_t Empty = 0xFFFFFFFFu;
    std::vector<std::uint32_t> table_ = std::vector<std::uint32_t>(TableSize, Empty);
    int width_ = 9;
    int next_ = 258;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;
    int blockLength_ = 0;
    std::vector<std::uint8_t> out_;
};

class TGifEncoder {
public:
    explicit TGifEncoder(TGifSink& sink) : sink_(sink) {
        int error = 0;
        gif_ = EGifOpen(&sink_, WriteToSink, &error);
        if (!gif_)
            throw EWriteError(std::string("GIF: ") + GifErrorString(error));
        EGifSetGifVersion(gif_, true);
    }
    ~TGifEncoder() {
        if (gif_) {
            int error = 0;
            EGifCloseFile(gif_, &error);
        }
    }
    TGifEncoder(const TGifEncoder&) = delete;
    TGifEncoder& operator=(const TGifEncoder&) = delete;

    GifFileType* Gif() const { return gif_; }

    // Raises what the stream raised, or giflib's reason.
    void Check(int result) {
        if (result != GIF_ERROR)
            return;
        if (sink_.Failure)
            std::rethrow_exception(sink_.Failure);
        throw EWriteError(std::string("GIF: ") + GifErrorString(gif_->Error));
    }

    // Writes the trailer and the rest of the buffer.
    void Close() {
        int error = 0;
        const int result = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        sink_.Drain();
        if (sink_.Failure)
            std::rethrow_exception(sink_.Failure);
        if (result == GIF_ERROR)
            throw EWriteError(std::string("GIF: ") + GifErrorString(error));
    }

private:
    TGifSink& sink_;
    GifFileType* gif_ = nullptr;
};

} // namespace

int GifDelayOf(int waitMs) {
    const double rounded = std::nearbyint(waitMs / 10.0); // the default mode: half to even
    return static_cast<int>(std::min(65535.0, std::max(1.0, rounded)));
}

void WriteAnimatedGif(TStream& out, int width, int height, const std::array<RGBQuad, 256>& colors,
                      int frameCount, const GifFrameSource& source, int transparentIndex) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535)
        throw EWriteError("GIF: frame size out of range");
    TGifSink sink{out, {}, nullptr};
    TGifEncoder encoder(sink);
    GifColorType table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = {colors[i].Red, colors[i].Green, colors[i].Blue};
    ColorMapObject* map = GifMakeMapObject(256, table);
    if (!map)
        throw EWriteError("GIF: out of memory");
    const int screen = EGifPutScreenDesc(encoder.Gif(), width, height, 8, 0, map);
    GifFreeMapObject(map);
    encoder.Check(screen);

    // Loop for ever: the application extension "NETSCAPE2.0" with a loop count of 0.
    static const GifByteType appId[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    encoder.Check(EGifPutExtensionLeader(encoder.Gif(), APPLICATION_EXT_FUNC_CODE));
    encoder.Check(EGifPutExtensionBlock(encoder.Gif(), sizeof appId, appId));
    encoder.Check(EGifPutExtensionBlock(encoder.Gif(), sizeof loop, loop));
    encoder.Check(EGifPutExtensionTrailer(encoder.Gif()));

    // Frames are coded independently of each other: a batch of them is rendered in order, coded
    // on as many threads as the machine has, and written in order.
    const int batch = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<IndexedBitmap> frames(static_cast<std::size_t>(std::min(batch, frameCount)));
    std::vector<int> waits(frames.size());
    std::vector<TLzwCoder> coders(frames.size());
    for (auto& frame : frames)
        frame.SetSize(width, height);
    for (int first = 0; first < frameCount; first += batch) {
        const int count = std::min(batch, frameCount - first);
        for (int b = 0; b < count; ++b) {
            IndexedBitmap& frame = frames[static_cast<std::size_t>(b)];
            waits[static_cast<std::size_t>(b)] = source(first + b, frame);
            if (frame.Width() != width || frame.Height() != height || frame.BitCount() != 8)
                throw EWriteError("GIF: frame size differs from the animation's");
        }
        std::vector<std::future<void>> coding;
        for (int b = 1; b < count; ++b)
            coding.push_back(std::async(std::launch::async, [&coders, &frames, b] {
                coders[static_cast<std::size_t>(b)].Encode(frames[static_cast<std::size_t>(b)]);
            }));
        coders[0].Encode(frames[0]);
        for (auto& done : coding)
            done.get();
        for (int b = 0; b < count; ++b) {
            GraphicsControlBlock gcb{};
            // With a transparent colour each frame is cleared before the next, or the pixels
            // a frame leaves transparent would keep showing the frame before.
            const bool transparent = transparentIndex >= 0 && transparentIndex < 256;
            gcb.DisposalMode = transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
            gcb.UserInputFlag = false;
            gcb.DelayTime = GifDelayOf(waits[static_cast<std::size_t>(b)]);
            gcb.TransparentColor = transparent ? transparentIndex : NO_TRANSPARENT_COLOR;
            GifByteType control[4];
            const std::size_t size = EGifGCBToExtension(&gcb, control);
            encoder.Check(EGifPutExtension(encoder.Gif(), GRAPHICS_EXT_FUNC_CODE,
                                           static_cast<int>(size), control));
            encoder.Check(EGifPutImageDesc(encoder.Gif(), 0, 0, width, height, false, nullptr));
            // giflib has written the minimum code size; the data follows block by block.
            const std::vector<std::uint8_t>& blocks = coders[static_cast<std::size_t>(b)].Blocks();
            for (std::size_t at = 0; at < blocks.size(); at += blocks[at] + 1u)
                encoder.Check(at == 0 ? EGifPutCode(encoder.Gif(), 8, &blocks[at])
                                      : EGifPutCodeNext(encoder.Gif(), &blocks[at]));
            encoder.Check(EGifPutCodeNext(encoder.Gif(), nullptr));
        }
    }
    encoder.Close();
}

void SaveAnimatedGif(const std::string& path, int width, int height,
                     const std::array<RGBQuad, 256>& colors, int frameCount,
                     const GifFrameSource& source, int transparentIndex) {
    SaveFileAtomically(path, [&](TStream& out) {
        WriteAnimatedGif(out, width, height, colors, frameCount, source, transparentIndex);
    });
}

} // namespace gf
