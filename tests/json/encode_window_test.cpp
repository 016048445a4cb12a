// Encode writes through a small builder whose text moves to the result as it
// fills: texts of every length across many fillings, values longer than the
// builder, and the things the writer takes back (a list's last comma, the
// blanks after a comment) must come out as if written in one piece.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/bcd.h"
#include "platform/format.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

using Settings = TJsonEncodeSettings;

// A string of `length` units; every 97th unit is a quote, written escaped.
std::u16string Filler(size_t length, char16_t letter) {
  std::u16string s(length, letter);
  for (size_t i = 96; i < length; i += 97) s[i] = u'"';
  return s;
}

std::u16string Escaped(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s) {
    if (c == u'"') out += u'\\';
    out += c;
  }
  return out;
}

}  // namespace

// The array grows a string at a time, of lengths from one unit to many times
// the builder, and is encoded after each: every text length up to ~300k
// units, with the builder's fillings falling anywhere in strings, escapes and
// numbers.
TEST(EncodeWindow, TextsOfEveryLengthComeOutWhole) {
  std::mt19937 random(20261216);
  Doc d = NewDoc();
  d->SetDataType(jdtArray);
  std::u16string expected = u"[";
  for (int i = 0; i < 200; ++i) {
    const size_t length = i % 40 == 39 ? 20000 + random() % 30000 : random() % 2000;
    const std::u16string s = Filler(length, static_cast<char16_t>(u'a' + i % 26));
    d->Add()->SetAsString(s);
    d->Add()->SetAsInteger(i);
    expected += u"\"" + Escaped(s) + u"\"," + platform::IntToStr(i) + u",";
    std::u16string text = expected;
    text.back() = u']';
    ASSERT_EQ(d->Encode({}), text) << i;
  }
  // Room made for the long text is not kept by a short one after it.
  Doc small = NewDoc();
  small->Add(u"a", 1);
  const std::u16string smallText = small->Encode({});
  EXPECT_EQ(smallText, u"{\"a\":1}");
  EXPECT_LT(smallText.capacity(), 64u);
  // One value of over a million units grows the builder, which is then let
  // go; the calls after it start afresh.
  Doc huge = NewDoc();
  const std::u16string s = Filler(1200000, u'h');
  huge->Add(u"s")->SetAsString(s);
  const std::u16string hugeText = u"{\"s\":\"" + Escaped(s) + u"\"}";
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(huge->Encode({}), hugeText);
    EXPECT_EQ(small->Encode({}), smallText);
  }
}

// A document of many copies of a small tree with comments of both places,
// left-out children and nested containers: its text is the copies' own texts
// joined, compact and (with an empty indent, so that depth does not show)
// formatted.
TEST(EncodeWindow, CommentsAndLeftOutChildrenAcrossFillings) {
  const auto addSample = [](TQJson* parent, int i) {
    TQJson* o = parent->Add();
    o->SetDataType(jdtObject);
    o->SetComment(u"copy " + platform::IntToStr(i) + u"\r\nsecond line");
    o->SetCommentStyle(i % 2 ? jcsBeforeName : jcsAfterValue);
    o->Add(u"gone")->SetDataType(jdtNull);
    TQJson* a = o->Add(u"list", jdtArray);
    a->Add()->SetAsInteger(i);
    a->Add()->SetDataType(jdtNull);
    a->Add()->SetAsBcd(platform::StrToBcd(u"-12.5"));
    TQJson* last = o->Add(u"last");
    last->SetAsString(Filler(static_cast<size_t>(i % 300), u'x'));
    last->SetComment(u"after");
    last->SetCommentStyle(jcsAfterValue);
  };
  Doc d = NewDoc();
  d->SetDataType(jdtArray);
  Doc one = NewDoc();
  one->SetDataType(jdtArray);
  for (int i = 0; i < 3000; ++i) addSample(d.get(), i);
  for (Settings s : {Settings{jesWithComment, jesIgnoreNull}, Settings{jesWithComment, jesIgnoreNull, jesDoFormat}}) {
    const bool format = s.Contains(jesDoFormat);
    std::u16string expected = u"[";
    for (int i = 0; i < 3000; ++i) {
      addSample(one.get(), i);
      expected += (i ? u"," : u"") + std::u16string(format ? u"\r\n" : u"") + one->Items(0)->Encode(s, u"");
      one->Clear();
    }
    expected += format ? u"\r\n]" : u"]";
    EXPECT_EQ(d->Encode(s, u""), expected) << format;
  }
}
