/*
 * Checks Base64 in both directions: known vectors, the line breaks in long output, and which texts
 * the decoder refuses. Encoded output goes back through the decoder, so the two must agree with
 * each other as well as with the fixed texts.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"

using namespace platform;

namespace {

TBytes Bytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

TEST(Base64Test, EncodesTheStandardVectors) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"", u""},         {"f", u"Zg=="},         {"fo", u"Zm8="},     {"foo", u"Zm9v"},
      {"foob", u"Zm9vYg=="}, {"fooba", u"Zm9vYmE="}, {"foobar", u"Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), u"//4A"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(EncodeBase64(Bytes(bytes)), text);
    EXPECT_EQ(DecodeBase64(text), Bytes(bytes));
  }
}

TEST(Base64Test, BreaksLinesAtSeventySixCharactersAndReadsThemBack) {
  TBytes data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  std::u16string text = EncodeBase64(data);
  // 200 bytes are 268 characters: three full lines and one of 40.
  ASSERT_EQ(text.size(), 268u + 3 * 2);
  // A full line takes 78 characters with its break, so the breaks start at 76, 154 and 232.
  for (size_t line = 1; line <= 3; ++line) EXPECT_EQ(text.substr(line * 78 - 2, 2), u"\r\n");
  EXPECT_EQ(text.find(u"\r\n", 3 * 78), std::u16string::npos);
  EXPECT_EQ(DecodeBase64(text), data);
  // Exactly 57 bytes fill one line: no break after it.
  EXPECT_EQ(EncodeBase64(TBytes(57)).size(), 76u);
}

TEST(Base64Test, DecodingIgnoresLineBreaksOnly) {
  EXPECT_EQ(DecodeBase64(u"Zm9v\r\nYmFy\n"), Bytes("foobar"));
  EXPECT_EQ(DecodeBase64(u"Zg=\r\n="), Bytes("f"));
  // Among these are lengths that are no multiple of four, a space or tab, text after the padding,
  // and a character outside ASCII.
  for (std::u16string bad : {u"Zm9", u"Zm9v Ymfy", u"Zg", u"Z===", u"Zg==Zg==", u"Zg=a",
                             u"Zm9v\tYmFy", u"hi!!", u"Zm9\u00e9"}) {
    TBytes bytes;
    EXPECT_FALSE(TryDecodeBase64(bad, bytes)) << std::string(bad.begin(), bad.end());
  }
  EXPECT_THROW(DecodeBase64(u"hi"), EConvertError);
}

}  // namespace
