/*
 * Exercises an item pool that hands out raw blocks or items made by events, and keeps returned
 * ones on a stack up to its capacity. The tests push and pop, then compare the count and a log
 * written by the events. They cover event order, resizing, ownership of callables, and what
 * becomes of items when an event throws. The last two tests turn to the JSON node pool shared by
 * the whole process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "json/vozaz.h"
#include "pool/DIzizuzIvaz.h"

using namespace DIzizuzIvaz;

namespace {

// Records what the events of a pool were told, in order.
struct Recorder {
  std::vector<std::string> log;
  // Items are integers numbered in order of creation, so a log entry such as "free 2" names the
  // second item made.
  int made = 0;
  void New(TDIzizuzIvaz*, void*& AData) { AData = new int(++made); }
  void Free(TDIzizuzIvaz*, void* AData) {
    // The number is read before the item is deleted, as it is gone afterwards.
    log.push_back("free " + std::to_string(*static_cast<int*>(AData)));
    delete static_cast<int*>(AData);
  }
  void Reset(TDIzizuzIvaz*, void* AData) { log.push_back("reset " + std::to_string(*static_cast<int*>(AData))); }
  void AfterPop(TDIzizuzIvaz*, void* AData) { log.push_back("pop " + std::to_string(*static_cast<int*>(AData))); }
  void BeforePush(TDIzizuzIvaz*, void* AData) { log.push_back("push " + std::to_string(*static_cast<int*>(AData))); }
};

// The events keep the recorder's address, so the tests that bind one declare it before the pool;
// the pool is then destroyed first.
void Bind(TDIzizuzIvaz& pool, Recorder& r) {
  pool.SetOnNewItem(TDIzizuzIvazNewItemEvent(&r, &Recorder::New));
  pool.SetOnFree(TDIzizuzIvazItemNotify(&r, &Recorder::Free));
}

}  // namespace

TEST(Pool, RawBlocksAreKeptUpToCapacityAndComeBackZeroFilled) {
  TDIzizuzIvaz pool(2, 16);
  void* a = pool.Pop();
  void* b = pool.Pop();
  void* c = pool.Pop();
  // Both blocks are filled with nonzero bytes, otherwise the later check for zeros would pass even
  // if Pop cleared nothing.
  std::memset(a, 0xAB, 16);
  std::memset(b, 0xCD, 16);
  pool.Push(a);
  pool.Push(b);
  pool.Push(c);  // full: freed at once
  EXPECT_EQ(pool.Count(), 2);
  // The block pushed last comes back first, so b precedes a.
  EXPECT_EQ(pool.Pop(), b);
  void* first = pool.Pop();
  EXPECT_EQ(first, a);
  const unsigned char zero[16] = {};
  EXPECT_EQ(std::memcmp(first, zero, 16), 0);
  // The pool is empty again by now, so this block is newly allocated and must be zero as well.
  void* fresh = pool.Pop();
  EXPECT_EQ(std::memcmp(fresh, zero, 16), 0);
  for (void* p : {b, first, fresh}) pool.Push(p);
}

TEST(Pool, ResetRunsOnEveryPoppedItemAndAfterPopFollowsIt) {
  Recorder r;
  TDIzizuzIvaz pool(4, 0);
  Bind(pool, r);
  pool.SetOnReset(TDIzizuzIvazItemNotify(&r, &Recorder::Reset));
  pool.SetAfterPop(TDIzizuzIvazItemNotify(&r, &Recorder::AfterPop));
  pool.SetBeforePush(TDIzizuzIvazItemNotify(&r, &Recorder::BeforePush));
  void* p = pool.Pop();  // new item 1
  pool.Push(p);
  p = pool.Pop();  // recycled item 1
  pool.Push(p);
  EXPECT_EQ(r.log, (std::vector<std::string>{"reset 1", "pop 1", "push 1", "reset 1", "pop 1", "push 1"}));
}

// Pop skips resetting and reporting only while no event asks for it; each
// way of setting or clearing an event brings the work back.
TEST(Pool, PopFollowsEventsSetAndClearedLater) {
  int resets = 0;
  TDIzizuzIvaz withReset(2, [](TDIzizuzIvaz*, void*& d) { d = new int(0); },
                         [](TDIzizuzIvaz*, void* d) { delete static_cast<int*>(d); },
                         [&resets](TDIzizuzIvaz*, void*) { ++resets; });
  // The first round makes the item and the second recycles it; the reset event must run in both,
  // giving 2.
  withReset.Push(withReset.Pop());
  withReset.Push(withReset.Pop());
  EXPECT_EQ(resets, 2);

  Recorder r;
  TDIzizuzIvaz raw(2, 8);
  Bind(raw, r);
  void* item = raw.Pop();  // made by the event: left as it is
  EXPECT_EQ(*static_cast<int*>(item), 1);
  raw.Push(item);
  raw.SetAfterPop(TDIzizuzIvazItemNotify(&r, &Recorder::AfterPop));
  raw.Push(raw.Pop());
  EXPECT_EQ(r.log, (std::vector<std::string>{"pop 1"}));
  // An empty event clears the old one. The log then stays at one entry, although another Pop
  // follows.
  raw.SetAfterPop(TDIzizuzIvazItemNotify());
  raw.Push(raw.Pop());
  EXPECT_EQ(r.log.size(), 1u);

  // The kept item came from new int, so it has to be freed by the matching event before that event
  // is removed and the pool turns to raw blocks.
  raw.Clear();
  raw.SetOnNewItem(TDIzizuzIvazNewItemEvent());  // raw blocks again: zero-filled on every Pop
  raw.SetOnFree(TDIzizuzIvazItemNotify());
  auto* block = static_cast<unsigned char*>(raw.Pop());
  std::memset(block, 0xAB, 8);
  raw.Push(block);
  block = static_cast<unsigned char*>(raw.Pop());
  const unsigned char zero[8] = {};
  EXPECT_EQ(std::memcmp(block, zero, 8), 0);
  raw.Push(block);
}

TEST(Pool, CapacityZeroKeepsNothing) {
  Recorder r;
  TDIzizuzIvaz pool(0, 0);
  Bind(pool, r);
  pool.Push(pool.Pop());
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_EQ(r.log, (std::vector<std::string>{"free 1"}));
}

TEST(Pool, ShrinkingFreesTheItemsAboveTheNewCapacity) {
  Recorder r;
  TDIzizuzIvaz pool(4, 0);
  Bind(pool, r);
  // A braced list is evaluated from left to right, so the items are numbered 1, 2 and 3 in this
  // order.
  void* items[3] = {pool.Pop(), pool.Pop(), pool.Pop()};
  for (void* p : items) pool.Push(p);
  // Sizes of zero and below are ignored: the capacity stays 4 and nothing is freed. A pool without
  // capacity is made through the constructor, as in the test above.
  pool.SetSize(0);
  pool.SetSize(-1);
  EXPECT_EQ(pool.Size(), 4);
  EXPECT_TRUE(r.log.empty());
  // Item 1 lies at the bottom of the stack and stays, while 2 and 3 are above the new capacity and
  // are freed in that order.
  pool.SetSize(1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"free 2", "free 3"}));
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(pool.Size(), 1);
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_EQ(r.log.back(), "free 1");
  pool.Push(pool.Pop());  // still usable
  EXPECT_EQ(pool.Count(), 1);
}

TEST(Pool, ConstructorCallablesAreOwnedAndReleasedWithThePool) {
  auto token = std::make_shared<int>(0);
  {
    TDIzizuzIvaz pool(
        2, [token](TDIzizuzIvaz*, void*& d) { d = new int(++*token); },
        [token](TDIzizuzIvaz*, void* d) { delete static_cast<int*>(d); });
    // The three owners are the local pointer and the copy captured by each of the two callables.
    EXPECT_EQ(token.use_count(), 3);
    pool.Push(pool.Pop());
    pool.Push(pool.Pop());
    // The second Pop reused the kept item, so the factory ran only once.
    EXPECT_EQ(*token, 1);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(Pool, EventErrorsPassThroughAndLeaveThePoolUsable) {
  TDIzizuzIvaz pool(2, [](TDIzizuzIvaz*, void*&) { throw std::runtime_error("no item"); });
  EXPECT_THROW(pool.Pop(), std::runtime_error);

  bool fail = true;
  TDIzizuzIvaz freeing(4, [](TDIzizuzIvaz*, void*& d) { d = new int(0); },
                       [&fail](TDIzizuzIvaz*, void* d) {
                         delete static_cast<int*>(d);
                         // The flag is cleared before throwing, so only the first free fails and
                         // the frees that follow succeed.
                         if (fail) {
                           fail = false;
                           throw std::runtime_error("free failed");
                         }
                       });
  freeing.Push(freeing.Pop());
  freeing.Push(new int(1));
  EXPECT_THROW(freeing.Clear(), std::runtime_error);
  EXPECT_EQ(freeing.Count(), 0);  // the other item was still freed (the sanitizer build sees no leak)
  freeing.Push(freeing.Pop());
  EXPECT_EQ(freeing.Count(), 1);
}

// An item whose reset or after-pop event raises goes back to the pool
// instead of being lost.
TEST(Pool, AnItemWhosePopEventRaisesIsKeptOrFreed) {
  // Counts items that are made but not yet freed. Staying at 1 shows that a failed Pop neither
  // lost its item nor made another.
  int live = 0;
  TDIzizuzIvaz pool(1, [&live](TDIzizuzIvaz*, void*& d) { ++live; d = new int(0); },
                    [&live](TDIzizuzIvaz*, void* d) { --live; delete static_cast<int*>(d); });
  struct Failing {
    bool fail = true;
    void Raise(TDIzizuzIvaz*, void*) {
      if (fail) throw std::runtime_error("event failed");
    }
  } events;
  pool.SetOnReset(TDIzizuzIvazItemNotify(&events, &Failing::Raise));
  EXPECT_THROW(pool.Pop(), std::runtime_error);  // a new item, kept
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(live, 1);
  pool.SetOnReset(TDIzizuzIvazItemNotify());
  pool.SetAfterPop(TDIzizuzIvazItemNotify(&events, &Failing::Raise));
  EXPECT_THROW(pool.Pop(), std::runtime_error);  // the kept item, kept again
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(live, 1);
  events.fail = false;
  void* item = pool.Pop();
  EXPECT_EQ(pool.Count(), 0);
  pool.Push(item);
  EXPECT_EQ(live, 1);
}

TEST(SharedNodePool, ConcurrentFirstCallsReceiveTheSamePool) {
  vozaz::TQJsonPool* seen[2] = {};
  std::thread t1([&] { seen[0] = vozaz::SharedNodePool(); });
  std::thread t2([&] { seen[1] = vozaz::SharedNodePool(); });
  // Joining both threads first makes their writes to the array visible here.
  t1.join();
  t2.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], vozaz::NodePool.load());
}

TEST(SharedNodePool, KeepsAtMost2048ReleasedNodes) {
  vozaz::TQJsonPool* pool = vozaz::SharedNodePool();
  // The pool is shared by the process, so nodes left by earlier code must go before the count
  // means anything.
  pool->Clear();
  auto root = std::make_unique<vozaz::TQJson>();
  // One node more than the limit is released, so the last one has to be freed instead of kept.
  for (int i = 0; i < 2049; ++i) root->Add();
  root->Clear();
  EXPECT_EQ(pool->Count(), 2048);
  EXPECT_EQ(pool->Size(), 2048);
}
