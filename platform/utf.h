// Strict conversions between UTF-16 and UTF-8, the platform's own. A lone
// surrogate on the way out, or a malformed sequence on the way in, is an error
// for the Try forms; the plain forms replace it with U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Strict: false (and `out` unspecified) when `bytes` is not well-formed UTF-8
// (overlong forms, surrogates and code points above U+10FFFF are malformed).
bool TryUtf8ToUtf16(std::string_view bytes, std::u16string& out);

// Buffer forms for callers that size their own storage.
//
// Writes the UTF-8 of `count` units to `dest`, which must have room for
// 3 * count bytes (a lone surrogate becomes U+FFFD); returns the bytes written.
size_t EncodeUtf8(const char16_t* text, size_t count, uint8_t* dest) noexcept;

// Strictly decodes `count` bytes into `dest`, which must have room for `count`
// units. Returns the units written, or SIZE_MAX when the bytes are not
// well-formed UTF-8.
size_t DecodeUtf8Strict(const uint8_t* bytes, size_t count, char16_t* dest) noexcept;

}  // namespace platform
