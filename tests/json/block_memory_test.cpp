// The node and small-block stores: every block handed out is live in one
// place only and holds its full size, whatever thread frees it, however many
// blocks a thread gives back, and after the thread that kept them has ended.
#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <latch>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "json/node_allocator.h"
#include "json/sanitizers.h"
#include "json/small_blocks.h"
#include "json/vozaz.h"

using namespace vozaz;

namespace {

struct Block {
  void* p;
  size_t bytes;  // as asked for
};

// Fills the whole of each block with a byte of its own, so that two blocks
// that overlap (or one handed out twice) spoil each other's fill.
void Fill(const std::vector<Block>& ABlocks) {
  for (size_t i = 0; i < ABlocks.size(); ++i) std::memset(ABlocks[i].p, static_cast<int>(i * 7 + 1), ABlocks[i].bytes);
}

void ExpectFilled(const std::vector<Block>& ABlocks) {
  for (size_t i = 0; i < ABlocks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(ABlocks[i].p);
    const auto expected = static_cast<unsigned char>(i * 7 + 1);
    for (size_t k = 0; k < ABlocks[i].bytes; ++k) {
      if (bytes[k] != expected) {
        ADD_FAILURE() << "block " << i << " of " << ABlocks[i].bytes << " bytes changed at byte " << k;
        return;
      }
    }
  }
}

void ExpectDistinct(const std::vector<Block>& ABlocks) {
  std::set<void*> seen;
  for (const Block& b : ABlocks) EXPECT_TRUE(seen.insert(b.p).second) << "a block is handed out twice";
}

// `ACount` small blocks of sizes 1..300 in turn (the larger ones are plain heap).
std::vector<Block> TakeSmall(size_t ACount) {
  std::vector<Block> blocks;
  for (size_t i = 0; i < ACount; ++i) {
    const size_t bytes = i % 300 + 1;
    blocks.push_back({detail::AllocateSmallBlock(bytes), bytes});
  }
  return blocks;
}

void FreeSmall(const std::vector<Block>& ABlocks) {
  for (const Block& b : ABlocks) detail::FreeSmallBlock(b.p, b.bytes);
}

std::vector<Block> TakeNodes(size_t ACount) {
  std::vector<Block> blocks;
  for (size_t i = 0; i < ACount; ++i) blocks.push_back({detail::AllocateNodeBlock(), sizeof(TQJson)});
  return blocks;
}

void FreeNodes(const std::vector<Block>& ABlocks) {
  for (const Block& b : ABlocks) detail::FreeNodeBlock(b.p);
}

// Takes, checks and frees blocks in rounds, freeing every other block first,
// so that the stores mix blocks from their slabs and their free stores.
template <class Take, class Free>
void Churn(Take ATake, Free AFree, size_t ACount) {
  std::vector<Block> blocks = ATake(ACount);
  for (int round = 0; round < 3; ++round) {
    std::vector<Block> kept, freed;
    for (size_t i = 0; i < blocks.size(); ++i) (i % 2 ? freed : kept).push_back(blocks[i]);
    AFree(freed);
    std::vector<Block> more = ATake(ACount / 2);
    kept.insert(kept.end(), more.begin(), more.end());
    blocks = kept;
    Fill(blocks);
    ExpectDistinct(blocks);
    ExpectFilled(blocks);
  }
  AFree(blocks);
}

TEST(BlockMemory, SmallBlocksOfEverySizeHoldTheirBytes) {
  for (size_t bytes = 1; bytes <= 300; ++bytes) {
    const size_t held = detail::SmallBlockBytes(bytes);
    EXPECT_GE(held, bytes);
    if (bytes <= 256) {
      EXPECT_LT(held, bytes + 16) << bytes;
    }
    void* p = detail::AllocateSmallBlock(bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
    std::memset(p, 0x5A, held);  // the whole class size is usable
    detail::FreeSmallBlock(p, bytes);
  }
  detail::FreeSmallBlock(nullptr, 16);
  Churn(TakeSmall, FreeSmall, 20000);
}

TEST(BlockMemory, NodeBlocksAreAlignedAndHandedOutOnce) {
  std::vector<Block> blocks = TakeNodes(5000);
  for (const Block& b : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % alignof(TQJson), 0u);
  FreeNodes(blocks);
  Churn(TakeNodes, FreeNodes, 20000);
}

// Blocks made by one thread and freed by another are kept by the freeing
// thread; both go on using their stores, at once.
TEST(BlockMemory, BlocksFreedByAnotherThread) {
  std::vector<Block> small = TakeSmall(30000);
  std::vector<Block> nodes = TakeNodes(30000);
  Fill(small);
  Fill(nodes);
  std::thread other([&] {
    FreeSmall(small);
    FreeNodes(nodes);
    Churn(TakeSmall, FreeSmall, 20000);
    Churn(TakeNodes, FreeNodes, 20000);
  });
  Churn(TakeSmall, FreeSmall, 20000);
  Churn(TakeNodes, FreeNodes, 20000);
  other.join();
}

// A thread that ends hands what it kept to the others, and a thread over its
// bound (here several megabytes of one size) gives the rest away as it goes.
TEST(BlockMemory, BlocksOutliveTheThreadThatKeptThem) {
  constexpr size_t kCount = 300000;  // 4.8 MB of 16-byte blocks
  std::set<void*> given;
  std::thread keeper([&] {
    std::vector<Block> small, nodes;
    for (size_t i = 0; i < kCount; ++i) small.push_back({detail::AllocateSmallBlock(16), 16});
    nodes = TakeNodes(kCount / 10);
    for (const Block& b : small) given.insert(b.p);
    for (const Block& b : nodes) given.insert(b.p);
    FreeSmall(small);
    FreeNodes(nodes);
  });
  keeper.join();
  std::vector<Block> small, nodes;
  for (size_t i = 0; i < kCount; ++i) small.push_back({detail::AllocateSmallBlock(16), 16});
  nodes = TakeNodes(kCount / 10);
  [[maybe_unused]] size_t reused = 0;  // checked only where blocks are pooled
  for (const Block& b : small) reused += given.count(b.p);
  for (const Block& b : nodes) reused += given.count(b.p);
  std::vector<Block> all = small;
  all.insert(all.end(), nodes.begin(), nodes.end());
  Fill(all);
  ExpectDistinct(all);
  ExpectFilled(all);
  FreeSmall(small);
  FreeNodes(nodes);
#ifndef VOZAZ_SANITIZED
  EXPECT_GT(reused, 0u) << "the ended thread's blocks are used again";
#endif
}

#ifndef VOZAZ_SANITIZED
size_t HeapInUse() { return mallinfo2().uordblks; }

// A thread that only frees the nodes another one makes keeps a bounded
// number of them: the rest go back to the maker, whose heap stops growing.
TEST(BlockMemory, NodesFreedByAnotherThreadComeBack) {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Block> handed;  // the batch on its way, empty when taken
  bool finished = false, drained = false;
  std::thread freer([&] {
    std::unique_lock guard(lock);
    for (;;) {
      changed.wait(guard, [&] { return !handed.empty() || finished; });
      if (handed.empty()) break;
      FreeNodes(handed);
      handed.clear();
      changed.notify_all();
    }
    drained = true;
    changed.notify_all();
    changed.wait(guard, [&] { return !drained; });  // stays alive, keeping what it kept, until measured
  });
  const size_t before = HeapInUse();
  for (int round = 0; round < 100; ++round) {  // 100 rounds of about 1 MB
    std::vector<Block> batch = TakeNodes(20000);
    std::unique_lock guard(lock);
    handed = std::move(batch);
    changed.notify_all();
    changed.wait(guard, [&] { return handed.empty(); });
  }
  std::unique_lock guard(lock);
  finished = true;
  changed.notify_all();
  changed.wait(guard, [&] { return drained; });
  EXPECT_LT(HeapInUse() - before, size_t{16} << 20);
  drained = false;
  changed.notify_all();
  guard.unlock();
  freer.join();
}

// A thread that ends leaves the unused rest of its slabs to the next ones:
// a thread per small task does not take new slabs each time.
TEST(BlockMemory, ShortThreadsReuseTheRestOfSlabs) {
  std::vector<Block> nodes, small;
  const size_t before = HeapInUse();
  for (int i = 0; i < 200; ++i) {
    std::thread([&] {
      nodes.push_back({detail::AllocateNodeBlock(), sizeof(TQJson)});
      small.push_back({detail::AllocateSmallBlock(40), 40});
    }).join();
  }
  EXPECT_LT(HeapInUse() - before, size_t{2} << 20);  // a slab each: 200 * 80 KB
  Fill(nodes);
  Fill(small);
  ExpectDistinct(nodes);
  ExpectFilled(nodes);
  ExpectFilled(small);
  FreeNodes(nodes);
  FreeSmall(small);
}

// Threads that run at the same time and end share what ended threads left:
// each that runs out takes a part of it, not all, so that the others need
// no new slabs, and the heap stops growing however many waves of them come.
TEST(BlockMemory, OverlappingThreadsShareWhatEndedThreadsLeft) {
  auto wave = [] {
    constexpr int kThreads = 4;
    std::latch started(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&started] {
        started.arrive_and_wait();  // all run out of blocks at once
        const std::vector<Block> nodes = TakeNodes(10000), small = TakeSmall(10000);
        FreeNodes(nodes);
        FreeSmall(small);
      });
    }
    for (std::thread& t : threads) t.join();
  };
  for (int i = 0; i < 5; ++i) wave();  // the stores reach their working size
  const size_t before = HeapInUse();
  for (int i = 0; i < 30; ++i) wave();
  EXPECT_LT(HeapInUse() - before, size_t{4} << 20);  // some 2 MB a thread would be taken each wave
}
#endif

