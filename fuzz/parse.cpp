// Parse over arbitrary text, strict or tolerant: it either succeeds or raises
// an EJsonError with a valid position, never crashes, hangs or leaks. Bit 2 of
// the mode byte also parses the text through the pointer-and-length form from
// a block that ends right after the text, with no terminator to rely on.
#include <memory>

#include "json/vozaz.h"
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
  return 0;
}
