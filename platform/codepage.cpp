#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/thread_store.h"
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
  bool FLeadBytesKnown = false;
  uint64_t FLeadBytes[4] = {};  // a bit per byte value, found on first use

  ~TConverters() { Close(); }

  void Close() {
    if (FToAnsi != kNoConverter) iconv_close(FToAnsi);
    if (FFromAnsi != kNoConverter) iconv_close(FFromAnsi);
    FToAnsi = FFromAnsi = kNoConverter;
  }
};

// How much input a call of iconv gets once a character failed to convert.
// On a failure iconv works out how far it got by converting again what it
// was given (a whole internal chunk, kilobytes), so text with many
// characters the code page lacks would cost microseconds per character;
// short slices bound that, and text that converts cleanly is given whole.
constexpr size_t kSliceAfterFailure = 256;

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
  size_t slice = inLeft;
  // One call converts as much as fits of at most `slice` bytes; `flush`
  // ends a stateful encoding. A character cut by the slice's end (EINVAL
  // before the input's end) is taken whole by the next call.
  auto step = [&](bool flush) {
    char* dst = reinterpret_cast<char*>(out.data() + used);
    size_t room = (out.size() - used) * sizeof(Unit);
    const size_t roomBefore = room;
    const size_t given = std::min(slice, inLeft);
    size_t left = given;
    const size_t r = flush ? iconv(cd, nullptr, nullptr, &dst, &room) : iconv(cd, &src, &left, &dst, &room);
    int error = r == static_cast<size_t>(-1) ? errno : 0;
    inLeft -= given - left;
    if (error == EINVAL && left < inLeft) error = 0;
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
      slice = kSliceAfterFailure;
    }
  }
  while (step(true) == E2BIG) {
  }
  out.resize(used);
}

// Whether the code page writes some character with an ASCII byte first: a
// 7-bit or stateful form (ISO-2022's escape sequences, shift bytes) in which
// ASCII bytes do not always stand for themselves, so that text cannot be
// copied byte for byte up to its first non-ASCII byte.
bool ShiftsWithAscii(iconv_t toAnsi) {
  for (const char16_t c : {u'\u00E9', u'\u0416', u'\u3042', u'\u4E9C', u'\uAC00'}) {
    iconv(toAnsi, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(&c));
    size_t inLeft = sizeof c, room = sizeof out;
    char* dst = out;
    if (iconv(toAnsi, &in, &inLeft, &dst, &room) == static_cast<size_t>(-1)) continue;  // not in the code page
    if (dst != out && static_cast<uint8_t>(out[0]) < 0x80) return true;
  }
  return false;
}

// The thread's converters, opened for the current setting; `scratch` once
// the thread has let its own go (see ThreadStore).
TConverters& Converters(TConverters& scratch) {
  TConverters* kept = ThreadStore<TConverters>::Get();
  TConverters& converters = kept != nullptr ? *kept : scratch;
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
  converters.FLeadBytesKnown = false;
  // Probe once whether ASCII passes through unchanged, which lets the
  // conversions copy ASCII runs without iconv. The converters count as set
  // up only once it is known: should the probe fail, the next use opens
  // them again rather than keep the former code page's answer.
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
  converters.FAsciiIdentical = narrow == asciiBytes && wide == ascii && !ShiftsWithAscii(converters.FToAnsi);
  converters.FGeneration = generation;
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
  TConverters scratch;
  TConverters& converters = Converters(scratch);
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

bool IsAnsiLeadByte(uint8_t byte) {
  if (byte < 0x80) return false;
  TConverters scratch;
  TConverters& converters = Converters(scratch);
  if (!converters.FLeadBytesKnown) {
    // A byte alone that iconv finds cut short (EINVAL) starts a longer character.
    std::fill(std::begin(converters.FLeadBytes), std::end(converters.FLeadBytes), 0);
    for (unsigned b = 0x80; b < 0x100; ++b) {
      iconv(converters.FFromAnsi, nullptr, nullptr, nullptr, nullptr);
      char in = static_cast<char>(b);
      char* src = &in;
      char16_t out[4];
      char* dst = reinterpret_cast<char*>(out);
      size_t inLeft = 1, room = sizeof out;
      if (iconv(converters.FFromAnsi, &src, &inLeft, &dst, &room) == static_cast<size_t>(-1) && errno == EINVAL)
        converters.FLeadBytes[b / 64] |= uint64_t{1} << (b % 64);
    }
    converters.FLeadBytesKnown = true;
  }
  return (converters.FLeadBytes[byte / 64] >> (byte % 64) & 1) != 0;
}

std::u16string AnsiToUnicode(std::string_view bytes) {
  std::u16string out;
  if (bytes.empty()) return out;
  TConverters scratch;
  TConverters& converters = Converters(scratch);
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
