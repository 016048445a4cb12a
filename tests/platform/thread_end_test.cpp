// Calls at a thread's end: after its thread_local objects, and also when
// arranged only while the thread ends.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

#include "platform/thread_end.h"

namespace {

constinit thread_local bool tLocalGone = false;  // trivially destructible: readable to the end
std::string gSeen;                               // what the end call found

void RecordEnd() { gSeen = tLocalGone ? "local gone, end" : "end"; }

platform::ThreadEndCall& EndCall() {
  static platform::ThreadEndCall call(&RecordEnd);
  return call;
}

TEST(ThreadEnd, RunsAfterTheThreadLocalObjects) {
  gSeen.clear();
  std::thread([] {
    struct Local {
      ~Local() { tLocalGone = true; }
    };
    thread_local Local local;
    (void)&local;
    ASSERT_TRUE(EndCall().Arrange());
  }).join();
  EXPECT_EQ(gSeen, "local gone, end");
}

TEST(ThreadEnd, ArrangedWhileTheThreadEndsStillRuns) {
  gSeen.clear();
  static pthread_key_t key;
  ASSERT_EQ(pthread_key_create(&key, [](void*) { EndCall().Arrange(); }), 0);
  std::thread([] { pthread_setspecific(key, &key); }).join();
  EXPECT_EQ(gSeen, "end");
  pthread_key_delete(key);
}

TEST(ThreadEnd, NotRunForAThreadThatDidNotArrangeIt) {
  gSeen = "none";
  std::thread([] {}).join();
  EXPECT_EQ(gSeen, "none");
}

}  // namespace
