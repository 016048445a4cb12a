// The window's document: 1001 records of ten string members, built from pooled
// nodes, read back by index and name, and released into the pool.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/format.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

const std::u16string kTestText = u"asfasd好像不是 BUG.fasd好像不是 BUG.好像不是 BUG.好像不是 BUG.好像不是 BUG.";
const char16_t* const kMembers[] = {u"test1", u"test2", u"test3", u"test4", u"test5",
                                    u"test6", u"test7", u"test8", u"test9", u"test0"};

Doc BuildRecords() {
  Doc d = NewDoc();
  for (int i = 0; i <= 1000; ++i) {
    TQJson* r = d->Add(platform::IntToStr(i));
    for (const char16_t* name : kMembers) r->Add(name)->SetAsString(kTestText);
  }
  return d;
}

}  // namespace

TEST(Document, RecordsAreBuiltAndFoundByIndexAndName) {
  EXPECT_EQ(kTestText.size(), 55u);
  Doc d = BuildRecords();
  ASSERT_EQ(d->Count(), 1001);
  EXPECT_EQ(d->DataType(), jdtObject);
  for (int i = 0; i <= 1000; ++i) {
    TQJson* r = d->Items(i);
    ASSERT_EQ(r->Name(), platform::IntToStr(i));
    ASSERT_EQ(r->DataType(), jdtObject);
    for (const char16_t* name : kMembers) ASSERT_EQ(r->ValueByName(name, u""), kTestText);
  }
  EXPECT_EQ(d->ItemByName(u"1000"), d->Items(1000));
}

TEST(Document, DestroyingTheRootReturnsItsNodesToThePool) {
  TQJsonPool* pool = SharedNodePool();
  pool->Clear();
  { Doc d = BuildRecords(); }
  EXPECT_EQ(pool->Count(), 2048);  // 11011 nodes released, the pool keeps its capacity
  Doc again = BuildRecords();     // and building takes them back
  EXPECT_EQ(pool->Count(), 0);
}

TEST(Document, TwoThreadsBuildAndDestroyDocumentsAtOnce) {
  std::atomic<int> failures{0};
  auto worker = [&failures](int seed) {
    for (int round = 0; round < 1000; ++round) {
      Doc d = NewDoc();
      for (int i = 0; i < 20; ++i) {
        TQJson* r = d->Add(platform::IntToStr(seed * 100000 + i));
        r->Add(u"v")->SetAsString(platform::IntToStr(round));
      }
      for (int i = 0; i < 20; ++i) {
        if (d->Items(i)->ValueByName(u"v", u"") != platform::IntToStr(round)) ++failures;
      }
      d->Delete(u"nothing");
      d->Items(0)->Delete();
    }
  };
  std::thread a(worker, 1), b(worker, 2);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(Document, DocumentsMayBeBuiltOnOneThreadAndDestroyedOnAnother) {
  for (int round = 0; round < 20; ++round) {
    Doc made;
    std::thread builder([&made] { made = BuildRecords(); });  // the thread ends with the document alive
    builder.join();
    EXPECT_EQ(made->Count(), 1001);
    made.reset();
    Doc again = BuildRecords();  // reuses what the ended threads left behind
    EXPECT_EQ(again->Items(1000)->ValueByName(u"test0", u""), kTestText);
  }
}

// A document that lives until the program ends is released after the
// per-thread memory caches have been handed back; the program must still exit
// cleanly (ctest fails the test program otherwise).
TEST(Document, ADocumentMayOutliveTheMainThreadsCaches) {
  static Doc longLived = BuildRecords();
  longLived->Add(std::u16string(300, u'n'))->SetAsString(std::u16string(500, u'v'));
  EXPECT_EQ(longLived->Count(), 1002);
}