// Work a thread does while it ends, after its thread_local objects are gone
// (here in the destructor of a thread key, where the thread first uses the
// library), still hands back what the thread kept: its blocks and the
// buffers of encoding and loading.
TEST(BlockMemory, WorkWhileAThreadEndsLeavesNothingBehind) {
  static pthread_key_t key;
  ASSERT_EQ(pthread_key_create(&key,
                               [](void*) {
                                 TQJson d;
                                 for (int i = 0; i < 2000; ++i) d.Add(u"k")->SetAsString(u"a text long enough for a block");
                                 platform::TMemoryStream stream;
                                 d.SaveToStream(stream, dadevar::teUTF8, false, false);
                                 stream.SetPosition(0);
                                 TQJson back;
                                 back.LoadFromStream(stream, dadevar::teUTF8);
                               }),
            0);
#ifndef VOZAZ_SANITIZED
  const size_t before = HeapInUse();
#endif
  for (int i = 0; i < 50; ++i) std::thread([] { pthread_setspecific(key, &key); }).join();
#ifndef VOZAZ_SANITIZED
  EXPECT_LT(HeapInUse() - before, size_t{4} << 20);  // each thread would strand some 0.3 MB
#endif
  pthread_key_delete(key);
}

// Documents built in one thread are destroyed in another while both parse.
TEST(BlockMemory, DocumentsDestroyedInAnotherThread) {
  std::u16string text = u"[";
  for (int i = 0; i < 2000; ++i) {
    text += i == 0 ? u"" : u",";
    text += u"{\"name\":\"a text long enough to need a block of its own\",\"xy\":[1.5,2]}";
  }
  text += u"]";
  std::vector<TQJson*> made;
  for (int i = 0; i < 8; ++i) {
    made.push_back(new TQJson());
    made.back()->Parse(text);
  }
  std::thread other([&] {
    for (TQJson* j : made) delete j;
    for (int i = 0; i < 4; ++i) {
      TQJson j;
      j.Parse(text);
      EXPECT_EQ(j.Count(), 2000);
    }
  });
  for (int i = 0; i < 4; ++i) {
    TQJson j;
    j.Parse(text);
    EXPECT_EQ(j.Encode(false, false, u""), text);
  }
  other.join();
}

