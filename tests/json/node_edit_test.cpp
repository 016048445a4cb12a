/*
 * These tests change trees in place by deleting, moving, replacing, resetting, assigning and
 * merging, then check child order, parent links and which node object sits where. Nodes a parent
 * gives up may go to a shared pool and come back from a later Add, so several tests compare
 * addresses to catch a node that is recycled too early or still carries old content. A Doc owns
 * its root and the nodes below it; a node that has been detached or copied belongs to the caller
 * until it is attached or wrapped. Tests that depend on what the pool holds clear or resize it
 * first.
 */
#include <gtest/gtest.h>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/exceptions.h"

using namespace vozaz;
using namespace vozaz::testing;
using Names = std::vector<std::u16string>;

TEST(Edit, DeleteByIndexNameAndSelf) {
  Doc d = ObjectOf({u"x", u"y", u"x"});
  // The mark tells the two children named x apart. Deleting by name takes out the first match and
  // leaves the later one.
  d->Items(2)->SetAsString(u"second");
  d->Delete(u"x");
  EXPECT_EQ(ChildNames(d.get()), (Names{u"y", u"x"}));
  EXPECT_EQ(d->Items(1)->AsString(), u"second");
  // An index out of range or an unknown name is ignored without an error.
  d->Delete(7);
  d->Delete(u"none");
  EXPECT_EQ(d->Count(), 2);

  // A deleted child goes to the pool, so the next node may be that very object.
  SharedNodePool()->Clear();
  TQJson* y = d->Items(0);
  y->Delete();
  EXPECT_EQ(ChildNames(d.get()), (Names{u"x"}));
  TQJson* next = d->Add();
  EXPECT_EQ(next, y);
  EXPECT_EQ(next->Name(), u"");
  EXPECT_EQ(next->DataType(), jdtNull);

  TQJson* root = new TQJson();
  root->Add(u"a");
  root->Delete();  // a root is destroyed; the sanitizer build checks nothing leaks
}

TEST(Edit, MoveToPositionsUnderANewParent) {
  // Under a new parent the index is clamped: -3 puts the node first and 99 puts it last.
  struct Case {
    int index;
    Names expected;
  } cases[] = {{0, {u"k", u"p", u"q", u"r"}}, {99, {u"p", u"q", u"r", u"k"}},
               {-3, {u"k", u"p", u"q", u"r"}}, {2, {u"p", u"q", u"k", u"r"}}};
  for (const auto& c : cases) {
    Doc target = ObjectOf({u"p", u"q", u"r"});
    Doc source = ObjectOf({u"k"});
    source->Items(0)->MoveTo(target.get(), c.index);
    EXPECT_EQ(ChildNames(target.get()), c.expected) << c.index;
    EXPECT_EQ(source->Count(), 0);
  }
}

TEST(Edit, MoveToWithinTheSameParent) {
  Doc d = ObjectOf({u"p", u"q", u"r"});
  // Within one parent the index is the node's final place, counted with the node taken out: p
  // moved to 2 comes after q and r.
  d->Items(0)->MoveTo(d.get(), 2);
  EXPECT_EQ(ChildNames(d.get()), (Names{u"q", u"r", u"p"}));
  d->Items(2)->MoveTo(d.get(), 0);
  EXPECT_EQ(ChildNames(d.get()), (Names{u"p", u"q", u"r"}));
  // There is no clamping here: with three children the highest place is 2, and 3 is refused.
  // AttachTo on the current parent is refused in the same way.
  EXPECT_THROW(d->Items(0)->MoveTo(d.get(), 3), platform::EArgumentOutOfRangeException);
  EXPECT_THROW(d->Items(0)->AttachTo(d.get()), platform::EArgumentOutOfRangeException);
  EXPECT_EQ(ChildNames(d.get()), (Names{u"p", u"q", u"r"}));
}

