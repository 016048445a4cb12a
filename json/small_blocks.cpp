#include "json/small_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "json/free_blocks.h"
#include "json/sanitizers.h"

#ifdef VOZAZ_SANITIZED
#define VOZAZ_PLAIN_SMALL_BLOCKS 1
#endif

namespace vozaz::detail {

namespace {

void* AllocateOrThrow(size_t ABytes) {
  void* block = std::malloc(ABytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

#ifdef VOZAZ_PLAIN_SMALL_BLOCKS

void* AllocateSmallBlock(size_t ABytes) { return AllocateOrThrow(ABytes); }
void FreeSmallBlock(void* ABlock, size_t) noexcept { std::free(ABlock); }
size_t SmallBlockBytes(size_t ABytes) noexcept { return ABytes; }

#else

namespace {

// Sizes come in steps of 16 bytes, so that a block wastes at most 15 bytes.
constexpr size_t kGranule = 16;
constexpr size_t kMaxBlock = 256;
constexpr int kClassCount = kMaxBlock / kGranule;
constexpr size_t kSlabSize = 16 * 1024;
// Bounds what a thread keeps of each size class; more goes to the shared store.
constexpr size_t kBytesKeptPerClass = 1 << 20;
using FreeBlocks = FreeBlockStack<29, false>;  // 256 bytes a class

inline int SizeClass(size_t ABytes) { return static_cast<int>((ABytes - (ABytes != 0)) / kGranule); }
inline size_t ClassBytes(int AClass) { return static_cast<size_t>(AClass + 1) * kGranule; }

// The slabs of every thread, and free blocks that threads gave up: those
// over a thread's bound and those of ended threads.
struct SharedStore {
  std::mutex lock;
  std::vector<void*> slabs;
  FreeBlocks free[kClassCount];
};
// Never destroyed: blocks may still be freed while the program shuts down.
SharedStore& Shared() {
  static SharedStore* shared = new SharedStore();
  return *shared;
}

// A thread keeps blocks once it has registered the hand-over at its end,
// and after that hand-over uses the shared store only.
enum ThreadState : uint8_t { tsNew, tsKeeping, tsRetired };

// Constant-initialized and trivially destructible, so it stays usable while
// the thread ends.
struct ThreadCache {
  FreeBlocks free[kClassCount];
  char* bump[kClassCount] = {};
  char* bumpEnd[kClassCount] = {};
  ThreadState state = tsNew;
};
constinit thread_local ThreadCache tCache;

// When a thread ends, its kept blocks go to the shared store, and what the
// thread frees after that goes there directly.
struct ThreadRetirer {
  ~ThreadRetirer() {
    SharedStore& shared = Shared();
    std::lock_guard guard(shared.lock);
    for (int c = 0; c < kClassCount; ++c) {
      shared.free[c].TakeAll(tCache.free[c], ClassBytes(c));
      tCache.bump[c] = tCache.bumpEnd[c] = nullptr;  // the rest of the slab stays unused
    }
    tCache.state = tsRetired;
  }
};
thread_local ThreadRetirer tRetirer;

void StartKeeping() {
  (void)&tRetirer;  // registers the hand-over at thread end
  tCache.state = tsKeeping;
}

// Takes blocks from the shared store, or carves a new slab (a lone block
// for an ended thread).
[[gnu::noinline, gnu::cold]] void* AllocateSlow(int AClass) {
  const size_t bytes = ClassBytes(AClass);
  if (tCache.state == tsNew) StartKeeping();
  const bool retired = tCache.state == tsRetired;
  SharedStore& shared = Shared();
  std::lock_guard guard(shared.lock);
  if (!shared.free[AClass].Empty()) {
    if (retired) return shared.free[AClass].Pop(bytes);
    tCache.free[AClass].TakeAll(shared.free[AClass], bytes);
    return tCache.free[AClass].Pop(bytes);
  }
  const size_t slabBytes = retired ? bytes : kSlabSize / bytes * bytes;
  char* slab = static_cast<char*>(std::aligned_alloc(kGranule, slabBytes));
  if (slab == nullptr) throw std::bad_alloc();
  shared.slabs.push_back(slab);
  if (!retired) {
    tCache.bump[AClass] = slab + bytes;
    tCache.bumpEnd[AClass] = slab + slabBytes;
  }
  return slab;
}

// A block freed by a thread that keeps none yet or has ended.
[[gnu::noinline, gnu::cold]] void FreeSlow(void* ABlock, int AClass) noexcept {
  const size_t bytes = ClassBytes(AClass);
  if (tCache.state == tsNew) {
    StartKeeping();
    tCache.free[AClass].Push(ABlock, bytes);
    return;
  }
  SharedStore& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.free[AClass].Push(ABlock, bytes);
}

// A thread over its bound for a class gives all it keeps of it away.
[[gnu::noinline, gnu::cold]] void GiveAway(int AClass) noexcept {
  SharedStore& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.free[AClass].TakeAll(tCache.free[AClass], ClassBytes(AClass));
}

// Past the array of the thread's free store: its batches, the thread's
// slab, then the shared store or a new slab.
[[gnu::noinline]] void* AllocateFromStore(int AClass) {
  const size_t bytes = ClassBytes(AClass);
  if (void* block = tCache.free[AClass].Pop(bytes)) return block;
  if (tCache.bump[AClass] != tCache.bumpEnd[AClass]) {
    void* block = tCache.bump[AClass];
    tCache.bump[AClass] += bytes;
    return block;
  }
  return AllocateSlow(AClass);
}

// Past the array of the thread's free store: a new batch, and the bound
// looked at then (the count grows past the array only there).
[[gnu::noinline]] void FreeToStore(void* ABlock, int AClass) noexcept {
  if (tCache.state != tsKeeping) return FreeSlow(ABlock, AClass);
  const size_t bytes = ClassBytes(AClass);
  FreeBlocks& mine = tCache.free[AClass];
  if (mine.Push(ABlock, bytes) && mine.Count(bytes) * bytes > kBytesKeptPerClass) GiveAway(AClass);
}

}  // namespace

void* AllocateSmallBlock(size_t ABytes) {
  if (ABytes > kMaxBlock) return AllocateOrThrow(ABytes);
  const int c = SizeClass(ABytes);
  if (void* block = tCache.free[c].TryPopTop()) return block;
  return AllocateFromStore(c);
}

size_t SmallBlockBytes(size_t ABytes) noexcept { return ABytes > kMaxBlock ? ABytes : ClassBytes(SizeClass(ABytes)); }

void FreeSmallBlock(void* ABlock, size_t ABytes) noexcept {
  if (ABlock == nullptr) return;
  if (ABytes > kMaxBlock) {
    std::free(ABlock);
    return;
  }
  const int c = SizeClass(ABytes);
  if (tCache.state == tsKeeping && tCache.free[c].TryPushTop(ABlock)) return;
  FreeToStore(ABlock, c);
}

#endif

}  // namespace vozaz::detail
