#include <gtest/gtest.h>

#include <string>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/exceptions.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

constexpr const char16_t* kNil = u"(nil)";

Doc ParsedDoc(const std::u16string& text) {
  Doc d = NewDoc();
  d->Parse(text);
  return d;
}

// Where a node lies below `root`, written with "." (or kNil for no node).
std::u16string Where(const TQJson* root, const TQJson* n) { return n ? n->GetRelPath(root, u'.') : kNil; }

std::u16string Compact(const TQJson* n) { return n->Encode(false, false, u""); }

struct PathCase {
  std::u16string_view path;
  std::u16string_view found;  // where the node found lies, or kNil
};

}  // namespace

TEST(ItemByPath, FindsByNamesAndIndexes) {
  Doc d = ParsedDoc(
      u"{\"a\":{\"b\":1},\"arr\":[{\"x\":0},{\"x\":1},{\"x\":2}],\"s\":\"text\","
      u"\"m\":[[1,2],[3,4]],\" b\":5}");
  const PathCase cases[] = {
      {u"a.b", u"a.b"},
      {u"a/b", u"a.b"},
      {u"a\\b", u"a.b"},
      {u"a..b", u"a.b"},
      {u"/a/b/", u"a.b"},
      {u"a. b", kNil},  // " b" is looked up in a, blank included
      {u" b", u" b"},
      {u"", kNil},
      {u".", kNil},
      {u"./\\", kNil},
      {u"arr[1].x", u"arr[1].x"},
      {u"arr[ 1 ].x", u"arr[1].x"},
      {u"arr[$2]", u"arr[2]"},
      {u"arr[0x2]", u"arr[2]"},
      {u"arr[3].x", kNil},
      {u"arr[-1]", kNil},
      {u"arr[one]", kNil},
      {u"arr[1]z", kNil},
      {u"arr[1", kNil},
      {u"arr[1 x]", kNil},
      {u"arr[99999999999999999999]", kNil},  // overflows: no integer
      {u"arr.x", kNil},                       // names are not looked up in arrays
      {u"arr[1][0]", u"arr[1].x"},            // objects are indexed too
      {u"s[5]", u"s"},                        // a value is not indexed
      {u"m[1][0]", u"m[1][0]"},
      {u"m[1] [0]", u"m[1][0]"},
      {u"m[1]x[0]", kNil},
      {u"m[1][2]", kNil},
      {u"m[1][0][0]", kNil},
      {u"[0].b", u"a.b"},  // bare groups index the current node
      {u"nothere", kNil},
      {u"nothere[0]", kNil},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(Where(d.get(), d->ItemByPath(c.path)), c.found) << "path: " << std::string(c.path.begin(), c.path.end());
  }
  EXPECT_EQ(d->ItemByPath(u"[0]"), d->Items(0));
  // The path ends at its first U+0000.
  EXPECT_EQ(d->ItemByPath(std::u16string_view(u"a\0.zz", 5)), d->Items(0));
}

TEST(ItemByPath, FollowsTheCaseRuleOfTheDocument) {
  Doc d = ParsedDoc(u"{\"Order\":{\"Items\":[7]}}");
  EXPECT_EQ(d->ItemByPath(u"order.items[0]"), nullptr);
  d->SetIgnoreCase(true);
  ASSERT_NE(d->ItemByPath(u"order.items[0]"), nullptr);
  EXPECT_EQ(d->ItemByPath(u"order.items[0]")->AsInt64(), 7);
}

