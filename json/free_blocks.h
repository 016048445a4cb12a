// A stack of free memory blocks of one size, for the node and small-block
// stores. A plain list linked through the free blocks costs a cache miss per
// block taken: each step must load the block before it knows the next one,
// and after a large document is freed hardly any of its blocks are in cache.
// Here the most recent blocks sit in an array of addresses, and the rest are
// kept in batches written into free blocks themselves: a batch block holds
// the link to the next batch and the addresses of a few other free blocks.
// Taking a block reads an address from memory that is already in cache (the
// next batch is prefetched when one is opened), and the blocks to be handed
// out next can be prefetched too. Keeping the addresses in
// the free blocks costs no memory beyond the blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace vozaz::detail {

// Every call of one stack passes the same block size, of at least two
// pointers (a batch holds its link and at least one address). `kPrefetch`:
// whether blocks about to be handed out are prefetched; the small blocks
// measured faster without it.
template <int kTopSize, bool kPrefetch = true>
class FreeBlockStack {
 public:
  // Constant-initialized and trivially destructible, so that a thread_local
  // one needs no set-up and stays usable while its thread ends.
  constexpr FreeBlockStack() = default;

  size_t Count(size_t ABlockBytes) const noexcept {
    return FTopCount + static_cast<size_t>(FBatchCount) * static_cast<size_t>(PerBatch(ABlockBytes) + 1);
  }
  bool Empty() const noexcept { return FTopCount == 0 && FBatches == nullptr; }

  // The fast paths, for callers that keep them free of calls: keep or take
  // a block through the array only, false or null when that cannot be done.
  bool TryPushTop(void* ABlock) noexcept {
    if (FTopCount == kTopSize) return false;
    FTop[FTopCount++] = ABlock;
    return true;
  }
  void* TryPopTop() noexcept {
    int n = FTopCount;
    if (n == 0) return nullptr;
    void* block = FTop[--n];
    FTopCount = n;
    if (kPrefetch && n > kPrefetchDistance) __builtin_prefetch(FTop[n - 1 - kPrefetchDistance], 1, 3);
    return block;
  }

  // Keeps `ABlock`; when the array is full, the most recent addresses go
  // into `ABlock` as a batch (it was just freed, so it is likely in cache).
  // True when it made a batch, the only time the count grows past the array.
  bool Push(void* ABlock, size_t ABlockBytes) noexcept {
    if (TryPushTop(ABlock)) return false;
    SpillToBatch(ABlock, PerBatch(ABlockBytes));
    return true;
  }

  // A kept block, or null when none is kept.
  void* Pop(size_t ABlockBytes) noexcept {
    if (FTopCount == 0) {
      if (FBatches == nullptr) return nullptr;
      FTopCount = Unbatch(PerBatch(ABlockBytes));
    }
    return TryPopTop();
  }

  // Moves every block of `AOther` (of the same block size) into this stack,
  // leaving `AOther` empty.
  void TakeAll(FreeBlockStack& AOther, size_t ABlockBytes) noexcept {
    while (AOther.FTopCount != 0) Push(AOther.FTop[--AOther.FTopCount], ABlockBytes);
    AttachBatches(AOther.DetachBatches());
  }

  // The batches alone, as a chain that moves between stacks in a few steps
  // whatever its length.
  struct BatchChain {
    void** first = nullptr;
    void** last = nullptr;
    uint32_t count = 0;
  };
  uint32_t BatchCount() const noexcept { return FBatchCount; }
  // How many blocks a batch accounts for (itself and the addresses it holds).
  static constexpr int BlocksPerBatch(size_t ABlockBytes) noexcept { return PerBatch(ABlockBytes) + 1; }
  // Gives up all batches (the array stays).
  BatchChain DetachBatches() noexcept {
    const BatchChain chain{FBatches, FLastBatch, FBatchCount};
    FBatches = FLastBatch = nullptr;
    FBatchCount = 0;
    return chain;
  }
  // Takes over a chain of another stack of the same block size, ahead of
  // the batches it has.
  void AttachBatches(const BatchChain& AChain) noexcept {
    if (AChain.first == nullptr) return;
    AChain.last[0] = FBatches;
    if (FBatches == nullptr) FLastBatch = AChain.last;
    FBatches = AChain.first;
    FBatchCount += AChain.count;
  }

 private:
  static constexpr int kPrefetchDistance = 4;
  // Large blocks hold fewer addresses than they could, so that a batch always
  // fits the array.
  static constexpr int kMaxPerBatch = kTopSize / 2;

  static constexpr int PerBatch(size_t ABlockBytes) noexcept {
    const int fits = static_cast<int>(ABlockBytes / sizeof(void*)) - 1;
    return fits < kMaxPerBatch ? fits : kMaxPerBatch;
  }

  // Moves the most recent addresses into `ABlock`, which becomes the newest batch.
  void SpillToBatch(void* ABlock, int APerBatch) noexcept {
    FTopCount -= APerBatch;
    auto** batch = static_cast<void**>(ABlock);
    std::memcpy(batch + 1, FTop + FTopCount, sizeof(void*) * static_cast<size_t>(APerBatch));
    batch[0] = FBatches;
    if (FBatches == nullptr) FLastBatch = batch;
    FBatches = batch;
    ++FBatchCount;
  }

  // Refills the empty array from the newest batch and returns the new count.
  // The batch block itself is handed out first, as it was just read; the
  // others and the next batch are prefetched, so that the next refill finds
  // its batch in cache.
  int Unbatch(int APerBatch) noexcept {
    void** batch = FBatches;
    FBatches = static_cast<void**>(batch[0]);
    if (FBatches != nullptr) __builtin_prefetch(FBatches, 0, 3);
    else FLastBatch = nullptr;
    --FBatchCount;
    for (int i = 0; i < APerBatch; ++i) {
      FTop[i] = batch[i + 1];
      if (kPrefetch) __builtin_prefetch(FTop[i], 1, 3);
    }
    FTop[APerBatch] = batch;
    return APerBatch + 1;
  }

