#pragma once
// UTF-8 checks for file names, which on Linux are bytes that need not be UTF-8.
#include <cstddef>

namespace gf {

// Bytes of the one well-formed UTF-8 sequence at p (n bytes available), or 0 when p does not
// start one (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
std::size_t ValidUtf8Length(const unsigned char* p, std::size_t n);

} // namespace gf