// Texts and names keep their length in 32 bits: a longer one is refused
// before anything is read or changed, rather than kept cut short. The view
// claims a length its storage lacks; nothing may read past its first unit.
TEST(BlockMemory, TextsAndNamesTooLongForTheirLengthAreRefused) {
  const char16_t unit = u'x';
  const std::u16string_view huge(&unit, size_t{UINT32_MAX} + 1);
  // A node without a parent, whose renaming looks for no namesake.
  TQJson item;
  item.SetName(u"a name that stays as it was");
  item.SetAsString(u"a text that stays as it was");
  EXPECT_THROW(item.SetAsString(huge), std::length_error);
  EXPECT_THROW(item.SetName(huge), std::length_error);
  EXPECT_EQ(item.AsString(), u"a text that stays as it was");
  EXPECT_EQ(item.Name(), u"a name that stays as it was");
  item.SetName(u"short");
  EXPECT_THROW(item.SetName(huge), std::length_error);
  EXPECT_EQ(item.Name(), u"short");
}

// Memory that runs out while a text or a name is replaced leaves the old one
// in place (it was once freed first, and freed again with its node). Run in a
// child process whose address space is capped a little above its size: 0
// when both replacements failed and changed nothing.
#ifndef VOZAZ_SANITIZED
int ReplaceTextAndNameWithoutMemory() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
  const rlimit limit{cap, cap};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  TQJson item;
  item.SetName(u"a name that stays as it was");
  item.SetAsString(u"a text that stays as it was");
  const char16_t unit = u'x';
  const std::u16string_view big(&unit, size_t{1} << 30);  // 2 GB, never read
  int failures = 0;
  try {
    item.SetAsString(big);
  } catch (const std::bad_alloc&) {
    ++failures;
  }
  try {
    item.SetName(big);
  } catch (const std::bad_alloc&) {
    ++failures;
  }
  // Texts and names of the same sizes take whatever blocks were freed.
  TQJson other;
  other.SetName(u"another name of that size...");
  other.SetAsString(u"another text of that size...");
  const bool kept = item.AsString() == u"a text that stays as it was" && item.Name() == u"a name that stays as it was";
  return failures == 2 && kept ? 0 : 1;
}
#endif

TEST(BlockMemory, AFailedAllocationLeavesTextsAndNamesAsTheyWere) {
#ifdef VOZAZ_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator stops the program when memory runs out";
#else
  EXPECT_EXIT(std::_Exit(ReplaceTextAndNameWithoutMemory()), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
