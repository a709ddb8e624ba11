#pragma once
// Text for JSON documents the batch tool and the exports write.
#include <string>

namespace gf {

// A JSON string literal: quotes, backslashes and control characters escaped; bytes that are not
// UTF-8 become U+FFFD, so the output stays valid JSON.
std::string JsonString(const std::string& text);

} // namespace gf
