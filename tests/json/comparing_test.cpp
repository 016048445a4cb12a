#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "json/vozaz.h"
#include "query_test_support.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

struct TextCase {
  const char16_t* left;
  const char16_t* right;
  const char16_t* expected;  // empty: a result without children
};

std::u16string ResultText(const TQJson* AResult) {
  return AResult->Count() == 0 ? std::u16string() : Compact(AResult);
}

std::u16string Printable(const char16_t* AText) { return AText; }

}  // namespace

TEST(Comparing, EqualsComparesKindsValuesAndOrderButNotNames) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    bool equal;
  } cases[] = {
      {u"{\"a\":1}", u"{\"b\":1}", true},
      {u"[1,2]", u"[2,1]", false},
      {u"{\"a\":1,\"b\":2}", u"{\"b\":2,\"a\":1}", false},
      {u"{}", u"[]", false},
      {u"[]", u"[]", true},
      {u"[1,[2,{\"k\":\"v\"}]]", u"[1,[2,{\"k\":\"v\"}]]", true},
      {u"[1,[2,{\"k\":\"v\"}]]", u"[1,[2,{\"k\":\"w\"}]]", false},
      {u"[1,2]", u"[1,2,3]", false},
      {u"null", u"null", true},
      {u"\"abc\"", u"\"ABC\"", false},
      {u"2.5", u"2.5", true},
      {u"2.5", u"2.50", false},  // decimals compare their stored digits and places
      {u"true", u"1", false},
  };
  for (const auto& c : cases) {
    auto l = Parsed(c.left), r = Parsed(c.right);
    EXPECT_EQ(l->Equals(r.get()), c.equal) << ::testing::PrintToString(Printable(c.left));
    EXPECT_EQ(r->Equals(l.get()), c.equal) << ::testing::PrintToString(Printable(c.right));
  }

  // No conversion and no tolerance: 1 and 1.0 are different kinds, 0.0 and
  // -0.0 different bits; texts are case-sensitive even when names are not.
  auto d = Parsed(u"[]");
  d->SetIgnoreCase(true);
  TQJson* one = d->Add(u"", 1);
  TQJson* oneFloat = d->Add(u"", 1.0);
  TQJson* zero = d->Add(u"", 0.0);
  TQJson* minusZero = d->Add(u"", -0.0);
  TQJson* lower = d->Items(d->Add(u"", std::u16string_view(u"abc"), jdtString));
  TQJson* upper = d->Items(d->Add(u"", std::u16string_view(u"ABC"), jdtString));
  EXPECT_FALSE(one->Equals(oneFloat));
  EXPECT_FALSE(zero->Equals(minusZero));
  EXPECT_TRUE(zero->Equals(zero));
  EXPECT_FALSE(lower->Equals(upper));
  EXPECT_FALSE(d->Equals(nullptr));
}

