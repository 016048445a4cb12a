#include "json/node_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "json/vozaz.h"
#include "platform/thread_end.h"

namespace vozaz::detail {

static_assert(sizeof(TQJson) == kNodeBlockBytes && alignof(TQJson) == kNodeBlockAlign);

#ifndef VOZAZ_SANITIZED

constinit thread_local NodeBlockCache tNodeBlocks;

namespace {

constexpr size_t kBlockSize = kNodeBlockBytes;
constexpr size_t kSlabSize = 64 * 1024;

// Bounds the blocks a thread keeps: past it, they go to the shared store,
// where threads that make nodes find them (a thread that only frees the
// nodes another one makes would otherwise keep them all).
constexpr size_t kBytesKept = size_t{4} << 20;

// Slabs of every thread; the free blocks that threads gave up (those over a
// thread's bound and those of ended threads), and the unused rests of the
// slabs of ended threads. A thread that runs out takes a bundle of free
// blocks at least a slab's worth when there are that many.
struct SharedSlabs {
  std::mutex lock;
  std::vector<void*> slabs;
  SharedFreeBlocks<NodeBlocks> free{kBlockSize, kSlabSize / kBlockSize};
  SlabRests rests;
};
// Never destroyed: nodes may still be freed while the program shuts down.
SharedSlabs& Shared() {
  static SharedSlabs* shared = new SharedSlabs();
  return *shared;
}

// When a thread ends, its free blocks go to the shared store for other
// threads, and what it frees after that goes there directly.
void Retire() {
  SharedSlabs& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.free.TakeAll(tNodeBlocks.free, kBlockSize);
  shared.rests.Keep(tNodeBlocks.bump, tNodeBlocks.bumpEnd);
  tNodeBlocks.bump = tNodeBlocks.bumpEnd = nullptr;
  tNodeBlocks.state = nsRetired;
}

// A thread keeps blocks once the hand-over at its end is arranged; one
// where that cannot be arranged uses the shared store only.
void StartKeeping() {
  static platform::ThreadEndCall retire(&Retire);
  tNodeBlocks.state = retire.Arrange() ? nsKeeping : nsRetired;
}

// Takes blocks from the shared store (free blocks, then the rest of a slab
// an ended thread left), or carves a new slab (a lone block for an ended
// thread).
[[gnu::noinline, gnu::cold]] void* AllocateSlow() {
  if (tNodeBlocks.state == nsNew) StartKeeping();
  SharedSlabs& shared = Shared();
  std::lock_guard guard(shared.lock);
  if (tNodeBlocks.state == nsRetired) {
    if (void* block = shared.free.Pop(kBlockSize)) return block;
    if (!shared.rests.Empty()) return shared.rests.TakeBlock(kBlockSize);
    void* block = std::aligned_alloc(kNodeBlockAlign, kBlockSize);
    if (block == nullptr) throw std::bad_alloc();
    shared.slabs.push_back(block);
    return block;
  }
  if (shared.free.GiveTo(tNodeBlocks.free, kBlockSize)) return tNodeBlocks.free.Pop(kBlockSize);
  if (!shared.rests.Empty()) return shared.rests.TakeRest(kBlockSize, tNodeBlocks.bump, tNodeBlocks.bumpEnd);
  char* slab = static_cast<char*>(std::aligned_alloc(64, kSlabSize));
  if (slab == nullptr) throw std::bad_alloc();
  shared.slabs.push_back(slab);
  tNodeBlocks.bump = slab + kBlockSize;
  tNodeBlocks.bumpEnd = slab + kSlabSize / kBlockSize * kBlockSize;
  return slab;
}

[[gnu::noinline, gnu::cold]] void FreeSlow(void* block) noexcept {
  if (tNodeBlocks.state == nsNew) StartKeeping();
  if (tNodeBlocks.state == nsKeeping) {
    tNodeBlocks.free.Push(block, kBlockSize);
    return;
  }
  SharedSlabs& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.free.Push(block, kBlockSize);
}

// A thread over its bound gives its batches away (the array stays).
[[gnu::noinline, gnu::cold]] void GiveAway() noexcept {
  SharedSlabs& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.free.TakeBatches(tNodeBlocks.free);
}

}  // namespace

void* AllocateNodeBlockFromStore() {
  if (void* block = tNodeBlocks.free.Pop(kBlockSize)) return block;
  if (tNodeBlocks.bump != tNodeBlocks.bumpEnd) {
    void* block = tNodeBlocks.bump;
    tNodeBlocks.bump += kBlockSize;
    return block;
  }
  return AllocateSlow();
}

// Past the array of the thread's store: a new batch, and the bound looked
// at then (the count grows past the array only there).
void FreeNodeBlockToStore(void* block) noexcept {
  if (tNodeBlocks.state != nsKeeping) return FreeSlow(block);
  if (tNodeBlocks.free.Push(block, kBlockSize) && tNodeBlocks.free.Count(kBlockSize) * kBlockSize > kBytesKept)
    GiveAway();
}

#endif

}  // namespace vozaz::detail
