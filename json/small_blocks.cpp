#include "json/small_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <new>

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

constexpr size_t kMinBlock = 16;
constexpr size_t kMaxBlock = 256;
constexpr int kClassCount = 5;  // 16, 32, 64, 128 and 256 bytes
// Bounds what a thread keeps: at most 2 MiB in each size class.
constexpr uint32_t kBytesKeptPerClass = 2 << 20;

struct FreeBlock {
  FreeBlock* next;
};

inline int SizeClass(size_t ABytes) {
  return ABytes <= kMinBlock ? 0 : 64 - __builtin_clzll(static_cast<unsigned long long>(ABytes - 1)) - 4;
}

// Trivially destructible, so it stays usable while the thread ends.
struct ThreadCache {
  FreeBlock* free[kClassCount];
  uint32_t count[kClassCount];
  bool registered;
  bool retired;
};
thread_local ThreadCache tCache{};

// When a thread ends, its kept blocks go back to malloc, and what the thread
// frees after that goes there directly.
struct ThreadRetirer {
  ~ThreadRetirer() {
    tCache.retired = true;
    for (int c = 0; c < kClassCount; ++c) {
      while (FreeBlock* b = tCache.free[c]) {
        tCache.free[c] = b->next;
        std::free(b);
      }
      tCache.count[c] = 0;
    }
  }
};
thread_local ThreadRetirer tRetirer;

}  // namespace

void* AllocateSmallBlock(size_t ABytes) {
  if (ABytes > kMaxBlock) return AllocateOrThrow(ABytes);
  const int c = SizeClass(ABytes);
  if (FreeBlock* b = tCache.free[c]) {
    tCache.free[c] = b->next;
    --tCache.count[c];
    return b;
  }
  return AllocateOrThrow(kMinBlock << c);
}

size_t SmallBlockBytes(size_t ABytes) noexcept {
  return ABytes > kMaxBlock ? ABytes : kMinBlock << SizeClass(ABytes);
}

void FreeSmallBlock(void* ABlock, size_t ABytes) noexcept {
  if (ABlock == nullptr) return;
  if (ABytes > kMaxBlock || tCache.retired) {
    std::free(ABlock);
    return;
  }
  const int c = SizeClass(ABytes);
  if (tCache.count[c] >= (kBytesKeptPerClass / kMinBlock) >> c) {
    std::free(ABlock);
    return;
  }
  if (!tCache.registered) {
    tCache.registered = true;
    (void)&tRetirer;  // registers the clean-up at thread end
  }
  auto* b = static_cast<FreeBlock*>(ABlock);
  b->next = tCache.free[c];
  tCache.free[c] = b;
  ++tCache.count[c];
}

#endif

}  // namespace vozaz::detail