TEST(Edit, MoveToChecksRunBeforeAnythingChanges) {
  // Every refused move must leave both trees as they were, which the names and counts checked
  // after the messages confirm.
  Doc d = ObjectOf({u"a", u"k"});
  TQJson* a = d->Items(0);
  TQJson* inner = a->Add(u"inner");
  Doc scalar = NewDoc();
  scalar->SetAsString(u"s");
  Doc array = NewDoc();
  array->SetDataType(jdtArray);
  Doc other = ObjectOf({u"K"});

  EXPECT_EQ(MessageOf([&] { a->MoveTo(a, 0); }), u"不允许自己附加为自己的子结点。");
  EXPECT_EQ(MessageOf([&] { a->MoveTo(inner, 0); }), u"不能将自己移动到自己的子结点下面");
  EXPECT_EQ(MessageOf([&] { a->MoveTo(scalar.get(), 0); }), u"不能将结点附加到非数组和对象类型的结点下。");
  TQJson* unnamed = array->Add();
  EXPECT_EQ(MessageOf([&] { unnamed->MoveTo(other.get(), 0); }), u"不能将未命名的结点做为对象类型的子结点。");
  // With case ignored, "k" collides with the existing "K". The same move succeeds further down
  // once case counts again.
  other->SetIgnoreCase(true);
  EXPECT_EQ(MessageOf([&] { d->Items(1)->MoveTo(other.get(), 0); }), u"指定的父结点下已经存在名为 k 的子结点。");
  EXPECT_EQ(ChildNames(d.get()), (Names{u"a", u"k"}));
  EXPECT_EQ(array->Count(), 1);
  EXPECT_EQ(other->Count(), 1);

  other->SetIgnoreCase(false);
  d->Items(1)->AttachTo(other.get());
  EXPECT_EQ(ChildNames(other.get()), (Names{u"K", u"k"}));
  Doc array2 = NewDoc();
  array2->SetDataType(jdtArray);
  unnamed->MoveTo(array2.get(), 0);  // arrays take unnamed nodes
  EXPECT_EQ(unnamed->Parent(), array2.get());
}

TEST(Edit, ReplaceSwapsAChildForANode) {
  Doc d = ObjectOf({u"p", u"q"});
  Doc other = ObjectOf({u"n"});
  TQJson* n = other->Items(0);
  d->Replace(1, n);
  EXPECT_EQ(ChildNames(d.get()), (Names{u"p", u"n"}));
  EXPECT_EQ(n->Parent(), d.get());
  EXPECT_EQ(other->Count(), 0);

  // No Doc owns this node yet. The refused call leaves it without a parent, and the last Replace
  // hands it over to d.
  TQJson* loose = new TQJson();
  EXPECT_THROW(d->Replace(2, loose), platform::EArgumentOutOfRangeException);
  EXPECT_EQ(loose->Parent(), nullptr);
  // A sibling, the node itself or an ancestor would corrupt the tree: refused.
  EXPECT_THROW(d->Replace(0, d->Items(1)), platform::Exception);
  EXPECT_THROW(d->Replace(0, d.get()), platform::Exception);
  TQJson* inner = d->Items(0)->Add(u"inner");
  EXPECT_THROW(inner->Replace(0, d.get()), platform::Exception);
  EXPECT_EQ(ChildNames(d.get()), (Names{u"p", u"n"}));
  d->Replace(0, loose);
  EXPECT_EQ(d->Items(0), loose);
}

// A node from below the replaced child takes its place; the child's teardown
// must not recycle it (the pool would hand it out while the tree holds it).
TEST(Edit, ReplaceTakesANodeFromBelowTheReplacedChild) {
  Doc d = ObjectOf({u"c"});
  TQJson* g = d->Items(0)->Add(u"g");
  g->SetAsString(u"grandchild");
  d->Replace(0, g);
  ASSERT_EQ(d->Count(), 1);
  EXPECT_EQ(d->Items(0), g);
  EXPECT_EQ(g->Parent(), d.get());
  EXPECT_EQ(g->AsString(), u"grandchild");
  // Had g been released along with its old parent, this Add could have handed it out a second
  // time.
  Doc other = NewDoc();
  EXPECT_NE(other->Add(u"fresh"), g);
  EXPECT_EQ(d->Count(), 1);
}

