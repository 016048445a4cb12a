/*
 * Checks the low-level scanners for NUL-terminated UTF-16 text: character width and whitespace,
 * token and line reading, comparison, searching and copying. Most tests run a table of cases
 * through ExactText, whose block ends at the terminator, so that reading too far is detected.
 * Cursor functions advance the pointer they are given, and the tests measure the distance in
 * UTF-16 units. Several functions count a surrogate pair as one character, so units and characters
 * must be kept apart when expectations are changed.
 */
#include "text/scanning.h"

#include <gtest/gtest.h>

#include <memory>

#include "exact_text.h"

using namespace dadevar;

namespace {

// Renders failing cases as printable ASCII, so embedded NULs and lone surrogate halves stay
// visible in the output.
std::string Show(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // A 16-bit unit needs at most seven bytes here: a backslash, the 'u', four hex digits and
      // the terminator.
      char buf[10];
      snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

}  // namespace

TEST(Characters, WidthAndWhitespace) {
  struct Case {
    std::u16string text;
    // Width is in units: 2 for a high surrogate followed by a low one, otherwise 1. The terminator
    // also reports 1, so a loop that advances by width must test for the end first.
    int width;
  } widths[] = {
      {u"a", 1},          {u"\xD83D\xDE00", 2}, {u"\xD83Dx", 1},
      {u"\xD83D", 1},     {u"\xDE00\xD83D", 1}, {u"", 1},
  };
  for (const auto& c : widths) {
    ExactText t(c.text);
    EXPECT_EQ(CharWidthAt(t.c_str()), c.width) << Show(c.text);
  }
  for (char16_t ws : {u'\t', u'\n', u'\r', u' ', u'\u00A0', u'\u3000'}) {
    const char16_t text[] = {ws, 0};
    int width = 0;
    EXPECT_TRUE(IsWhitespaceAt(text, width)) << int(ws);
    EXPECT_EQ(width, 1);
  }
  // Vertical tab, form feed and some Unicode spaces are deliberately not whitespace here. NUL is
  // not either, which is what stops SkipWhitespace at the end of a blank text.
  for (char16_t other : {u'\v', u'\f', u'\u2003', u'\u2028', u'x', u'\0'}) {
    const char16_t text[] = {other, 0};
    EXPECT_FALSE(IsWhitespaceAt(text)) << int(other);
  }
  ExactText mixed(u" \t\u3000\u00A0\r\nx");
  const char16_t* p = mixed.c_str();
  SkipWhitespace(p);
  EXPECT_EQ(*p, u'x');
  ExactText blank(u"  ");
  p = blank.c_str();
  SkipWhitespace(p);
  EXPECT_EQ(*p, 0);
}

TEST(Characters, IsCharInList) {
  struct Case {
    std::u16string text, list;
    bool found;
    int width;
  } cases[] = {
      {u".", u"./\\", true, 1},
      {u"\\", u"./\\", true, 1},
      {u"x", u"./\\", false, 0},
      {u"", u"./\\", false, 0},                             // the terminator never matches
      {u"\xD83D\xDE00", u"a\xD83D\xDE00", true, 2},         // the whole pair
      {u"\xD83D\xDE01", u"\xD83D\xDE00", false, 0},         // same high half only
      {u"\xDE00", u"\xD83D\xDE00", false, 0},               // low half alone
      {u"\xD83D", u"\xD83D", true, 1},                      // a lone high surrogate is itself
      {u"\xD83D\xDE00", u"\xD83D", false, 0},               // but not half of a pair
      {u"\xD83Dx", u"\xD83Dx", true, 1},
      {u"\xD83D\xDE01", u"\xD83D\xDE00\xD83D\xDE01", true, 2},
  };
  for (const auto& c : cases) {
    ExactText t(c.text), l(c.list);
    int width = 0;
    EXPECT_EQ(IsCharInList(t.c_str(), l.c_str(), width), c.found) << Show(c.text) << " in " << Show(c.list);
    // The width is checked for matches alone; nothing is required of it when the character is not
    // in the list.
    if (c.found) {
      EXPECT_EQ(width, c.width) << Show(c.text);
    }
  }
}

TEST(Characters, LocateLineColumn) {
  struct Case {
    std::u16string text;
    size_t pos;
    // Lines and columns count from 1, and columns count characters rather than units. In
    // "ab\r\nxy" offset 5 is the 'y': the line starts at offset 4, so it is column 2.
    int line, column;
    size_t lineStart;
  } cases[] = {
      {u"ab\nxy", 4, 2, 2, 3},           // at the 'y'
      {u"ab\r\nxy", 2, 1, 3, 0},         // the CR is a column
      {u"ab\r\nxy", 5, 2, 2, 4},
      {u"\xD83D\xDE00z", 2, 1, 2, 0},    // a pair is one column
      {u"a\n\nb", 3, 3, 1, 3},
      {u"abc", 0, 1, 1, 0},
      {u"abc", 3, 1, 4, 0},              // at the terminator
  };
  for (const auto& c : cases) {
    ExactText t(c.text);
    int column = 0, line = 0;
    const char16_t* start = LocateLineColumn(t.c_str(), t.c_str() + c.pos, column, line);
    EXPECT_EQ(line, c.line) << Show(c.text) << " @" << c.pos;
    EXPECT_EQ(column, c.column) << Show(c.text) << " @" << c.pos;
    EXPECT_EQ(start - t.c_str(), static_cast<ptrdiff_t>(c.lineStart)) << Show(c.text);
  }
}

TEST(Tokens, ReadToken) {
  struct Case {
    std::u16string text, delimiters;
    // A quote of 0 turns quoting off. Otherwise delimiters inside quotes do not end the token, and
    // the quotes themselves stay in it.
    char16_t quote;
    // Skipping delimiters takes the whole run: after the 'a' in "a./\\b" three are passed and the
    // cursor stops at 4. Skipping whitespace drops it before the token and after the delimiter,
    // while blanks before the delimiter stay in the token.
    bool skipDelimiters, skipWhitespace;
    std::u16string token;
    size_t rest;  // cursor offset afterwards
  } cases[] = {
      {u"a.b", u"./\\", 0, true, false, u"a", 2},
      {u"a.b", u"./\\", 0, false, false, u"a", 1},
      {u"a./\\b", u"./\\", 0, true, false, u"a", 4},
      {u"\"a.b\".c", u"./\\", u'"', true, false, u"\"a.b\"", 6},
      {u"\"a\"\"b\".c", u".", u'"', true, false, u"\"a\"\"b\"", 7},   // doubled quote
      {u"\"a\\\".b\".c", u".", u'"', true, false, u"\"a\\\".b\"", 8},  // escaped quote
      {u"\"a.b", u".", u'"', true, false, u"\"a.b", 4},               // unterminated
      {u"\"a\\", u".", u'"', true, false, u"\"a\\", 3},               // backslash at the end
      {u"  ab  . c", u".", 0, true, true, u"ab  ", 8},
      {u"a b.c", u".", 0, true, false, u"a b", 4},
      {u"", u".", 0, true, true, u"", 0},
      {u"x\xD83D\xDE00y", u"\xD83D\xDE00", 0, true, false, u"x", 3},
      {u"abc", u"", 0, true, false, u"abc", 3},
  };
  for (const auto& c : cases) {
    ExactText t(c.text), d(c.delimiters);
    const char16_t* p = t.c_str();
    // The old content must be replaced, even when the token read is empty.
    std::u16string token = u"old";
    ReadToken(p, d.c_str(), c.quote, token, c.skipDelimiters, c.skipWhitespace);
    EXPECT_EQ(token, c.token) << Show(c.text);
    EXPECT_EQ(p - t.c_str(), static_cast<ptrdiff_t>(c.rest)) << Show(c.text);
  }
}

TEST(Tokens, ReadLineClipped) {
  struct Case {
    std::u16string text;
    bool skipEmpty;
    // Counted in characters, with the three dots included: eight letters at a limit of 5 become
    // the dots and the last two. Below 3 the dots still appear in full, so a limit of 2 gives
    // three characters.
    int32_t max;
    char16_t quote;
    std::u16string line;
    // With skipEmpty off, an empty line leaves the cursor on its line break, so a caller that
    // loops has to step over the break itself or it will not advance.
    size_t rest;
  } cases[] = {
      {u"ab\r\nxy", false, 2147483647, 0, u"ab", 4},
      {u"ab\nxy", false, 2147483647, 0, u"ab", 3},
      {u"a\rb\nxy", false, 2147483647, 0, u"a\rb", 4},   // a lone CR is text
      {u"\r\nxy", false, 2147483647, 0, u"", 0},         // empty line: cursor stays
      {u"\nxy", false, 2147483647, 0, u"", 0},
      {u"\r\n\nxy\nz", true, 2147483647, 0, u"xy", 6},
      {u"\n\n", true, 2147483647, 0, u"", 2},
      {u"xy", false, 2147483647, 0, u"xy", 2},
      {u"", false, 2147483647, 0, u"", 0},
      {u"'a\nb'c\nd", false, 2147483647, u'\'', u"'a\nb'c", 7},
      {u"abcdefgh", false, 5, 0, u"...gh", 8},
      {u"abcdefgh\nx", false, 5, 0, u"abcdefgh", 9},      // lines ended by a break stay whole
      {u"ab\xD83D\xDE00" u"cd", false, 5, 0, u"ab\xD83D\xDE00" u"cd", 6},  // five characters fit
      {u"abcd\xD83D\xDE00" u"e", false, 5, 0, u"...\xD83D\xDE00" u"e", 7},
      {u"abcd", false, 2, 0, u"...", 4},
  };
  for (const auto& c : cases) {
    ExactText t(c.text);
    const char16_t* p = t.c_str();
    std::u16string line = u"old";
    // Clipping applies to a line that runs to the terminator. One ended by a break is returned
    // whole however long it is, and a break inside quotes does not end the line.
    ReadLineClipped(p, c.skipEmpty, c.max, line, c.quote);
    EXPECT_EQ(line, c.line) << Show(c.text) << " max " << c.max;
    EXPECT_EQ(p - t.c_str(), static_cast<ptrdiff_t>(c.rest)) << Show(c.text);
  }
}

TEST(Tokens, SkipUntilDelimiter) {
  struct Case {
    std::u16string text, delimiters;
    char16_t quote;
    size_t skipped;
  } cases[] = {
      {u"ab,c", u",", 0, 2},
      {u"'a,b',c", u",", u'\'', 5},
      {u"\xD83D\xDE00,", u",", 0, 2},
      {u"abc", u",", 0, 3},
      {u"\xD83D", u",", 0, 1},
  };
  for (const auto& c : cases) {
    ExactText t(c.text), d(c.delimiters);
    const char16_t* p = t.c_str();
    // The cursor stops on the delimiter, not behind it, and the result is the number of units
    // passed.
    EXPECT_EQ(SkipUntilDelimiter(p, d.c_str(), c.quote), c.skipped) << Show(c.text);
    EXPECT_EQ(p - t.c_str(), static_cast<ptrdiff_t>(c.skipped));
  }
}

TEST(Comparing, PrefixAndSuffix) {
  struct Case {
    std::u16string text, affix;
    // '[' and '{' differ by just the bit that separates upper from lower case, so a fold that
    // flips that bit without checking for letters would wrongly match them.
    bool ignoreCase, prefix, suffix;
  } cases[] = {
      {u"GMT+8", u"gmt", true, true, false},
      {u"GMT+8", u"gmt", false, false, false},
      {u"ab", u"abc", true, false, false},  // text ends first
      {u"abc", u"", false, true, true},
      {u"abc", u"", true, true, true},
      {u"abc", u"bC", true, false, true},
      {u"abc", u"bC", false, false, false},
      {u"a_c", u"A_C", true, true, true},
      {u"[_", u"{", true, false, false},     // only letters fold
      {u"abab", u"ab", false, true, true},  // found at the end, not at its first place
  };
  for (const auto& c : cases) {
    ExactText t(c.text), a(c.affix);
    EXPECT_EQ(HasPrefixAt(t.c_str(), a.c_str(), c.ignoreCase), c.prefix) << Show(c.text) << "/" << Show(c.affix);
    // For "abab" the affix also occurs at offset 0, so looking for its first occurrence would miss
    // the one at the end.
    EXPECT_EQ(HasSuffix(c.text, c.affix, c.ignoreCase), c.suffix) << Show(c.text) << "/" << Show(c.affix);
  }
}

TEST(Comparing, SuffixIsComparedOverItsWholeLength) {
  using namespace std::string_literals;
  // The string literal suffix keeps the NULs that a plain literal would be cut at. In the last
  // case both sides read 'b' and NUL and differ in the unit after, so a comparison that stops at
  // NUL would report a match.
  struct Case {
    std::u16string text, suffix;
    bool exact, ignoringCase;
  } cases[] = {
      {u"ab", u"\0z"s, false, false},  // a leading NUL does not make the suffix empty
      {u"a\0z"s, u"\0z"s, true, true},
      {u"a\0z"s, u"\0Z"s, false, true},
      {u"ab\0c"s, u"b\0d"s, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasSuffix(c.text, c.suffix, false), c.exact) << Show(c.text) << "/" << Show(c.suffix);
    EXPECT_EQ(HasSuffix(c.text, c.suffix, true), c.ignoringCase) << Show(c.text) << "/" << Show(c.suffix);
  }
}

TEST(Comparing, FindSubstring) {
  struct Case {
    std::u16string text, needle;
    // In "aaab" the attempt at offset 0 fails on its third unit, and the search must resume at 1
    // rather than behind the units already matched.
    ptrdiff_t exact, ignoringCase;  // -1: not found
  } cases[] = {
      {u"hello world", u"world", 6, 6},
      {u"hello World", u"world", -1, 6},
      {u"aaab", u"aab", 1, 1},
      {u"abc", u"abcd", -1, -1},
      {u"abc", u"", 0, -1},  // an empty needle: the text itself, or nothing ignoring case
      {u"", u"a", -1, -1},
      {u"x\xE9y", u"\xC9", -1, -1},  // only ASCII folds
  };
  for (const auto& c : cases) {
    ExactText t(c.text), n(c.needle);
    const char16_t* found = FindSubstring(t.c_str(), n.c_str());
    EXPECT_EQ(found ? found - t.c_str() : -1, c.exact) << Show(c.text) << "/" << Show(c.needle);
    found = FindSubstringIgnoreCase(t.c_str(), n.c_str());
    EXPECT_EQ(found ? found - t.c_str() : -1, c.ignoringCase) << Show(c.text) << "/" << Show(c.needle);
  }
  // The search stops at the first match and reads nothing past it (a
  // caller searching again and again from successive places must not pay
  // for the rest of the text each time): here the text has no terminator,
  // and the sanitizer build reports any read beyond its block.
  const std::unique_ptr<char16_t[]> unterminated(new char16_t[4]{u'a', u'*', u'/', u'b'});
  EXPECT_EQ(FindSubstring(unterminated.get(), u"*/"), unterminated.get() + 1);
  ExactText t(u"abc");
  // A null needle behaves like an empty one in both searches: the exact one returns the text
  // itself, the other returns null.
  EXPECT_EQ(FindSubstring(t.c_str(), nullptr), t.c_str());
  EXPECT_EQ(FindSubstringIgnoreCase(t.c_str(), nullptr), nullptr);
  EXPECT_EQ(FindSubstringIgnoreCase(nullptr, u"a"), nullptr);
}

TEST(Comparing, CompareStrings) {
  // Callers may rely on the sign alone, so the magnitude is dropped before comparing.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  struct Case {
    std::u16string a, b;
    // Ignoring case folds to upper case, which decides the order against characters between the
    // two letter ranges: 'a' (61) is above '_' (5F), but as 'A' (41) it is below.
    int exact, ignoringCase;
  } cases[] = {
      {u"abc", u"abc", 0, 0},   {u"abc", u"ABC", 1, 0},   {u"ab", u"abc", -1, -1},
      {u"abc", u"ab", 1, 1},    {u"a", u"_", 1, -1},      {u"", u"", 0, 0},
      {u"\xFFFF", u"a", 1, 1},  // compared as unsigned units
  };
  for (const auto& c : cases) {
    ExactText a(c.a), b(c.b);
    EXPECT_EQ(sign(CompareStrings(a.c_str(), b.c_str(), false)), c.exact) << Show(c.a) << "/" << Show(c.b);
    EXPECT_EQ(sign(CompareStrings(a.c_str(), b.c_str(), true)), c.ignoringCase) << Show(c.a) << "/" << Show(c.b);
  }
  // CompareLeadingChars looks at exactly n units, NUL units included.
  const char16_t a[] = {u'a', 0, u'x'};
  const char16_t b[] = {u'A', 0, u'y'};
  EXPECT_EQ(CompareLeadingChars(a, b, true, 2), 0);
  // The first two units match once case is ignored, NUL included, so the third decides: 'x' is
  // less than 'y'.
  EXPECT_LT(CompareLeadingChars(a, b, true, 3), 0);
  EXPECT_GT(CompareLeadingChars(a, b, false, 1), 0);
  EXPECT_EQ(CompareLeadingChars(a, b, false, 0), 0);
}

