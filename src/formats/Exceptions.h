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

// A read that ran out of data (a memory block or file shorter than its contents claim).
GF_DECLARE_EXCEPTION(EEndOfData, EReadError)

#undef GF_DECLARE_EXCEPTION

// Failures about one named file, told in words the user reads as they stand. what() names the
// file by the path given; Text(name) builds the same words for another form of the name (the
// editor names a file without its folder).
class ENotRegularFile : public EFOpenError {
public:
    explicit ENotRegularFile(const std::string& path) : EFOpenError(Text(path)) {}
    static std::string Text(const std::string& name) {
        return "'" + name + "' is not a regular file";
    }
};

class ETruncatedFile : public EReadError {
public:
    explicit ETruncatedFile(const std::string& path) : EReadError(Text(path)) {}
    static std::string Text(const std::string& name) { return "'" + name + "' is truncated"; }
};

class ENotEnoughMemory : public EOutOfMemory {
public:
    ENotEnoughMemory(const std::string& path, int width, int height)
        : EOutOfMemory(Text(path, width, height)), Width(width), Height(height) {}
    static std::string Text(const std::string& name, int width, int height) {
        return "Not enough memory to open '" + name + "' (" + std::to_string(width) + " x " +
               std::to_string(height) + ")";
    }
    int Width;
    int Height;
};

// Writing a file failed for a reason the system named (a full disk, a quota, an I/O error).
class EWriteFailed : public EWriteError {
public:
    EWriteFailed(const std::string& path, int err) : EWriteError(Text(path, err)), Errno(err) {}
    static std::string Text(const std::string& name, int err);
    int Errno;
};

} // namespace gf
