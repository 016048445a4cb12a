// The parser: values by their form, tolerant and strict syntax, comments,
// failure codes with their positions, byte order, state after failures, and
// the entry points around it (TryParse, AsJson, Value, BuildJsonString).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "json/parser_messages.h"
#include "json/vozaz.h"
#include "node_test_support.h"
#include "parser_test_support.h"
#include "platform/bcd.h"
#include "platform/format.h"

namespace vozaz::testing {
namespace {

// One text with the kind and the canonical Value text it must give. The value need not repeat the
// source: "0x1F" must come back as "31".
struct ValueCase {
  std::u16string text;
  TQJsonDataType kind;
  std::u16string value;  // the node's Value text
};

// Each text as a whole document and as the element of an array.
TEST(Parser, ReadsEachValueByItsForm) {
  // Several rows sit right at a boundary. 9223372036854775807 is the largest signed 64-bit value,
  // so one more turns into a decimal. 017 is octal, 1*8+7 = 15, but 08 holds a digit octal lacks
  // and reads as decimal 8. "1.0" and "1." have no non-zero fraction digit and stay integers,
  // while an exponent makes a float even for a whole number such as 1e3.
  const std::vector<ValueCase> cases = {
      {u"12", jdtInteger, u"12"},
      {u"-12", jdtInteger, u"-12"},
      {u"+5", jdtInteger, u"5"},
      {u"1.0", jdtInteger, u"1"},
      {u"1.", jdtInteger, u"1"},
      {u"-0", jdtInteger, u"0"},
      {u"9223372036854775807", jdtInteger, u"9223372036854775807"},
      {u"-9223372036854775808", jdtInteger, u"-9223372036854775808"},
      {u"9223372036854775808", jdtBcd, u"9223372036854775808"},
      {u"-12345678901234567890123", jdtBcd, u"-12345678901234567890123"},
      {u"1.5", jdtBcd, u"1.5"},
      {u"-0.25", jdtBcd, u"-0.25"},
      {u"0.00000000000000000001", jdtBcd, u"0.00000000000000000001"},
      {u"123456.78901234567890123456789", jdtBcd, u"123456.78901234567890123456789"},
      {u"1e3", jdtFloat, u"1000"},
      {u"1.5E-2", jdtFloat, u"0.015"},
      {u"-2.5e+2", jdtFloat, u"-250"},
      {u"0x1F", jdtInteger, u"31"},
      {u"0X1f", jdtInteger, u"31"},
      {u"$1f", jdtInteger, u"31"},
      {u"017", jdtInteger, u"15"},
      {u"010", jdtInteger, u"8"},
      {u"08", jdtInteger, u"8"},
      {u"true", jdtBoolean, u"true"},
      {u"TRUE", jdtBoolean, u"true"},
      {u"False", jdtBoolean, u"false"},
      {u"nULL", jdtNull, u"null"},
      {u"\"text\"", jdtString, u"text"},
      {u"'text'", jdtString, u"text"},
      {u"\"\"", jdtString, u""},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    TQJson root;
    root.Parse(c.text);
    EXPECT_EQ(root.DataType(), c.kind);
    EXPECT_EQ(root.Value(), c.value);

    TQJson array;
    // The blank before the bracket makes the value end at white space, where the root text above
    // ends at its terminator.
    array.Parse(u"[" + c.text + u" ]");
    ASSERT_EQ(array.Count(), 1);
    EXPECT_EQ(array.Items(0)->DataType(), c.kind);
    EXPECT_EQ(array.Items(0)->Value(), c.value);
  }
}

// A non-zero fraction digit makes a decimal even where its float is zero.
TEST(Parser, TinyFractionIsStillDecimal) {
  TQJson root;
  // Only the kind is checked, not the value: the one non-zero digit stands at place 3001, far
  // beyond the 64 digits a decimal record holds.
  root.Parse(u"[0." + std::u16string(3000, u'0') + u"1]");
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(root.Items(0)->DataType(), jdtBcd);
}

// Decimals are stored as the platform's text conversion makes them.
TEST(Parser, DecimalsMatchTheTextConversion) {
  const std::u16string digits = u"1234567890123456789012345678901234567890123456789012345678901234567890";
  // The lengths lie around the 64-digit limit: 63 and 64 places after "0.", then 64 and 65 digits
  // split by the point, then 64 digits with no point. The last text has its only non-zero fraction
  // digit at place 71, past the limit, and must still be a decimal.
  const std::vector<std::u16string> texts = {
      u"1.5", u"-0.5", u"0.05", u"-00012.50", u"+7.25", u"123.000001", u"9223372036854775808",
      u"-9223372036854775809", u"0." + digits.substr(0, 62) + u"9", u"0." + digits.substr(0, 63) + u"9",
      digits.substr(0, 32) + u"." + digits.substr(0, 32), digits.substr(0, 33) + u"." + digits.substr(0, 32),
      digits.substr(0, 64), u"1." + std::u16string(70, u'0') + u"1"};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(Utf8(text));
    TQJson root;
    root.Parse(text);
    ASSERT_EQ(root.DataType(), jdtBcd);
    const platform::TBcd expected = platform::StrToBcd(text), actual = root.AsBcd();
    EXPECT_EQ(actual.Precision, expected.Precision);
    EXPECT_EQ(actual.SignSpecialPlaces, expected.SignSpecialPlaces);
    // The whole Fraction array is compared, bytes behind the last used digit included, so a parser
    // that left that tail unset would fail here even with an equal number.
    EXPECT_EQ(std::memcmp(actual.Fraction, expected.Fraction, sizeof actual.Fraction), 0);
  }
  TQJson root;
  // These are 70 digits without a point. Surplus fraction digits are accepted above, but dropping
  // integer digits would change the magnitude, so this must raise.
  EXPECT_THROW(root.Parse(digits), EJsonError);  // beyond 64 integer digits
}

TEST(Parser, NumbersIgnoreTheLocaleSeparator) {
  const platform::TFormatSettings saved = platform::FormatSettings;
  platform::FormatSettings.DecimalSeparator = u',';
  TQJson root;
  root.Parse(u"[1.5, 2.5e1]");
  // The settings are restored before the checks, so BcdToStr below and later tests run with the
  // original separator.
  platform::FormatSettings = saved;
  EXPECT_EQ(root.Items(0)->DataType(), jdtBcd);
  EXPECT_EQ(platform::BcdToStr(root.Items(0)->AsBcd()), u"1.5");
  // 25 has an exact binary form, so comparing the float for equality is sound.
  EXPECT_EQ(root.Items(1)->AsFloat(), 25.0L);
}

TEST(Parser, BuildsObjectsInTextOrder) {
  TQJson root;
  // A repeated name is no error: both members "a" stay, in text order, and neither replaces the
  // other. An empty name is a name like any other.
  root.Parse(u"{\"a\":1, \"b\" : [true, null, \"x\"], \"a\":{\"c\":{}}, \"\":[]}");
  ASSERT_EQ(root.DataType(), jdtObject);
  EXPECT_EQ(ChildNames(&root), (std::vector<std::u16string>{u"a", u"b", u"a", u""}));
  TQJson* b = root.Items(1);
  ASSERT_EQ(b->Count(), 3);
  EXPECT_TRUE(b->Items(0)->AsBoolean());
  EXPECT_EQ(b->Items(1)->DataType(), jdtNull);
  EXPECT_EQ(b->Items(2)->AsString(), u"x");
  EXPECT_EQ(root.Items(2)->Items(0)->Name(), u"c");
  EXPECT_EQ(root.Items(2)->Items(0)->DataType(), jdtObject);
  EXPECT_EQ(root.Items(3)->DataType(), jdtArray);
  // Names are found by lookup although the parser does not hash them.
  EXPECT_EQ(root.ItemByName(u"b"), b);
  for (TQJson* child : root) EXPECT_EQ(child->Parent(), &root);
}

TEST(Parser, ReplacesTheNodeValueAndKeepsItsName) {
  TQJson root;
  TQJson* member = root.Add(u"m");
  // The member is parsed three times, from array to object to integer. Each parse must drop the
  // former children, while the name given by Add stays, since the text supplies only a value.
  member->Parse(u"[1,2]");
  member->Parse(u"{\"x\":3}");
  EXPECT_EQ(member->Name(), u"m");
  ASSERT_EQ(member->DataType(), jdtObject);
  ASSERT_EQ(member->Count(), 1);
  member->Parse(u"7");  // an attached node reads a whole text like a root
  EXPECT_EQ(member->AsInt64(), 7);
  EXPECT_EQ(member->Count(), 0);
}

TEST(Parser, TolerantSyntax) {
  ScopedStrict tolerant(false);
  TQJson root;
  // A comma before the closer adds no element here, whereas the empty place in "[1,,2]" counts as
  // a null element.
  root.Parse(u"[1,2,]");
  EXPECT_EQ(root.Count(), 2);
  // An unquoted name runs up to the colon. Blanks around it are dropped and blanks inside it are
  // kept, so "a " gives "a" but "c d" stays whole.
  root.Parse(u"{a : 1, 'b':2, c d:3,}");
  EXPECT_EQ(ChildNames(&root), (std::vector<std::u16string>{u"a", u"b", u"c d"}));
  root.Parse(u"[[1][2]{\"a\":3}]");  // containers need no comma between them
  ASSERT_EQ(root.Count(), 3);
  EXPECT_EQ(root.Items(2)->DataType(), jdtObject);
  // Three quotes follow hi: the first two stand for one quote in the text and the third ends the
  // string.
  root.Parse(u"[\"say \"\"hi\"\"\", 'it''s']");  // a doubled quote stands for one
  EXPECT_EQ(root.Items(0)->AsString(), u"say \"hi\"");
  EXPECT_EQ(root.Items(1)->AsString(), u"it's");
  root.Parse(u"[\"line\nbreak\ttab\"]");  // raw control characters are text
  EXPECT_EQ(root.Items(0)->AsString(), u"line\nbreak\ttab");
  // The no-break space and the ideographic space count as blanks before a value.
  root.Parse(u"\u00a0\u3000[1]");
  EXPECT_EQ(root.Count(), 1);
  // Reading stops once the root value is closed, so what follows it is not checked.
  root.Parse(u"{\"a\":1} trailing text");
  EXPECT_EQ(root.Count(), 1);
  EXPECT_THROW(root.Parse(u"[\"unterminated"), EJsonError);  // fails, but keeps the text read
  EXPECT_EQ(root.Items(0)->AsString(), u"unterminated");
}

// Empty values are null in both modes.
TEST(Parser, EmptyValuesAreNull) {
  for (bool strict : {false, true}) {
    ScopedStrict mode(strict);
    TQJson root;
    root.Parse(u"[1,,2]");
    ASSERT_EQ(root.Count(), 3);
    EXPECT_EQ(root.Items(1)->DataType(), jdtNull);
    root.Parse(u"[,1]");
    ASSERT_EQ(root.Count(), 2);
    EXPECT_EQ(root.Items(0)->DataType(), jdtNull);
    // The comma is what makes the missing member value a null. Without one, as in {"a":}, the
    // parse fails with kMsgNoValue.
    root.Parse(u"{\"a\":,\"b\":1}");
    ASSERT_EQ(root.Count(), 2);
    EXPECT_EQ(root.Items(0)->DataType(), jdtNull);
  }
}

TEST(Parser, CommentsGoToTheirNodes) {
  ScopedStrict tolerant(false);
  TQJson root;
  root.SetComment(u"old");
  // A comment before an element or a name goes to that node. One after a string value replaces it,
  // so b ends with " after b " and not " b's ". Comments after the number 2 or the literal true
  // are dropped, as are those on either side of a member's colon.
  root.Parse(
      u"/* root */\r\n"
      u"{\r\n"
      u"  // first\r\n"
      u"  // second line\r\n"
      u"  \"a\": 1, /* b's */ \"b\": \"x\" /* after b */,\r\n"
      u"  \"c\" /* dropped */ : /* dropped */ [ /* elem */ 2 /* dropped */, 3 ],\r\n"
      u"  //\r\n"
      u"  \"d\": true // dropped\r\n"
      u"}");
  EXPECT_EQ(root.Comment(), u" root ");
  // Line comments that follow each other are joined with a line break. The slashes go, but the
  // blank after them stays.
  EXPECT_EQ(root.ItemByName(u"a")->Comment(), u" first\r\n second line");
  EXPECT_EQ(root.ItemByName(u"b")->Comment(), u" after b ");
  TQJson* c = root.ItemByName(u"c");
  EXPECT_EQ(c->Comment(), u"");
  EXPECT_EQ(c->Items(0)->Comment(), u" elem ");
  EXPECT_EQ(c->Items(1)->Comment(), u"");
  EXPECT_EQ(root.ItemByName(u"d")->Comment(), u"");  // an empty line comment is no comment
  EXPECT_TRUE(root.ItemByName(u"d")->AsBoolean());

  TQJson kept;
  kept.SetComment(u"old");
  kept.Parse(u"[1]");
  // A text without a comment leaves the node's earlier one alone, while the root comment above
  // replaced "old".
  EXPECT_EQ(kept.Comment(), u"old");
  EXPECT_THROW(kept.Parse(u"/* unclosed [1]"), EJsonError);  // runs to the end: no value
}

// Row and column count from 1. The message is only a part that must occur in the raised text,
// which also carries the position and the faulty line.
struct FailureCase {
  std::u16string text;
  bool strict;
  const char16_t* message;
  int row;
  int col;
};

TEST(Parser, FailuresRaiseTheirCodeAtTheirPosition) {
  // The positions expected for this text follow from its length: in the array the closer is unit 1
  // + 65 + 1 = 67, in the object it is unit 6 + 65 + 2 + 1 = 74.
  const std::u16string tooManyDigits(65, u'1');  // more than a decimal record holds
  // The column depends on the kind of fault. A malformed number is placed at its first unit, so
  // "[1 2]" fails at 2. After a string or literal it is the unit found where a comma or closer was
  // due, so "[true 1]" fails at 7. A text that ends too early fails one past its last unit.
  const std::vector<FailureCase> cases = {
      {u"[1,2,3,4,5,", false, kMsgNoValue, 1, 12},
      {u"   ", false, kMsgNoValue, 1, 4},
      {u"{\"a\":}", false, kMsgNoValue, 1, 6},
      {u"[1 2]", false, kMsgNoValue, 1, 2},
      {u"12abc", false, kMsgNoValue, 1, 1},
      {u"[1.2.3]", false, kMsgNoValue, 1, 2},
      {u"[.5]", false, kMsgNoValue, 1, 2},
      {u"[1}", false, kMsgNoValue, 1, 3},
      {u"[\"a\" 1]", false, kMsgEndExpected, 1, 6},
      {u"[true 1]", false, kMsgEndExpected, 1, 7},
      {u"[truex]", false, kMsgEndExpected, 1, 6},
      {u"[\"open", false, kMsgEndExpected, 1, 7},
      {u"[1,2,]", true, kMsgEndExpected, 1, 6},
      {u"{a : 1}", true, kMsgNameNotQuoted, 1, 2},
      {u"{'a':1}", true, kMsgNameNotQuoted, 1, 2},
      {u"['a']", true, kMsgApostropheInStrict, 1, 5},
      {u"{\"a\" 1}", false, kMsgNameNotEnded, 1, 6},
      {u"{\"a", false, kMsgNameUnterminated, 1, 4},
      {u"[/*c*/1]", true, kMsgCommentInStrict, 1, 2},
      {u"{\"a\"/*c*/:1}", true, kMsgNameNotEnded, 1, 5},
      {u"[1,/x]", false, kMsgCommentInStrict, 1, 4},
      {u"[1,\r\n2,\r\n  x]", false, kMsgNoValue, 3, 3},
      // A conversion that fails is placed after the number and its blanks.
      {u"[" + tooManyDigits + u"]", false, u"is not a valid BCD value", 1, 67},
      {u"{\"a\": " + tooManyDigits + u"  }", false, u"is not a valid BCD value", 1, 74},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(Utf8(c.text) + (c.strict ? " (strict)" : ""));
    ScopedStrict mode(c.strict);
    TQJson root;
    const ParseFailure f = FailureOf(root, c.text);
    ASSERT_TRUE(f.raised);
    EXPECT_EQ(f.row, c.row);
    EXPECT_EQ(f.col, c.col);
    EXPECT_NE(f.message.find(c.message), std::u16string::npos) << Utf8(f.message);
    // With a start position of 0, rfind can match only at the very beginning, so this checks that
    // the message opens with the row and column.
    EXPECT_EQ(f.message.rfind(platform::Format(u"第%d行第%d列:", c.row, c.col), 0), 0u) << Utf8(f.message);
    // TryParse must refuse the same text in the same mode, reporting by its result instead of an
    // exception. A new node keeps leftovers of the failed parse out of it.
    TQJson other;
    EXPECT_FALSE(other.TryParse(c.text));
  }
}

TEST(Parser, ErrorShowsTheLineOfTheFault) {
  TQJson root;
  ParseFailure f = FailureOf(root, u"[1,2,3,4,5,");
  EXPECT_EQ(f.message, std::u16string(u"第1行第12列:") + kMsgNoValue + u" \r\n[1,2,3,4,5,");

  f = FailureOf(root, u"[1,\r\n [2, x],\r\n 3]");
  EXPECT_EQ(f.row, 2);
  EXPECT_EQ(f.col, 6);
  // The last ten units are a line break and the second line alone, so neither the first nor the
  // third line is shown.
  EXPECT_EQ(f.message.substr(f.message.size() - 10), u"\r\n [2, x],");

  // A long line is cut to 50 units around the fault, with a caret under it.
  std::u16string line = u"[" + std::u16string(2500, u' ') + u"x" + std::u16string(2500, u' ') + u"]";
  f = FailureOf(root, line);
  EXPECT_EQ(f.col, 2502);
  // The window is 24 units before the fault, the fault itself and 25 after it, 50 in all. The
  // caret line is padded with 24 zeros, not blanks, which puts the caret under the x.
  const std::u16string expected =
      std::u16string(24, u' ') + u"x" + std::u16string(25, u' ') + u"\r\n" + std::u16string(24, u'0') + u"^";
  EXPECT_EQ(f.message.substr(f.message.size() - expected.size()), expected);

  // Near the end of a long line the window is its last 50 units.
  line = u"[" + std::u16string(5000, u' ') + u"x]";
  f = FailureOf(root, line);
  // Only one unit follows the fault, so the window shifts left: 48 blanks and "x]" make 50, and
  // the caret moves to offset 48.
  const std::u16string tail = std::u16string(48, u' ') + u"x]\r\n" + std::u16string(48, u'0') + u"^";
  EXPECT_EQ(f.message.substr(f.message.size() - tail.size()), tail);
}

TEST(Parser, Escapes) {
  // An empty expectation means that the parse must raise, so a literal that properly decodes to an
  // empty string can't be listed here.
  struct EscapeCase {
    std::u16string literal;
    std::u16string tolerant;  // empty: raises
    std::u16string strict;
  };
  const std::vector<EscapeCase> cases = {
      {u"\"\\/\"", u"/", u"/"},
      {u"\"\\\"\\\\\\b\\f\\n\\r\\t\"", u"\"\\\b\f\n\r\t", u"\"\\\b\f\n\r\t"},
      {u"\"\\a\\v\\'\"", u"\a\v'", u"\a\v'"},
      {u"\"\\u0041\\u00e9\\uD834\\uDD1E\"", u"A\u00e9\U0001D11E", u"A\u00e9\U0001D11E"},
      {u"\"\\x\"", u"x", u""},
      {u"\"\\u12\"", u"", u""},
  };
  for (const EscapeCase& c : cases) {
    for (bool strict : {false, true}) {
      SCOPED_TRACE(Utf8(c.literal) + (strict ? " (strict)" : ""));
      ScopedStrict mode(strict);
      const std::u16string& expected = strict ? c.strict : c.tolerant;
      TQJson root;
      if (expected.empty()) {
        const ParseFailure f = FailureOf(root, u"[" + c.literal + u"]");
        ASSERT_TRUE(f.raised);
        EXPECT_NE(f.message.find(u"当前位置应该是"), std::u16string::npos);
        // The bracket, the quote and the backslash take columns 1 to 3.
        EXPECT_EQ(f.col, 4);  // at the character after the backslash
      } else {
        root.Parse(u"[" + c.literal + u"]");
        EXPECT_EQ(root.Items(0)->AsString(), expected);
      }
    }
  }
  TQJson root;
  root.Parse(u"[\"\\u0000x\"]");  // an escaped NUL is part of the text
  // The length must be given, because a string built from the bare pointer would stop at the NUL
  // and be empty.
  EXPECT_EQ(root.Items(0)->AsString(), std::u16string(u"\0x", 2));
}

TEST(Parser, ByteOrderMarks) {
  TQJson root;
  root.Parse(u"\ufeff{\"a\":[1]}");
  EXPECT_EQ(root.ItemByName(u"a")->Count(), 1);

  std::u16string swapped = u"\ufffe{\"ab\":\"\u4e2d\"}";
  // The loop starts at 1 because U+FFFE already is the mark as seen in the wrong byte order. The
  // other units get their bytes exchanged: the brace 0x007B becomes 0x7B00.
  for (size_t i = 1; i < swapped.size(); ++i) swapped[i] = static_cast<char16_t>((swapped[i] << 8) | (swapped[i] >> 8));
  const std::u16string original = swapped;
  root.Parse(swapped);
  // The parser has to put the units in order without writing to the caller's text.
  EXPECT_EQ(swapped, original);
  EXPECT_EQ(root.ValueByName(u"ab", u""), u"\u4e2d");
  EXPECT_TRUE(root.TryParse(swapped));
  EXPECT_EQ(root.Count(), 1);
}

TEST(Parser, EmptyAndBoundedTexts) {
  TQJson root;
  root.Parse(u"[1]");
  root.Parse(u"");  // nothing to read: the array is cleared, nothing raised
  EXPECT_EQ(root.DataType(), jdtArray);
  EXPECT_EQ(root.Count(), 0);
  // Parse accepts an empty text silently, but TryParse reports that no value was found.
  EXPECT_FALSE(root.TryParse(u""));
  EXPECT_FALSE(root.TryParse(u" \r\n"));
  EXPECT_FALSE(root.TryParse(nullptr, 0));

  // A text given by length is read up to its length only, even without a NUL after it.
  const std::u16string source = u"[1,2][3]";
  // The buffer holds exactly the five units of "[1,2]" and no terminator, so a read past the given
  // length would leave the allocation.
  std::unique_ptr<char16_t[]> exact(new char16_t[5]);
  std::copy(source.begin(), source.begin() + 5, exact.get());
  root.Parse(exact.get(), 5);
  EXPECT_EQ(root.Count(), 2);
  EXPECT_TRUE(root.TryParse(exact.get(), 5));
  root.Parse(source.c_str() + 5, 3);
  EXPECT_EQ(root.Count(), 1);
  // An embedded NUL ends the text.
  root.Parse(std::u16string(u"[1]\0[", 5));
  EXPECT_EQ(root.Count(), 1);
}

TEST(Parser, FailureKeepsWhatWasRead) {
  TQJson root;
  // The text simply ends inside the inner array. The parse raises, yet both containers keep what
  // they had: two members in the root and three elements in b.
  EXPECT_TRUE(FailureOf(root, u"{\"a\":1,\"b\":[1,2,3").raised);
  ASSERT_EQ(root.Count(), 2);
  EXPECT_EQ(root.Items(1)->Count(), 3);
  // An exception inside clears every container on the way up.
  EXPECT_TRUE(FailureOf(root, u"{\"a\":1,\"b\":[1,\"\\u12\"]}").raised);
  EXPECT_EQ(root.DataType(), jdtObject);
  // Unlike above, the bad escape raises in the middle of a value, and even the complete member "a"
  // is gone. The root keeps its object kind.
  EXPECT_EQ(root.Count(), 0);
}

// Counts the calls of the ParseFinished hook, so the test can tell which entry points reach it.
class CountingNode : public TQJson {
 public:
  void ParseFinished() override { ++finished; }
  int finished = 0;
};

TEST(Parser, ParseFinishedAfterEveryParse) {
  CountingNode root;
  root.Parse(u"[1]");
  EXPECT_EQ(root.finished, 1);
  EXPECT_THROW(root.Parse(u"[1"), EJsonError);
  EXPECT_EQ(root.finished, 2);
  root.Parse(u"");
  EXPECT_TRUE(root.TryParse(u"[1]"));
  EXPECT_FALSE(root.TryParse(u"[1"));
  // The hook ran for the good and for the failed Parse. Parsing an empty text and both TryParse
  // calls leave the count at two.
  EXPECT_EQ(root.finished, 2);
}

TEST(Parser, NestingLimit) {
  // A depth of 3 gives "[[[]]]", so the bracket in column k opens level k.
  const auto nested = [](int depth) { return std::u16string(depth, u'[') + std::u16string(depth, u']'); };
  TQJson root;
  root.Parse(nested(JsonMaxNestingDepth));
  // The leading line break moves the fault to row 2, which shows that rows are counted here too.
  // The column is that of the first bracket beyond the limit.
  const ParseFailure f = FailureOf(root, u"\r\n" + nested(JsonMaxNestingDepth + 1));
  ASSERT_TRUE(f.raised);
  EXPECT_EQ(f.row, 2);
  EXPECT_EQ(f.col, JsonMaxNestingDepth + 1);
  EXPECT_NE(f.message.find(platform::Format(kMsgTooDeep, JsonMaxNestingDepth)), std::u16string::npos);
  EXPECT_FALSE(root.TryParse(nested(JsonMaxNestingDepth + 1)));

  const int saved = JsonMaxNestingDepth;
  // With a limit of 2, an object holding an array just fits. Numbers take no level of their own,
  // but the object inside that array is level 3.
  JsonMaxNestingDepth = 2;
  EXPECT_NO_THROW(root.Parse(u"{\"a\":[1]}"));
  EXPECT_THROW(root.Parse(u"{\"a\":[{}]}"), EJsonError);
  JsonMaxNestingDepth = saved;
}

TEST(Parser, AsJsonSetsOneValue) {
  TQJson node;
  node.SetAsJson(u"123");
  EXPECT_EQ(node.DataType(), jdtInteger);
  node.SetAsJson(u"[1,{\"a\":2}]");
  EXPECT_EQ(node.Count(), 2);
  // Text after a closed string is ignored, whereas "12abc" below is no complete number and is kept
  // as text.
  node.SetAsJson(u"\"abc\" and more");
  EXPECT_EQ(node.AsString(), u"abc");
  // Whatever can't be read as a value is stored unchanged as a string instead of raising. That
  // includes " 1", whose leading blank is not skipped, and "[1,", which fails only after an
  // element was read.
  for (const std::u16string text : {u"abc", u" 1", u"[1,", u"12abc", u"[\"\\u1\"]", u""}) {
    node.SetAsJson(text);
    EXPECT_EQ(node.DataType(), jdtString);
    EXPECT_EQ(node.AsString(), text);
  }
}

// Memory running out while the value is read is no verdict on the text: it
// passes on rather than leaving the text as a string that looks set.
TEST(Parser, AsJsonPassesOnAFailedAllocation) {
  TQJson node;
  // The hook creates the child nodes, so throwing from it stands for memory running out at the
  // first element.
  JsonNodeCreator = [](TQJson*) -> TQJson* { throw std::bad_alloc(); };
  EXPECT_THROW(node.SetAsJson(u"[1,2,3]"), std::bad_alloc);
  // The hook is shared by later tests and must be reset; EXPECT_THROW catches the exception, so
  // this line is reached.
  JsonNodeCreator = nullptr;
  EXPECT_NE(node.DataType(), jdtString);
}

TEST(Parser, ValueSetterReadsText) {
  TQJson root;
  TQJson* object = root.Add(u"o", jdtObject);
  object->Add(u"x");
  object->SetValue(u"[1,2]");
  EXPECT_EQ(object->DataType(), jdtArray);
  ASSERT_EQ(object->Count(), 2);
  EXPECT_EQ(object->Items(1)->AsInt64(), 2);
  // A container node raises on a broken text, while the null node below takes a text that is no
  // JSON as a plain string.
  EXPECT_THROW(object->SetValue(u"[1,"), EJsonError);

  TQJson* null = root.Add(u"n", jdtNull);
  null->SetValue(u"abc");
  EXPECT_EQ(null->DataType(), jdtString);
  EXPECT_EQ(null->AsString(), u"abc");

  TQJson* unknown = root.Add(u"u");
  unknown->SetValue(u"2.50");
  EXPECT_EQ(unknown->DataType(), jdtBcd);
  TQJson* bcd = root.Add(u"b", jdtBcd);
  bcd->SetValue(u"{\"k\":true} ignored");
  EXPECT_EQ(bcd->DataType(), jdtObject);
  EXPECT_EQ(bcd->Count(), 1);

  for (bool strict : {false, true}) {
    ScopedStrict mode(strict);
    TQJson* quoted = root.Add(u"q", jdtNull);
    quoted->SetValue(u"'a'");
    // Apostrophes delimit a string only in tolerant mode. In strict mode the text is no JSON
    // value, so it is stored with its apostrophes.
    EXPECT_EQ(quoted->AsString(), strict ? u"'a'" : u"a");
  }
}

TEST(Parser, StringTokens) {
  dadevar::TDAdevarCatHelperW builder;
  const std::u16string text = u"\"a\\tb\"  :rest";
  // The pointer is a variable because this call moves it: it ends at the first unit that is
  // neither part of the literal nor a blank.
  const char16_t* p = text.c_str();
  EXPECT_TRUE(TQJson::BuildJsonString(builder, p));
  EXPECT_EQ(builder.Value(), u"a\tb");
  EXPECT_EQ(*p, u':');  // white space after the literal is skipped

  builder.Cat(u"old");
  // The builder still holds "old", so this shows that a call replaces the content and does not
  // append to it.
  EXPECT_TRUE(TQJson::BuildJsonString(builder, u"'plain'"));
  EXPECT_EQ(builder.Value(), u"plain");
  // A missing end quote gives false, but the text decoded so far stays in the builder.
  EXPECT_FALSE(TQJson::BuildJsonString(builder, u"\"open\\n"));
  EXPECT_EQ(builder.Value(), u"open\n");

  EXPECT_EQ(TQJson::JsonUnescape(u"\"x\\u0041\""), u"xA");
  // Without an opening quote the text is taken as it stands: the escape is not decoded, and the
  // colon ends it.
  EXPECT_EQ(TQJson::JsonUnescape(u"bare \\n text: more"), u"bare \\n text");
  // A backslash with nothing after it is dropped, and the missing end quote does not discard the
  // text before it.
  EXPECT_EQ(TQJson::BuildJsonString(u"\"end\\"), u"end");
}

}  // namespace
}  // namespace vozaz::testing
