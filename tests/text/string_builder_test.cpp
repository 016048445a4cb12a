#include "text/string_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/streams.h"
#include "platform/utf.h"
#include "platform/variant.h"
#include "text/encodings.h"

using namespace dadevar;

namespace {

int64_t Capacity(const TDAdevarCatHelperW& b) { return b.Last() - b.Start(); }

TEST(StringBuilder, StorageStartsWithTwoBlocks) {
  struct Case {
    int64_t asked;
    int64_t capacity;
  };
  for (Case c : {Case{0, 16384}, Case{100, 16384}, Case{8192, 16384}, Case{9000, 18432}, Case{10000, 20480},
                 Case{10240, 20480}}) {
    TDAdevarCatHelperW b(c.asked);
    EXPECT_EQ(Capacity(b), c.capacity) << c.asked;
    EXPECT_EQ(b.Position(), 0);
  }
  TDAdevarCatHelperW b;
  EXPECT_EQ(Capacity(b), 16384);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Value(), u"");
}

TEST(StringBuilder, GrowsByWholeBlocksAboveTheRequirement) {
  TDAdevarCatHelperW b;
  const std::u16string fill(16384, u'x');
  b.Cat(fill);
  EXPECT_EQ(Capacity(b), 16384);  // exactly the room there was
  b.Cat(u'y');
  EXPECT_EQ(Capacity(b), 24576);  // 16385 needed: the next multiple above
  EXPECT_EQ(b.Position(), 16385);
  EXPECT_EQ(b.GetChars(16384), u'y');
  EXPECT_EQ(b.GetChars(0), u'x');

  b.Reset();
  b.IncSize(24576);  // there is that much room
  EXPECT_EQ(Capacity(b), 24576);
  b.IncSize(32768);  // a multiple of the block: one block more than asked
  EXPECT_EQ(Capacity(b), 40960);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(StringBuilder, AppendingWithAndWithoutQuoter) {
  const char16_t withNul[] = {u'a', u'\0', u'b', u'\0'};
  TDAdevarCatHelperW b;
  b.Cat(withNul, 3);
  EXPECT_EQ(b.Value(), std::u16string(withNul, 3));  // the NUL is copied

  b.Reset();
  b.Cat(withNul, 3, u'"');  // quoting stops at the NUL
  EXPECT_EQ(b.Value(), u"\"a\"");

  b.Reset();
  b.Cat(u"abc", 0).Cat(u"", 0, u'\'');
  EXPECT_EQ(b.Value(), u"''");

  b.Reset();
  b.Cat(u"a'b", -1, u'\'').Cat(u' ').Cat(u"it''s", -1, u'\'').Cat(u' ').Cat(u"up to nul", -5);
  EXPECT_EQ(b.Value(), u"'a''b' 'it''''s' up to nul");

  // A quoter right after a pointer quotes the text up to its NUL; it is not
  // taken for a length (an apostrophe would be 39 units).
  const std::u16string ab = u"ab";
  b.Reset();
  b.Cat(ab.c_str(), u'\'').Cat(u"c", u'"');
  EXPECT_EQ(b.Value(), u"'ab'\"c\"");

  // A given length bounds the quoted text too: no NUL is needed after it.
  const char16_t noNul[] = {u'x', u'y'};
  b.Reset();
  b.Cat(noNul, 2, u'\'');
  EXPECT_EQ(b.Value(), u"'xy'");

  b.Reset();
  b.Cat(std::u16string(u"str")).Cat(std::u16string_view(u"view"), u'[');
  EXPECT_EQ(b.Value(), u"str[view[");
}

TEST(StringBuilder, AppendingItsOwnContentAcrossGrowth) {
  TDAdevarCatHelperW b;
  b.Cat(std::u16string(10000, u'a'));
  b.Cat(b.Start(), b.Position());  // the source moves with the storage
  EXPECT_EQ(b.Value(), std::u16string(20000, u'a'));
  b.Replicate(std::u16string_view(b.Start(), 3), 10000);
  EXPECT_EQ(b.Position(), 50000);
  EXPECT_EQ(b.GetChars(49999), u'a');
  b.Reset();
  b.Cat(u"quo'te");
  b.Cat(b.Start(), b.Position(), u'\'');
  EXPECT_EQ(b.Value(), u"quo'te'quo''te'");
}

// Text taken back off the end (or lying past it) and appended again: the
// appended copy covers its own source.
TEST(StringBuilder, AppendingTextFromWhereTheCopyGoes) {
  struct Case {
    std::u16string content;
    int64_t back, from, length;
    char16_t quoter;
    std::u16string expected;
  };
  for (const Case& c : {
           Case{u"it's", 4, 0, 4, u'\'', u"'it''s'"},
           Case{u"xit's", 4, 1, 4, u'\'', u"x'it''s'"},
           Case{u"abc", 3, 0, 3, u'\'', u"'abc'"},
           Case{u"abc", 2, 0, 3, u'\'', u"a'abc'"},  // the source runs on past the write position
       }) {
    TDAdevarCatHelperW b;
    b.Cat(c.content).Back(c.back);
    b.Cat(b.Start() + c.from, c.length, c.quoter);
    EXPECT_EQ(b.Value(), c.expected) << platform::Utf16ToUtf8(c.content) << ", back " << c.back;
  }

  TDAdevarCatHelperW b;
  b.Cat(std::u16string(16380, u'a')).Cat(u"'x'").Back(3);
  b.Cat(b.Current(), 3, u'\'');  // needs more room than there is: grows first
  EXPECT_EQ(b.Position(), 16387);
  EXPECT_EQ(b.Value().substr(16380), u"'''x'''");

  b.Reset();
  b.Cat(u"xxabc").Back(5);
  b.Replicate(std::u16string_view(b.Start() + 2, 3), 3);
  EXPECT_EQ(b.Value(), u"abcabcabc");
  b.Reset();
  b.Cat(u"abc").Back(1);
  b.Replicate(std::u16string_view(b.Start(), 3), 2);
  EXPECT_EQ(b.Value(), u"ababcabc");

  // Nothing terminates the content: measured in a full storage, the text
  // ends with the storage.
  TDAdevarCatHelperW full;
  full.Cat(std::u16string(16384, u'a'));
  full.Cat(full.Start());
  EXPECT_EQ(full.Position(), 32768);
  EXPECT_EQ(full.Value().find_first_not_of(u'a'), std::u16string::npos);
}

TEST(StringBuilder, AbsentTextIsEmpty) {
  TDAdevarCatHelperW b;
  b.Cat(static_cast<const char16_t*>(nullptr), 0).Cat(static_cast<const char16_t*>(nullptr), 5);
  b.Cat(std::u16string_view{}).Cat(static_cast<const char16_t*>(nullptr)).Cat(nullptr);
  EXPECT_TRUE(b.Value().empty());
  b.Cat(static_cast<const char16_t*>(nullptr), 0, u'\'').Cat(static_cast<const char16_t*>(nullptr), u'"');
  b.Cat(std::u16string_view{}, u'[');
  EXPECT_EQ(b.Value(), u"''\"\"[[");
}

// Characters whose encoding is unknown are refused rather than appended as numbers.
template <class T>
concept Appendable = requires(TDAdevarCatHelperW& b, T v) { b.Cat(v); };
static_assert(!Appendable<char> && !Appendable<char8_t> && !Appendable<wchar_t>);

TEST(StringBuilder, IntegersFloatsAndCodePointsOfEveryType) {
  TDAdevarCatHelperW b;
  b.Cat(-1234567890123LL).Cat(u' ').Cat(short{-7}).Cat(u' ').Cat(int8_t{-8}).Cat(u' ').Cat(1ULL << 63);
  EXPECT_EQ(b.Value(), u"-1234567890123 -7 -8 9223372036854775808");

  for (platform::Extended v : {1.0L / 3, 1e4000L, -2.5L}) {  // 1e4000 is far beyond double
    b.Reset();
    b.Cat(v);
    EXPECT_EQ(b.Value(), platform::FloatToStr(v));
  }

  b.Reset();
  b.Cat(U'A').Cat(U'\u00e9').Cat(U'\U0001F600').Cat(char32_t{0xDC00}).Cat(char32_t{0x110000});
  EXPECT_EQ(b.Value(), u"A\u00e9\U0001F600\xDC00\xFFFD");
}

// Negative moves do not move; a negative size request is a total capacity.
TEST(StringBuilder, NegativeMovesAndSizeRequests) {
  TDAdevarCatHelperW b;
  b.Cat(u"abc").Back(-2).Back(INT64_MIN);
  EXPECT_EQ(b.Value(), u"abc");
  EXPECT_THROW(b.IncSize(INT64_MIN), std::bad_alloc);
  b.IncSize(-10000);
  EXPECT_EQ(Capacity(b), 16384);
  b.IncSize(-100000);
  EXPECT_EQ(Capacity(b), 106496);
  EXPECT_EQ(b.Value(), u"abc");
}

TEST(StringBuilder, ValuesAsText) {
  TDAdevarCatHelperW b;
  b.Cat(int64_t{-9223372036854775807 - 1}).Cat(u' ').Cat(0).Cat(u' ').Cat(42);
  EXPECT_EQ(b.Value(), u"-9223372036854775808 0 42");
  b.Reset();
  b.Cat(5u).Cat(u' ').Cat(size_t{1} << 40).Cat(u' ').Cat(uint64_t{18446744073709551615u}).Cat(u' ').Cat(uint8_t{7});
  EXPECT_EQ(b.Value(), u"5 1099511627776 18446744073709551615 7");

  b.Reset();
  b.Cat(0.1 + 0.2).Cat(u' ').Cat(1e20).Cat(u' ').Cat(-2.5).Cat(u' ').Cat(true).Cat(u' ').Cat(false);
  EXPECT_EQ(b.Value(), u"0.3 1E20 -2.5 True False");

  b.Reset();
  b.Cat(platform::Currency{-15000}).Cat(u' ').Cat(platform::Currency{12345678});
  EXPECT_EQ(b.Value(), u"-1.5 1234.5678");

  const platform::TGUID guid{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  b.Reset();
  b.Cat(guid);
  EXPECT_EQ(b.Value(), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");

  b.Reset();
  b.Cat(platform::Variant(int64_t{7})).Cat(platform::Variant(u"v'ar")).Cat(platform::Variant());
  EXPECT_EQ(b.Value(), u"7v'ar");
}

TEST(StringBuilder, FloatsFollowTheDecimalSeparator) {
  const platform::TFormatSettings saved = platform::FormatSettings;
  platform::FormatSettings.DecimalSeparator = u',';
  TDAdevarCatHelperW b;
  b.Cat(1.25).Cat(u' ').Cat(platform::Currency{5});
  platform::FormatSettings = saved;
  EXPECT_EQ(b.Value(), u"1,25 0,0005");
}

TEST(StringBuilder, ReplicateBackAndPosition) {
  TDAdevarCatHelperW b;
  b.Replicate(u"ab", 0).Replicate(u"ab", -1);
  EXPECT_TRUE(b.IsEmpty());
  b.Replicate(u"ab", 3);
  EXPECT_EQ(b.Value(), u"ababab");
  b.Back(0);
  EXPECT_EQ(b.Position(), 6);
  b.Back(2);
  EXPECT_EQ(b.Value(), u"abab");
  b.Back(100);
  EXPECT_TRUE(b.IsEmpty());

  b.Cat(u"abc");
  b.SetPosition(1);
  EXPECT_EQ(b.Value(), u"a");
  b.SetPosition(3);  // forward again: the old content is still there
  EXPECT_EQ(b.Value(), u"abc");
  b.SetPosition(-4);
  EXPECT_EQ(b.Position(), 0);

  b.SetPosition(20000);  // beyond the storage: grown, zeros exposed
  EXPECT_EQ(Capacity(b), 24576);
  EXPECT_EQ(b.GetChars(19999), u'\0');
  EXPECT_EQ(b.GetChars(0), u'a');
}

TEST(StringBuilder, CurrentIsClampedToTheStorage) {
  TDAdevarCatHelperW b;
  b.Cat(u"abcdef");
  b.SetCurrent(b.Start() + 2);
  EXPECT_EQ(b.Value(), u"ab");
  b.SetCurrent(b.Start() - 1);
  EXPECT_EQ(b.Current(), b.Start());
  b.SetCurrent(b.Last() + 1);
  EXPECT_EQ(b.Current(), b.Last());
  EXPECT_EQ(b.Position(), 16384);
  b.Cat(u'z');  // a full storage grows on the next unit
  EXPECT_EQ(b.Position(), 16385);
}

TEST(StringBuilder, BackIfRemovesListedCharactersAndWholePairs) {
  TDAdevarCatHelperW b;
  b.BackIf(u", ");
  EXPECT_TRUE(b.IsEmpty());

  b.Cat(u"a,b, ,, ");
  b.BackIf(u", ");
  EXPECT_EQ(b.Value(), u"a,b");

  b.Reset();
  b.Cat(u"x\U0001F600\U0001F600");
  b.BackIf(u"\xD83D");  // half of the pair does not match the pair
  EXPECT_EQ(b.Position(), 5);
  b.BackIf(u"\U0001F600,");
  EXPECT_EQ(b.Value(), u"x");

  // A lone surrogate is a character of its own, whatever the storage holds after it.
  b.Reset();
  b.Cat(u"y\xDE00\xD83D");
  b.BackIf(u"\xD83D");
  EXPECT_EQ(b.Value(), u"y\xDE00");
  b.BackIf(u"\xDE00");
  EXPECT_EQ(b.Value(), u"y");
}

TEST(StringBuilder, TrimRightDropsAllTrailingWhiteSpace) {
  TDAdevarCatHelperW b;
  b.TrimRight();
  EXPECT_TRUE(b.IsEmpty());
  b.Cat(u" ab \t\r\n\u00a0\u3000");
  b.TrimRight();
  EXPECT_EQ(b.Value(), u" ab");
  b.Reset();
  b.Cat(u" \t ");
  b.TrimRight();  // the first unit too
  EXPECT_TRUE(b.IsEmpty());
}

TEST(StringBuilder, EndWith) {
  TDAdevarCatHelperW b;
  EXPECT_TRUE(b.EndWith(u"", false));
  EXPECT_FALSE(b.EndWith(u"a", false));
  b.Cat(u"xyABC\u00c9");
  EXPECT_TRUE(b.EndWith(u"", true));
  EXPECT_TRUE(b.EndWith(u"ABC\u00c9", false));
  EXPECT_FALSE(b.EndWith(u"abc\u00c9", false));
  EXPECT_TRUE(b.EndWith(u"abc\u00c9", true));
  EXPECT_FALSE(b.EndWith(u"abc\u00e9", true));  // only ASCII letters fold
  EXPECT_FALSE(b.EndWith(u"0xyABC\u00c9", false));
}

TEST(StringBuilder, LoadingReplacesTheContent) {
  platform::TMemoryStream stream;
  stream.WriteBuffer("skip", 4);
  SaveUtf16BeText(stream, u"be text \u4e2d", true);
  stream.SetPosition(4);
  TDAdevarCatHelperW b;
  b.Cat(u"old");
  b.LoadFromStream(stream);
  EXPECT_EQ(b.Value(), u"be text \u4e2d");

  const std::u16string name = platform::Utf8ToUtf16(std::string(VOZAZ_TEST_OUTPUT_DIR) + "/string_builder_test.txt");
  {
    platform::TFileStream file(name, platform::fmCreate);
    file.WriteBuffer("plain \xc3\xa9", 8);
  }
  b.LoadFromFile(name);
  EXPECT_EQ(b.Value(), u"plain \u00e9");

  EXPECT_THROW(b.LoadFromFile(name + u".missing"), platform::EFOpenError);
  EXPECT_TRUE(b.IsEmpty());  // reset before the failed read
}

}  // namespace

TEST(StringBuilderNumbers, IntegersOfEveryLength) {
  for (int64_t v : {int64_t{0}, int64_t{7}, int64_t{-7}, int64_t{10}, int64_t{99}, int64_t{100}, int64_t{-101},
                    int64_t{123456789}, int64_t{9223372036854775807}, int64_t{-9223372036854775807 - 1}}) {
    dadevar::TDAdevarCatHelperW b;
    b.Cat(v);
    const std::string expected = std::to_string(v);
    EXPECT_EQ(b.Value(), std::u16string(expected.begin(), expected.end()));
  }
}
