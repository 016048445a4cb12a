// Parsing and teardown take and free nodes past the shared pool's events
// only while those are the pool's own: replaced events and hooks still see
// every node.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "json/vozaz.h"
#include "node_test_support.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

// An array of `n` numbers, so that a parse needs n + 1 nodes.
std::u16string ArrayText(int n) {
  std::u16string text = u"[";
  for (int i = 0; i < n; ++i) text += i == 0 ? u"1.5" : u",1.5";
  return text + u"]";
}

std::u16string Compact(const TQJson* n) { return n->Encode(false, false, u""); }

// Counting events that make and free nodes as the pool's own do; the pool's
// events are put back when it ends.
struct CountingEvents {
  explicit CountingEvents(TQJsonPool* APool)
      : pool(APool), oldNew(APool->OnNewItem()), oldFree(APool->OnFree()) {
    pool->SetOnNewItem(DIzizuzIvaz::TDIzizuzIvazNewItemEvent(this, &CountingEvents::New));
    pool->SetOnFree(DIzizuzIvaz::TDIzizuzIvazItemNotify(this, &CountingEvents::Free));
  }
  ~CountingEvents() {
    pool->SetOnNewItem(oldNew);
    pool->SetOnFree(oldFree);
  }
  void New(DIzizuzIvaz::TDIzizuzIvaz*, void*& AData) {
    ++made;
    AData = new TQJson();
  }
  void Free(DIzizuzIvaz::TDIzizuzIvaz*, void* AData) {
    auto* n = static_cast<TQJson*>(AData);
    ++freed;
    if (!n->Name().empty() || n->DataType() != jdtNull) ++uncleared;
    delete n;
  }
  TQJsonPool* pool;
  DIzizuzIvaz::TDIzizuzIvazNewItemEvent oldNew;
  DIzizuzIvaz::TDIzizuzIvazItemNotify oldFree;
  int made = 0;
  int freed = 0;
  int uncleared = 0;
};

}  // namespace

TEST(NodeRecycling, ReplacedPoolEventsMakeAndFreeEveryParsedNode) {
  TQJsonPool* pool = SharedNodePool();
  pool->Clear();
  CountingEvents events(pool);
  {
    TQJson root;
    root.Parse(u"[" + ArrayText(2999) + u"]");
    ASSERT_EQ(root.Items(0)->Count(), 2999);
    EXPECT_EQ(events.made, 3000);  // the root is no pool node
  }
  EXPECT_EQ(pool->Count(), 2048);
  EXPECT_EQ(events.freed, 3000 - 2048);
  pool->Clear();
  EXPECT_EQ(events.freed, 3000);
  EXPECT_EQ(events.uncleared, 0);  // the free event sees nodes cleared, as the pool keeps them
}

TEST(NodeRecycling, PlainPoolIsTakenFromAndFilledAsBefore) {
  TQJsonPool* pool = SharedNodePool();
  pool->Clear();
  { TQJson filler; filler.Parse(ArrayText(3000)); }
  ASSERT_EQ(pool->Count(), 2048);
  {
    TQJson root;
    root.Parse(u"{\"a\":[1,2,{\"b\":\"x\"}],\"c\":null}");
    EXPECT_EQ(pool->Count(), 2048 - 6);
    EXPECT_EQ(root.Encode(false, false, u""), u"{\"a\":[1,2,{\"b\":\"x\"}],\"c\":null}");
  }
  EXPECT_EQ(pool->Count(), 2048);
}

// Teardowns on two threads fill the empty pool together: it keeps exactly
// its capacity, every node it keeps is cleared, and the rest are freed (the
// sanitizer build checks that none is lost).
TEST(NodeRecycling, TeardownsOnTwoThreadsFillThePoolToItsCapacity) {
  TQJsonPool* pool = SharedNodePool();
  for (int round = 0; round < 10; ++round) {
    pool->Clear();
    auto* first = new TQJson();
    first->Parse(u"{\"name\":[" + ArrayText(1500) + u"]}");
    auto* second = new TQJson();
    second->Parse(u"{\"name\":[" + ArrayText(1500) + u"]}");
    std::thread other([first] { delete first; });
    delete second;
    other.join();
    ASSERT_EQ(pool->Count(), 2048);
  }
  std::vector<TQJson*> kept;
  while (pool->Count() != 0) kept.push_back(static_cast<TQJson*>(pool->Pop()));
  for (TQJson* n : kept) {
    EXPECT_TRUE(n->Name().empty() && n->DataType() == jdtNull && n->Count() == 0);
    pool->Push(n);
  }
}

