// The gaps between tokens: the skip that tries the length of a like gap
// before, and pretty-printed texts, whose gaps it mostly guesses right,
// against the same documents written without gaps.
#include <gtest/gtest.h>


#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "json/text_scan.h"
#include "json/vozaz.h"
#include "parser_test_support.h"

namespace vozaz::testing {
namespace {

// Gaps of every length up to past the guessing window, made of every blank,
// with a non-blank, a wide blank's neighbour or the end after them, and
// guesses right, short and long: the cursor ends where a plain unit-by-unit
// skip ends, and the guess becomes the gap's length. The texts lie at every
// offset before the end of a page that may be read, past which is one that
// may not.
TEST(ParserGap, GuessedSkipEndsWhereThePlainSkipEnds) {
  const GuardedPage guarded;
  char16_t* const pageEnd = guarded.End();

  const std::u16string blanks = u" \t\r\n\u00A0\u3000";
  const std::u16string enders[] = {u"x", u"\u00A1", u"\u2FFF", u"\u8020", u"\uFF20", u"", u"/", u"\u0120 "};
  std::mt19937 random(20261216);
  for (int round = 0; round < 4000; ++round) {
    const size_t length = random() % 70;
    std::u16string text;
    for (size_t i = 0; i < length; ++i) {
      // Mostly spaces after a line break, as indents are.
      text += random() % 4 == 0 ? blanks[random() % blanks.size()] : (i == 0 ? u'\n' : u' ');
    }
    text += enders[random() % std::size(enders)];
    const size_t offset = random() % 80;  // units between the terminator and the end of the page
    char16_t* const start = pageEnd - offset - text.size() - 1;
    std::memcpy(start, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    if (offset > 0) std::memset(start + text.size() + 1, 0x20, offset * sizeof(char16_t));

    for (const uint32_t guess : {static_cast<uint32_t>(length), static_cast<uint32_t>(length) - 1,
                                 static_cast<uint32_t>(length) + 1, static_cast<uint32_t>(random() % 40), 31u,
                                 UINT32_MAX}) {
      SCOPED_TRACE(::testing::Message() << "length " << length << ", offset " << offset << ", guess " << guess
                                        << ", text " << Utf8(text));
      const char16_t* expected = start;
      while (detail::IsBlank(*expected)) ++expected;
      const char16_t* plain = start;
      detail::SkipBlanks(plain);
      EXPECT_EQ(plain, expected);
      const char16_t* guessed = start;
      uint32_t found = guess;
      detail::SkipBlanksGuessed(guessed, found);
      EXPECT_EQ(guessed, expected);
      EXPECT_EQ(found, static_cast<uint32_t>(expected - start));
    }
  }
}

// A random document written twice: without gaps, and pretty-printed with
// each child on a line of its own, indented by its depth, with now and then
// a line indented otherwise or a gap of other blanks, so that some guesses
// fail.
class PrettyDocument {
 public:
  explicit PrettyDocument(uint32_t ASeed) : FRandom(ASeed) {
    FIndent = FRandom() % 3 == 0 ? u"\t" : std::u16string(1 + FRandom() % 4, u' ');
    FLineBreak = FRandom() % 2 == 0 ? u"\n" : u"\r\n";
    Value(0);
  }
  const std::u16string& Compact() const { return FCompact; }
  const std::u16string& Pretty() const { return FPretty; }

 private:
  void Value(int ADepth) {
    const unsigned kind = ADepth >= 5 ? 2 + FRandom() % 4 : FRandom() % 6;
    if (kind < 2) {
      const bool object = kind == 0;
      Both(object ? u"{" : u"[");
      const unsigned count = FRandom() % 6;
      for (unsigned i = 0; i < count; ++i) {
        if (i > 0) Both(u",");
        Line(ADepth + 1);
        if (object) {
          Both(u"\"name" + std::u16string(FRandom() % 12, u'x') + u"\":");
          FPretty += FRandom() % 8 == 0 ? Blanks() : u" ";
        }
        Value(ADepth + 1);
        if (FRandom() % 8 == 0) FPretty += Blanks();  // before the comma or the closer
      }
      if (count > 0) Line(ADepth);
      Both(object ? u"}" : u"]");
      return;
    }
    static const char16_t* const kScalars[] = {u"337184269", u"-12.5",    u"0.000123", u"\"text\"",
                                               u"\"a\\tb\"", u"true",     u"null",     u"\"\"",
                                               u"1e3",       u"-0",       u"12345678901234567890"};
    Both(kScalars[FRandom() % std::size(kScalars)]);
  }
  // A line break and the indent of `ADepth`, sometimes changed.
  void Line(int ADepth) {
    FPretty += FLineBreak;
    for (int i = 0; i < ADepth; ++i) FPretty += FIndent;
    if (FRandom() % 10 == 0) FPretty += Blanks();
  }
  std::u16string Blanks() {
    static const char16_t kBlanks[] = u" \t\r\n\u00A0\u3000";
    std::u16string blanks;
    for (unsigned n = 1 + FRandom() % 40; n > 0; --n) blanks += kBlanks[FRandom() % (std::size(kBlanks) - 1)];
    return blanks;
  }
  void Both(const std::u16string& AText) {
    FCompact += AText;
    FPretty += AText;
  }

  std::mt19937 FRandom;
  std::u16string FIndent, FLineBreak, FCompact, FPretty;
};

TEST(ParserGap, PrettyPrintedTextsReadAsTheirCompactForm) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    const PrettyDocument document(seed);
    SCOPED_TRACE(Utf8(document.Pretty()));
    for (const bool strict : {false, true}) {
      ScopedStrict mode(strict);
      TQJson expected, actual;
      expected.Parse(document.Compact());
      actual.Parse(document.Pretty());
      EXPECT_EQ(actual.Value(), expected.Value());
    }
  }
}

// Comments and faults right after gaps that repeat the gaps before them: the
// comments go to the same nodes and the faults keep their row and column.
TEST(ParserGap, CommentsAndFaultsAfterRepeatedGaps) {
  TQJson root;
  root.Parse(
      u"{\n"
      u"    \"a\": [\n"
      u"        1,\n"
      u"        // two\n"
      u"        2,\n"
      u"        3\n"
      u"    ],\n"
      u"    \"b\": /* b's */ 4,\n"
      u"    /* c's */ \"c\": 5\n"
      u"}");
  EXPECT_EQ(root.ItemByName(u"a")->Items(1)->Comment(), u" two");
  EXPECT_EQ(root.ItemByName(u"a")->Items(2)->AsInt64(), 3);
  EXPECT_EQ(root.ItemByName(u"b")->AsInt64(), 4);
  EXPECT_EQ(root.ItemByName(u"c")->Comment(), u" c's ");

  struct Case {
    std::u16string text;
    int row, col;
  };
  const Case cases[] = {
      {u"[\n    1,\n    2,\n    x\n]", 4, 5},
      {u"[\n    1,\n    2,\n    3 x\n]", 4, 5},
      {u"{\n    \"a\": 1,\n    \"b\": 2,\n    \"c\" 3\n}", 4, 9},
      {u"{\n    \"a\": 1,\n    \"b\": 2,\n    \"c\":  \n}", 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    TQJson node;
    const ParseFailure f = FailureOf(node, c.text);
    ASSERT_TRUE(f.raised);
    EXPECT_EQ(f.row, c.row);
    EXPECT_EQ(f.col, c.col);
  }
}

}  // namespace
}  // namespace vozaz::testing
