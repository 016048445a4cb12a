/*
 * Checks how JSON nodes are built from C++ values: one value at a time through the Add and Insert
 * overloads, from a text plus a kind in the constructor, and as a whole array from a braced list
 * of mixed items. Each test makes its own nodes, so the tests can run in any order. Which argument
 * types are accepted at all is settled at compile time by the static assertions, the rest at run
 * time by reading the nodes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/exceptions.h"
#include "platform/variant.h"

using namespace vozaz;
using namespace vozaz::testing;

TEST(Building, ValueOverloadsPickTheKindFromTheArgumentType) {
  Doc d = NewDoc();
  EXPECT_EQ(d->Add(u"i", 5)->DataType(), jdtInteger);
  // 2^40 has no bits in its low 32, so a pass through a 32-bit int would read back as 0.
  EXPECT_EQ(d->Add(u"l", int64_t{1} << 40)->AsInt64(), int64_t{1} << 40);
  EXPECT_EQ(d->Add(u"f", 2.5)->DataType(), jdtFloat);
  EXPECT_EQ(d->Add(u"b", true)->DataType(), jdtBoolean);
  EXPECT_EQ(d->Add(u"t", jdtString)->DataType(), jdtString);  // a kind, not a number
  EXPECT_EQ(d->AddDateTime(u"d", 44491.0)->Value(), u"2021-10-22");
  EXPECT_EQ(d->AddVariant(u"v", platform::Variant(u"x"))->AsString(), u"x");
  // The float Add stores NaN as given; the float Insert refuses it.
  TQJson* nan = d->Add(u"nan", std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(nan->AsFloat()));
  EXPECT_THROW(d->Insert(0, u"bad", std::numeric_limits<double>::quiet_NaN()), platform::Exception);
  EXPECT_EQ(d->Insert(0, u"first", 7)->AsInt64(), 7);
  EXPECT_TRUE(d->Insert(1, u"second", true)->AsBoolean());
  EXPECT_EQ(d->Items(0)->Name(), u"first");
  // A UTF-16 character is a string of one unit; bytes are numbers; other
  // character types take no value form.
  EXPECT_EQ(d->Add(u"c", u'c')->Value(), u"c");
  EXPECT_EQ(d->Add(u"c", u'e')->Value(), u"e");  // as every Add of a value: no check for the name
  EXPECT_EQ(d->Insert(0, u"ins", u'd')->DataType(), jdtString);
  // Read as a signed byte, 200 would come back as -56.
  EXPECT_EQ(d->Add(u"byte", uint8_t{200})->AsInt64(), 200);
  EXPECT_EQ(d->Add(u"small", int8_t{-5})->AsInt64(), -5);
}

// A requires expression turns a call that does not compile into false, so a refused type can be
// asserted without breaking the build.
template <class C>
concept AddsValueOf = requires(TQJson& n, C c) { n.Add(u"x", c); };
template <class C>
concept InsertsValueOf = requires(TQJson& n, C c) { n.Insert(0, u"x", c); };
static_assert(AddsValueOf<char16_t> && InsertsValueOf<char16_t> && AddsValueOf<uint8_t>);
static_assert(!AddsValueOf<char> && !InsertsValueOf<char> && !AddsValueOf<wchar_t> && !AddsValueOf<char32_t>);

TEST(Building, ConstructorInterpretsTheValueTextByKind) {
  TQJson n(u"count", u"12", jdtInteger);
  EXPECT_EQ(n.Name(), u"count");
  EXPECT_EQ(n.AsInt64(), 12);
  EXPECT_EQ(n.CommentStyle(), jcsIgnore);
  TQJson s(u"s", u"text", jdtString);
  EXPECT_EQ(s.AsString(), u"text");
}

TEST(Building, ArraysFromTaggedItems) {
  Doc d = NewDoc();
  Doc other = ObjectOf({u"moved"});
  // Fetched before the list is built, since the move leaves `other` with no child to look up.
  TQJson* n = other->Items(0);
  const std::u16string wide = u"wide";
  const platform::Variant variant(3.5);
  int local = 0;
  // A plain char is accepted as a list item, though Add refuses it as a single value.
  TQJson* a = d->Add(u"items", {1, true, u"s", nullptr, n, 'c', u'w', wide, variant, int64_t{1} << 40, &local});
  ASSERT_EQ(a->DataType(), jdtArray);
  ASSERT_EQ(a->Count(), 11);
  EXPECT_EQ(a->Items(0)->AsInt64(), 1);
  EXPECT_TRUE(a->Items(1)->AsBoolean());
  EXPECT_EQ(a->Items(2)->AsString(), u"s");
  EXPECT_EQ(a->Items(3)->AsInt64(), 0);
  EXPECT_EQ(a->Items(4), n);  // the node itself, moved in
  EXPECT_EQ(other->Count(), 0);
  EXPECT_EQ(n->Name(), u"moved");
  EXPECT_EQ(a->Items(5)->AsString(), u"c");
  EXPECT_EQ(a->Items(6)->AsString(), u"w");
  EXPECT_EQ(a->Items(7)->AsString(), u"wide");
  EXPECT_EQ(a->Items(8)->AsFloat(), 3.5L);
  EXPECT_EQ(a->Items(9)->AsInt64(), int64_t{1} << 40);
  // A pointer keeps its full width.
  EXPECT_EQ(a->Items(10)->AsInt64(), static_cast<int64_t>(reinterpret_cast<intptr_t>(&local)));
}

TEST(Building, UnsupportedItemsRaiseAndKeepWhatWasBuilt) {
  struct NotANode {
    int x = 0;
  } foreign;
  Doc d = NewDoc();
  try {
    d->Add(u"items", {1, &foreign, 2});
    FAIL();
  } catch (const platform::Exception& e) {
    // The message counts from 0: element 1 is &foreign, the second item.
    EXPECT_EQ(e.Message(), u"添加的动态数组第1个元素类型不受支持。");
  }
  ASSERT_EQ(d->Count(), 1);
  // Only the 1 ahead of the refused item is kept; the 2 behind it is not added.
  EXPECT_EQ(d->Items(0)->Count(), 1);
}
