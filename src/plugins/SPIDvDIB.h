#pragma once
// Pictures read through import plug-ins: the checks every plug-in result passes before it is
// used, the reading order (the program's own BMP reader or the plug-ins first), and the importer
// that joins the plug-ins to the program's open path.
#include "formats/DvDIB.h"
#include "formats/ImageIO.h"
#include "plugins/SPIs.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace gf {

// Raised by a progress handler to make a plug-in stop reading.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// What a plug-in told about a picture before reading it.
struct TPictureInfoRec {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::uint16_t XDensity = 0, YDensity = 0;
    std::int16_t ColorDepth = 0;
    std::string Info;
    bool Obtained = false;
};

// Checks the two blocks a plug-in returned from GetPicture and packs them into one DIB block
// (40-byte header, colour table, rows). Raises EInvalidGraphic for anything a DIB reader could
// trip over: a short block, a header of another size, a width or height outside 1..32768, an
// unknown bit count or compression, a colour table or rows beyond their block. Reads nothing
// beyond the given spans.
std::vector<std::uint8_t> CheckedPluginDIB(std::span<const std::uint8_t> info,
                                           std::span<const std::uint8_t> bits);

// Reading a picture with the plug-ins, with or without the owner's own reader.
class TInSPIAble {
public:
    using OwnReader = std::function<void(std::span<const std::uint8_t>)>;
    using DIBReceiver = std::function<void(std::vector<std::uint8_t>&& packedDib)>;
    using Progress = TDvDIB::ProgressHandler;

    TInSPIAble(OwnReader ownReader, DIBReceiver setDib)
        : ownReader_(std::move(ownReader)), setDib_(std::move(setDib)) {}

    std::string FileExt;  // with its dot; empty for a stream without a name
    std::string FileName; // empty for a stream without a name
    std::string FormatName = "BMP";
    TInSPI* SPI = nullptr; // when set, only this plug-in is tried
    bool RetrySkipping128 = true;
    Progress OnProgress;
    TPictureInfoRec PictureInfo;

    // The whole reading order; raises EInvalidGraphic "認識できない画像形式です" when nothing
    // read the data.
    void LoadFromBuffer(std::span<const std::uint8_t> data);
    // The plug-ins alone: true when one of them read the data.
    bool LoadWithSPIs(std::span<const std::uint8_t> data);
    bool LoadWithSPI(std::span<const std::uint8_t> data, TInSPI& spi);

private:
    bool TryLoad(const std::uint8_t* data, std::size_t size, TInSPI& spi);
    static int SPIProgress(int done, int total, intptr_t value);

    OwnReader ownReader_;
    DIBReceiver setDib_;
    std::exception_ptr progressError_;
};

// A DIB that also reads every format the import plug-ins know.
class TSPIDvDIB : public TDvDIB {
public:
    TSPIDvDIB();

    TInSPI* SPI = nullptr;
    bool RetrySkipping128 = true;

    void LoadFromFile(const std::string& path);
    void LoadFromStream(TStream& stream);
    void LoadFromStreamWithName(TStream& stream, const std::string& fileName);
    const TPictureInfoRec& PictureInfo() const { return spi_.PictureInfo; }

private:
    class NamedRead;
    void Prepare();
    TInSPIAble spi_;
};

// Joins the running plug-in host to ReadImageFile: the plug-ins that name the file's extension
// first, then the others.
class TSPIImporter : public ImageImporter {
public:
    explicit TSPIImporter(TSPIs& host) : host_(host) {}
    bool Import(const std::string& path, TDvDIB& dib) override;
    TDvDIB::ProgressHandler OnProgress;

private:
    TSPIs& host_;
};

} // namespace gf
