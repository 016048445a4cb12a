// Turns fuzzer bytes into NUL-terminated UTF-16 text in a heap block that ends
// right at the terminator, so the sanitizers catch any read beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class FuzzText {
 public:
  // Units are taken from pairs of bytes, low byte first; an odd last byte is
  // dropped.
  FuzzText(const uint8_t* data, size_t size) : FLength(size / 2), FData(new char16_t[FLength + 1]) {
    std::memcpy(FData.get(), data, FLength * 2);
    FData[FLength] = 0;
  }
  explicit FuzzText(std::u16string_view units)
      : FLength(units.size()), FData(new char16_t[FLength + 1]) {
    std::memcpy(FData.get(), units.data(), FLength * 2);
    FData[FLength] = 0;
  }
  const char16_t* c_str() const { return FData.get(); }
  // Where the reader must stop at the latest: the first NUL.
  const char16_t* end() const { return FData.get() + std::char_traits<char16_t>::length(FData.get()); }
  std::u16string str() const { return std::u16string(FData.get(), FLength); }

 private:
  size_t FLength;
  std::unique_ptr<char16_t[]> FData;
};

// Stops the run with a message when an invariant does not hold.
#define FUZZ_CHECK(condition)                                                      \
  do {                                                                             \
    if (!(condition)) {                                                            \
      __builtin_printf("check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)
