// Whole texts in and out of bytes, streams and files.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/streams.h"
#include "text/encodings.h"

namespace dadevar {
namespace {

constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// UTF-16 units from bytes in the given byte order; an odd last byte is dropped.
std::u16string DecodeUtf16(const uint8_t* bytes, int64_t count, bool bigEndian) {
  // Halving drops the odd byte: 5 bytes give 2 units. The units are copied with memcpy because
  // `bytes` need not be aligned for char16_t.
  std::u16string result(static_cast<size_t>(count / 2), u'\0');
  std::memcpy(result.data(), bytes, result.size() * 2);
  // True when the data's byte order differs from the host's. Bytes 00 41 given as big-endian load
  // as 0x4100 on a little-endian host and swap to 0x0041.
  if (bigEndian == kLittleEndianHost) {
    for (char16_t& unit : result) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
  }
  return result;
}

void WriteUtf16(platform::TStream& stream, std::u16string_view text, bool bigEndian) {
  // The orders match here, so the units go out as they lie in memory. The test is the reverse of
  // the one in DecodeUtf16.
  if (bigEndian != kLittleEndianHost) {
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size() * 2));
    return;
  }
  // Swapped in slices, so a large text needs no second copy of itself.
  constexpr size_t kSlice = 32 * 1024;
  std::u16string slice;
  for (size_t at = 0; at < text.size(); at += kSlice) {
    // substr stops at the end of the text, so the last slice may be shorter. A surrogate pair
    // split between slices still comes out whole, since each unit is swapped alone.
    slice.assign(text.substr(at, kSlice));
    for (char16_t& unit : slice) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
    stream.WriteBuffer(slice.data(), static_cast<int64_t>(slice.size() * 2));
  }
}

}  // namespace

void DecodeTextBytes(const uint8_t* bytes, int64_t count, TTextEncoding encoding, std::u16string& text) {
  if (count <= 0) {
    text.clear();
    return;
  }
  // A lone byte cannot hold a mark, and the tests below read bytes[1]. It becomes one unit of the
  // same value whatever `encoding` says: E9 gives U+00E9.
  if (count == 1) {
    text.assign(1, static_cast<char16_t>(bytes[0]));
    return;
  }
  int64_t skip = 0;
  // A byte-order mark overrides the caller's encoding; guessing happens only when there is no mark
  // and the caller named none.
  if (bytes[0] == Utf16LeBom[0] && bytes[1] == Utf16LeBom[1]) {
    encoding = teUnicode16LE, skip = 2;
  } else if (bytes[0] == Utf16BeBom[0] && bytes[1] == Utf16BeBom[1]) {
    // The count check comes first because memcmp reads three bytes.
    encoding = teUnicode16BE, skip = 2;
  } else if (count > 2 && std::memcmp(bytes, Utf8Bom, 3) == 0) {
    encoding = teUTF8, skip = 3;
  } else if (encoding == teUnknown || encoding == teAuto) {
    encoding = GuessTextEncoding(bytes, count);
  }
  bytes += skip;
  count -= skip;
  if (count == 0) {
    text.clear();
    return;
  }
  switch (encoding) {
    case teAnsi:
      text = DecodeAnsi(bytes, count);
      break;
    case teUTF8: {
      const uint8_t* badAt = nullptr;
      // Bytes that fail as UTF-8 are all decoded again as ANSI, even when a mark or the caller
      // called them UTF-8.
      if (!TryDecodeUtf8(bytes, count, text, badAt)) text = DecodeAnsi(bytes, count);
      break;
    }
    case teUnicode16BE:
      text = DecodeUtf16(bytes, count, true);
      break;
    // teUnicode16LE and every value without a case of its own end here.
    default:
      text = DecodeUtf16(bytes, count, false);
      break;
  }
}

std::u16string DecodeTextBytes(const uint8_t* bytes, int64_t count, TTextEncoding encoding) {
  std::u16string text;
  DecodeTextBytes(bytes, count, encoding, text);
  return text;
}

void LoadTextFromStream(platform::TStream& stream, TTextEncoding encoding, std::u16string& text) {
  // A stream over memory is decoded where its bytes lie, without a copy.
  if (const auto* memory = dynamic_cast<const platform::TCustomMemoryStream*>(&stream)) {
    const int64_t position = stream.Position();
    const int64_t size = stream.Size() - position;
    if (size <= 0) {
      text.clear();
      return;
    }
    DecodeTextBytes(memory->Memory() + position, size, encoding, text);
    // Leaves the stream at its end, as reading the bytes would have.
    stream.SetPosition(position + size);
    return;
  }
  const std::vector<uint8_t> bytes = platform::ReadToEnd(stream);
  DecodeTextBytes(bytes.data(), static_cast<int64_t>(bytes.size()), encoding, text);
}

std::u16string LoadTextFromStream(platform::TStream& stream, TTextEncoding encoding) {
  std::u16string text;
  LoadTextFromStream(stream, encoding, text);
  return text;
}

std::u16string LoadTextFromFile(const std::u16string& fileName, TTextEncoding encoding) {
  platform::TFileStream file(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
  return LoadTextFromStream(file, encoding);
}

void SaveAnsiText(platform::TStream& stream, const DAdevarA& text) {
  // UTF-8 text goes through UTF-16 to ANSI and then through this function once more. The recursion
  // ends only if the converted text reports IsUtf8() as false.
  if (text.IsUtf8()) {
    SaveAnsiText(stream, StringToAnsiText(ByteTextToString(text)));
    return;
  }
  stream.WriteBuffer(text.Data(), text.Length());
}

void SaveUtf8Text(platform::TStream& stream, const DAdevarA& text, bool writeBom) {
  if (writeBom) stream.WriteBuffer(Utf8Bom, sizeof Utf8Bom);
  if (text.IsUtf8()) {
    stream.WriteBuffer(text.Data(), text.Length());
  } else {
    const DAdevarA utf8 = StringToUtf8Text(ByteTextToString(text));
    stream.WriteBuffer(utf8.Data(), utf8.Length());
  }
}

void SaveUtf16LeText(platform::TStream& stream, std::u16string_view text, bool writeBom) {
  if (writeBom) stream.WriteBuffer(Utf16LeBom, sizeof Utf16LeBom);
  WriteUtf16(stream, text, false);
}

void SaveUtf16BeText(platform::TStream& stream, std::u16string_view text, bool writeBom) {
  if (writeBom) stream.WriteBuffer(Utf16BeBom, sizeof Utf16BeBom);
  WriteUtf16(stream, text, true);
}

}  // namespace dadevar
