// The text of a parser fuzz input. The first byte picks the mode: bit 0 strict
// parsing, bit 1 the rest read as UTF-8 (malformed bytes as U+FFFD), so that
// JSON-like text is easy for the fuzzer to reach; otherwise the rest is
// UTF-16 LE code units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf.h"
#include "utf16_input.h"

struct JsonFuzzInput {
  JsonFuzzInput(const uint8_t* data, size_t size)
      : mode(size ? data[0] : 0),
        text(mode & 2 ? FuzzText(platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data) + 1,
                                                                        size - 1)))
                      : FuzzText(data + (size ? 1 : 0), size ? size - 1 : 0)) {}
  bool Strict() const { return mode & 1; }
  uint8_t mode;
  FuzzText text;
};
