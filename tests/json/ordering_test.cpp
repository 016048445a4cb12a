#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "json/vozaz.h"
#include "json/zuruzoz.h"
#include "platform/exceptions.h"
#include "query_test_support.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

struct SortCase {
  const char16_t* input;
  bool byName;
  bool nest;
  TQJsonDataType byType;
  const char16_t* expected;
};

// The letter of a node's name only: ties between equal letters.
int CompareLetters(void* Item1, void* Item2) {
  return static_cast<TQJson*>(Item1)->Name().compare(0, 1, static_cast<TQJson*>(Item2)->Name(), 0, 1);
}

struct LetterComparer {
  int calls = 0;
  int Compare(void* Item1, void* Item2) {
    ++calls;
    return CompareLetters(Item1, Item2);
  }
};

std::unique_ptr<TQJson> LetterDoc() {
  auto d = Parsed(u"{}");
  d->Add(u"b1", 1);
  d->Add(u"a2", 2);
  d->Add(u"b3", 3);
  d->Add(u"a4", 4);
  return d;
}

}  // namespace

TEST(Ordering, SortByBuiltInComparisons) {
  const SortCase cases[] = {
      // The kind is detected: null, Boolean, integer, date-time, float rise
      // in that order, and one string makes the level a string level.
      {u"[3,null,1]", false, false, jdtUnknown, u"[null,1,3]"},
      {u"[\"b\",1,\"a\"]", false, false, jdtUnknown, u"[1,\"a\",\"b\"]"},
      {u"[2,10,1]", false, false, jdtUnknown, u"[1,2,10]"},
      {u"[2,10,1]", false, false, jdtString, u"[1,10,2]"},
      {u"[true,false,null]", false, false, jdtUnknown, u"[null,false,true]"},
      {u"[2.5,1]", false, false, jdtUnknown, u"[2.5,1]"},  // a decimal first: no comparison
      {u"[{},3,1]", false, false, jdtUnknown, u"[{},3,1]"},  // no comparison for an object first
      {u"[{},3,\"a\"]", false, false, jdtUnknown, u"[3,\"a\",{}]"},  // a string after it sorts all as texts
      {u"{\"b\":1,\"A\":2,\"a\":3}", true, false, jdtUnknown, u"{\"A\":2,\"a\":3,\"b\":1}"},
      // All names are empty in an array, so all children tie and move.
      {u"[1,2]", true, false, jdtUnknown, u"[2,1]"},
      {u"[1,2,3]", true, false, jdtUnknown, u"[3,2,1]"},
      {u"[1,2,3,4]", true, false, jdtUnknown, u"[3,4,1,2]"},
      // Nested levels: arrays are not entered by name; a level of containers
      // only keeps its order and each child chooses its own comparison; a
      // comparison chosen above serves every level below.
      {u"{\"y\":{\"d\":1,\"c\":2},\"x\":[3,1,2]}", true, true, jdtUnknown, u"{\"x\":[3,1,2],\"y\":{\"c\":2,\"d\":1}}"},
      {u"{\"a\":[3,1,2],\"b\":[\"z\",\"x\"]}", false, true, jdtUnknown, u"{\"a\":[1,2,3],\"b\":[\"x\",\"z\"]}"},
      {u"[\"b\",\"a\",[2,10,1]]", false, true, jdtUnknown, u"[[1,10,2],\"a\",\"b\"]"},
      {u"{\"y\":{\"d\":1,\"c\":2}}", true, false, jdtUnknown, u"{\"y\":{\"d\":1,\"c\":2}}"},
      {u"[]", false, true, jdtUnknown, u"[]"},
  };
  for (const auto& c : cases) {
    auto d = Parsed(c.input);
    d->Sort(c.byName, c.nest, c.byType);
    EXPECT_EQ(Compact(d.get()), c.expected) << ::testing::PrintToString(std::u16string(c.input));
  }
}

TEST(Ordering, SortFloatsDateTimesAndCaseFolding) {
  auto floats = Parsed(u"[]");
  for (double v : {2.5, 1.0, 1.0 + 1e-18, -0.5}) floats->Add(u"", v);
  floats->Insert(2, u"", jdtNull);
  floats->Items(1)->SetAsInt64(1);
  floats->Sort(false, false, jdtUnknown);
  EXPECT_EQ(Compact(floats.get()), u"[null,-0.5,1,1,2.5]");

  auto d = Parsed(u"[]");
  d->AddDateTime(u"", TDateTime(45000.75));
  d->AddDateTime(u"", TDateTime(45000.25));
  d->Add(u"", jdtNull);
  d->Sort(false, false, jdtUnknown);
  EXPECT_EQ(d->Items(0)->DataType(), jdtNull);
  EXPECT_DOUBLE_EQ(d->Items(1)->AsDateTime(), 45000.25);

  // Names fold case when the nodes ignore case: "b" then sorts after "A".
  auto names = Parsed(u"{\"b\":1,\"A\":2}");
  names->SetIgnoreCase(true);
  names->Sort(true, false, jdtUnknown);
  EXPECT_EQ(Compact(names.get()), u"{\"A\":2,\"b\":1}");
  auto values = Parsed(u"[\"b\",\"A\",\"c\"]");
  values->Sort(false, false, jdtUnknown);
  EXPECT_EQ(Compact(values.get()), u"[\"A\",\"b\",\"c\"]");
  values->SetIgnoreCase(true);
  values->Items(0)->SetAsString(u"a");
  values->Sort(false, false, jdtUnknown);
  EXPECT_EQ(Compact(values.get()), u"[\"a\",\"b\",\"c\"]");
}

