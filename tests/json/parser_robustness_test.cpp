// Bad input never crashes, hangs or leaks: every prefix of a document, random
// texts and very deep nesting give an EJsonError or false from TryParse, in
// both modes. The sanitizer build checks the memory side.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "json/vozaz.h"
#include "parser_test_support.h"

namespace vozaz::testing {
namespace {

const std::u16string kSample =
    u"\ufeff/* head */ {\"a\": [1, -2.5, 3e2, 0x1F, 017, true, FALSE, null, , \"s\\u4e2d\\n\"],\r\n"
    u" 'b': {c: 'x''y', \"d\" : {}} // tail\r\n"
    u", \"e\": [[], [{}], \"\\uD834\\uDD1E\", 123456789012345678901234567890.5],}";

// Parse either succeeds or raises EJsonError; TryParse agrees with it.
void ExpectCleanOutcome(const std::u16string& text) {
  TQJson root;
  bool parsed = true;
  try {
    root.Parse(text);
  } catch (const EJsonError&) {
    parsed = false;
  }
  TQJson other;
  const bool tried = other.TryParse(text);
  // An empty text is no error for Parse, and no value for TryParse.
  if (!text.empty()) {
    EXPECT_EQ(tried, parsed) << Utf8(text);
  }
}

TEST(ParserRobustness, EveryPrefixOfADocument) {
  for (bool strict : {false, true}) {
    ScopedStrict mode(strict);
    for (size_t n = 0; n <= kSample.size(); ++n) ExpectCleanOutcome(kSample.substr(0, n));
  }
}

TEST(ParserRobustness, RandomTexts) {
  std::mt19937 random(20240611);
  // Mostly JSON punctuation and literal letters, sometimes any code unit.
  const std::u16string alphabet = u"{}[]:,\"'\\/*-+.0123456789eExXtrueflsnNU \t\r\n\u00a0\u3000$abcdu";
  for (int round = 0; round < 20000; ++round) {
    ScopedStrict mode(round % 2 == 0);
    std::u16string text(random() % 40, u' ');
    for (char16_t& c : text) {
      c = random() % 8 == 0 ? static_cast<char16_t>(random() % 0x10000) : alphabet[random() % alphabet.size()];
    }
    ExpectCleanOutcome(text);
  }
}

TEST(ParserRobustness, VeryDeepNesting) {
  for (const std::u16string& opener : {std::u16string(u"["), std::u16string(u"{\"a\":")}) {
    std::u16string text;
    for (int i = 0; i < 100000; ++i) text += opener;
    TQJson root;
    EXPECT_THROW(root.Parse(text), EJsonError);
    EXPECT_FALSE(root.TryParse(text));
    root.SetAsJson(text);
    EXPECT_EQ(root.DataType(), jdtString);
  }
}

}  // namespace
}  // namespace vozaz::testing
