#include "text/hashing.h"

#include <gtest/gtest.h>

using namespace dadevar;

TEST(HashBytes, MultipliesBy131AndAddsEachByte) {
  EXPECT_EQ(HashBytes(nullptr, 0), 0u);
  const uint8_t ab[] = {'a', 'b'};
  EXPECT_EQ(HashBytes(ab, 2), 97u * 131u + 98u);
  // Wraps modulo 2^32 and no byte is sign-extended.
  const uint8_t high[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint32_t expected = 0;
  for (int i = 0; i < 5; ++i) expected = expected * 131u + 255u;
  EXPECT_EQ(HashBytes(high, 5), expected);
}

// Runs of every length up to past several eight-byte steps, at every offset,
// against the byte-by-byte definition.
TEST(HashBytes, AgreesWithTheByteByByteDefinitionAtEveryLengthAndOffset) {
  uint8_t bytes[96];
  uint32_t seed = 12345;
  for (uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t count = 0; offset + count <= sizeof bytes; ++count) {
      uint32_t expected = 0;
      for (size_t i = 0; i < count; ++i) expected = expected * 131u + bytes[offset + i];
      ASSERT_EQ(HashBytes(bytes + offset, count), expected) << offset << " " << count;
    }
  }
}
