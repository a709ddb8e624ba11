#include "animation/GifWriter.h"

#include "formats/Exceptions.h"

#include <gif_lib.h>

#include <cmath>
#include <cstring>
#include <exception>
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
                      int frameCount, const GifFrameSource& source) {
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

    IndexedBitmap frame(width, height);
    for (int n = 0; n < frameCount; ++n) {
        const int wait = source(n, frame);
        if (frame.Width() != width || frame.Height() != height || frame.BitCount() != 8)
            throw EWriteError("GIF: frame size differs from the animation's");
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = GifDelayOf(wait);
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType control[4];
        const std::size_t size = EGifGCBToExtension(&gcb, control);
        encoder.Check(EGifPutExtension(encoder.Gif(), GRAPHICS_EXT_FUNC_CODE,
                                       static_cast<int>(size), control));
        encoder.Check(EGifPutImageDesc(encoder.Gif(), 0, 0, width, height, false, nullptr));
        for (int y = 0; y < height; ++y)
            encoder.Check(EGifPutLine(encoder.Gif(), frame.Row(y), width));
    }
    encoder.Close();
}

void SaveAnimatedGif(const std::string& path, int width, int height,
                     const std::array<RGBQuad, 256>& colors, int frameCount,
                     const GifFrameSource& source) {
    SaveFileAtomically(path, [&](TStream& out) {
        WriteAnimatedGif(out, width, height, colors, frameCount, source);
    });
}

} // namespace gf
