#include "json/small_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/thread_end.h"

namespace vozaz::detail {

namespace {

void* AllocateOrThrow(size_t ABytes) {
  void* block = std::malloc(ABytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

#ifdef VOZAZ_SANITIZED

void* AllocateSmallBlock(size_t ABytes) { return AllocateOrThrow(ABytes); }

#else

namespace small_blocks {

constinit thread_local ThreadCache tCache;

namespace {

constexpr size_t kSlabSize = 16 * 1024;
// Bounds what a thread keeps of each size class (4 MB over all classes);
// more goes to the shared store.
constexpr size_t kBytesKeptPerClass = 256 * 1024;

// The slabs of every thread; free blocks that threads gave up (those over a
// thread's bound and those of ended threads), and the unused rests of the
// slabs of ended threads, by size class. A thread that runs out of a class
// takes a bundle of its free blocks at least a slab's worth when there are
// that many.
struct SharedStore {
  SharedStore() {
    for (int c = 0; c < kClassCount; ++c) free[c] = SharedFreeBlocks<FreeBlocks>(ClassBytes(c), kSlabSize / ClassBytes(c));
  }
  std::mutex lock;
  std::vector<void*> slabs;
  SharedFreeBlocks<FreeBlocks> free[kClassCount];
  SlabRests rests[kClassCount];
};
// Never destroyed: blocks may still be freed while the program shuts down.
SharedStore& Shared() {
  static SharedStore* shared = new SharedStore();
  return *shared;
}

// When a thread ends, its kept blocks go to the shared store, and what the
// thread frees after that goes there directly.
void Retire() {
  SharedStore& shared = Shared();
  std::lock_guard guard(shared.lock);
  for (int c = 0; c < kClassCount; ++c) {
    shared.free[c].TakeAll(tCache.free[c], ClassBytes(c));
    shared.rests[c].Keep(tCache.bump[c], tCache.bumpEnd[c]);
    tCache.bump[c] = tCache.bumpEnd[c] = nullptr;
  }
  tCache.state = tsRetired;
}

// A thread keeps blocks once the hand-over at its end is arranged; one
// where that cannot be arranged uses the shared store only.
void StartKeeping() {
  static platform::ThreadEndCall retire(&Retire);
  tCache.state = retire.Arrange() ? tsKeeping : tsRetired;
}

// Takes blocks from the shared store (free blocks, then the rest of a slab
// an ended thread left), or carves a new slab (a lone block for an ended
// thread).
[[gnu::noinline, gnu::cold]] void* AllocateSlow(int AClass) {
  const size_t bytes = ClassBytes(AClass);
  if (tCache.state == tsNew) StartKeeping();
  const bool retired = tCache.state == tsRetired;
  SharedStore& shared = Shared();
  std::lock_guard guard(shared.lock);
  if (retired) {
    if (void* block = shared.free[AClass].Pop(bytes)) return block;
  } else if (shared.free[AClass].GiveTo(tCache.free[AClass], bytes)) {
    return tCache.free[AClass].Pop(bytes);
  }
  if (SlabRests& rests = shared.rests[AClass]; !rests.Empty()) {
    if (retired) return rests.TakeBlock(bytes);
    return rests.TakeRest(bytes, tCache.bump[AClass], tCache.bumpEnd[AClass]);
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
  if (tCache.state == tsNew) StartKeeping();
  if (tCache.state == tsKeeping) {
    tCache.free[AClass].Push(ABlock, bytes);
    return;
  }
  SharedStore& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.free[AClass].Push(ABlock, bytes);
}

// A thread over its bound for a class gives its batches of it away (the
// array stays).
[[gnu::noinline, gnu::cold]] void GiveAway(int AClass) noexcept {
  SharedStore& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.free[AClass].TakeBatches(tCache.free[AClass]);
}

}  // namespace

// Past the array of the thread's free store: its batches, the thread's
// slab, then the shared store or a new slab.
void* AllocateFromStore(size_t ABytes) {
  if (ABytes > kMaxBlock) return AllocateOrThrow(ABytes);
  const int c = SizeClass(ABytes);
  const size_t bytes = ClassBytes(c);
  if (void* block = tCache.free[c].Pop(bytes)) return block;
  if (tCache.bump[c] != tCache.bumpEnd[c]) {
    void* block = tCache.bump[c];
    tCache.bump[c] += bytes;
    return block;
  }
  return AllocateSlow(c);
}

// Past the array of the thread's free store: a new batch, and the bound
// looked at then (the count grows past the array only there).
void FreeToStore(void* ABlock, size_t ABytes) noexcept {
  if (ABytes > kMaxBlock) {
    std::free(ABlock);
    return;
  }
  const int c = SizeClass(ABytes);
  if (tCache.state != tsKeeping) return FreeSlow(ABlock, c);
  const size_t bytes = ClassBytes(c);
  FreeBlocks& mine = tCache.free[c];
  if (mine.Push(ABlock, bytes) && mine.Count(bytes) * bytes > kBytesKeptPerClass) GiveAway(c);
}

}  // namespace small_blocks

#endif

}  // namespace vozaz::detail
