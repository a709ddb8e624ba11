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

// A block whose stated size passes what was really allocated for it.
class EPluginLied : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// A plug-in's result after the checks: a 40-byte header with its colour table, and the rows,
// which stay in the plug-in's block (exactly the bytes the header calls for). When Owned holds
// the rows block, the picture takes it over instead of copying the rows.
struct CheckedPluginBlocks {
    std::vector<std::uint8_t> HeadAndTable;
    std::span<const std::uint8_t> Rows;
    PixelSection Owned;

    void LoadInto(TDvDIB& dib) {
        dib.LoadFromClipboardParts(HeadAndTable, Rows, Owned.Data() ? &Owned : nullptr);
    }
};

// Checks the two blocks a plug-in returned from GetPicture and rebuilds the header and colour
// table of one DIB from them; the rows are not copied. Raises EInvalidGraphic for anything a DIB
// reader could trip over: a short block, a header of another size, a width or height
// outside 1..32768, an unknown bit count or compression, a colour table or rows beyond their block.
// Reads nothing beyond the given spans.
CheckedPluginBlocks CheckedPluginDIB(std::span<const std::uint8_t> info,
                                     std::span<const std::uint8_t> bits);

// Reading a picture with the plug-ins, with or without the owner's own reader.
class TInSPIAble {
public:
    using OwnReader = std::function<void(std::span<const std::uint8_t>)>;
    using DIBReceiver = std::function<void(CheckedPluginBlocks& checked)>;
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
    // The colour table index the picture just read marks transparent, or -1.
    int TransparentIndex = -1;
    // Why the last plug-in that took the data refused it ("ifgif.spi: image 65535 x 65535 ...
    // is larger than the limit ..."); "" when none did.
    std::string Refusal;

    // The whole reading order; raises EInvalidGraphic "認識できない画像形式です" when nothing
    // read the data.
    void LoadFromBuffer(std::span<const std::uint8_t> data);
    // The plug-ins alone: true when one of them read the data.
    bool LoadWithSPIs(std::span<const std::uint8_t> data);
    bool LoadWithSPI(std::span<const std::uint8_t> data, TInSPI& spi);
    // Raises what the refusals add up to: EPictureTooLarge when a picture was refused for its
    // size, else EInvalidGraphic "認識できない画像形式です", with the reason when there is one.
    [[noreturn]] void ThrowRefusal() const;

private:
    void NoteRefusal(std::string why, bool tooLarge);
    bool TryLoad(const std::uint8_t* data, std::size_t size, TInSPI& spi);
    static int SPIProgress(int done, int total, intptr_t value);

    OwnReader ownReader_;
    DIBReceiver setDib_;
    std::exception_ptr progressError_;
    bool refusedForSize_ = false;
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
// first, then the others. A plug-in that takes the file and refuses it raises its reason.
class TSPIImporter : public ImageImporter {
public:
    explicit TSPIImporter(TSPIs& host) : host_(&host) {}
    // The host is made on first need only: reading a file a built-in reader takes loads no
    // plug-in at all.
    explicit TSPIImporter(std::function<TSPIs*()> makeHost) : makeHost_(std::move(makeHost)) {}
    bool Import(const std::string& path, TDvDIB& dib, int& transparentIndex) override;
    // The size and depth the plug-in's GetPictureInfo tells; nothing is decoded.
    bool ImportInfo(const std::string& path, ImageFileInfo& info) override;
    TDvDIB::ProgressHandler OnProgress;

private:
    TSPIs& Host();
    TSPIs* host_ = nullptr;
    std::function<TSPIs*()> makeHost_;
};

} // namespace gf
