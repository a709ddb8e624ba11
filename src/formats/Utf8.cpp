/*
 * Measures one well-formed UTF-8 sequence. The lead byte fixes the length and narrows the range
 * allowed for the second byte, which rules out overlong forms, surrogates and values above
 * U+10FFFF. Every later byte must be a continuation byte.
 */
#include "formats/Utf8.h"

namespace gf {

std::size_t ValidUtf8Length(const unsigned char* p, std::size_t n) {
    const unsigned char c = p[0];
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // E0 needs A0..BF next, ED at most 9F.
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len || p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    return len;
}

} // namespace gf
