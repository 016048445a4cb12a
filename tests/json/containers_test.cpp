/*
 * Checks how containers select nodes from a JSON tree, by slice, by position list, by callback and
 * by regular expression, and how enumerators walk nodes and containers. Tests parse a small text,
 * gather its nodes into a container or search from the root, then compare the selection as one
 * joined string of values or paths. Containers refer to the tree's own nodes, so the document has
 * to stay alive while a selection from it is read. Chained calls work on the previous selection,
 * and the enumerator tests also change the tree or drop the container in mid-walk.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/exceptions.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

using Container = std::shared_ptr<IQJsonContainer>;

Doc ParsedDoc(const std::u16string& text) {
  Doc d = NewDoc();
  d->Parse(text);
  return d;
}

// A container of the children of `n`, in order.
Container ChildrenOf(TQJson* n) {
  // The nodes stay in their tree; the container gets their pointers, which is why tests can
  // compare its items with d->Items(i).
  auto c = std::make_shared<TQJsonContainer>();
  for (TQJson* child : *n) c->Add(child);
  return c;
}

// The items' paths below their top node, written with "/" and joined by
// spaces; by GetItems, and checked against the enumerator's walk.
std::u16string Listed(const Container& c) {
  // The separator depends on the text so far, not on a counter, so an empty path in first place,
  // such as the root's own, leaves no leading space.
  const auto append = [](std::u16string& AList, TQJson* n) {
    if (!AList.empty()) AList += u' ';
    AList += n->GetRelPath(n->Root(), u'/');
  };
  std::u16string byIndex, byWalk;
  for (int i = 0; i < c->GetCount(); ++i) append(byIndex, c->GetItems(i));
  for (TQJson* n : *c) append(byWalk, n);
  EXPECT_EQ(byIndex, byWalk);
  return byIndex;
}

// The values of the items, joined by commas.
std::u16string Values(const Container& c) {
  std::u16string s;
  for (TQJson* n : *c) {
    if (!s.empty()) s += u',';
    s += n->AsString();
  }
  return s;
}

// Tests pass the recorder's own address as the tag, so each callback can check that the tag
// reaches it unchanged.
struct Recorder {
  std::vector<TQJson*> seen;
  void Visit(TQJson* AItem, void* ATag) {
    seen.push_back(AItem);
    EXPECT_EQ(ATag, this);
  }
  // Accepts the items whose value is even.
  void KeepEven(TQJson* AItem, void* ATag, bool& Accept) {
    EXPECT_FALSE(Accept);
    EXPECT_EQ(ATag, this);
    Accept = AItem->AsInt64() % 2 == 0;
  }
};

}  // namespace

TEST(Container, SlicesWithAnExclusiveStop) {
  Doc d = ParsedDoc(u"[0,1,2,3,4]");
  const Container five = ChildrenOf(d.get());
  struct Slice {
    int start, stop, step;
    std::u16string_view values;
  };
  // Each value equals its position, so the expected text shows which positions were taken.
  // Negative numbers are plain positions before the first item, not counts from the end: {4, -1,
  // -1} runs down through 0. Positions outside the container are stepped over without ending the
  // walk: {-7, 5, 3} visits -7, -4, -1 and 2, and only 2 exists; {10, 2, -3} visits 10, 7 and 4. A
  // step of 0 selects nothing. With a step of INT_MAX from 1, the next position no longer fits an
  // int, so the sum must not wrap round.
  const Slice cases[] = {
      {0, 10, 2, u"0,2,4"},
      {4, -1, -1, u"4,3,2,1,0"},
      {-2, 3, 1, u"0,1,2"},
      {1, 1, 1, u""},
      {3, 1, 1, u""},
      {3, 1, 0, u""},
      {1, 3, -1, u""},
      {-7, 5, 3, u"2"},
      {10, 2, -3, u"4"},
      {1, 5, INT_MAX, u"1"},
      {INT_MIN, INT_MAX, 1, u"0,1,2,3,4"},  // no walk over two billion positions
      {INT_MAX, INT_MIN, -1, u"4,3,2,1,0"},
      {INT_MAX, INT_MIN, INT_MIN, u""},
  };
  for (const Slice& s : cases) {
    EXPECT_EQ(Values(five->Match(s.start, s.stop, s.step)), s.values)
        << s.start << ", " << s.stop << ", " << s.step;
  }
  EXPECT_EQ(Values(std::make_shared<TQJsonContainer>()->Match(-1, 5, 1)), u"");
}

TEST(Container, PositionsInTheOrderGiven) {
  Doc d = ParsedDoc(u"[0,1,2,3,4]");
  const Container five = ChildrenOf(d.get());
  // Repeated positions give repeated items, and positions outside the container, here 9 and -1,
  // are skipped without an error.
  EXPECT_EQ(Values(five->Match({2, 0, 2, 9, -1})), u"2,0,2");
  const std::vector<int> positions{4, INT_MIN, 3};
  EXPECT_EQ(Values(five->Match(positions)), u"4,3");
  // An empty position list selects nothing and still makes a new container, unlike an empty filter
  // callback, which returns the container it was called on.
  EXPECT_NE(five->Match({}), five);
  EXPECT_TRUE(five->Match({})->GetIsEmpty());
}

TEST(Container, WalksReturnTheSameContainerAndFiltersANewOne) {
  Doc d = ParsedDoc(u"[1,2,3,4]");
  const Container c = ChildrenOf(d.get());
  Recorder r;
  EXPECT_EQ(c->ForEach(TQJsonForEachCallback(&r, &Recorder::Visit), &r), c);
  EXPECT_EQ(r.seen, (std::vector<TQJson*>{d->Items(0), d->Items(1), d->Items(2), d->Items(3)}));
  // An empty callback is accepted: nothing is called and the chain goes on with the same
  // container.
  EXPECT_EQ(c->ForEach(TQJsonForEachCallback(), nullptr), c);
  int calls = 0;
  EXPECT_EQ(c->ForEach([&](TQJson*) { ++calls; }), c);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(c->ForEach(TQJsonForEachCallbackA()), c);

  const Container even = c->Match(TQJsonMatchFilterCallback(&r, &Recorder::KeepEven), &r);
  EXPECT_NE(even, c);
  EXPECT_EQ(Values(even), u"2,4");
  // Without a filter there is nothing to decide, so the same container comes back, not a copy.
  EXPECT_EQ(c->Match(TQJsonMatchFilterCallback(), nullptr), c);
  const Container odd = c->Match([](TQJson* n, bool& Accept) { Accept = n->AsInt64() % 2 != 0; }, nullptr);
  EXPECT_EQ(Values(odd), u"1,3");
  EXPECT_TRUE(c->Match([](TQJson*, bool&) {}, nullptr)->GetIsEmpty());  // Accept starts false
  EXPECT_EQ(c->Match(TQJsonMatchFilterCallbackA(), nullptr), c);
  // Earlier results of a chain stay as they were.
  EXPECT_EQ(Values(even->Match({1})), u"4");
  EXPECT_EQ(Values(even), u"2,4");
}

TEST(Container, ItemsAndEmptiness) {
  TQJson n;
  const Container one = std::make_shared<TQJsonContainer>(&n);
  EXPECT_EQ(one->GetCount(), 1);
  EXPECT_EQ(one->GetItems(0), &n);
  EXPECT_FALSE(one->GetIsEmpty());
  EXPECT_THROW(one->GetItems(1), platform::EArgumentOutOfRangeException);
  EXPECT_THROW(one->GetItems(-1), platform::EArgumentOutOfRangeException);
  // A null node is not stored as an item; the container starts out empty.
  const Container none = std::make_shared<TQJsonContainer>(nullptr);
  EXPECT_TRUE(none->GetIsEmpty());
  EXPECT_FALSE(none->GetEnumerator().MoveNext());
}

TEST(RegexMatch, NamesPathsAndValues) {
  Doc d = ParsedDoc(
      u"{\"id\":{\"id\":5},\"o\":{\"ID\":3,\"n\":1,\"s\":\"x\",\"z\":null},"
      u"\"arr\":[{\"id\":4},22],\"idx\":7}");
  struct Case {
    std::u16string_view regex;
    TQJsonMatchSettings settings;
    std::u16string_view found;
  };
  // Found paths are written by Listed with "/", while jmsMatchPath tests the node's path with
  // backslashes. The unnamed root adds an empty first part, so the member arr has the path \arr.
  // The anchors in ^id$ keep idx out.
  const Case cases[] = {
      // The root is the one candidate; its children only with jmsNest.
      {u".", {jmsMatchValue}, u""},
      {u"^[0-9]+$", {jmsMatchValue, jmsNest}, u"id/id o/ID o/n arr[0]/id arr[1] idx"},
      {u"^$", {jmsMatchValue, jmsNest}, u"o/z"},  // null reads as ""
      // A hit is not searched further: the inner id stays out.
      {u"^id$", {jmsMatchName, jmsNest}, u"id arr[0]/id"},
      {u"^id$", {jmsMatchName, jmsNest, jmsIgnoreCase}, u"id o/ID arr[0]/id"},
      {u"^id$", {jmsMatchName}, u""},
      {u"^\\\\arr$", {jmsMatchPath, jmsNest}, u"arr"},
      {u"\\]$", {jmsMatchPath, jmsNest}, u"arr[0] arr[1]"},
      // A name hit comes before a value test.
      {u"^(n|1)$", {jmsMatchName, jmsMatchValue, jmsNest}, u"o/n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Listed(d->Match(c.regex, c.settings)), c.found)
        << std::string(c.regex.begin(), c.regex.end()) << " " << c.settings.Bits();
  }
  // The root itself is a candidate: its empty name matches.
  const Container root = d->Match(u"^$", {jmsMatchName, jmsNest});
  // Array elements have empty names too, yet the count is 1, because the search does not go below
  // the root once it is a hit. The assertion stops the test here, since GetItems(0) throws on an
  // empty container.
  ASSERT_EQ(root->GetCount(), 1);
  EXPECT_EQ(root->GetItems(0), d.get());
}

TEST(RegexMatch, PathsOfNodesAtAnyDepth) {
  Doc d = ParsedDoc(u"{\"a\":[1,{\"b\":[[2],{\"\":3}]}],\"c\":{\"d\":{\"\":[4]}}}");
  // With a name on the root, paths start with r instead of a bare separator.
  d->SetName(u"r");
  std::vector<TQJson*> all;
  // The lambda calls itself, so it needs a declared type to capture by reference; auto would not
  // work here.
  std::function<void(TQJson*)> collect = [&](TQJson* n) {
    all.push_back(n);
    for (TQJson* child : *n) collect(child);
  };
  collect(d.get());
  // Each node's own Path, quoted as literal text, finds that node alone.
  for (TQJson* n : all) {
    // Quoting is needed because paths hold backslashes and brackets. A member name starting with a
    // capital E would end the quoting early, as the separator before it completes \E.
    const Container hits = d->Match(u"^\\Q" + n->Path() + u"\\E$", {jmsMatchPath, jmsNest});
    ASSERT_EQ(hits->GetCount(), 1) << std::string(n->Path().begin(), n->Path().end());
    EXPECT_EQ(hits->GetItems(0), n);
  }
  // The last [0] is the member with the empty name in {"":3}: lacking a name, it is written by its
  // position even inside an object.
  EXPECT_EQ(Listed(d->Match(u"^r\\\\a\\[1\\]\\\\b\\[1\\]\\[0\\]$", {jmsMatchPath, jmsNest})), u"a[1]/b[1][0]");
}

TEST(RegexMatch, ChainsAndErrors) {
  Doc d = ParsedDoc(u"{\"a\":{\"k\":1,\"v\":2},\"b\":{\"k\":3},\"c\":[{\"k\":4}]}");
  const Container keys = d->Match(u"^k$", {jmsMatchName, jmsNest});
  EXPECT_EQ(Listed(keys), u"a/k b/k c[0]/k");
  // Each item of the container is a candidate itself, so the values 1, 3 and 4 are tested without
  // jmsNest.
  EXPECT_EQ(Listed(keys->Match(u"^[34]$", {jmsMatchValue})), u"b/k c[0]/k");
  EXPECT_EQ(Listed(keys->Match(0, 3, 2)), u"a/k c[0]/k");
  EXPECT_EQ(Listed(ChildrenOf(d.get())->Match(u"^[12]$", {jmsMatchValue, jmsNest})), u"a/k a/v");

  EXPECT_EQ(MessageOf([&] { d->Match(u"", {jmsMatchName}); }), u"A regular expression specified in RegEx is required");
  EXPECT_EQ(MessageOf([&] { keys->Match(u"a(b", {jmsMatchName}); }),
            u"Error in regular expression at offset 3: missing closing parenthesis");
  // The pattern is compiled even when no setting selects anything to test, so a bad one still
  // throws.
  EXPECT_THROW(d->Match(u"(", {}), platform::ERegularExpressionError);
}

TEST(Enumerators, WalkChildrenAsTheyAreNow) {
  Doc d = ParsedDoc(u"[1,2]");
  std::vector<int64_t> seen;
  for (TQJson* n : d->GetEnumerator()) {
    seen.push_back(n->AsInt64());
    if (seen.size() == 1) d->Add(u"", 3);  // an appended child is seen
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));

  TQJsonEnumerator e = d->GetEnumerator();
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current(), d->Items(0));
  EXPECT_EQ(e.GetCurrent(), e.Current());
  // The higher index goes first; deleting 1 first would leave no child at index 2.
  d->Delete(2);
  d->Delete(1);
  EXPECT_FALSE(e.MoveNext());  // removing children ends the walk early

  TQJson empty, scalar;
  scalar.SetAsInteger(5);
  EXPECT_FALSE(empty.GetEnumerator().MoveNext());
  EXPECT_FALSE(scalar.GetEnumerator().MoveNext());
  // Range-for over the node itself walks its children the same way:
  // appending (which moves two children held in the node to a list of their
  // own) is seen, removing ends the walk early.
  static_assert(std::ranges::input_range<TQJson>);
  Doc pair = ParsedDoc(u"[1,2]");
  seen.clear();
  for (TQJson* n : *pair) {
    seen.push_back(n->AsInt64());
    if (seen.size() == 1)
      for (int i = 3; i <= 6; ++i) pair->Add(u"", i);
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
  seen.clear();
  // The node being visited is the one kept, so n stays valid while its later siblings are deleted.
  for (TQJson* n : *pair) {
    seen.push_back(n->AsInt64());
    while (pair->Count() > 1) pair->Delete(1);
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1}));
  int count = 0;
  for (TQJson* n : scalar) count += n != nullptr;
  EXPECT_EQ(count, 0);
}

TEST(Enumerators, AContainerEnumeratorKeepsItsContainerAlive) {
  Doc d = ParsedDoc(u"[7,8]");
  Container c = ChildrenOf(d.get());
  std::weak_ptr<IQJsonContainer> watch = c;
  TQJsonContainerEnumerator e = c->GetEnumerator();
  // The enumerator now holds the only reference to the container; the nodes themselves are kept by
  // d.
  c.reset();
  EXPECT_FALSE(watch.expired());
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current()->AsInt64(), 7);
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current()->AsInt64(), 8);
  EXPECT_FALSE(e.MoveNext());
  // Assigning an enumerator without a container releases that last reference, which shows nothing
  // else kept the container alive.
  e = TQJsonContainerEnumerator(nullptr);
  EXPECT_TRUE(watch.expired());
}