TEST(NodeRecycling, BeforePushSeesEveryReleasedNodeCleared) {
  TQJsonPool* pool = SharedNodePool();
  pool->Clear();
  struct Hook {
    void BeforePush(DIzizuzIvaz::TDIzizuzIvaz*, void* AData) {
      auto* n = static_cast<TQJson*>(AData);
      ++seen;
      if (!n->Name().empty() || n->DataType() != jdtNull || n->Count() != 0) ++uncleared;
    }
    int seen = 0;
    int uncleared = 0;
  } hook;
  pool->SetBeforePush(DIzizuzIvaz::TDIzizuzIvazItemNotify(&hook, &Hook::BeforePush));
  {
    TQJson root;
    root.Parse(u"[" + ArrayText(2500) + u",{\"n\":\"v\"}]");
  }
  pool->SetBeforePush(DIzizuzIvaz::TDIzizuzIvazItemNotify());
  EXPECT_EQ(hook.seen, 2500 + 3);
  EXPECT_EQ(hook.uncleared, 0);
  EXPECT_EQ(pool->Count(), 2048);
}

TEST(NodeRecycling, NodeCreatorHookMakesEveryParsedNode) {
  int made = 0;
  JsonNodeCreator = [&made](TQJson*) {
    ++made;
    return new TQJson();
  };
  {
    TQJson root;
    root.Parse(u"{\"a\":[1,2,3],\"b\":{\"c\":true}}");
    EXPECT_EQ(root.Encode(false, false, u""), u"{\"a\":[1,2,3],\"b\":{\"c\":true}}");
  }
  JsonNodeCreator = nullptr;
  EXPECT_EQ(made, 6);
}

// Nodes added one by one also go past the pool's events only while those are
// its own: an event or hook set later is seen at the next node, and taking
// it away again lets nodes past once more.
TEST(NodeRecycling, AddedNodesFollowEventsSetAndTakenAway) {
  TQJsonPool* pool = SharedNodePool();
  pool->Clear();
  TQJson root;
  root.Add(u"before");
  {
    CountingEvents events(pool);
    root.Add(u"a");
    root.Add(u"b")->Add(u"c");
    EXPECT_EQ(events.made, 3);
  }
  struct Hook {
    void AfterPop(DIzizuzIvaz::TDIzizuzIvaz*, void*) { ++popped; }
    int popped = 0;
  } hook;
  root.Add(u"kept");
  root.Delete(root.Count() - 1);  // kept by the pool, for the next Pop
  pool->SetAfterPop(DIzizuzIvaz::TDIzizuzIvazItemNotify(&hook, &Hook::AfterPop));
  root.Add(u"d");
  root.Add(u"e");
  pool->SetAfterPop(DIzizuzIvaz::TDIzizuzIvazItemNotify());
  root.Add(u"after");
  EXPECT_EQ(hook.popped, 2);
  EXPECT_EQ(root.Encode(false, false, u""),
            u"{\"before\":null,\"a\":null,\"b\":{\"c\":null},\"d\":null,\"e\":null,\"after\":null}");
}

namespace {

// The addresses of the nodes under `ANode`, each before its children.
void CollectPreorder(TQJson* ANode, std::vector<const void*>& AOut) {
  for (int i = 0; i < ANode->Count(); ++i) {
    AOut.push_back(ANode->Items(i));
    CollectPreorder(ANode->Items(i), AOut);
  }
}

// The same nodes, each after its children.
void CollectPostorder(TQJson* ANode, std::vector<const void*>& AOut) {
  for (int i = 0; i < ANode->Count(); ++i) {
    CollectPostorder(ANode->Items(i), AOut);
    AOut.push_back(ANode->Items(i));
  }
}

const char16_t kNestedText[] = u"[[1,2,{\"b\":\"xyzzy\",\"c\":[true,null]},[3,[4,5]],{}],\"last\"]";

}  // namespace