TEST(PathLookups, GiveTheValueOrTheDefault) {
  Doc d = ParsedDoc(
      u"{\"o\":{\"t\":true,\"n\":\"12\",\"f\":\"1.5\",\"d\":\"2020-01-02\",\"x\":\"abc\",\"z\":null,"
      u"\"hex\":\"0A0B\",\"i\":3}}");
  TQJson* child = nullptr;
  EXPECT_TRUE(d->Exists(u"o.t"));
  EXPECT_FALSE(d->Exists(u"o.q"));
  EXPECT_TRUE(d->HasChild(u"o/n", child));
  EXPECT_EQ(child, d->Items(0)->Items(1));
  EXPECT_FALSE(d->HasChild(u"o/q", child));
  EXPECT_EQ(child, nullptr);

  EXPECT_EQ(d->ValueByPath(u"o.n", u"def"), u"12");
  EXPECT_EQ(d->ValueByPath(u"o.z", u"def"), u"");
  EXPECT_EQ(d->ValueByPath(u"o.q", u"def"), u"def");
  EXPECT_TRUE(d->BoolByPath(u"o.t", false));
  EXPECT_TRUE(d->BoolByPath(u"o.x", true));  // not a Boolean
  EXPECT_FALSE(d->BoolByPath(u"o.q", false));
  EXPECT_EQ(d->IntByPath(u"o.n", 0), 12);
  EXPECT_EQ(d->IntByPath(u"o.x", 7), 7);
  EXPECT_EQ(d->IntByPath(u"o.q", 8), 8);
  EXPECT_EQ(d->FloatByPath(u"o.f", 0), 1.5L);
  EXPECT_EQ(d->FloatByPath(u"o.x", 2.5L), 2.5L);
  EXPECT_EQ(static_cast<double>(d->DateTimeByPath(u"o.d", 0.0)), 43832.0);
  EXPECT_EQ(static_cast<double>(d->DateTimeByPath(u"o.x", 1.0)), 1.0);
  const TBytes def{9};
  EXPECT_EQ(d->BytesByPath(u"o.hex", def), (TBytes{10, 11}));
  EXPECT_EQ(d->BytesByPath(u"o.i", def), def);  // AsBytes raises for an integer
  EXPECT_EQ(d->BytesByPath(u"o.q", def), def);
}

TEST(ForcePath, CreatesWhatIsMissingAndFindsItAgain) {
  struct ForceCase {
    std::u16string_view path;
    std::u16string_view where;     // the node returned
    std::u16string_view document;  // the whole document afterwards
  };
  const ForceCase cases[] = {
      {u"a.b.z", u"a.b.z", u"{\"a\":{\"b\":{\"z\":null}}}"},
      {u"list[2]", u"list[2]", u"{\"list\":[null,null,null]}"},
      {u"list[]", u"list", u"{\"list\":[]}"},
      {u"list[x]", u"list", u"{\"list\":[]}"},
      {u"list[1x]", u"list[1]", u"{\"list\":[null,null]}"},  // what follows the integer is not read
      {u"m[1][0]", u"m[1][0]", u"{\"m\":[null,[null]]}"},
      {u"[1]", u"[1]", u"{\"\":null,\"\":null}"},
      {u" a. b", u"a.b", u"{\"a\":{\"b\":null}}"},
      {u"a .b", u"a .b", u"{\"a \":{\"b\":null}}"},
      {u"/a", u"[0].a", u"{\"\":{\"a\":null}}"},
      {u"a/", u"a", u"{\"a\":null}"},
      {u"", u"", u"null"},
  };
  for (const ForceCase& c : cases) {
    const std::string label(c.path.begin(), c.path.end());
    Doc d = NewDoc();
    TQJson* n = d->ForcePath(c.path);
    EXPECT_EQ(Where(d.get(), n), c.where) << label;
    EXPECT_EQ(Compact(d.get()), c.document) << label;
    EXPECT_EQ(d->ForcePath(c.path), n) << label;
    EXPECT_EQ(Compact(d.get()), c.document) << label;
  }
}

TEST(ForcePath, WorksOnExistingNodes) {
  Doc d = ParsedDoc(u"{\"list\":[1],\"v\":5,\"m\":[[1],{\"k\":2}]}");
  // A name below an array gets an object element of its own, at every call.
  TQJson* first = d->ForcePath(u"list.name");
  TQJson* second = d->ForcePath(u"list.name");
  EXPECT_NE(first, second);
  EXPECT_EQ(Where(d.get(), second), u"list[2].name");
  // A value on the way becomes an object.
  d->ForcePath(u"v.w");
  // An object indexed by an outer group becomes an array (its members go).
  d->ForcePath(u"m[1][1]");
  // An existing element is found, not created.
  EXPECT_EQ(d->ForcePath(u"m[0][0]")->AsInt64(), 1);
  EXPECT_EQ(Compact(d.get()),
            u"{\"list\":[1,{\"name\":null},{\"name\":null}],\"v\":{\"w\":null},\"m\":[[1],[null,null]]}");
}

