#include "platform/base64.h"

#include "platform/exceptions.h"

namespace platform {
namespace {

constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 76;

// The 6-bit value of an alphabet character, or -1.
int SextetOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

}  // namespace

std::u16string EncodeBase64(const uint8_t* data, size_t length) {
  const size_t chars = (length + 2) / 3 * 4;
  std::u16string text;
  text.reserve(chars + (chars == 0 ? 0 : (chars - 1) / kLineLength * 2));
  size_t lineUsed = 0;
  auto put = [&](char16_t c) {
    if (lineUsed == kLineLength) {
      text.append(u"\r\n");
      lineUsed = 0;
    }
    text.push_back(c);
    ++lineUsed;
  };
  for (size_t i = 0; i < length; i += 3) {
    size_t left = length - i;
    uint32_t group = uint32_t(data[i]) << 16;
    if (left > 1) group |= uint32_t(data[i + 1]) << 8;
    if (left > 2) group |= data[i + 2];
    put(kAlphabet[group >> 18]);
    put(kAlphabet[(group >> 12) & 0x3F]);
    put(left > 1 ? kAlphabet[(group >> 6) & 0x3F] : u'=');
    put(left > 2 ? kAlphabet[group & 0x3F] : u'=');
  }
  return text;
}

bool TryDecodeBase64(std::u16string_view text, TBytes& bytes) {
  bytes.clear();
  bytes.reserve(text.size() / 4 * 3);
  uint32_t group = 0;
  int inGroup = 0;  // characters of the current group read so far
  int padding = 0;  // "=" in the current group; only more "=" may follow one
  bool ended = false;  // a padded group was complete: nothing may follow
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n') continue;
    if (ended) return false;
    if (c == u'=') {
      // Padding fills the third and fourth places of the last group.
      if (inGroup < 2) return false;
      ++padding;
      group <<= 6;
    } else {
      int sextet = SextetOf(c);
      if (sextet < 0 || padding != 0) return false;
      group = (group << 6) | static_cast<uint32_t>(sextet);
    }
    if (++inGroup == 4) {
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      if (padding < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
      if (padding < 1) bytes.push_back(static_cast<uint8_t>(group));
      ended = padding != 0;
      inGroup = 0;
      group = 0;
    }
  }
  return inGroup == 0;
}

TBytes DecodeBase64(std::u16string_view text) {
  TBytes bytes;
  if (!TryDecodeBase64(text, bytes)) throw EConvertError(u"Invalid Base64 text");
  return bytes;
}

}  // namespace platform
