// Destroying a document deletes the nodes that the shared pool would only
// free by a shortcut for nodes of exactly TQJson: nodes of other classes
// still run their own destructors, wherever they sit in the tree, and what
// the freed nodes held (texts, long names, comments, user data) goes with them.
#include <gtest/gtest.h>

#include <string>

#include "json/vozaz.h"

using namespace vozaz;

namespace {

int gDestroyed = 0;

struct CountedNode : TQJson {
  ~CountedNode() override { ++gDestroyed; }
};

// A larger subclass lives on the general heap, not in node blocks.
struct WideCountedNode : TQJson {
  ~WideCountedNode() override { ++gDestroyed; }
  char extra[40] = {};
};

// Refills the shared pool, so that a teardown after it deletes every node.
void FillSharedPool() {
  TQJson filler;
  std::u16string text = u"[0";
  for (int i = 1; i < 2100; ++i) text += u",0";
  filler.Parse(text + u"]");
}

}  // namespace

TEST(NodeTeardown, NodesOfOtherClassesRunTheirDestructorsInAPlainTree) {
  gDestroyed = 0;
  {
    TQJson root;
    root.Parse(u"{\"list\":[{\"a\":\"a text longer than seven\"},2,3],\"other\":{}}");
    TQJson* inner = root.ItemByName(u"list")->Items(0);
    auto* counted = new CountedNode();
    counted->Parse(u"[\"x\",{\"deep\":1}]");
    inner->Add(u"counted", counted);
    root.ItemByName(u"other")->Add(u"wide", new WideCountedNode());
    inner->SetComment(u"a comment");
    inner->SetData(&gDestroyed);
    root.ItemByName(u"list")->Items(1)->SetName(u"a long name of the second item");
    FillSharedPool();
    ASSERT_EQ(SharedNodePool()->Count(), 2048);
  }
  EXPECT_EQ(gDestroyed, 2);
  EXPECT_EQ(SharedNodePool()->Count(), 2048);
}

TEST(NodeTeardown, ARecycledTreeWithOtherClassesIsKeptAndDeletedAsBefore) {
  gDestroyed = 0;
  TQJsonPool* pool = SharedNodePool();
  pool->Clear();
  {
    TQJson root;
    root.Parse(u"[[1,2],[3,4]]");
    root.Items(0)->Add(u"c", new WideCountedNode());
  }
  EXPECT_EQ(pool->Count(), 6 + 1);  // the children and the subclass node, cleared
  pool->Clear();
  EXPECT_EQ(gDestroyed, 1);
}