  void* FTop[static_cast<size_t>(kTopSize)] = {};
  void** FBatches = nullptr;  // slot 0 links the next batch, the others hold addresses
  void** FLastBatch = nullptr;
  int FTopCount = 0;
  uint32_t FBatchCount = 0;
};

// The free blocks threads gave up, of one size, for the threads that run
// out: kept as bundles of batches so that such a thread takes one bundle
// (a chain moved in a few steps) rather than all there is, and other threads
// that run out meanwhile find the rest instead of cutting new slabs. Small
// chains join the newest bundle until it holds `AMinBlocks` blocks; a
// thread over its bound hands over a bundle of that bound. Blocks given one
// at a time (freed by ended threads, or the arrays of threads that end)
// gather in a stack of their own, whose batches become a bundle in turn.
// Not thread-safe: the stores call it under their lock.
template <class Stack>
class SharedFreeBlocks {
 public:
  SharedFreeBlocks() = default;
  SharedFreeBlocks(size_t ABlockBytes, size_t AMinBlocks)
      : FMinBatches(static_cast<uint32_t>(AMinBlocks / static_cast<size_t>(Stack::BlocksPerBatch(ABlockBytes)))) {}

  bool Empty() const noexcept { return FBundles.empty() && FSingles.Empty(); }

  // Takes the batches of a thread over its bound (its array stays with it).
  void TakeBatches(Stack& AStack) noexcept { AddBundle(AStack.DetachBatches()); }
  // Takes all blocks of a thread that ends.
  void TakeAll(Stack& AStack, size_t ABlockBytes) noexcept {
    TakeBatches(AStack);
    FSingles.TakeAll(AStack, ABlockBytes);
    BundleSingles();
  }
  // Takes one block.
  void Push(void* ABlock, size_t ABlockBytes) noexcept {
    if (FSingles.Push(ABlock, ABlockBytes)) BundleSingles();
  }

  // Moves one bundle (or the single blocks, when no bundle is left) into
  // the store of a thread that ran out; false when there is nothing.
  bool GiveTo(Stack& AStack, size_t ABlockBytes) noexcept {
    if (FBundles.empty()) {
      if (FSingles.Empty()) return false;
      AStack.TakeAll(FSingles, ABlockBytes);
      return true;
    }
    MoveNewestBundle(AStack);
    return true;
  }
  // One block, for a thread that keeps none; null when there is none.
  void* Pop(size_t ABlockBytes) noexcept {
    if (FSingles.Empty() && !FBundles.empty()) MoveNewestBundle(FSingles);
    return FSingles.Pop(ABlockBytes);
  }

 private:
  using Chain = typename Stack::BatchChain;

  void AddBundle(const Chain& AChain) noexcept {
    if (AChain.first == nullptr) return;
    if (!FBundles.empty() && FBundles.back().count < FMinBatches) {
      Join(FBundles.back(), AChain);
      return;
    }
    try {
      FBundles.push_back(AChain);
    } catch (const std::bad_alloc&) {
      // No memory for the list: the chain joins a bundle (or the singles) after all.
      if (FBundles.empty()) FSingles.AttachBatches(AChain);
      else Join(FBundles.back(), AChain);
    }
  }
  void MoveNewestBundle(Stack& AStack) noexcept {
    AStack.AttachBatches(FBundles.back());
    FBundles.pop_back();
  }
  // Appends `AChain` to `ABundle`.
  static void Join(Chain& ABundle, const Chain& AChain) noexcept {
    ABundle.last[0] = AChain.first;
    ABundle.last = AChain.last;
    ABundle.count += AChain.count;
  }
  void BundleSingles() noexcept {
    if (FSingles.BatchCount() >= FMinBatches) AddBundle(FSingles.DetachBatches());
  }

  Stack FSingles;
  std::vector<Chain> FBundles;
  uint32_t FMinBatches = 1;
};

// The unused rests of the slabs of ended threads, for blocks of one size:
// a thread that ends hands over the part of its slab it cut no block from,
// so that threads made one after another do not each take a new slab.
class SlabRests {
 public:
  // Keeps [ANext, AEnd), a whole number of blocks; an empty rest is dropped,
  // and so is one there is no memory to list (it runs when a thread ends,
  // where an error could only end the program).
  void Keep(char* ANext, char* AEnd) noexcept {
    if (ANext == AEnd) return;
    try {
      FRests.push_back({ANext, AEnd});
    } catch (const std::bad_alloc&) {
    }
  }
  bool Empty() const noexcept { return FRests.empty(); }
  // One block of a rest (for a thread that keeps none).
  void* TakeBlock(size_t ABlockBytes) noexcept {
    Rest& rest = FRests.back();
    char* block = rest.next;
    rest.next += ABlockBytes;
    if (rest.next == rest.end) FRests.pop_back();
    return block;
  }
  // A whole rest for a thread to cut from: its first block, the others left
  // in [ABump, ABumpEnd).
  void* TakeRest(size_t ABlockBytes, char*& ABump, char*& ABumpEnd) noexcept {
    const Rest rest = FRests.back();
    FRests.pop_back();
    ABump = rest.next + ABlockBytes;
    ABumpEnd = rest.end;
    return rest.next;
  }

 private:
  struct Rest {
    char* next;
    char* end;
  };
  std::vector<Rest> FRests;
};

}  // namespace vozaz::detail