TEST(Comparing, DiffListsDifferingChildrenFromBothSides) {
  const TextCase cases[] = {
      {u"{\"x\":1,\"y\":2}", u"{\"x\":1,\"y\":3,\"z\":4}",
       u"{\"y\":{\"Value1\":2,\"Value2\":3},\"y\":{\"Value1\":3,\"Value2\":2},\"z\":4}"},
      {u"{\"a\":[1,{\"b\":2}]}", u"{\"a\":[1,{\"b\":2}]}", u""},  // equal: no children
      // Array elements have empty names: each meets the other's first element.
      {u"[1,2]", u"[1,3]", u"{\"\":{\"Value1\":2,\"Value2\":1},\"\":{\"Value1\":3,\"Value2\":1}}"},
      // A deep difference is reported as the whole differing child.
      {u"{\"a\":{\"b\":{\"c\":1}}}", u"{\"a\":{\"b\":{\"c\":2}}}",
       u"{\"a\":{\"Value1\":{\"b\":{\"c\":1}},\"Value2\":{\"b\":{\"c\":2}}},"
       u"\"a\":{\"Value1\":{\"b\":{\"c\":2}},\"Value2\":{\"b\":{\"c\":1}}}}"},
  };
  for (const auto& c : cases) {
    auto l = Parsed(c.left), r = Parsed(c.right);
    std::unique_ptr<TQJson> diff(l->Diff(r.get()));
    EXPECT_EQ(ResultText(diff.get()), c.expected) << ::testing::PrintToString(Printable(c.left));
    EXPECT_EQ(diff->Parent(), nullptr);
    EXPECT_EQ(Compact(l.get()), c.left);
    EXPECT_EQ(Compact(r.get()), c.right);
  }

  // Different kinds: a copy of each node under its own name; both stay put.
  auto doc = Parsed(u"{\"p\":{\"a\":1},\"q\":[1]}");
  TQJson* p = doc->Items(0);
  TQJson* q = doc->Items(1);
  std::unique_ptr<TQJson> diff(p->Diff(q));
  EXPECT_EQ(Compact(diff.get()), u"{\"p\":{\"a\":1},\"q\":[1]}");
  EXPECT_NE(diff->Items(0), p);
  EXPECT_EQ(p->Parent(), doc.get());
  EXPECT_EQ(q->Parent(), doc.get());
  EXPECT_EQ(Compact(doc.get()), u"{\"p\":{\"a\":1},\"q\":[1]}");

  // Two values: equal ones make no entry, differing ones are reported whole.
  auto one = Parsed(u"1");
  std::unique_ptr<TQJson> none(one->Diff(Parsed(u"1").get()));
  EXPECT_EQ(none->Count(), 0);
  auto two = Parsed(u"2");
  one->SetName(u"p");
  two->SetName(u"q");
  std::unique_ptr<TQJson> values(one->Diff(two.get()));
  EXPECT_EQ(Compact(values.get()), u"{\"p\":1,\"q\":2}");
}

TEST(Comparing, IntersectKeepsWhatBothHold) {
  const TextCase cases[] = {
      {u"{\"a\":1,\"b\":2,\"c\":{\"d\":1,\"e\":2}}", u"{\"a\":1,\"b\":3,\"c\":{\"d\":1}}", u"{\"a\":1,\"c\":{\"d\":1}}"},
      {u"{\"c\":{\"d\":1}}", u"{\"c\":{\"e\":2}}", u""},  // the empty nested intersection is dropped
      {u"{\"a\":1}", u"[1]", u""},
      {u"1", u"1", u""},
      {u"{\"a\":1,\"b\":\"x\"}", u"{\"a\":\"1\",\"b\":\"x\"}", u"{\"b\":\"x\"}"},  // kinds must agree
      // Arrays: elements meet every element of the other; the result is an object.
      {u"[1,2,[5,6]]", u"[2,3,[6]]", u"{\"\":2,\"\":{\"\":6}}"},
  };
  for (const auto& c : cases) {
    auto l = Parsed(c.left), r = Parsed(c.right);
    std::unique_ptr<TQJson> common(l->Intersect(r.get()));
    EXPECT_EQ(ResultText(common.get()), c.expected) << ::testing::PrintToString(Printable(c.left));
    EXPECT_EQ(Compact(l.get()), c.left);
    EXPECT_EQ(Compact(r.get()), c.right);
  }
}

