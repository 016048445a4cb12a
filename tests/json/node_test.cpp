#include <gtest/gtest.h>

#include "json/vozaz.h"
#include "platform/utf.h"
#include "node_test_support.h"
#include "platform/exceptions.h"
#include "text/hashing.h"

using namespace vozaz;
using namespace vozaz::testing;
using Names = std::vector<std::u16string>;

TEST(Node, FreshNodeState) {
  TQJson n;
  EXPECT_EQ(n.DataType(), jdtUnknown);
  EXPECT_EQ(n.CommentStyle(), jcsInherited);
  EXPECT_EQ(n.Name(), u"");
  EXPECT_EQ(n.Parent(), nullptr);
  EXPECT_EQ(n.Data(), nullptr);
  EXPECT_FALSE(n.IgnoreCase());
  EXPECT_EQ(n.Count(), 0);
  EXPECT_EQ(n.ItemIndex(), -1);
  EXPECT_EQ(n.Root(), &n);
  EXPECT_THROW(n.Items(0), platform::EArgumentOutOfRangeException);
}

TEST(Node, HashOfNamesIsTheByteHashUnderTheCaseRule) {
  EXPECT_EQ(dadevar::HashBytes("a\0", 2), 12707u);
  EXPECT_EQ(dadevar::HashBytes(nullptr, 0), 0u);
  Doc d = ObjectOf({u"a", u"B"});
  EXPECT_EQ(d->Items(0)->NameHash(), 0u);  // computed lazily
  EXPECT_EQ(d->IndexOf(u"a"), 0);
  EXPECT_EQ(d->Items(0)->NameHash(), 12707u);
  d->SetIgnoreCase(true);  // recomputes cached hashes on the upper-cased name
  EXPECT_EQ(d->Items(0)->NameHash(), dadevar::HashBytes(u"A", 2));
  EXPECT_EQ(d->IndexOf(u"b"), 1);
}

// Names of up to six units live in the node, longer ones apart with their
// kept hash: both forms, and the change from one to the other, behave alike.
TEST(Node, NamesOnBothSidesOfTheInlineLimitAreFoundAndHashed) {
  // The field keeps a long name's length up to 0xFFFE units; longer ones only in their block.
  const Names names = {u"", u"a", u"abcdef", u"abcdefg", u"a much longer member name", std::u16string(0xFFFE, u'n'),
                       std::u16string(0xFFFF, u'n'), std::u16string(0x10000, u'n')};
  Doc d = NewDoc();
  d->SetDataType(jdtObject);
  for (const auto& name : names) d->Add(name);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(std::string(names[i].begin(), names[i].end()));
    TQJson* child = d->Items(static_cast<int>(i));
    EXPECT_EQ(child->Name(), names[i]);
    EXPECT_EQ(child->NameHash(), 0u);
    EXPECT_EQ(d->IndexOf(names[i]), static_cast<int>(i));
    const uint32_t expected = names[i].empty() ? 0u : dadevar::HashBytes(names[i].data(), names[i].size() * 2);
    EXPECT_EQ(child->NameHash(), expected);
  }
  TQJson* c = d->Items(3);
  c->SetName(u"xyz");  // long to short: the hash is forgotten with the old name
  EXPECT_EQ(c->NameHash(), 0u);
  c->SetName(u"uvwxyz1234");
  EXPECT_EQ(d->IndexOf(u"uvwxyz1234"), 3);
  EXPECT_EQ(d->IndexOf(u"uvwxyz1235"), -1);
  d->SetIgnoreCase(true);
  EXPECT_EQ(c->NameHash(), dadevar::HashBytes(u"UVWXYZ1234", 20));
  EXPECT_EQ(d->IndexOf(u"UVWXYZ1234"), 3);
}

// Comments and user data live outside the node: each node keeps its own, and
// a node given back forgets both.
TEST(Node, CommentsAndDataBelongToTheirNode) {
  Doc d = NewDoc();
  TQJson* a = d->Add(u"a");
  TQJson* b = d->Add(u"b");
  int marker = 0;
  a->SetComment(u"about a");
  b->SetData(&marker);
  EXPECT_EQ(a->Comment(), u"about a");
  EXPECT_EQ(a->Data(), nullptr);
  EXPECT_EQ(b->Comment(), u"");
  EXPECT_EQ(b->Data(), &marker);
  a->SetComment(u"");
  b->SetData(nullptr);
  EXPECT_EQ(a->Comment(), u"");
  EXPECT_EQ(b->Data(), nullptr);
  a->SetData(&marker);
  d->Delete(0);
  TQJson* fresh = d->Add(u"c");
  EXPECT_EQ(fresh->Data(), nullptr);
  EXPECT_EQ(fresh->Comment(), u"");
}