// A document freed and parsed again gets its nodes back in the order it had
// them, so that a document read over and over stays at consecutive addresses.
TEST(NodeRecycling, AReparsedDocumentGetsItsNodesBackInOrder) {
  TQJsonPool* pool = SharedNodePool();
  pool->Clear();
  std::vector<const void*> first, second;
  {
    TQJson root;
    root.Parse(std::u16string(u"[") + kNestedText + u"]");  // one child under the root
    CollectPreorder(&root, first);
  }
  {
    TQJson root;
    root.Parse(std::u16string(u"[") + kNestedText + u"]");
    CollectPreorder(&root, second);
  }
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(second, first);
}

// While the pool has events of a user, they see the released nodes in the
// order of the tree: each child in order, after all below it.
TEST(NodeRecycling, PoolHooksSeeReleasedChildrenInOrder) {
  TQJsonPool* pool = SharedNodePool();
  pool->Clear();
  struct Hook {
    void BeforePush(DIzizuzIvaz::TDIzizuzIvaz*, void* AData) { pushed.push_back(AData); }
    std::vector<const void*> pushed;
  } hook;
  std::vector<const void*> expected;
  {
    TQJson root;
    root.Parse(kNestedText);
    CollectPostorder(&root, expected);
    pool->SetBeforePush(DIzizuzIvaz::TDIzizuzIvazItemNotify(&hook, &Hook::BeforePush));
  }
  pool->SetBeforePush(DIzizuzIvaz::TDIzizuzIvazItemNotify());
  EXPECT_EQ(hook.pushed, expected);
}

// A release that raises has taken its node: the list keeps only the nodes not
// handed over, so none is owned twice or read after it was freed.
TEST(NodeRecycling, ARaisingReleaseLeavesOnlyTheUnreleasedChildrenListed) {
  int released = 0;
  {
    ScopedHooks hooks(nullptr, [&released](TQJson* ANode) {
      delete ANode;
      if (++released == 2) throw std::runtime_error("release refused");
    });
    Doc d = NewDoc();
    d->Parse(u"[10,20,30,40]");
    EXPECT_THROW(d->Clear(), std::runtime_error);
    EXPECT_EQ(Compact(d.get()), u"[30,40]");
  }

  // The same below a released child, from the pool's BeforePush: the refused
  // node is the caller's (here, the test's) to free.
  TQJsonPool* pool = SharedNodePool();
  struct Refuser {
    void BeforePush(DIzizuzIvaz::TDIzizuzIvaz*, void* AData) {
      if (++pushes == 2) {
        refused = static_cast<TQJson*>(AData);
        throw std::runtime_error("push refused");
      }
    }
    int pushes = 0;
    TQJson* refused = nullptr;
  } refuser;
  Doc d = NewDoc();
  d->Parse(u"{\"a\":[1,2,3,4],\"b\":5}");
  TQJson* a = d->Items(0);
  pool->SetBeforePush(DIzizuzIvaz::TDIzizuzIvazItemNotify(&refuser, &Refuser::BeforePush));
  EXPECT_THROW(d->Clear(), std::runtime_error);
  pool->SetBeforePush(DIzizuzIvaz::TDIzizuzIvazItemNotify());
  EXPECT_EQ(Compact(d.get()), u"{\"b\":5}");
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(Compact(a), u"[3,4]");
  delete refuser.refused;
  delete a;
}

// A copy that fails part way gives back every node it made.
TEST(NodeRecycling, AFailedCopyReleasesWhatItMade) {
  Doc d = NewDoc();
  d->Parse(u"{\"a\":[1,{\"b\":2}],\"c\":\"text\"}");
  int live = 0, made = 0;
  ScopedHooks hooks(
      [&](TQJson*) -> TQJson* {
        if (++made == 4) throw std::runtime_error("no node");
        ++live;
        return new TQJson();
      },
      [&](TQJson* ANode) {
        --live;
        delete ANode;
      });
  EXPECT_THROW(d->Copy(), std::runtime_error);
  EXPECT_EQ(live, 0);
  made = -100;  // a copy that succeeds is counted as usual
  std::unique_ptr<TQJson> copy(d->Copy());
  EXPECT_EQ(Compact(copy.get()), Compact(d.get()));
}
