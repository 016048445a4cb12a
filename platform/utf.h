// Strict conversions between UTF-16 and UTF-8, the platform's own. A lone
// surrogate on the way out, or a malformed sequence on the way in, is an error
// for the Try forms; the plain forms replace it with U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Strict: false (and `out` unspecified) when `bytes` is not well-formed UTF-8
// (overlong forms, surrogates and code points above U+10FFFF are malformed).
bool TryUtf8ToUtf16(std::string_view bytes, std::u16string& out);

}  // namespace platform