TEST(Edit, ResetAndResetNull) {
  Doc d = ObjectOf({u"a", u"b"});
  TQJson* a = d->Items(0);
  a->SetComment(u"c");
  // With false the node is emptied, its name included, but keeps its place under the parent. With
  // true it is also taken out of the parent, so the Doc below takes over ownership.
  a->Reset(false);
  EXPECT_EQ(a->Parent(), d.get());
  EXPECT_EQ(a->Name(), u"");
  EXPECT_EQ(a->DataType(), jdtUnknown);
  EXPECT_EQ(a->Comment(), u"");
  EXPECT_EQ(a->CommentStyle(), jcsIgnore);
  TQJson* b = d->Items(1);
  b->Reset(true);
  Doc owned(b);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(d->Count(), 1);

  Doc o = ObjectOf({u"x"});
  o->SetName(u"kept");
  // ResetNull drops the children and the type but keeps the name, unlike Reset.
  o->ResetNull();
  EXPECT_EQ(o->DataType(), jdtNull);
  EXPECT_EQ(o->Count(), 0);
  EXPECT_EQ(o->Name(), u"kept");
}

TEST(Edit, AssignAndCopyDuplicateKindsValuesAndChildren) {
  Doc src = ObjectOf({u"s"});
  TQJson* inner = src->Add(u"inner", jdtArray);
  inner->Add()->SetAsString(u"one");
  // Neither this integer nor the boolean below is given a value; the copy must keep their types
  // all the same.
  inner->Add(u"", jdtInteger);
  src->Add(u"flag", jdtBoolean);

  Doc dst = ObjectOf({u"old"});
  dst->SetName(u"target");
  // Assign replaces the old children and content, while the target keeps its own name.
  dst->Assign(src.get());
  EXPECT_EQ(dst->Name(), u"target");
  EXPECT_EQ(ChildNames(dst.get()), (Names{u"s", u"inner", u"flag"}));
  EXPECT_EQ(dst->Items(1)->DataType(), jdtArray);
  EXPECT_EQ(dst->Items(1)->Items(0)->AsString(), u"one");
  EXPECT_EQ(dst->Items(1)->Items(1)->DataType(), jdtInteger);
  EXPECT_EQ(dst->Items(2)->AsString(), u"false");

  Doc str = NewDoc();
  str->SetName(u"keep");
  str->Assign(src->Items(0));
  EXPECT_EQ(str->DataType(), jdtString);
  EXPECT_EQ(str->AsString(), u"s");
  EXPECT_EQ(str->Name(), u"keep");

  // A copy has neither name nor parent, and the caller must free it, here through the Doc.
  Doc copy(src->Items(0)->Copy());
  EXPECT_EQ(copy->Name(), u"");
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_EQ(copy->AsString(), u"s");
  Doc arr(inner->Clone());
  EXPECT_EQ(arr->Count(), 2);
  EXPECT_EQ(arr->Items(0)->Name(), u"");
}

TEST(Edit, AssignFromAnAncestorTakesTheAncestorAsItWas) {
  Doc d = ObjectOf({u"a"});
  TQJson* inner = d->Add(u"inner", jdtObject);
  inner->Add(u"x")->SetAsString(u"deep");
  // The source contains the target, so copying straight into it would keep meeting its own new
  // children. The result holds the old state: the inner copy has just its former child x.
  inner->Assign(d.get());
  EXPECT_EQ(ChildNames(inner), (Names{u"a", u"inner"}));
  EXPECT_EQ(inner->Items(1)->Items(0)->AsString(), u"deep");
  EXPECT_EQ(inner->Items(1)->Count(), 1);
}

TEST(Edit, AssignFromItselfOrADescendantCopiesTheSourceFirst) {
  Doc d = ObjectOf({u"a", u"b"});
  TQJson* sub = d->Add(u"sub");
  sub->Add(u"x")->SetAsString(u"deep");
  d->Assign(d.get());
  EXPECT_EQ(ChildNames(d.get()), (Names{u"a", u"b", u"sub"}));
  EXPECT_EQ(d->Items(2)->Items(0)->AsString(), u"deep");
  // The source is a child that goes away when d drops its children, so its content has to be taken
  // before that.
  d->Assign(d->Items(2));
  EXPECT_EQ(ChildNames(d.get()), (Names{u"x"}));
  EXPECT_EQ(d->Items(0)->AsString(), u"deep");

  // A value below: the children go before the value is read, so it is
  // copied first too (a pool of one node takes the freed source at once).
  const int poolSize = SharedNodePool()->Size();
  SharedNodePool()->SetSize(1);
  for (const std::u16string& text : {std::u16string(u"a text long enough for a block"), std::u16string(u"s")}) {
    Doc v = ObjectOf({u"a"});
    v->Add(u"b")->SetAsString(text);
    v->Assign(v->Items(1));
    EXPECT_EQ(v->DataType(), jdtString);
    EXPECT_EQ(v->AsString(), text);
  }
  SharedNodePool()->SetSize(poolSize);
}

