#include "platform/codepage.h"

#include <iconv.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/utf.h"

namespace platform {
namespace {

constexpr const char* kUtf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The setting. Readers compare the generation with the one their converters
// were opened for and reopen them when it changed, so a conversion costs one
// atomic load besides the work.
std::mutex gSettingLock;
std::string gCodePage = "WINDOWS-1252";
std::atomic<uint64_t> gGeneration{1};

// iconv descriptors carry conversion state, so each thread keeps its own pair.
struct TConverters {
  uint64_t FGeneration = 0;
  iconv_t FToAnsi = kNoConverter;
  iconv_t FFromAnsi = kNoConverter;
  bool FAsciiIdentical = false;  // ASCII text maps to the same bytes, both ways

  ~TConverters() { Close(); }

  void Close() {
    if (FToAnsi != kNoConverter) iconv_close(FToAnsi);
    if (FFromAnsi != kNoConverter) iconv_close(FFromAnsi);
    FToAnsi = FFromAnsi = kNoConverter;
  }
};

// Runs `cd` over the whole input, appending to `out` (which gets room for
// about `expected` more units up front). On a character it cannot convert, or
// one that the input cuts short, it writes `defaultChar` and skips
// `skip(at, left)` input bytes.
template <class Out, class SkipFn>
void ConvertAll(iconv_t cd, const char* in, size_t inLeft, size_t expected, Out& out,
                typename Out::value_type defaultChar, SkipFn skip) {
  using Unit = typename Out::value_type;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t used = out.size();
  out.resize(used + expected + 16);
  auto* src = const_cast<char*>(in);
  // One call converts as much as fits; `flush` ends a stateful encoding.
  auto step = [&](bool flush) {
    char* dst = reinterpret_cast<char*>(out.data() + used);
    size_t room = (out.size() - used) * sizeof(Unit);
    const size_t roomBefore = room;
    const size_t r = flush ? iconv(cd, nullptr, nullptr, &dst, &room) : iconv(cd, &src, &inLeft, &dst, &room);
    const int error = r == static_cast<size_t>(-1) ? errno : 0;
    used += (roomBefore - room) / sizeof(Unit);
    if (error == E2BIG || (error != 0 && used == out.size())) out.resize(out.size() * 2 + 16);
    return error;
  };
  while (inLeft > 0) {
    const int error = step(false);
    if (error != 0 && error != E2BIG) {  // EILSEQ or EINVAL
      out[used++] = defaultChar;
      const size_t n = skip(src, inLeft);
      src += n;
      inLeft -= n;
    }
  }
  while (step(true) == E2BIG) {
  }
  out.resize(used);
}

TConverters& Converters() {
  thread_local TConverters converters;
  const uint64_t generation = gGeneration.load(std::memory_order_acquire);
  if (converters.FGeneration == generation) return converters;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(gSettingLock);
    name = gCodePage;
  }
  converters.Close();
  converters.FToAnsi = iconv_open(name.c_str(), kUtf16Native);
  converters.FFromAnsi = iconv_open(kUtf16Native, name.c_str());
  if (converters.FToAnsi == kNoConverter || converters.FFromAnsi == kNoConverter) {
    converters.Close();
    throw Exception(Format(u"Code page \"%s\" is not available", Utf8ToUtf16(name)));
  }
  converters.FGeneration = generation;
  // Probe once whether ASCII passes through unchanged, which lets the
  // conversions copy ASCII runs without iconv.
  std::u16string ascii;
  std::string asciiBytes;
  for (char16_t c = 1; c < 0x80; ++c) {
    ascii.push_back(c);
    asciiBytes.push_back(static_cast<char>(c));
  }
  std::string narrow;
  ConvertAll(converters.FToAnsi, reinterpret_cast<const char*>(ascii.data()), ascii.size() * 2, ascii.size(),
             narrow, kAnsiDefaultChar, [](const char*, size_t) { return size_t{2}; });
  std::u16string wide;
  ConvertAll(converters.FFromAnsi, asciiBytes.data(), asciiBytes.size(), asciiBytes.size(), wide,
             char16_t(kAnsiDefaultChar), [](const char*, size_t) { return size_t{1}; });
  converters.FAsciiIdentical = narrow == asciiBytes && wide == ascii;
  return converters;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string AnsiCodePage() {
  std::lock_guard<std::mutex> lock(gSettingLock);
  return gCodePage;
}

void SetAnsiCodePage(std::string_view name) {
  const std::string wanted(name);
  for (const auto& [from, to] : {std::pair{wanted.c_str(), kUtf16Native}, std::pair{kUtf16Native, wanted.c_str()}}) {
    iconv_t probe = iconv_open(to, from);
    if (probe == kNoConverter) {
      throw Exception(Format(u"Code page \"%s\" is not available", Utf8ToUtf16(wanted)));
    }
    iconv_close(probe);
  }
  std::lock_guard<std::mutex> lock(gSettingLock);
  gCodePage = wanted;
  gGeneration.fetch_add(1, std::memory_order_release);
}

std::string UnicodeToAnsi(std::u16string_view text) {
  std::string out;
  if (text.empty()) return out;
  TConverters& converters = Converters();
  size_t ascii = 0;
  if (converters.FAsciiIdentical) {
    while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
    out.assign(text.begin(), text.begin() + ascii);
    if (ascii == text.size()) return out;
  }
  const char16_t* rest = text.data() + ascii;
  // Multi-byte code pages take up to two bytes for most characters.
  ConvertAll(converters.FToAnsi, reinterpret_cast<const char*>(rest), (text.size() - ascii) * 2,
             (text.size() - ascii) * 2, out, kAnsiDefaultChar, [](const char* at, size_t left) {
               // A whole surrogate pair is one character; anything else one unit.
               if (left >= 4) {
                 char16_t pair[2];
                 std::memcpy(pair, at, 4);
                 if (IsHighSurrogate(pair[0]) && IsLowSurrogate(pair[1])) return size_t{4};
               }
               return left < 2 ? left : size_t{2};
             });
  return out;
}

std::u16string AnsiToUnicode(std::string_view bytes) {
  std::u16string out;
  if (bytes.empty()) return out;
  TConverters& converters = Converters();
  size_t ascii = 0;
  if (converters.FAsciiIdentical) {
    while (ascii < bytes.size() && static_cast<uint8_t>(bytes[ascii]) < 0x80) ++ascii;
    out.assign(bytes.begin(), bytes.begin() + ascii);
    if (ascii == bytes.size()) return out;
  }
  ConvertAll(converters.FFromAnsi, bytes.data() + ascii, bytes.size() - ascii, bytes.size() - ascii, out,
             char16_t(kAnsiDefaultChar), [](const char*, size_t) { return size_t{1}; });
  return out;
}

}  // namespace platform