// Nor does it keep its case rule: a copy, which no parent gives a rule,
// gets that of a new node whatever the pool held.
TEST(Node, ACopyDoesNotTakeTheCaseRuleOfARecycledNode) {
  SharedNodePool()->Clear();
  Doc exact = NewDoc();
  exact->Add(u"name")->SetAsInteger(1);
  {
    Doc ignoring = NewDoc();
    ignoring->SetIgnoreCase(true);
    ignoring->Add(u"tmp");
    ignoring->Delete(u"tmp");  // an ignoring node goes to the pool
  }
  std::unique_ptr<TQJson> copy(exact->Copy());
  EXPECT_FALSE(copy->IgnoreCase());
  EXPECT_EQ(copy->IndexOf(u"NAME"), -1);
}

TEST(Node, AddTurnsScalarsIntoObjectsAndAppendsToArrays) {
  Doc s = NewDoc();
  s->SetAsString(u"text");
  TQJson* c = s->Add();
  EXPECT_EQ(s->DataType(), jdtObject);
  EXPECT_EQ(s->AsString(), u"{\r\n  \"\":null\r\n}");  // the text is gone: the object's JSON
  EXPECT_EQ(s->Count(), 1);
  EXPECT_EQ(c->Name(), u"");

  Doc a = NewDoc();
  a->SetDataType(jdtArray);
  a->Add();
  EXPECT_EQ(a->DataType(), jdtArray);
  EXPECT_EQ(a->Count(), 1);
  EXPECT_EQ(a->Add(u"n", jdtInteger)->DataType(), jdtInteger);
  EXPECT_EQ(a->AddArray(u"arr")->DataType(), jdtArray);
}

TEST(Node, AddAndInsertOfAnExistingChildChangeNothing) {
  Doc d = ObjectOf({u"p", u"q", u"r"});
  TQJson* r = d->Items(2);
  EXPECT_EQ(d->Add(r), 2);
  d->Insert(0, r);
  EXPECT_EQ(ChildNames(d.get()), (Names{u"p", u"q", u"r"}));
}

TEST(Node, InsertClampsThePosition) {
  Doc d = ObjectOf({u"p", u"q", u"r"});
  TQJson* front = new TQJson();
  TQJson* back = new TQJson();
  d->Insert(-5, front);
  d->Insert(1000, back);
  EXPECT_EQ(d->Items(0), front);
  EXPECT_EQ(d->Items(4), back);
  EXPECT_EQ(d->Insert(2, u"mid")->Name(), u"mid");
  EXPECT_EQ(d->Items(2)->Name(), u"mid");
  EXPECT_EQ(d->Insert(1, u"n", jdtBoolean)->DataType(), jdtBoolean);
}

TEST(Node, AttachingMovesANodeFromItsOldParentAndTakesTheCaseRule) {
  Doc a = ObjectOf({u"x"});
  Doc b = NewDoc();
  b->SetIgnoreCase(true);
  TQJson* x = a->Items(0);
  EXPECT_EQ(b->Add(u"renamed", x), 0);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(x->Parent(), b.get());
  EXPECT_EQ(x->Name(), u"renamed");
  EXPECT_TRUE(x->IgnoreCase());
}

// A child moved under a parent of the other case rule, or below a node
// attached to one, keeps its own rule and the hash it kept under it: lookups
// in the parent still find it by its name under the parent's rule, long
// names (kept with a hash) as well as short ones.
TEST(Node, LookupsFindChildrenOfTheOtherCaseRule) {
  for (const std::u16string name : {u"abc", u"abcdefgh"}) {
    std::u16string upper = name;
    for (char16_t& c : upper) c = static_cast<char16_t>(c - u'a' + u'A');
    Doc cs = NewDoc();
    Doc ci = NewDoc();
    ci->SetIgnoreCase(true);
    TQJson* sub = cs->Add(u"sub", jdtObject);
    sub->Add(name);
    EXPECT_EQ(sub->IndexOf(name), 0);  // keeps the child's hash under the exact rule
    ci->Add(sub);
    EXPECT_EQ(sub->IndexOf(name), 0) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(sub->IndexOf(upper), 0) << platform::Utf16ToUtf8(name);

    TQJson* k = cs->Add(name);
    EXPECT_EQ(cs->IndexOf(name), 0);  // sub has gone to ci
    k->MoveTo(ci.get(), 0);
    EXPECT_EQ(ci->IndexOf(name), 0) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(ci->IndexOf(upper), 0) << platform::Utf16ToUtf8(name);

    // A removed node added to a parent takes the parent's rule, and the
    // hash kept under its former rule is taken again under the new one.
    Doc toCi = NewDoc(), toCs = NewDoc();
    toCi->SetIgnoreCase(true);
    TQJson* r = cs->Add(name);
    ASSERT_EQ(cs->IndexOf(name), 0);
    cs->Remove(r);
    toCi->Add(r);
    EXPECT_EQ(toCi->IndexOf(upper), 0) << platform::Utf16ToUtf8(name);
    toCi->Remove(r);
    toCs->Add(r);
    EXPECT_EQ(toCs->IndexOf(name), 0) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(toCs->IndexOf(upper), -1) << platform::Utf16ToUtf8(name);
  }
}