TEST(Comparing, MergeByEachMethod) {
  struct Case {
    const char16_t* target;
    const char16_t* source;
    TQJsonMergeMethod method;
    const char16_t* expected;
  } cases[] = {
      {u"{\"a\":1,\"b\":{\"x\":1}}", u"{\"a\":2,\"b\":{\"y\":2},\"c\":3}", jmmIgnore,
       u"{\"a\":1,\"b\":{\"x\":1,\"y\":2},\"c\":3}"},
      {u"{\"a\":1,\"b\":{\"x\":1}}", u"{\"a\":2,\"b\":{\"y\":2},\"c\":3}", jmmReplace,
       u"{\"a\":2,\"b\":{\"x\":1,\"y\":2},\"c\":3}"},
      {u"{\"a\":1,\"b\":{\"x\":1}}", u"{\"a\":2,\"b\":{\"y\":2},\"c\":3}", jmmAsSource,
       u"{\"a\":2,\"b\":{\"y\":2},\"c\":3}"},
      {u"{\"a\":1,\"b\":{\"x\":1}}", u"{\"a\":2,\"b\":{\"y\":2},\"c\":3}", jmmAppend,
       u"{\"a\":1,\"b\":{\"x\":1},\"a\":2,\"b\":{\"y\":2},\"c\":3}"},
      {u"{\"a\":{\"x\":1}}", u"{\"a\":5}", jmmReplace, u"{\"a\":{\"x\":1}}"},
      {u"{\"a\":{\"x\":1}}", u"{\"a\":5}", jmmAsSource, u"{\"a\":5}"},
      {u"{\"a\":1}", u"{\"a\":{\"b\":2}}", jmmIgnore, u"{\"a\":{\"b\":2}}"},
      {u"{\"a\":1}", u"{}", jmmAsSource, u"{\"a\":1}"},
      // Array elements correspond by position.
      {u"[1,2]", u"[3,4]", jmmReplace, u"[3,4]"},
      {u"[1,2]", u"[3,4]", jmmAsSource, u"[3,4]"},
      {u"[1,2]", u"[3,4,5]", jmmIgnore, u"[1,2,5]"},
      {u"[1,2]", u"[3,4]", jmmAppend, u"[1,2,3,4]"},
      {u"[1,[2,3]]", u"[9,[4]]", jmmReplace, u"[9,[4,3]]"},
      // A named array member corresponds by name, then its elements by position.
      {u"{\"a\":[1,2],\"b\":0}", u"{\"a\":[7]}", jmmReplace, u"{\"a\":[7,2],\"b\":0}"},
      {u"{\"a\":[1,2],\"b\":0}", u"{\"a\":[7]}", jmmAsSource, u"{\"a\":[7],\"b\":0}"},
  };
  for (const auto& c : cases) {
    auto target = Parsed(c.target), source = Parsed(c.source);
    target->Merge(source.get(), c.method);
    EXPECT_EQ(Compact(target.get()), c.expected)
        << ::testing::PrintToString(Printable(c.target)) << " method " << int(c.method);
    EXPECT_EQ(Compact(source.get()), c.source);
  }

  // Names are found as the target's case rule says.
  auto target = Parsed(u"{\"A\":1}");
  target->SetIgnoreCase(true);
  auto source = Parsed(u"{\"a\":2}");
  target->Merge(source.get(), jmmReplace);
  EXPECT_EQ(Compact(target.get()), u"{\"A\":2}");
  target->Merge(nullptr, jmmAppend);
  EXPECT_EQ(Compact(target.get()), u"{\"A\":2}");

  // In an array source, unnamed elements go by position, named ones by name.
  auto object = Parsed(u"{\"x\":1,\"k\":2}");
  auto array = Parsed(u"[]");
  array->Add(u"k", int64_t{9});
  object->Merge(array.get(), jmmReplace);
  EXPECT_EQ(Compact(object.get()), u"{\"x\":1,\"k\":9}");
}

TEST(Comparing, MergeWithAnOverlappingSourceReadsItAsItWas) {
  auto d = Parsed(u"{\"a\":1}");
  d->Merge(d.get(), jmmAppend);
  EXPECT_EQ(Compact(d.get()), u"{\"a\":1,\"a\":1}");

  // The source is an ancestor of the target.
  auto tree = Parsed(u"{\"a\":{\"x\":1}}");
  tree->Items(0)->Merge(tree.get(), jmmAsSource);
  EXPECT_EQ(Compact(tree.get()), u"{\"a\":{\"x\":1,\"a\":{\"x\":1}}}");

  // The source is a descendant of the target, and is overwritten on the way.
  auto nested = Parsed(u"{\"a\":{\"a\":{\"b\":1},\"c\":2}}");
  nested->Merge(nested->Items(0), jmmAsSource);
  EXPECT_EQ(Compact(nested.get()), u"{\"a\":{\"b\":1},\"c\":2}");
  auto deep = Parsed(u"{\"x\":{\"x\":{\"y\":1}}}");
  deep->Merge(deep->Items(0), jmmIgnore);
  EXPECT_EQ(Compact(deep.get()), u"{\"x\":{\"x\":{\"y\":1},\"y\":1}}");
}
