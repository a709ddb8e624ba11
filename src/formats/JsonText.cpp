/*
 * Builds a quoted JSON string literal in one pass over the bytes. ASCII is copied or escaped, and
 * each byte from 0x80 up starts a sequence that is copied whole when ValidUtf8Length returns a
 * nonzero length, or else is replaced by U+FFFD.
 */
#include "formats/JsonText.h"

#include "formats/Utf8.h"

#include <cstdio>

namespace gf {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            const std::size_t len = ValidUtf8Length(p + i, n - i);
            if (len == 0) {
                // Only the one offending byte is replaced, so the scan resumes at the next byte
                // and may find a valid sequence there.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text, i, len);
                i += len;
            }
        }
    }
    return out + "\"";
}

} // namespace gf
