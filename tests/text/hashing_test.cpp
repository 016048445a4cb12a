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