TEST(ForcePath, RaisesForBadSegmentsAndKeepsWhatItMade) {
  Doc d = ParsedDoc(u"{\"s\":\"text\"}");
  EXPECT_EQ(MessageOf([&] { d->ForcePath(u"p.q.a]"); }), u"a] 不是一个有效的JSON对象名称。");
  EXPECT_EQ(MessageOf([&] { d->ForcePath(u"s[0]"); }), u"s 不是一个有效的JSON数组定义。");
  EXPECT_EQ(MessageOf([&] { d->ForcePath(u"x][0]"); }), u"x] 不是一个有效的JSON对象名称。");
  EXPECT_THROW(d->ForcePath(u"big[4294967296]"), platform::EArgumentOutOfRangeException);
  EXPECT_EQ(Compact(d.get()), u"{\"s\":\"text\",\"p\":{\"q\":{}},\"big\":[]}");
  // A member whose name ends with "]" is still found.
  d->Add(u"c]")->SetAsInteger(4);
  EXPECT_EQ(d->ForcePath(u"c]")->AsInt64(), 4);
  EXPECT_EQ(d->ItemByPath(u"c]")->AsInt64(), 4);
}

TEST(ForcePath, ManyIndexGroupsInOneSegment) {
  // Each group nests one array deeper; the segment is worked without recursion.
  constexpr int kDepth = 5000;
  std::u16string path = u"deep";
  for (int i = 0; i < kDepth; ++i) path += u"[0]";
  Doc d = NewDoc();
  TQJson* n = d->ForcePath(path);
  int depth = 0;
  for (const TQJson* x = n; x != d.get(); x = x->Parent()) ++depth;
  EXPECT_EQ(depth, kDepth + 1);
  EXPECT_EQ(d->ItemByPath(path), n);
}

TEST(ForceName, FindsTheFirstChildOrAddsOne) {
  Doc d = ParsedDoc(u"{\"a\":1,\"a\":\"two\"}");
  EXPECT_EQ(d->ForceName(u"a", jdtObject), d->Items(0));  // whatever its kind
  TQJson* b = d->ForceName(u"b", jdtArray);
  EXPECT_EQ(b->DataType(), jdtArray);
  EXPECT_EQ(b->Parent(), d.get());
  TQJson* s = d->ForcePath(u"a2");
  s->SetAsString(u"x");
  EXPECT_EQ(s->ForceName(u"k", jdtInteger)->DataType(), jdtInteger);
  EXPECT_EQ(s->DataType(), jdtObject);
}

TEST(PathText, WritesNamesAndIndexes) {
  Doc d = ParsedDoc(u"{\"a\":{\"b\":1},\"arr\":[0,{\"k\":[5]}]}");
  TQJson* b = d->ItemByPath(u"a.b");
  TQJson* arr1 = d->ItemByPath(u"arr[1]");
  TQJson* five = d->ItemByPath(u"arr[1].k[0]");
  EXPECT_EQ(b->Path(), u"\\a\\b");
  EXPECT_EQ(b->GetRelPath(d.get(), u'.'), u"a.b");
  EXPECT_EQ(b->GetRelPath(d->Items(0), u'.'), u"b");
  EXPECT_EQ(b->GetRelPath(b, u'.'), u"");
  EXPECT_EQ(arr1->Path(), u"\\arr[1]");
  EXPECT_EQ(five->Path(), u"\\arr[1]\\k[0]");
  EXPECT_EQ(five->GetRelPath(arr1, u'/'), u"k[0]");
  EXPECT_EQ(five->GetRelPath(b, u'/'), u"/arr[1]/k[0]");  // not an ancestor: up to the top
  EXPECT_EQ(d->Path(), u"");
  // An unnamed member is written by its index; a named top node by its name.
  TQJson* unnamed = d->Items(0)->Add();
  EXPECT_EQ(unnamed->Path(), u"\\a[1]");
  d->SetName(u"r");
  EXPECT_EQ(d->Items(0)->Path(), u"r\\a");
  EXPECT_EQ(d->Path(), u"r");
  // The written paths lead back to the nodes.
  for (TQJson* n : {b, arr1, five, unnamed}) EXPECT_EQ(d->ItemByPath(n->GetRelPath(d.get(), u'/')), n);
}
