// Feeds arbitrary bytes to the UTF-8 decoders, the encoding guess and the
// whole-text decoder: none may read outside the input, and well-formed UTF-8
// must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/utf.h"
#include "text/encodings.h"

using namespace dadevar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the input hits a sanitizer.
  const auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
  std::memcpy(bytes.get(), data, size);
  const auto count = static_cast<int64_t>(size);

  std::u16string text;
  const uint8_t* badAt = nullptr;
  if (TryDecodeUtf8(bytes.get(), count, text, badAt)) {
    if (text.size() > size) std::abort();
    // Well-formed UTF-8 decodes strictly and encodes back to the same bytes.
    std::u16string strict;
    const std::string original(reinterpret_cast<const char*>(data), size);
    if (platform::TryUtf8ToUtf16(original, strict)) {
      const DAdevarA again = StringToUtf8Text(text);
      if (strict != text || std::string(again) != original) std::abort();
    }
  } else if (badAt < bytes.get() || badAt >= bytes.get() + size || (*badAt & 0xC0) != 0x80) {
    std::abort();  // the reported byte must be a continuation byte of the input
  }

  // The NUL-terminated form stops at the first zero byte.
  const auto terminated = std::make_unique<uint8_t[]>(size + 1);
  std::memcpy(terminated.get(), data, size);
  terminated[size] = 0;
  TryDecodeUtf8(terminated.get(), 0, text, badAt);

  const TTextEncoding guessed = GuessTextEncoding(bytes.get(), count);
  if (guessed != teAnsi && guessed != teUTF8 && guessed != teUnicode16LE && guessed != teUnicode16BE) std::abort();
  for (int encoding = teUnknown; encoding <= teUTF8; ++encoding) {
    DecodeTextBytes(bytes.get(), count, static_cast<TTextEncoding>(encoding));
  }
  return 0;
}