TEST(Node, AttachingSelfOrAnAncestorIsRefused) {
  Doc d = NewDoc();
  TQJson* child = d->Add(u"c");
  TQJson* grandchild = child->Add(u"g");
  const TQJsonDataType kindBefore = grandchild->DataType();  // null when it came from the pool
  EXPECT_THROW(d->Add(d.get()), platform::Exception);
  EXPECT_THROW(grandchild->Add(d.get()), platform::Exception);
  EXPECT_THROW(grandchild->Insert(0, child), platform::Exception);
  EXPECT_THROW(grandchild->Add(u"loop", child), platform::Exception);
  EXPECT_EQ(child->Name(), u"c");  // refused before anything changed
  EXPECT_EQ(grandchild->Parent(), child);
  EXPECT_EQ(grandchild->DataType(), kindBefore);
  try {
    child->Add(child);
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"不允许自己附加为自己的子结点。");
  }
}

TEST(Node, DuplicateNamesAreAllowedByAddButNotByRenaming) {
  Doc d = NewDoc();
  TQJson* first = d->Add(u"a");
  d->Add(u"a");
  TQJson* third = d->Add(u"c");
  EXPECT_EQ(d->IndexOf(u"a"), 0);
  EXPECT_EQ(d->ItemByName(u"a"), first);
  try {
    third->SetName(u"a");
    FAIL();
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"指定的父结点下已经存在名为 a 的子结点。");
  }
  EXPECT_EQ(third->Name(), u"c");
  EXPECT_THROW(d->Insert(0, u"c"), platform::Exception);
  EXPECT_EQ(d->Count(), 4);  // the new node stays, unnamed
  EXPECT_EQ(d->Items(0)->Name(), u"");
}

TEST(Node, CaseRuleOfLookupsAndRenames) {
  Doc d = ObjectOf({u"name", u"\u00e9", u"a"});
  EXPECT_EQ(d->IndexOf(u"NAME"), -1);
  d->Items(1)->SetIgnoreCase(true);  // applies to the whole document
  EXPECT_TRUE(d->IgnoreCase());
  EXPECT_TRUE(d->Items(2)->IgnoreCase());
  EXPECT_EQ(d->IndexOf(u"NAME"), 0);
  EXPECT_EQ(d->IndexOf(u"\u00c9"), -1);  // only ASCII letters fold
  EXPECT_THROW(d->Items(2)->SetName(u"A"), platform::Exception);
  d->SetIgnoreCase(false);
  d->Items(2)->SetName(u"A");
  EXPECT_EQ(d->Items(2)->Name(), u"A");
}

TEST(Node, ItemByNameReadsBracketedIndexes) {
  Doc a = NewDoc();
  a->SetDataType(jdtArray);
  for (int i = 0; i < 3; ++i) a->Add()->SetAsString(std::u16string(1, char16_t(u'0' + i)));
  a->Items(0)->SetName(u"a");
  struct Case {
    std::u16string_view key;
    int expected;  // -1: nil
  } cases[] = {{u"[1]", 1}, {u"[ 1 ]", 1}, {u"[\u3000$2\t]", 2}, {u"[0x0]", 0}, {u"[1] ", -1},
               {u"[3]", -1}, {u"[-1]", -1}, {u"[]", -1}, {u"[x]", -1}, {u"a", -1},
               {u"[", -1}, {u"[99999999999999999999]", -1}};
  for (const auto& c : cases) {
    TQJson* found = a->ItemByName(c.key);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : a->Items(c.expected)) << std::string(c.key.begin(), c.key.end());
  }
  Doc o = ObjectOf({u"x", u"[1]"});
  EXPECT_EQ(o->ItemByName(u"[1]"), o->Items(1));
  EXPECT_EQ(o->ItemByName(u"[0]"), o->Items(0));
}

