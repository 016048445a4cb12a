// The bare take and keep of the pool: the stack and its capacity as Pop and
// Push keep them, with no event run and nothing made or freed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pool/DIzizuzIvaz.h"

using namespace DIzizuzIvaz;

TEST(BarePool, TakeAndKeepShareTheStackAndCapacityOfPopAndPush) {
  std::vector<std::string> log;
  int made = 0;
  TDIzizuzIvaz pool(
      2, [&](TDIzizuzIvaz*, void*& AData) { AData = new int(++made); },
      [&](TDIzizuzIvaz*, void* AData) {
        log.push_back("free " + std::to_string(*static_cast<int*>(AData)));
        delete static_cast<int*>(AData);
      });
  EXPECT_EQ(pool.TakeKept(), nullptr);  // empty: nothing is made
  EXPECT_EQ(made, 0);
  int* a = new int(10);
  int* b = new int(20);
  int* c = new int(30);
  void* const items[] = {a, b, c};
  EXPECT_EQ(pool.TryKeepMany(items, 3), 2);  // c: no room, refused, not freed
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(pool.Pop(), b);  // the bare keep fills the stack Pop takes from
  pool.Push(c);
  EXPECT_EQ(pool.TakeKept(), c);  // and the bare take empties what Push filled
  EXPECT_EQ(pool.TakeKept(), a);
  EXPECT_EQ(pool.TakeKept(), nullptr);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(log.empty());
  for (int* p : {a, b, c}) delete p;
}

TEST(BarePool, NothingIsKeptOnceThePoolIsShrunkToItsCount) {
  TDIzizuzIvaz pool(4, 8);
  int x = 0, y = 0;
  void* const items[] = {&x, &y};
  EXPECT_EQ(pool.TryKeepMany(items, 1), 1);
  pool.SetSize(1);
  EXPECT_EQ(pool.TryKeepMany(items + 1, 1), 0);
  EXPECT_EQ(pool.TakeKept(), &x);
}
