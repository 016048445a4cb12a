#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"

using namespace platform;

namespace {

// Restores the default code page after each test, whatever it set.
class CodePageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetAnsiCodePage("WINDOWS-1252"); }
};

TEST_F(CodePageTest, DefaultIsWindows1252) {
  EXPECT_EQ(AnsiCodePage(), "WINDOWS-1252");
  EXPECT_EQ(UnicodeToAnsi(u"h\u00e9llo \u20ac"), "h\xe9llo \x80");
  EXPECT_EQ(AnsiToUnicode("h\xe9llo \x80"), u"h\u00e9llo \u20ac");
  EXPECT_EQ(UnicodeToAnsi(u""), "");
  EXPECT_EQ(AnsiToUnicode(""), u"");
}

TEST_F(CodePageTest, UnmappableBecomesDefaultCharacter) {
  // Chinese, a surrogate pair (one character: one default char) and a lone surrogate.
  EXPECT_EQ(UnicodeToAnsi(u"a\u4e2d\u6587b\U0001F600c\xD800"), "a??b?c?");
  // 0x81 is undefined in Windows-1252.
  EXPECT_EQ(AnsiToUnicode("a\x81z"), u"a?z");
}

TEST_F(CodePageTest, GbkRoundTripsChinese) {
  SetAnsiCodePage("GBK");
  EXPECT_EQ(AnsiCodePage(), "GBK");
  const std::u16string text = u"联通 JSON 中文测试，abc";
  const std::string bytes = UnicodeToAnsi(text);
  EXPECT_EQ(bytes.substr(0, 4), "\xc1\xaa\xcd\xa8");
  EXPECT_EQ(AnsiToUnicode(bytes), text);
  // A lead byte that the input cuts short.
  EXPECT_EQ(AnsiToUnicode("ab\xd6"), u"ab?");
}

// Code pages that shift with ASCII bytes (escape sequences) round-trip
// too: their ASCII bytes are not copied as they stand.
TEST_F(CodePageTest, StatefulCodePagesRoundTrip) {
  SetAnsiCodePage("ISO-2022-JP");
  const std::u16string text = u"ab\u4E9C\u3042cd";
  const std::string bytes = UnicodeToAnsi(text);
  EXPECT_EQ(bytes.substr(0, 3), "ab\x1b");
  EXPECT_EQ(AnsiToUnicode(bytes), text);
}

TEST_F(CodePageTest, UnknownCodePageIsRefusedAndKeepsTheSetting) {
  EXPECT_THROW(SetAnsiCodePage("NO-SUCH-CODEPAGE"), Exception);
  EXPECT_EQ(AnsiCodePage(), "WINDOWS-1252");
}

TEST_F(CodePageTest, LongTextsGrowTheOutput) {
  // Long enough to outgrow the first output estimate in both directions.
  std::u16string text;
  for (int i = 0; i < 5000; ++i) text += u"中a";
  SetAnsiCodePage("GB18030");
  const std::string bytes = UnicodeToAnsi(text);
  EXPECT_EQ(bytes.size(), 15000u);
  EXPECT_EQ(AnsiToUnicode(bytes), text);
}

// After a character that does not convert, text goes to iconv in short
// slices; characters of several units or bytes that a slice's end cuts
// must still come out whole, in both directions and in a stateful code page.
TEST_F(CodePageTest, TextAfterAFailureConvertsAsWithoutIt) {
  std::u16string japanese;
  for (int i = 0; i < 2000; ++i) japanese += u"\u4E9C\u3042a";
  std::u16string astral;
  for (int i = 0; i < 2000; ++i) astral += u"\U0001F600\u4E2Da";
  const struct {
    const char* codePage;
    std::u16string text;
    std::u16string unmappable;
    std::string invalidByte;
  } cases[] = {
      {"GB18030", astral, u"\xD800", "\xFF"},
      {"SHIFT_JIS", japanese, u"\u0416\u00E9", "\xA0"},
      {"ISO-2022-JP", japanese, u"\u00E9", "\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    SetAnsiCodePage(c.codePage);
    const std::string bytes = UnicodeToAnsi(c.text);
    ASSERT_EQ(AnsiToUnicode(bytes), c.text);
    EXPECT_EQ(UnicodeToAnsi(c.unmappable + c.text), UnicodeToAnsi(c.unmappable) + bytes);
    EXPECT_EQ(AnsiToUnicode(c.invalidByte + bytes), u"?" + c.text);
  }
}

}  // namespace