TEST(Node, ValueByNameUsesTheDefaultOnlyForMissingMembers) {
  Doc d = ObjectOf({u"s"});
  d->Add(u"n", jdtNull);
  EXPECT_EQ(d->ValueByName(u"s", u"d"), u"s");
  EXPECT_EQ(d->ValueByName(u"n", u"d"), u"");
  EXPECT_EQ(d->ValueByName(u"missing", u"d"), u"d");
}

TEST(Node, RemoveDetachAndAncestry) {
  Doc d = ObjectOf({u"p", u"q", u"r"});
  TQJson* q = d->Items(1);
  EXPECT_EQ(d->Remove(5), nullptr);
  EXPECT_EQ(d->Remove(-1), nullptr);
  EXPECT_EQ(d->Remove(1), q);
  Doc owned(q);
  EXPECT_EQ(q->Parent(), nullptr);
  EXPECT_EQ(q->AsString(), u"q");
  EXPECT_EQ(ChildNames(d.get()), (Names{u"p", u"r"}));

  d->Remove(q);  // not a child: nothing happens
  EXPECT_EQ(d->Count(), 2);
  d->Detach();  // a root stays as it is
  TQJson* p = d->Items(0);
  TQJson* deep = p->Add(u"deep");
  EXPECT_TRUE(deep->IsChildOf(d.get()));
  EXPECT_FALSE(deep->IsChildOf(deep));
  EXPECT_TRUE(d->IsParentOf(deep));
  EXPECT_FALSE(d->IsParentOf(nullptr));
  deep->Detach();
  Doc owned2(deep);
  EXPECT_EQ(p->Count(), 0);
}

TEST(Node, ChangingTheKindReinitialisesTheValue) {
  Doc d = ObjectOf({u"a", u"b"});
  d->SetDataType(jdtArray);
  EXPECT_EQ(d->DataType(), jdtArray);
  EXPECT_EQ(d->Count(), 0);
  d->Add();
  d->SetDataType(jdtInteger);
  EXPECT_EQ(d->Count(), 0);
  EXPECT_EQ(d->AsString(), u"0");
  d->SetAsString(u"12");
  d->SetDataType(jdtInteger);
  EXPECT_EQ(d->AsString(), u"0");  // the old value is never converted
  d->SetDataType(jdtBoolean);
  EXPECT_EQ(d->AsString(), u"false");
  for (auto k : {jdtFloat, jdtBcd, jdtDateTime, jdtNull, jdtUnknown, jdtString, jdtObject}) {
    d->SetDataType(k);
    EXPECT_EQ(d->DataType(), k);
  }
}

TEST(Node, CommentAndDataAreKeptPerNode) {
  TQJson n;
  int tag = 0;
  n.SetComment(u"note");
  n.SetData(&tag);
  n.SetCommentStyle(jcsAfterValue);
  EXPECT_EQ(n.Comment(), u"note");
  EXPECT_EQ(n.Data(), &tag);
  EXPECT_EQ(n.CommentStyle(), jcsAfterValue);
}

TEST(Node, LongAndShortTextsSurvive) {
  TQJson n;
  const std::u16string longText(100, u'x');
  for (const std::u16string& t : {std::u16string(u"1234567"), std::u16string(u"12345678"), longText,
                                  std::u16string(u"")}) {
    n.SetAsString(t);
    EXPECT_EQ(n.AsString(), t);
  }
  TQJson* c = n.Add(longText);
  EXPECT_EQ(c->Name(), longText);
  EXPECT_EQ(n.IndexOf(longText), 0);
}

TEST(Node, HooksReplaceThePool) {
  int made = 0, released = 0;
  {
    ScopedHooks hooks(
        [&](TQJson*) {
          ++made;
          return new TQJson();
        },
        [&](TQJson* n) {
          ++released;
          delete n;
        });
    Doc d = NewDoc();
    d->Add(u"a")->Add(u"b");
    d->Add(u"c");
    d->Delete(u"a");  // a's destructor hands b to the releaser in turn
    EXPECT_EQ(made, 3);
    EXPECT_EQ(released, 2);
  }
}

TEST(Node, NamesAreNotifiedThroughTheVirtualHook) {
  struct Watched : TQJson {
    std::vector<std::u16string> named;
    void NodeNamed(TQJson* n) override { named.push_back(n->Name()); }
  };
  Watched w;
  w.Add(u"one");
  TQJson* free = new TQJson();
  w.Add(u"two", free);
  w.SetName(u"self");
  EXPECT_EQ(w.named, (Names{u"one", u"two", u"self"}));
}
