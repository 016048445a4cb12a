// The platform's 16-byte GUID record and its text form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  friend bool operator==(const TGUID&, const TGUID&) = default;
};
static_assert(sizeof(TGUID) == 16, "TGUID is a 16-byte record");

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": D1, D2, D3, then D4[0..1] and
// D4[2..7], in upper-case hexadecimal.
constexpr size_t GUIDTextLength = 38;
std::u16string GUIDToString(const TGUID& guid);

// The reverse: exactly that form, hexadecimal digits in either case.
// StringToGUID raises EConvertError "'%s' is not a valid GUID value".
bool TryStringToGUID(std::u16string_view text, TGUID& guid) noexcept;
TGUID StringToGUID(std::u16string_view text);

// A random (version 4) GUID from the system's random source.
TGUID NewGUID();

}  // namespace platform
