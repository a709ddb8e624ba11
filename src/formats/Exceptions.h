#pragma once
// Exception classes of the image libraries. Each failure kind is a class of its own and carries
// the exact message the user (or the calling window) sees.
#include <stdexcept>
#include <string>

namespace gf {

// Root of every failure the core reports; the windows catch this at the command boundary.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

#define GF_DECLARE_EXCEPTION(Name, Base)                                                           \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        explicit Name(const std::string& message) : Base(message) {}                               \
    };

// DIB container and its conversions.
GF_DECLARE_EXCEPTION(EDvDIBInvalidDIB, Exception)
GF_DECLARE_EXCEPTION(EDvDIBInvalidDIBFile, Exception)
GF_DECLARE_EXCEPTION(EDvDIBInvalidDIBPara, Exception)
GF_DECLARE_EXCEPTION(EDvDIBBadDIBType, Exception)
GF_DECLARE_EXCEPTION(EDvDIBInvalidPalette, Exception)
GF_DECLARE_EXCEPTION(EDvDIBCompressionFailed, Exception)
GF_DECLARE_EXCEPTION(EDvDIBAssert, Exception)

// Graphic and resource failures shared by the readers.
GF_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
GF_DECLARE_EXCEPTION(EOutOfResources, Exception)
GF_DECLARE_EXCEPTION(EOutOfMemory, Exception)

// Stream and file failures.
GF_DECLARE_EXCEPTION(EStreamError, Exception)
GF_DECLARE_EXCEPTION(EReadError, EStreamError)
GF_DECLARE_EXCEPTION(EWriteError, EStreamError)
GF_DECLARE_EXCEPTION(EFOpenError, EStreamError)
GF_DECLARE_EXCEPTION(EFCreateError, EStreamError)

#undef GF_DECLARE_EXCEPTION

} // namespace gf
