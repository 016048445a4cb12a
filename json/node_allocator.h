// Memory for nodes: fixed-size blocks carved from large slabs and recycled
// through per-thread free stores (json/free_blocks.h), so making and freeing a
// node costs a few instructions instead of a trip through malloc. Slabs are
// never returned to the system. The common cases, a block taken from or
// given to the array of the thread's store, are inline here; the rest is in
// json/node_allocator.cpp. Sanitizer builds use plain new and delete, so that
// the sanitizers keep seeing every node's lifetime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "json/free_blocks.h"
#include "json/sanitizers.h"

namespace vozaz::detail {

// The size and alignment of a node (checked against TQJson in node.cpp).
constexpr size_t kNodeBlockBytes = 48;
constexpr size_t kNodeBlockAlign = 16;

#ifdef VOZAZ_SANITIZED

inline void* AllocateNodeBlock() { return ::operator new(kNodeBlockBytes, std::align_val_t(kNodeBlockAlign)); }
inline void FreeNodeBlock(void* block) noexcept { ::operator delete(block, std::align_val_t(kNodeBlockAlign)); }

#else

// A thread keeps blocks once the hand-over at its end is arranged, and after
// that hand-over (or when it cannot be arranged) uses the shared store only.
enum NodeStoreState : uint8_t { nsNew, nsKeeping, nsRetired };

using NodeBlocks = FreeBlockStack<61>;  // 512 bytes

// A thread's store. Constant-initialized and trivially destructible, so it
// needs no set-up and stays usable while the thread ends.
struct NodeBlockCache {
  NodeBlocks free;
  char* bump = nullptr;
  char* bumpEnd = nullptr;
  NodeStoreState state = nsNew;
};
extern constinit thread_local NodeBlockCache tNodeBlocks;

// Past the array of the thread's store: its batches, its slab, the shared store.
void* AllocateNodeBlockFromStore();
void FreeNodeBlockToStore(void* block) noexcept;

inline void* AllocateNodeBlock() {
  if (void* block = tNodeBlocks.free.TryPopTop()) return block;
  return AllocateNodeBlockFromStore();
}

inline void FreeNodeBlock(void* block) noexcept {
  if (tNodeBlocks.state == nsKeeping && tNodeBlocks.free.TryPushTop(block)) return;
  FreeNodeBlockToStore(block);
}

#endif

}  // namespace vozaz::detail