// A node whose Assign is its own: copies reach it for every node they make.
struct CountingNode : TQJson {
  // Shared by all nodes of this type, so it has to be set to zero before the copy that is counted.
  static inline int assigns = 0;
  // Children are made with the same type, which lets the override below run at every level, not
  // just at the root.
  TQJson* NewChildNode() override { return new CountingNode(); }
  void ReleaseNode(TQJson* AJson) override {
    // Nodes made with new are deleted here and do not enter the pool, which would hand them out as
    // plain nodes.
    AJson->Clear();
    delete AJson;
  }
  void Assign(TQJson* ANode) override {
    ++assigns;
    TQJson::Assign(ANode);
  }
  // The children must go while this class's ReleaseNode can still be reached; in the base
  // destructor a virtual call no longer gets to it.
  ~CountingNode() override { Clear(); }
};

TEST(Edit, CopiesAndMergesOfDeepTreesReachEveryLevel) {
  constexpr int kDepth = 3000;
  auto chain = [](TQJson* root, std::u16string_view leaf) {
    TQJson* p = root;
    for (int i = 0; i < kDepth; ++i) p = p->Add(u"a");
    p->SetAsString(leaf);
  };
  auto leafOf = [](TQJson* root) {
    TQJson* p = root;
    int depth = 0;
    while (p->Count() != 0) {
      p = p->Items(0);
      ++depth;
    }
    return std::make_pair(depth, p->AsString());
  };
  Doc d = NewDoc();
  chain(d.get(), u"source");
  Doc copy(d->Copy());
  EXPECT_EQ(leafOf(copy.get()), std::make_pair(kDepth, std::u16string(u"source")));

  Doc target = NewDoc();
  chain(target.get(), u"target");
  // This extra member exists in the target alone. It comes after "a", so the walk along first
  // children still reaches the deep leaf, and the merge must leave it in place.
  target->Items(0)->Add(u"b")->SetAsInteger(1);
  target->Merge(d.get(), jmmReplace);
  EXPECT_EQ(leafOf(target.get()), std::make_pair(kDepth, std::u16string(u"source")));
  EXPECT_EQ(target->Items(0)->ItemByName(u"b")->AsInt64(), 1);

  // A derived node's Assign runs for every node of a copy, checked or not.
  std::unique_ptr<CountingNode> counted(new CountingNode());
  chain(counted.get(), u"x");
  CountingNode::assigns = 0;
  std::unique_ptr<TQJson> countedCopy(counted->Copy());
  // One call for each of the 3000 levels and one for the root.
  EXPECT_EQ(CountingNode::assigns, kDepth + 1);
  EXPECT_EQ(leafOf(countedCopy.get()), std::make_pair(kDepth, std::u16string(u"x")));
}

TEST(Edit, RecycledNodesCarryNoCommentOrDataOfTheirFormerUse) {
  SharedNodePool()->Clear();
  Doc d = NewDoc();
  int tag = 0;
  TQJson* old = d->Add(u"old");
  old->SetComment(u"secret of another document");
  old->SetCommentStyle(jcsAfterValue);
  old->SetData(&tag);
  old->Delete();
  TQJson* reused = d->Add();
  // Shows that the node really was recycled; without this the checks below would pass on any new
  // node.
  EXPECT_EQ(reused, old);
  EXPECT_EQ(reused->Comment(), u"");
  EXPECT_EQ(reused->CommentStyle(), jcsInherited);
  EXPECT_EQ(reused->Data(), nullptr);
}
