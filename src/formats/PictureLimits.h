#pragma once
// The largest picture any reader builds. Every reader (BMP, PNG, the plug-in host and the
// plug-ins themselves) asks CheckPictureSize with the size a header claims before it allocates
// anything, so a small file claiming a huge picture is refused at once instead of decoded.
//
// The limit counts pixels; the default is 16384 x 16384. The editor's "MaxPixels" setting and
// glyphforge-cli's --max-pixels option change it for the process.
#include "formats/Exceptions.h"

#include <cstdint>
#include <string>

namespace gf {

constexpr std::uint64_t DefaultMaxPixels = std::uint64_t{16384} * 16384;

// A picture of this size is refused; what() names the size and the limit.
class EPictureTooLarge : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// The limit in force for this process (DefaultMaxPixels until changed).
std::uint64_t MaxPixels();
// Sets the limit; 0 restores the default.
void SetMaxPixels(std::uint64_t pixels);

// "" when a width x height picture may be built under the given limit, otherwise why not:
// "width 0", "height -3" or "32768 x 32768 pixels is larger than the limit of 268435456 pixels
// (16384 x 16384)". Needs no exception support, so plug-ins use it as it stands.
std::string PictureSizeProblem(std::int64_t width, std::int64_t height, std::uint64_t maxPixels);

// Raises EPictureTooLarge (or EInvalidGraphic for a side below 1) unless the picture fits the
// process's limit.
void CheckPictureSize(std::int64_t width, std::int64_t height);

} // namespace gf
