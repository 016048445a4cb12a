/*
 * Converts GUIDs to their braced hexadecimal text and back, and makes new random ones. Writing and
 * parsing both go through a sixteen-byte array in text order, built with shifts, so the machine's
 * byte order does not reach the text. StringToGUID wraps TryStringToGUID and turns its false into
 * an exception. No state is kept between calls.
 */
#include "platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "platform/exceptions.h"
#include "platform/format.h"

namespace platform {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// The sixteen bytes in text order: D1, D2 and D3 most significant byte first, then D4.
void BytesInTextOrder(const TGUID& guid, uint8_t (&bytes)[16]) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(guid.D1 >> (24 - 8 * i));
  bytes[4] = static_cast<uint8_t>(guid.D2 >> 8);
  bytes[5] = static_cast<uint8_t>(guid.D2);
  bytes[6] = static_cast<uint8_t>(guid.D3 >> 8);
  bytes[7] = static_cast<uint8_t>(guid.D3);
  std::memcpy(bytes + 8, guid.D4, 8);
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Positions of the hyphens in the text form.
bool IsHyphenPosition(size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }

}  // namespace

std::u16string GUIDToString(const TGUID& guid) {
  uint8_t bytes[16];
  BytesInTextOrder(guid, bytes);
  std::u16string text(GUIDTextLength, u'-');
  text.front() = u'{';
  text.back() = u'}';
  size_t pos = 1;
  for (uint8_t byte : bytes) {
    // The text starts out filled with hyphens, so at positions 9, 14, 19 and 24 it is enough to
    // step over one.
    if (IsHyphenPosition(pos)) ++pos;
    text[pos++] = kHexDigits[byte >> 4];
    text[pos++] = kHexDigits[byte & 0x0F];
  }
  return text;
}

bool TryStringToGUID(std::u16string_view text, TGUID& guid) noexcept {
  if (text.size() != GUIDTextLength || text.front() != u'{' || text.back() != u'}') return false;
  uint8_t bytes[16];
  size_t pos = 1;
  for (uint8_t& byte : bytes) {
    // The second test runs only at a hyphen position, so pos moves past a character there and
    // nowhere else.
    if (IsHyphenPosition(pos) && text[pos++] != u'-') return false;
    int high = HexValue(text[pos++]);
    int low = HexValue(text[pos++]);
    // The -1 of HexValue has to be caught before the shift. guid is still untouched here, so a
    // failed parse leaves the caller's value as it was.
    if (high < 0 || low < 0) return false;
    byte = static_cast<uint8_t>(high << 4 | low);
  }
  guid.D1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  guid.D2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.D3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  std::memcpy(guid.D4, bytes + 8, 8);
  return true;
}

TGUID StringToGUID(std::u16string_view text) {
  TGUID guid;
  if (!TryStringToGUID(text, guid))
    throw EConvertError(Format(u"'%s' is not a valid GUID value", text));
  return guid;
}

TGUID NewGUID() {
  uint8_t bytes[16];
  size_t filled = 0;
  while (filled < sizeof(bytes)) {
    ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
    if (got < 0) {
      // A signal may interrupt the call before any byte arrives; the loop also covers a call that
      // delivers fewer bytes than asked.
      if (errno == EINTR) continue;
      throw Exception(u"No random source for a new GUID");
    }
    filled += static_cast<size_t>(got);
  }
  TGUID guid;
  std::memcpy(&guid, bytes, sizeof(guid));
  // Version 4 (random) in the high nibble of D3, the RFC 4122 variant in D4[0].
  guid.D3 = static_cast<uint16_t>((guid.D3 & 0x0FFF) | 0x4000);
  // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF.
  guid.D4[0] = static_cast<uint8_t>((guid.D4[0] & 0x3F) | 0x80);
  return guid;
}

}  // namespace platform
