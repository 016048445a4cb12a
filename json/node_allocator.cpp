#include "json/node_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "json/vozaz.h"

namespace vozaz::detail {

static_assert(sizeof(TQJson) == kNodeBlockBytes && alignof(TQJson) == kNodeBlockAlign);

#ifndef VOZAZ_SANITIZED

constinit thread_local NodeBlockCache tNodeBlocks;

namespace {

constexpr size_t kBlockSize = kNodeBlockBytes;
constexpr size_t kSlabSize = 64 * 1024;

// Slabs of every thread, and the free blocks that ended threads left behind.
struct SharedSlabs {
  std::mutex lock;
  std::vector<void*> slabs;
  FreeBlockStack<61> orphans;
};
// Never destroyed: nodes may still be freed while the program shuts down.
SharedSlabs& Shared() {
  static SharedSlabs* shared = new SharedSlabs();
  return *shared;
}

// When a thread ends, its free blocks go to the shared store for other threads.
struct ThreadRetirer {
  ~ThreadRetirer() {
    SharedSlabs& shared = Shared();
    std::lock_guard guard(shared.lock);
    shared.orphans.TakeAll(tNodeBlocks.free, kBlockSize);
    tNodeBlocks.bump = tNodeBlocks.bumpEnd = nullptr;  // the rest of the slab stays unused
    tNodeBlocks.state = nsRetired;
  }
};
thread_local ThreadRetirer tRetirer;

void StartKeeping() {
  (void)&tRetirer;  // registers the hand-over at thread end
  tNodeBlocks.state = nsKeeping;
}

[[gnu::noinline, gnu::cold]] void* AllocateSlow() {
  SharedSlabs& shared = Shared();
  if (tNodeBlocks.state == nsRetired) {
    std::lock_guard guard(shared.lock);
    if (void* block = shared.orphans.Pop(kBlockSize)) return block;
    void* block = std::aligned_alloc(kNodeBlockAlign, kBlockSize);
    if (block == nullptr) throw std::bad_alloc();
    shared.slabs.push_back(block);
    return block;
  }
  if (tNodeBlocks.state == nsNew) StartKeeping();
  std::lock_guard guard(shared.lock);
  if (!shared.orphans.Empty()) {
    tNodeBlocks.free.TakeAll(shared.orphans, kBlockSize);
    return tNodeBlocks.free.Pop(kBlockSize);
  }
  char* slab = static_cast<char*>(std::aligned_alloc(64, kSlabSize));
  if (slab == nullptr) throw std::bad_alloc();
  shared.slabs.push_back(slab);
  tNodeBlocks.bump = slab + kBlockSize;
  tNodeBlocks.bumpEnd = slab + kSlabSize / kBlockSize * kBlockSize;
  return slab;
}

[[gnu::noinline, gnu::cold]] void FreeSlow(void* block) noexcept {
  if (tNodeBlocks.state == nsNew) {
    StartKeeping();
    tNodeBlocks.free.Push(block, kBlockSize);
    return;
  }
  SharedSlabs& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.orphans.Push(block, kBlockSize);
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

void FreeNodeBlockToStore(void* block) noexcept {
  if (tNodeBlocks.state == nsKeeping) tNodeBlocks.free.Push(block, kBlockSize);
  else FreeSlow(block);
}

#endif

}  // namespace vozaz::detail