TEST(Ordering, CallerComparerInEveryFormDecidesAndIsNotStable) {
  const std::u16string expected = u"{\"a4\":4,\"a2\":2,\"b1\":1,\"b3\":3}";
  auto byFunction = LetterDoc();
  byFunction->Sort(false, false, jdtUnknown, &CompareLetters);
  EXPECT_EQ(Compact(byFunction.get()), expected);

  LetterComparer comparer;
  auto byEvent = LetterDoc();
  byEvent->Sort(true, false, jdtInteger, TListSortCompareEvent(&comparer, &LetterComparer::Compare));
  EXPECT_EQ(Compact(byEvent.get()), expected);
  EXPECT_GT(comparer.calls, 0);

  int calls = 0;
  auto byClosure = LetterDoc();
  byClosure->Sort(false, false, jdtUnknown, [&calls](void* a, void* b) {
    ++calls;
    return CompareLetters(a, b);
  });
  EXPECT_EQ(Compact(byClosure.get()), expected);
  EXPECT_EQ(calls, comparer.calls);

  // The comparer serves the nested levels; an array is entered unless by name.
  auto nested = Parsed(u"[[\"b1\",\"a2\"],{\"b\":2,\"a\":1}]");
  auto byValueText = [](void* a, void* b) {
    return static_cast<TQJson*>(a)->AsString().compare(static_cast<TQJson*>(b)->AsString());
  };
  nested->Sort(true, true, jdtUnknown, byValueText);
  EXPECT_EQ(Compact(nested.get()), u"[[\"b1\",\"a2\"],{\"a\":1,\"b\":2}]");
  nested->Sort(false, true, jdtUnknown, byValueText);
  EXPECT_EQ(Compact(nested.get()), u"[[\"a2\",\"b1\"],{\"a\":1,\"b\":2}]");
}

