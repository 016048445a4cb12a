// Parse over arbitrary text, strict or tolerant: it either succeeds or raises
// an EJsonError with a valid position, never crashes, hangs or leaks. Bit 2 of
// the mode byte also parses the text through the pointer-and-length form from
// a block that ends right after the text, with no terminator to rely on. Bit
// 3 also reads it as blocks: ParseMultiBlock, and ParseBlock over its UTF-8
// bytes until the stream ends.
#include <memory>

#include "json/vozaz.h"
#include "platform/streams.h"
#include "platform/utf.h"
#include "support/json_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const JsonFuzzInput input(data, size);
  vozaz::StrictJson = input.Strict();
  const std::u16string units = input.text.str();
  vozaz::TQJson root;
  try {
    root.Parse(units);
  } catch (const vozaz::EJsonError& e) {
    FUZZ_CHECK(e.Row() >= 1 && e.Col() >= 1);
  }
  if (input.mode & 4 && !units.empty()) {
    std::unique_ptr<char16_t[]> exact(new char16_t[units.size()]);
    std::copy(units.begin(), units.end(), exact.get());
    vozaz::TQJson other;
    try {
      other.Parse(exact.get(), static_cast<int64_t>(units.size()));
    } catch (const vozaz::EJsonError&) {
    }
  }
  if (input.mode & 8) {
    vozaz::TQJson blocks;
    try {
      blocks.ParseMultiBlock(units);
    } catch (const vozaz::EJsonError& e) {
      FUZZ_CHECK(e.Row() >= 1 && e.Col() >= 1);
    }
    const std::string bytes = platform::Utf16ToUtf8(units);
    platform::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    for (int64_t before = -1; stream.Position() != before;) {
      before = stream.Position();
      vozaz::TQJson block;
      try {
        block.ParseBlock(stream, dadevar::teUTF8);
      } catch (const platform::Exception&) {
      }
    }
  }
  return 0;
}
