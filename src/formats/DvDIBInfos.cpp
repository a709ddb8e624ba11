#include "formats/DvDIBInfos.h"

#include "formats/Exceptions.h"

#include <cstring>

namespace gf {

void PixelSection::Allocate(std::size_t size) {
    // calloc hands large blocks over as fresh zero pages: no pass over the bytes.
    auto* p = static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!p)
        throw EOutOfResources("GetFileMap: Cannot Make File Mapping Object");
    data_.reset(p);
    size_ = size;
}

TDvDIBInfos TDvDIBInfos::Clone() const {
    TDvDIBInfos t = CopyFormat();
    if (FileMap.Data()) {
        t.FileMap.Allocate(FileMap.Size());
        std::memcpy(t.FileMap.Data(), FileMap.Data(), FileMap.Size());
    }
    t.BitsSize = BitsSize;
    return t;
}

} // namespace gf
