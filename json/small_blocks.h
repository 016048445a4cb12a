// Memory for the heap parts of nodes (long texts, child lists): blocks of up
// to 256 bytes in size classes 16 bytes apart, carved from slabs that are
// never returned, and kept after use in per-thread free stores
// (json/free_blocks.h), so that a block takes no more heap than its class
// and building and destroying documents over and over stops going through
// malloc. A block freed by another thread is simply kept by that thread; a
// thread over its bound for a class, and a thread that ends, hands its
// blocks to a shared store. Larger blocks are plain malloc memory. The
// common cases, a block taken from or given to the array of the thread's
// store, are inline here; the rest is in json/small_blocks.cpp. Sanitizer
// builds use malloc and free directly, so that the sanitizers keep seeing
// every block's lifetime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "json/free_blocks.h"
#include "json/sanitizers.h"

namespace vozaz::detail {

#ifdef VOZAZ_SANITIZED

// A block of at least `ABytes` bytes; raises std::bad_alloc when out of memory.
void* AllocateSmallBlock(size_t ABytes);
// Frees a block of AllocateSmallBlock, given the same size it was asked with.
inline void FreeSmallBlock(void* ABlock, size_t) noexcept { std::free(ABlock); }
// The bytes a block asked for with `ABytes` really takes.
inline size_t SmallBlockBytes(size_t ABytes) noexcept { return ABytes; }

#else

namespace small_blocks {

// Sizes come in steps of 16 bytes, so that a block wastes at most 15 bytes.
constexpr size_t kGranule = 16;
constexpr size_t kMaxBlock = 256;
constexpr int kClassCount = kMaxBlock / kGranule;

inline int SizeClass(size_t ABytes) { return static_cast<int>((ABytes - (ABytes != 0)) / kGranule); }
inline size_t ClassBytes(int AClass) { return static_cast<size_t>(AClass + 1) * kGranule; }

// A thread keeps blocks once the hand-over at its end is arranged, and after
// that hand-over (or when it cannot be arranged) uses the shared store only.
enum ThreadState : uint8_t { tsNew, tsKeeping, tsRetired };

using FreeBlocks = FreeBlockStack<29, false>;  // 256 bytes a class

// A thread's store. Constant-initialized and trivially destructible, so it
// needs no set-up and stays usable while the thread ends.
struct ThreadCache {
  FreeBlocks free[kClassCount];
  char* bump[kClassCount] = {};
  char* bumpEnd[kClassCount] = {};
  ThreadState state = tsNew;
};
extern constinit thread_local ThreadCache tCache;

// Past the array of the thread's store, and blocks over kMaxBlock.
void* AllocateFromStore(size_t ABytes);
void FreeToStore(void* ABlock, size_t ABytes) noexcept;

}  // namespace small_blocks

// A block of at least `ABytes` bytes; raises std::bad_alloc when out of memory.
inline void* AllocateSmallBlock(size_t ABytes) {
  using namespace small_blocks;
  if (ABytes <= kMaxBlock) {
    if (void* block = tCache.free[SizeClass(ABytes)].TryPopTop()) return block;
  }
  return AllocateFromStore(ABytes);
}

// Frees a block of AllocateSmallBlock, given the same size it was asked with.
inline void FreeSmallBlock(void* ABlock, size_t ABytes) noexcept {
  using namespace small_blocks;
  if (ABlock == nullptr) return;
  if (ABytes <= kMaxBlock && tCache.state == tsKeeping && tCache.free[SizeClass(ABytes)].TryPushTop(ABlock)) return;
  FreeToStore(ABlock, ABytes);
}

// The bytes a block asked for with `ABytes` really takes.
inline size_t SmallBlockBytes(size_t ABytes) noexcept {
  using namespace small_blocks;
  return ABytes > kMaxBlock ? ABytes : ClassBytes(SizeClass(ABytes));
}

#endif

}  // namespace vozaz::detail
