#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"
#include "platform/regex.h"

using namespace platform;

namespace {

// The message of the regular-expression error that compiling raises.
std::u16string CompileError(std::u16string_view pattern) {
  try {
    TRegEx re(pattern);
  } catch (const ERegularExpressionError& e) {
    return e.Message();
  }
  return u"(no error)";
}

}  // namespace

TEST(RegEx, SearchesAnywhereUnderTheOptions) {
  struct Case {
    std::u16string_view pattern;
    TRegExOptions options;
    std::u16string_view subject;
    bool matches;
  };
  const Case cases[] = {
      {u"b", {}, u"abc", true},  // a search, not a whole-subject match
      {u"^b", {}, u"abc", false},
      {u"^[0-9]+$", {}, u"22", true},
      {u"^[0-9]+$", {}, u"2x", false},
      {u"ID", {}, u"id", false},
      {u"ID", {roIgnoreCase}, u"id", true},
      {u"ÄB", {roIgnoreCase}, u"äb", true},  // case folding beyond ASCII
      {u"^y", {}, u"x\ny", false},
      {u"^y", {roMultiLine}, u"x\ny", true},
      {u"x.y", {}, u"x\ny", false},
      {u"x.y", {roSingleLine}, u"x\ny", true},
      {u"a b # comment", {roExtended}, u"ab", true},
      {u"^.$", {}, u"😀", true},  // a surrogate pair is one character
      {u"名称", {}, u"对象名称。", true},
      {u"^$", {}, u"", true},
  };
  for (const Case& c : cases) {
    TRegEx re(c.pattern, c.options);
    EXPECT_EQ(re.IsMatch(c.subject), c.matches) << std::string(c.pattern.begin(), c.pattern.end());
  }
}

TEST(RegEx, SubjectsWithNulsAndUnpairedSurrogates) {
  TRegEx re(u"b$");
  EXPECT_TRUE(re.IsMatch(std::u16string_view(u"a\0b", 3)));  // the whole view is the subject
  const char16_t lone[] = {u'x', 0xD800, u'b', 0};
  EXPECT_TRUE(re.IsMatch(lone));
  TRegEx any(u"^x.b$");
  EXPECT_FALSE(any.IsMatch(lone));  // an unpaired surrogate is no character
  EXPECT_THROW(TRegEx(u"\\x{d800}"), ERegularExpressionError);  // nor can a pattern name one
}

TEST(RegEx, SearchReportsWhereTheMatchLies) {
  TRegEx re(u"[0-9]+");
  const std::u16string subject = u"ab12cd345";
  TRegExMatch m;
  ASSERT_TRUE(re.Search(subject, 0, m));
  EXPECT_EQ(m.Index, 2u);
  EXPECT_EQ(m.Length, 2u);
  ASSERT_TRUE(re.Search(subject, m.Index + m.Length, m));
  EXPECT_EQ(m.Index, 6u);
  EXPECT_EQ(m.Length, 3u);
  EXPECT_FALSE(re.Search(subject, 9, m));
  EXPECT_FALSE(re.Search(subject, 100, m));  // past the end: no match, no error
}

TEST(RegEx, ErrorsCarryThePlatformMessages) {
  EXPECT_EQ(CompileError(u""), u"A regular expression specified in RegEx is required");
  EXPECT_EQ(CompileError(u"a(b"), u"Error in regular expression at offset 3: missing closing parenthesis");
  EXPECT_EQ(CompileError(u"x{2,1}"), u"Error in regular expression at offset 5: numbers out of order in {} quantifier");
  EXPECT_EQ(CompileError(u"ok"), u"(no error)");
  // A pattern whose backtracking runs away is stopped by the engine's limit.
  TRegEx runaway(u"^(a+)+$");
  EXPECT_THROW(runaway.IsMatch(std::u16string(40, u'a') + u"b"), ERegularExpressionError);
  // So is one whose backtracking positions would take gigabytes of memory.
  TRegEx hungry(u"^(a|b)*\\d");
  try {
    hungry.IsMatch(std::u16string(1 << 20, u'a'));
    ADD_FAILURE() << "no error";
  } catch (const ERegularExpressionError& e) {
    EXPECT_EQ(e.Message(), u"heap limit exceeded");
  }
}

TEST(RegEx, MovedObjectsKeepTheirPattern) {
  TRegEx first(u"^a");
  TRegEx second(std::move(first));
  EXPECT_EQ(second.Pattern(), u"^a");
  EXPECT_TRUE(second.IsMatch(u"abc"));
  TRegEx third(u"z");
  third = std::move(second);
  EXPECT_TRUE(third.IsMatch(u"a"));
  EXPECT_FALSE(third.IsMatch(u"za"));
}