TEST(Ordering, LargeSortsAgreeWithTheStandardSort) {
  std::mt19937 random(7);
  for (int n : {2, 3, 17, 1000, 20000}) {
    std::vector<int> values(n);
    for (int& v : values) v = static_cast<int>(random() % 500) - 250;
    if (n == 20000) std::sort(values.begin(), values.end());  // already in order
    auto d = Parsed(u"[]");
    for (int v : values) d->Add(u"", v);
    TQJson* first = d->Items(0);
    d->Sort(false, false, jdtUnknown);
    std::sort(values.begin(), values.end());
    ASSERT_EQ(d->Count(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(d->Items(i)->AsInt64(), values[i]) << n << " at " << i;
    // Nodes only move: the same node objects are still the children.
    EXPECT_NE(std::ranges::find(*d, first), d->end());
    EXPECT_EQ(first->Parent(), d.get());
  }
}

// Inputs on which the middle pivot keeps cutting off a few children (two
// sorted runs one after the other, values rising then falling) still take
// n log n comparisons, not n squared, and come out sorted.
TEST(Ordering, PoorPivotsDoNotMakeTheSortQuadratic) {
  constexpr int n = 20000;
  for (int shape = 0; shape < 2; ++shape) {
    std::vector<int> values(n);
    for (int i = 0; i < n; ++i) values[i] = shape == 0 ? i % (n / 2) : (i < n / 2 ? i : n - i);
    auto d = Parsed(u"[]");
    for (int v : values) d->Add(u"", v);
    int64_t comparisons = 0;
    d->Sort(false, false, jdtUnknown, [&comparisons](void* A, void* B) {
      ++comparisons;
      const int64_t a = static_cast<TQJson*>(A)->AsInt64(), b = static_cast<TQJson*>(B)->AsInt64();
      return a < b ? -1 : (a > b ? 1 : 0);
    });
    std::sort(values.begin(), values.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(d->Items(i)->AsInt64(), values[i]) << shape << " at " << i;
    EXPECT_LT(comparisons, 200LL * n) << shape;  // n squared / 4 before: 100 million
  }
}

TEST(Ordering, SortFailuresRaiseAndKeepEveryChild) {
  // An integer level holding a container: the object cannot be read as a number.
  auto mixed = Parsed(u"[3,{},1,2]");
  EXPECT_THROW(mixed->Sort(false, false, jdtInteger), platform::Exception);
  EXPECT_EQ(mixed->Count(), 4);

  // A comparer that finds nothing equal drives the scans past the end.
  auto d = Parsed(u"[1,2,3,4,5]");
  EXPECT_THROW(d->Sort(false, false, jdtUnknown, [](void*, void*) { return -1; }),
               platform::EArgumentOutOfRangeException);
  EXPECT_EQ(d->Count(), 5);
  EXPECT_THROW(d->Sort(false, false, jdtUnknown, [](void*, void*) { return 1; }),
               platform::EArgumentOutOfRangeException);

  // A comparer's own error passes through.
  EXPECT_THROW(d->Sort(false, false, jdtUnknown,
                       [](void*, void*) -> int { throw platform::Exception(u"comparer"); }),
               platform::Exception);
  int sum = 0;
  for (TQJson* c : *d) sum += c->AsInteger();
  EXPECT_EQ(sum, 15);
}

TEST(Ordering, RevertAndExchange) {
  struct Case {
    const char16_t* input;
    bool nest;
    const char16_t* expected;
  } cases[] = {
      {u"[1,2,3,4,5]", false, u"[5,4,3,2,1]"},
      {u"[[1,2],[3,4]]", true, u"[[4,3],[2,1]]"},
      {u"[[1,2],[3,4]]", false, u"[[3,4],[1,2]]"},
      {u"{\"a\":[1,2]}", true, u"{\"a\":[2,1]}"},
      {u"[]", true, u"[]"},
  };
  for (const auto& c : cases) {
    auto d = Parsed(c.input);
    d->RevertOrder(c.nest);
    EXPECT_EQ(Compact(d.get()), c.expected) << ::testing::PrintToString(std::u16string(c.input));
  }

  auto d = Parsed(u"[\"x\",\"y\",\"z\"]");
  d->ExchangeOrder(0, 2);
  EXPECT_EQ(Compact(d.get()), u"[\"z\",\"y\",\"x\"]");
  d->ExchangeOrder(1, 1);
  EXPECT_EQ(Compact(d.get()), u"[\"z\",\"y\",\"x\"]");
  EXPECT_EQ(d->Items(0)->ItemIndex(), 0);
  EXPECT_THROW(d->ExchangeOrder(0, 3), platform::EArgumentOutOfRangeException);
  EXPECT_THROW(d->ExchangeOrder(-1, 0), platform::EArgumentOutOfRangeException);
  auto value = Parsed(u"1");
  EXPECT_THROW(value->ExchangeOrder(0, 0), platform::EArgumentOutOfRangeException);
  value->RevertOrder(true);
  value->Sort(true, true, jdtUnknown);
  EXPECT_EQ(Compact(value.get()), u"1");
}

TEST(Ordering, ReadyMadeComparisons) {
  zuruzoz::TDUZUdavovoz& c = *zuruzoz::DefaultComparor;
  EXPECT_EQ(c.IntComp(c.Int2Pointer(5), c.Int2Pointer(-3)), 1);
  EXPECT_EQ(c.IntComp(c.Int2Pointer(-3), c.Int2Pointer(5)), -1);
  EXPECT_EQ(c.Pointer2Int(c.Int2Pointer(-3)), -3);

  int64_t big = int64_t{1} << 40, small = -(int64_t{1} << 40);
  EXPECT_EQ(c.Int64Comp(&big, &small), 1);
  EXPECT_EQ(c.Int64Comp(&small, &big), -1);
  EXPECT_EQ(c.Int64Comp(&big, &big), 0);

  double one = 1, two = 2, nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(c.FloatComp(&one, &two), -1);
  EXPECT_EQ(c.FloatComp(&two, &one), 1);
  EXPECT_EQ(c.FloatComp(&one, &one), 0);
  EXPECT_EQ(c.FloatComp(&nan, &one), -1);
  EXPECT_EQ(c.FloatComp(&one, &nan), -1);
  float f1 = 1.0f, f2 = 1.0000001f, fnan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(c.SingleComp(&f2, &f1), 1);  // exact: no tolerance
  EXPECT_EQ(c.SingleComp(&f1, &fnan), -1);

  std::u16string a = u"a", cc = u"c", upper = u"A";
  EXPECT_EQ(c.DAdevarWComp(&a, &cc), -2);
  EXPECT_EQ(c.DAdevarWComp(&upper, &a), u'A' - u'a');
  EXPECT_EQ(c.DAdevarWCompI(&upper, &a), 0);

  // The methods bind as method-pointer comparers.
  TListSortCompareEvent bound(zuruzoz::DefaultComparor, &zuruzoz::TDUZUdavovoz::IntComp);
  EXPECT_EQ(bound(c.Int2Pointer(1), c.Int2Pointer(2)), -1);
}