TEST(Copying, CopiesAndRepeats) {
  const char16_t withNul[] = {u'a', 0, u'b', 0};
  EXPECT_EQ(CopyChars(withNul, 3), std::u16string(withNul, 3));
  ExactText t(u"ab\xD83D\xDE00" u"cd");
  // The start is an offset in units while the count is in characters. From offset 1, two
  // characters are 'b' and the pair, three units in all; offset 4 is the 'c', since the pair fills
  // 2 and 3.
  EXPECT_EQ(CopyCharacters(t.c_str(), 1, 2), u"b\xD83D\xDE00");
  EXPECT_EQ(CopyCharacters(t.c_str(), 4, 10), u"cd");  // stops at the terminator
  EXPECT_EQ(CopyCharacters(t.c_str(), 6, 3), u"");
  EXPECT_EQ(CopyCharacters(t.c_str(), 0, 0), u"");
  ExactText lone(u"a\xD83D");
  // A lone high surrogate before the terminator counts as one character and is copied unchanged.
  EXPECT_EQ(CopyCharacters(lone.c_str(), 0, 5), u"a\xD83D");
  EXPECT_EQ(RepeatText(u"ab", 3), u"ababab");
  EXPECT_EQ(RepeatText(u"ab", 0), u"");
  EXPECT_EQ(RepeatText(u"ab", -2), u"");
  EXPECT_EQ(RepeatText(u"", 5), u"");
  // The last argument chooses the result when the character is absent: the whole text for false,
  // an empty one for true. In ".5" the character is found with nothing before it, so the result is
  // empty as well.
  EXPECT_EQ(TextBeforeChar(u"12.5", u'.', false), u"12");
  EXPECT_EQ(TextBeforeChar(u"125", u'.', false), u"125");
  EXPECT_EQ(TextBeforeChar(u"125", u'.', true), u"");
  EXPECT_EQ(TextBeforeChar(u".5", u'.', true), u"");
  EXPECT_EQ(TextBeforeChar(u"", u'.', false), u"");
}
