#include "json/node_allocator.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "json/vozaz.h"

#include "json/sanitizers.h"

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

struct FreeBlock {
  FreeBlock* next;
};

// Slabs of every thread, and the free blocks that ended threads left behind.
struct SharedSlabs {
  std::mutex lock;
  std::vector<void*> slabs;
  FreeBlock* orphans = nullptr;
};
// Never destroyed: nodes may still be freed while the program shuts down.
SharedSlabs& Shared() {
  static SharedSlabs* shared = new SharedSlabs();
  return *shared;
}

// Trivially destructible, so it stays usable while the thread ends.
struct ThreadCache {
  FreeBlock* free;
  char* bump;
  char* bumpEnd;
  bool retired;
};
thread_local ThreadCache tCache{nullptr, nullptr, nullptr, false};

void PushAll(FreeBlock*& list, FreeBlock* head) {
  while (head != nullptr) {
    FreeBlock* next = head->next;
    head->next = list;
    list = head;
    head = next;
  }
}

// When a thread ends, its free blocks go to the shared list for other threads.
struct ThreadRetirer {
  ~ThreadRetirer() {
    SharedSlabs& shared = Shared();
    std::lock_guard guard(shared.lock);
    PushAll(shared.orphans, tCache.free);
    tCache.free = nullptr;
    tCache.bump = tCache.bumpEnd = nullptr;  // the rest of the slab stays unused
    tCache.retired = true;
  }
};
thread_local ThreadRetirer tRetirer;

void* AllocateSlow() {
  SharedSlabs& shared = Shared();
  if (tCache.retired) {
    std::lock_guard guard(shared.lock);
    if (shared.orphans != nullptr) {
      FreeBlock* b = shared.orphans;
      shared.orphans = b->next;
      return b;
    }
    void* block = std::aligned_alloc(alignof(TQJson), kBlockSize);
    if (block == nullptr) throw std::bad_alloc();
    shared.slabs.push_back(block);
    return block;
  }
  (void)&tRetirer;  // registers the hand-over at thread end
  std::lock_guard guard(shared.lock);
  if (shared.orphans != nullptr) {
    tCache.free = shared.orphans;
    shared.orphans = nullptr;
    FreeBlock* b = tCache.free;
    tCache.free = b->next;
    return b;
  }
  char* slab = static_cast<char*>(std::aligned_alloc(64, kSlabSize));
  if (slab == nullptr) throw std::bad_alloc();
  shared.slabs.push_back(slab);
  tCache.bump = slab + kBlockSize;
  tCache.bumpEnd = slab + kSlabSize / kBlockSize * kBlockSize;  // whole blocks only
  return slab;
}

}  // namespace

void* AllocateNodeBlock() {
  if (FreeBlock* b = tCache.free) {
    tCache.free = b->next;
    return b;
  }
  if (tCache.bump != tCache.bumpEnd) {
    void* block = tCache.bump;
    tCache.bump += kBlockSize;
    return block;
  }
  return AllocateSlow();
}

void FreeNodeBlock(void* block) noexcept {
  auto* b = static_cast<FreeBlock*>(block);
  if (!tCache.retired) {
    b->next = tCache.free;
    tCache.free = b;
    return;
  }
  SharedSlabs& shared = Shared();
  std::lock_guard guard(shared.lock);
  b->next = shared.orphans;
  shared.orphans = b;
}

#endif

}  // namespace vozaz::detail
