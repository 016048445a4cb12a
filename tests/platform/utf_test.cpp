#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"

using namespace platform;

// ASCII is decoded in blocks of sixteen and eight bytes: a non-ASCII
// character at every position around the block edges, and malformed bytes
// there, must come out as with a unit-by-unit decoder.
TEST(Utf, BlockDecodingAgreesAtEveryPositionAroundTheBlockEdges) {
  const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";  // 46 bytes
  for (size_t at = 0; at <= ascii.size(); ++at) {
    SCOPED_TRACE(at);
    std::string text = ascii;
    text.insert(at, "\xE4\xB8\xAD\xF0\x9F\x98\x80");  // U+4E2D and U+1F600
    std::u16string expected(ascii.begin(), ascii.end());
    expected.insert(at, u"\u4E2D\U0001F600");
    EXPECT_EQ(Utf8ToUtf16(text), expected);
    std::u16string strict;
    ASSERT_TRUE(TryUtf8ToUtf16(text, strict));
    EXPECT_EQ(strict, expected);
    EXPECT_EQ(Utf16ToUtf8(expected), text);

    std::string malformed = ascii;
    malformed.insert(at, "\xC0");
    std::u16string replaced(ascii.begin(), ascii.end());
    replaced.insert(at, u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16(malformed), replaced);
    EXPECT_FALSE(TryUtf8ToUtf16(malformed, strict));
  }
}
