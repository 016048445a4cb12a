// The parser's container reading: children that wait on the parse's stack
// while containers around them are still open, and the gap after a value
// that is read only when the value is not followed by its comma or closer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/vozaz.h"
#include "parser_test_support.h"

namespace vozaz::testing {
namespace {

// A wide array of wide arrays: the stack of waiting children grows (and
// moves) while the outer array's children are still on it.
TEST(ParserContainers, WideNestedArraysKeepEveryChildInPlace) {
  constexpr int kOuter = 300, kInner = 700;
  std::u16string text = u"{\"rows\":[";
  for (int i = 0; i < kOuter; ++i) {
    text += i == 0 ? u"[" : u",[";
    for (int j = 0; j < kInner; ++j) {
      if (j != 0) text += u',';
      const std::string number = std::to_string(i * kInner + j);
      text.append(number.begin(), number.end());
    }
    text += u']';
  }
  text += u"],\"after\":true}";
  TQJson root;
  root.Parse(text);
  ASSERT_EQ(root.Count(), 2);
  TQJson* rows = root.Items(0);
  ASSERT_EQ(rows->Count(), kOuter);
  EXPECT_EQ(rows->Parent(), &root);
  bool allInPlace = true;
  for (int i = 0; i < kOuter && allInPlace; ++i) {
    TQJson* row = rows->Items(i);
    allInPlace = row->Parent() == rows && row->Count() == kInner;
    for (int j = 0; j < kInner && allInPlace; ++j) {
      allInPlace = row->Items(j)->Parent() == row && row->Items(j)->AsInt64() == i * kInner + j;
    }
  }
  EXPECT_TRUE(allInPlace);
  EXPECT_EQ(root.Items(1)->Name(), u"after");

  // Failing deep inside keeps what was read, in order, at every level: the
  // text ends after the first number of row 150 and its comma.
  const std::string first = "[" + std::to_string(150 * kInner) + ",";
  text.resize(text.find(std::u16string(first.begin(), first.end())) + first.size());
  EXPECT_TRUE(FailureOf(root, text).raised);
  ASSERT_EQ(root.Count(), 1);
  rows = root.Items(0);
  ASSERT_EQ(rows->Count(), 151);
  EXPECT_EQ(rows->Items(149)->Count(), kInner);
  EXPECT_EQ(rows->Items(149)->Items(kInner - 1)->AsInt64(), 150 * kInner - 1);
  ASSERT_EQ(rows->Items(150)->Count(), 1);
  EXPECT_EQ(rows->Items(150)->Items(0)->AsInt64(), 150 * kInner);
}

// Arrays are read by one loop when their first child is a container and by
// another when it is not; both take every kind of child after the first.
TEST(ParserContainers, ArraysOfEveryMixOfKindsReadInOrder) {
  for (const char16_t* text : {u"[[1,2],3,{\"a\":[4]},\"s\",[],null]", u"[1,[2,[3,[4]]],{},true,\"x\"]",
                               u"[{},[],1,[2],{\"k\":[[]]},false]", u"[\"s\",[1],2,{\"b\":{\"c\":[-1,0]}}]",
                               u"[null,{\"a\":1},[false],[[],[[]]]]", u"[[[[[1]]],2],[3,[4]]]"}) {
    TQJson root;
    root.Parse(text);
    EXPECT_EQ(root.Encode(false, false, u""), text);
  }
  // The comment before the first child is that child's, in either loop.
  ScopedStrict tolerant(false);
  TQJson root;
  root.Parse(u"[ /*a*/ [1] , /*b*/ 2, [[/*c*/ 3]], [ /*d*/ 4, [5]]]");
  EXPECT_EQ(root.Items(0)->Comment(), u"a");
  EXPECT_EQ(root.Items(1)->Comment(), u"b");
  EXPECT_EQ(root.Items(2)->Items(0)->Items(0)->Comment(), u"c");
  EXPECT_EQ(root.Items(3)->Items(0)->Comment(), u"d");
}

struct GapCase {
  const char16_t* text;
  std::vector<std::u16string> comments;  // of the root's children, in order
};

// A comment after a value that is no string is dropped: it reaches neither
// that value nor the next one, whatever follows it.
TEST(ParserContainers, CommentAfterAValueStaysWithItsValueOrIsDropped) {
  ScopedStrict tolerant(false);
  const std::vector<GapCase> cases = {
      {u"[true /* x */, 2]", {u"", u""}},
      {u"[true /* x */, /* y */ 2]", {u"", u" y "}},
      {u"[null // x\r\n, false]", {u"", u""}},
      {u"[0x1F /* x */, 2]", {u"", u""}},
      {u"[1.5e3 /* x */ , 2 /* z */]", {u"", u""}},
      {u"[\"s\" /* x */, 2]", {u" x ", u""}},
      {u"[[1] /* x */, 2]", {u"", u""}},
      {u"{\"a\": true /* x */, \"b\": 2}", {u"", u""}},
      {u"{\"a\": \"s\" /* x */, \"b\": 2}", {u" x ", u""}},
      {u"[true /* x */]", {u""}},
  };
  for (const GapCase& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    TQJson root;
    root.Parse(c.text);
    ASSERT_EQ(root.Count(), static_cast<int>(c.comments.size()));
    for (int i = 0; i < root.Count(); ++i) EXPECT_EQ(root.Items(i)->Comment(), c.comments[i]) << i;
  }
}

}  // namespace
}  // namespace vozaz::testing
