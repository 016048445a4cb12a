#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "text/scanning.h"

using namespace dadevar;

TEST(BackslashEscapes, Decodes) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"plain text", u"plain text"},
      {u"a\\tb", u"a\tb"},
      {u"\\\"\\'\\?\\\\", u"\"'?\\"},
      {u"\\a\\b\\f\\n\\r\\t\\v", u"\a\b\f\n\r\t\v"},
      {u"\\u00e9", u"\u00E9"},
      {u"\\u00E9x", u"\u00E9x"},
      {u"\\UD83DDE00", u"\xD83D\xDE00"},
      {u"\\x41", u"A"},
      {u"\\101", u"A"},
      {u"\\1012", u"A2"},  // at most three octal digits
      {u"\\18", u"\x01" u"8"},
      {u"\\0", std::u16string(1, u'\0')},
      {u"\\777", u"\u01FF"},
      {u"x\\q", u"x\\q"},    // leniently an unknown escape keeps its backslash
      {u"\\xZZ", u"\\xZZ"},  // as does \x without two hex digits
      {u"\\x4", u"\\x4"},
      {u"end\\", u"end\\"},  // a lone backslash at the end
  };
  for (const auto& c : cases) {
    std::u16string decoded = DecodeBackslashEscapes(c.in, false);
    EXPECT_EQ(decoded, c.out) << std::string(c.in.begin(), c.in.end());
    EXPECT_EQ(decoded.size(), c.out.size());
  }
  // \x is a listed sequence whose characters are not validated: strict mode
  // keeps it as leniency does instead of raising.
  EXPECT_EQ(DecodeBackslashEscapes(u"\\xZZ\\x4G\\x", true), u"\\xZZ\\x4G\\x");
}

TEST(BackslashEscapes, RaisesWithTheSequenceAsArgument) {
  struct Case {
    std::u16string in;
    bool strict;
    std::u16string shown;
  } cases[] = {
      {u"a\\qbcdefgh", true, u"qbcdef"},
      {u"\\u12G4", false, u"u12G4"},
      {u"\\u12G4", true, u"u12G4"},
      {u"\\u12", false, u"u12"},  // ends early
      {u"\\u", false, u"u"},
      {u"\\UD83DDE0", false, u"UD83DDE0"},
      {u"\\UD83DXE00tail", false, u"UD83DXE00t"},  // up to ten for \U
      {u"ok\\", true, u""},
      {u"\\t\\q", true, u"q"},
  };
  for (const auto& c : cases) {
    std::string shown(c.in.begin(), c.in.end());
    try {
      DecodeBackslashEscapes(c.in, c.strict);
      ADD_FAILURE() << "no error for " << shown;
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), u"无效的 Java 转义序列：" + c.shown) << shown;
    }
  }
}

TEST(HexBytes, BothWays) {
  const std::vector<uint8_t> bytes = {0x0A, 0xFF};
  EXPECT_EQ(BytesToHex(bytes, false), u"0AFF");
  EXPECT_EQ(BytesToHex(bytes, true), u"0aff");
  EXPECT_EQ(BytesToHex({}, false), u"");
  EXPECT_EQ(HexToBytes(u"0aFF"), bytes);
  EXPECT_EQ(HexToBytes(u""), std::vector<uint8_t>());
  for (const char16_t* bad : {u"abc", u"0g", u"g0", u"0 ", u"0aF"})
    EXPECT_TRUE(HexToBytes(bad).empty()) << std::string(bad, bad + 3);
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(HexToBytes(BytesToHex(all, true)), all);
}
