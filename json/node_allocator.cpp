#include "json/node_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "json/free_blocks.h"
#include "json/sanitizers.h"
#include "json/vozaz.h"

#ifdef VOZAZ_SANITIZED
#define VOZAZ_PLAIN_NODE_MEMORY 1
#endif

namespace vozaz::detail {

#ifdef VOZAZ_PLAIN_NODE_MEMORY

void* AllocateNodeBlock() { return ::operator new(sizeof(TQJson), std::align_val_t(alignof(TQJson))); }
void FreeNodeBlock(void* block) noexcept { ::operator delete(block, std::align_val_t(alignof(TQJson))); }

#else

namespace {

constexpr size_t kBlockSize = sizeof(TQJson);
constexpr size_t kSlabSize = 64 * 1024;
using FreeNodes = FreeBlockStack<61>;  // 512 bytes

// Slabs of every thread, and the free blocks that ended threads left behind.
struct SharedSlabs {
  std::mutex lock;
  std::vector<void*> slabs;
  FreeNodes orphans;
};
// Never destroyed: nodes may still be freed while the program shuts down.
SharedSlabs& Shared() {
  static SharedSlabs* shared = new SharedSlabs();
  return *shared;
}

// A thread keeps blocks once it has registered the hand-over at its end,
// and after that hand-over uses the shared store only.
enum ThreadState : uint8_t { tsNew, tsKeeping, tsRetired };

// Constant-initialized and trivially destructible, so it stays usable while
// the thread ends.
struct ThreadCache {
  FreeNodes free;
  char* bump = nullptr;
  char* bumpEnd = nullptr;
  ThreadState state = tsNew;
};
constinit thread_local ThreadCache tCache;

// When a thread ends, its free blocks go to the shared store for other threads.
struct ThreadRetirer {
  ~ThreadRetirer() {
    SharedSlabs& shared = Shared();
    std::lock_guard guard(shared.lock);
    shared.orphans.TakeAll(tCache.free, kBlockSize);
    tCache.bump = tCache.bumpEnd = nullptr;  // the rest of the slab stays unused
    tCache.state = tsRetired;
  }
};
thread_local ThreadRetirer tRetirer;

void StartKeeping() {
  (void)&tRetirer;  // registers the hand-over at thread end
  tCache.state = tsKeeping;
}

[[gnu::noinline, gnu::cold]] void* AllocateSlow() {
  SharedSlabs& shared = Shared();
  if (tCache.state == tsRetired) {
    std::lock_guard guard(shared.lock);
    if (void* block = shared.orphans.Pop(kBlockSize)) return block;
    void* block = std::aligned_alloc(alignof(TQJson), kBlockSize);
    if (block == nullptr) throw std::bad_alloc();
    shared.slabs.push_back(block);
    return block;
  }
  if (tCache.state == tsNew) StartKeeping();
  std::lock_guard guard(shared.lock);
  if (!shared.orphans.Empty()) {
    tCache.free.TakeAll(shared.orphans, kBlockSize);
    return tCache.free.Pop(kBlockSize);
  }
  char* slab = static_cast<char*>(std::aligned_alloc(64, kSlabSize));
  if (slab == nullptr) throw std::bad_alloc();
  shared.slabs.push_back(slab);
  tCache.bump = slab + kBlockSize;
  tCache.bumpEnd = slab + kSlabSize / kBlockSize * kBlockSize;
  return slab;
}

[[gnu::noinline, gnu::cold]] void FreeSlow(void* block) noexcept {
  if (tCache.state == tsNew) {
    StartKeeping();
    tCache.free.Push(block, kBlockSize);
    return;
  }
  SharedSlabs& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.orphans.Push(block, kBlockSize);
}

// Past the array of the thread's free store: its batches, the thread's
// slab, then the shared store or a new slab.
[[gnu::noinline]] void* AllocateFromStore() {
  if (void* block = tCache.free.Pop(kBlockSize)) return block;
  if (tCache.bump != tCache.bumpEnd) {
    void* block = tCache.bump;
    tCache.bump += kBlockSize;
    return block;
  }
  return AllocateSlow();
}

[[gnu::noinline]] void FreeToStore(void* block) noexcept {
  if (tCache.state == tsKeeping) tCache.free.Push(block, kBlockSize);
  else FreeSlow(block);
}

}  // namespace

void* AllocateNodeBlock() {
  if (void* block = tCache.free.TryPopTop()) return block;
  return AllocateFromStore();
}

void FreeNodeBlock(void* block) noexcept {
  if (tCache.state == tsKeeping && tCache.free.TryPushTop(block)) return;
  FreeToStore(block);
}

#endif

}  // namespace vozaz::detail
