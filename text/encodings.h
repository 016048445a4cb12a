// Text encodings and text files: where text enters or leaves the library as
// bytes. Conversion between UTF-16 and UTF-8 (with a lenient fallback for
// malformed UTF-8) or the ANSI code page, big-endian UTF-16, byte-order marks,
// guessing the encoding of unmarked bytes, reading and writing whole texts,
// and DAdevarA, the byte text in which UTF-8 and ANSI bytes travel.
//
// Byte counts are 64-bit; where a count "<= 0" is allowed it means "up to the
// first zero byte (or unit)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class TStream;
}

namespace dadevar {

enum TTextEncoding : uint8_t {
  teUnknown,      // not stated; readers guess it
  teAuto,         // guess it; readers treat it like teUnknown
  teAnsi,         // the process-wide ANSI code page (platform/codepage.h)
  teUnicode16LE,  // UTF-16, little endian
  teUnicode16BE,  // UTF-16, big endian
  teUTF8,
};

// Byte-order marks. ANSI has none.
inline constexpr uint8_t Utf8Bom[3] = {0xEF, 0xBB, 0xBF};
inline constexpr uint8_t Utf16LeBom[2] = {0xFF, 0xFE};
inline constexpr uint8_t Utf16BeBom[2] = {0xFE, 0xFF};

using QCharA = uint8_t;
using PQCharA = QCharA*;

// A byte text. FValue holds a flag byte (1: the content is UTF-8; anything
// else: ANSI), the content bytes and a zero byte, so the content is also a
// NUL-terminated 8-bit text; it is empty or a lone flag byte when there is no
// content. Copies are independent.
struct DAdevarA {
  std::vector<uint8_t> FValue;

  DAdevarA() = default;
  // Plain byte copies; the new text is flagged ANSI.
  DAdevarA(const char* text);
  DAdevarA(std::string_view text);
  DAdevarA(const std::vector<uint8_t>& bytes);

  // The content bytes as an 8-bit string.
  explicit operator std::string() const;

  bool IsUtf8() const { return !FValue.empty() && FValue[0] == 1; }
  void SetIsUtf8(bool utf8);
  int64_t Length() const { return FValue.size() < 2 ? 0 : static_cast<int64_t>(FValue.size()) - 2; }
  // Resizes the content to `n` bytes (new ones are zero) keeping the flag; a
  // negative `n` leaves the flag byte alone.
  void SetLength(int64_t n);
  uint8_t* Data() { return FValue.size() < 2 ? nullptr : FValue.data() + 1; }
  const uint8_t* Data() const { return FValue.size() < 2 ? nullptr : FValue.data() + 1; }
  // The content byte at `index`; Exception "索引越界..." outside the content.
  uint8_t operator[](int64_t index) const;

  // Copies in which only 'a'..'z' / 'A'..'Z' change case; the flag is kept.
  DAdevarA UpperCase() const;
  DAdevarA LowerCase() const;
  static DAdevarA UpperCase(const char* text);
  static DAdevarA LowerCase(const char* text);

  // Appending keeps the flag.
  DAdevarA& Cat(const void* bytes, int64_t count);
  DAdevarA& Cat(const DAdevarA& other);
  DAdevarA& Cat(const char* text);
  // Content := `count` bytes at `bytes` + `offset`, keeping the flag.
  void From(const void* bytes, int64_t offset, int64_t count);

 private:
  // Whether `bytes` points into FValue, which a resize may move.
  bool Overlaps(const void* bytes) const;
};
using PDAdevarA = DAdevarA*;

// ---- byte text access ----
inline const uint8_t* ByteTextData(const DAdevarA& text) { return text.Data(); }
inline uint8_t* ByteTextData(DAdevarA& text) { return text.Data(); }
inline int64_t ByteTextLength(const DAdevarA& text) { return text.Length(); }
inline void ByteTextSetLength(DAdevarA& text, int64_t n) { text.SetLength(n); }
inline bool IsUtf8Text(const DAdevarA& text) { return text.IsUtf8(); }
uint8_t ByteAt(const DAdevarA& text, int64_t index);
// Exactly the content bytes, without flag or terminating zero.
std::vector<uint8_t> ByteTextToBytes(const DAdevarA& text);

// ---- UTF-8 ----
DAdevarA StringToUtf8Text(std::u16string_view text);
// Standard UTF-8 of `count` units (<= 0: up to the NUL); a lone surrogate is
// written as U+FFFD.
DAdevarA EncodeUtf8Chars(const char16_t* text, int64_t count);
// The UTF-8 size of `count` units; Exception "无效的Unicode字符:%d" (the unit
// after it) for a surrogate that a low surrogate does not follow.
int64_t Utf8ByteCount(const char16_t* text, int64_t count);

// Decodes strictly, and when that rejects the bytes, leniently (see
// encodings.cpp). False, with `badAt` on the offending byte, when the lenient
// decoder meets a continuation byte where a character should start.
bool TryDecodeUtf8(const uint8_t* bytes, int64_t count, std::u16string& result, const uint8_t*& badAt);
// As TryDecodeUtf8; Exception "无效的UTF8字符:%d" with the byte's value on failure.
std::u16string DecodeUtf8(const uint8_t* bytes, int64_t count);

// 1 for bytes below C0, else 2 to 6 by the leading one bits of `lead`.
int Utf8SequenceLength(uint8_t lead);
// True when a multi-byte sequence starts at `at` whose length (reported in
// `length`) fits before `end` and whose following bytes have their top bit set.
bool IsUtf8SequenceAt(const uint8_t* at, const uint8_t* end, int& length);

// ---- ANSI ----
DAdevarA StringToAnsiText(std::u16string_view text);
DAdevarA EncodeAnsiChars(const char16_t* text, int64_t count);
std::u16string DecodeAnsi(const uint8_t* bytes, int64_t count);

// UTF-8 or ANSI by the text's flag.
std::u16string ByteTextToString(const DAdevarA& text);

// ---- byte order, detection, whole texts ----
// Exchanges the bytes of each whole pair; an odd last byte stays.
void SwapByteOrder16(uint8_t* bytes, int64_t count);
TTextEncoding GuessTextEncoding(const uint8_t* bytes, int64_t count);
// A byte-order mark wins over `encoding`; teUnknown/teAuto guess from the bytes.
std::u16string DecodeTextBytes(const uint8_t* bytes, int64_t count, TTextEncoding encoding);
// The same into `text`, whose storage is reused: a caller that decodes text
// after text into one string saves an allocation and its zero-fill each time.
void DecodeTextBytes(const uint8_t* bytes, int64_t count, TTextEncoding encoding, std::u16string& text);
// The text from the stream's position to its end.
std::u16string LoadTextFromStream(platform::TStream& stream, TTextEncoding encoding = teUnknown);
// The same into `text`, whose storage is reused.
void LoadTextFromStream(platform::TStream& stream, TTextEncoding encoding, std::u16string& text);
// The text of a file, opened for reading with other writers shut out.
std::u16string LoadTextFromFile(const std::u16string& fileName, TTextEncoding encoding = teUnknown);

// ---- writing ----
void SaveAnsiText(platform::TStream& stream, const DAdevarA& text);
void SaveUtf8Text(platform::TStream& stream, const DAdevarA& text, bool writeBom);
void SaveUtf16LeText(platform::TStream& stream, std::u16string_view text, bool writeBom);
void SaveUtf16BeText(platform::TStream& stream, std::u16string_view text, bool writeBom);

}  // namespace dadevar
