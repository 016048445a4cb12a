// Standard Base64 (RFC 4648 alphabet, "=" padding) between bytes and text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

// Encodes with "=" padding and breaks the text into lines of 76 characters
// joined by CR LF (no break after the last line). No bytes give "".
std::u16string EncodeBase64(const uint8_t* data, size_t length);
inline std::u16string EncodeBase64(const TBytes& bytes) {
  return EncodeBase64(bytes.data(), bytes.size());
}

// Decodes text that, once CR and LF are left out, is a whole number of
// four-character groups of the alphabet, "=" standing only as the padding of
// the last group. Anything else fails: TryDecodeBase64 returns false (and
// leaves `bytes` unspecified), DecodeBase64 raises EConvertError
// "Invalid Base64 text". "" gives no bytes.
bool TryDecodeBase64(std::u16string_view text, TBytes& bytes);
TBytes DecodeBase64(std::u16string_view text);

}  // namespace platform
