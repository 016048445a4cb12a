// A node's name in 14 bytes: up to 6 code units live inline, a longer name in
// one heap block of detail::AllocateSmallBlock that also keeps the name's
// cached hash (short names are hashed again when asked, which costs less than
// room for a hash in every node). Beside the block's address the field keeps
// the length of a long name and 16 bits of its kept hash, so a lookup passes
// over other long names without reading their blocks. The text is always
// NUL-terminated, so the scanning functions can walk it directly.
//
// A block is either the name's own, or shared by several names with a count
// of its owners: a parsed document repeats a few member names thousands of
// times, and those share one block each (json/parsed_names.h). A shared block
// keeps a hash for each case rule, as its owners may be in documents with
// different rules; the text of a block never changes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json/small_blocks.h"
#include "json/unit_copy.h"

namespace vozaz {

class NodeName {
 public:
  static constexpr size_t kInlineCapacity = 6;

  NodeName() noexcept { SetInlineLength(0); }
  NodeName(const NodeName&) = delete;
  NodeName& operator=(const NodeName&) = delete;
  NodeName& operator=(std::u16string_view text) {
    Assign(text);
    return *this;
  }
  ~NodeName() { Release(); }

  // A long name's text. `owners` counts the names that share the block; a
  // block of one name alone does not use it.
  struct HeapBlock {
    uint32_t length;
    std::atomic<uint32_t> owners;
    std::atomic<uint32_t> hash[2];  // by case rule: [0] exact, [1] ignoring case
    char16_t text[1];               // length units and a terminator
  };

  // The new text is set aside before the old block goes: a failure (no
  // memory, a name too long) leaves the name as it was, and a text that lies
  // inside the name's own block is read before that block is freed.
  void Assign(std::u16string_view text) {
    const size_t n = text.size();
    if (n <= kInlineCapacity) {
      char16_t units[kInlineCapacity];
      detail::CopyUnits(units, text.data(), n);
      Release();
      detail::CopyUnits(FUnits, units, n);
      SetInlineLength(n);
      return;
    }
    HeapBlock* block = NewBlock(text);
    Release();
    SetBlock(block, kOwnTag);
  }

  size_t Length() const noexcept {
    if (!IsHeap()) return kInlineCapacity - FUnits[kInlineCapacity];
    return FUnits[kLengthUnit] != kLongLength ? FUnits[kLengthUnit] : Block()->length;
  }
  bool Empty() const noexcept { return Length() == 0; }
  const char16_t* Data() const noexcept { return IsHeap() ? Block()->text : FUnits; }
  const char16_t* CStr() const noexcept { return Data(); }
  std::u16string_view View() const noexcept { return {Data(), Length()}; }
  std::u16string Str() const { return std::u16string(View()); }

  bool IsHeap() const noexcept { return FUnits[kInlineCapacity] >= kOwnTag; }

  // The hash kept with a long name under a case rule (0 when none is kept);
  // an inline name keeps none.
  uint32_t KeptHash(bool AIgnoreCase) const noexcept {
    return IsHeap() ? Block()->hash[AIgnoreCase].load(std::memory_order_relaxed) : 0;
  }
  // The low 16 bits of the hash a long name's node kept last, read without its block.
  uint16_t KeptHashBits() const noexcept { return FUnits[kHashUnit]; }
  // Keeps the hash of the name under a case rule. Owners of a shared block
  // that store the same rule's hash store the same value.
  void KeepHash(uint32_t AHash, bool AIgnoreCase) noexcept {
    if (!IsHeap()) return;
    Block()->hash[AIgnoreCase].store(AHash, std::memory_order_relaxed);
    FUnits[kHashUnit] = static_cast<char16_t>(AHash);
  }

  // ---- Shared blocks, for names that repeat.

  // A shared block holding `text` (over kInlineCapacity units) and owned by
  // nobody yet: AdoptShared it, and count its owners with AddOwners.
  static HeapBlock* NewSharedBlock(std::u16string_view text) {
    HeapBlock* block = NewBlock(text);
    block->owners.store(0, std::memory_order_relaxed);
    return block;
  }
  // Owners may be counted after some of them were released: the count goes
  // round below zero meanwhile, and the block is freed here when it comes
  // back to zero. Until every owner is counted it cannot reach one, so a
  // release never frees it early.
  static void AddOwners(HeapBlock* ABlock, uint32_t ACount) noexcept {
    if (ABlock->owners.fetch_add(ACount, std::memory_order_acq_rel) + ACount == 0)
      detail::FreeSmallBlock(ABlock, BlockBytes(ABlock->length));
  }
  // Whether the block holds exactly `text`.
  static bool Holds(const HeapBlock* ABlock, std::u16string_view text) noexcept {
    return ABlock->length == text.size() && detail::SameUnits(ABlock->text, text.data(), text.size());
  }
  // Makes this name the text of a shared block, whose owner count the caller
  // keeps (it counts this name as an owner).
  void AdoptShared(HeapBlock* ABlock) noexcept {
    Release();
    SetBlock(ABlock, kSharedTag);
  }

  // Counts down shared blocks for many names at once. Each count-down of a
  // shared block is an atomic step, which on x86 also waits for all earlier
  // stores; a document's teardown would take one for most of its named
  // nodes, all on a few blocks. Released names are tallied here by block
  // instead, and each block is counted down once per run of its names, at
  // the latest when the batch ends. A block lives on until then.
  class ReleaseBatch {
   public:
    ReleaseBatch() = default;
    ReleaseBatch(const ReleaseBatch&) = delete;
    ReleaseBatch& operator=(const ReleaseBatch&) = delete;
    // Only the tallies in use are visited: a batch often ends after a few
    // names, as when each record of a large object is released alone.
    ~ReleaseBatch() {
      for (size_t word = 0; word < kWords; ++word)
        for (uint64_t bits = FInUse[word]; bits != 0; bits &= bits - 1) {
          const Tally& t = FTallies[word * 64 + static_cast<size_t>(__builtin_ctzll(bits))];
          CountDownShared(t.block, t.count);
        }
    }

    // A block's tally is in one of kProbes places from the one its address
    // hashes to. Names of a document alternate between a few dozen blocks, of
    // addresses close together: with a single place per block (and the
    // address bits as hash) two blocks in one place took turns there, each
    // turn an atomic count-down (a fifth of twitter.json's names).
    void Add(HeapBlock* ABlock) noexcept {
      const size_t home = HomeOf(ABlock);
      for (size_t k = 0; k < kProbes; ++k) {
        const size_t index = (home + k) % kTallies;
        Tally& t = FTallies[index];
        uint64_t& inUse = FInUse[index / 64];
        const uint64_t bit = uint64_t{1} << (index % 64);
        if ((inUse & bit) == 0) {
          inUse |= bit;
          t = Tally{ABlock, 1};
          return;
        }
        if (t.block == ABlock) {
          ++t.count;
          return;
        }
      }
      // All taken by other blocks: the block in the home place is counted
      // down and makes room.
      Tally& t = FTallies[home];
      CountDownShared(t.block, t.count);
      t = Tally{ABlock, 1};
    }

   private:
    static constexpr int kTallyBits = 8;
    static constexpr size_t kTallies = size_t{1} << kTallyBits;
    static constexpr size_t kWords = kTallies / 64;
    static constexpr size_t kProbes = 4;
    static size_t HomeOf(const HeapBlock* ABlock) noexcept {
      const uint64_t granule = reinterpret_cast<uintptr_t>(ABlock) >> 4;
      return static_cast<size_t>((granule * 0x9E3779B97F4A7C15ull) >> (64 - kTallyBits));
    }
    struct Tally {
      HeapBlock* block;
      uint32_t count;
    };
    uint64_t FInUse[kWords] = {};
    Tally FTallies[kTallies];  // valid where FInUse has the tally's bit
  };
  // Empties the name, letting go of its block as the destructor would, a
  // shared block through ABatch.
  void ReleaseInto(ReleaseBatch& ABatch) noexcept {
    if (IsHeap()) {
      if (FUnits[kInlineCapacity] == kSharedTag) ABatch.Add(Block());
      else detail::FreeSmallBlock(Block(), BlockBytes(Length()));
    }
    SetInlineLength(0);
  }

  friend bool operator==(const NodeName& a, std::u16string_view b) noexcept { return a.View() == b; }

 private:
  // Unit 6 of the heap form: the block is the name's own, or shared.
  static constexpr char16_t kOwnTag = 0x8000;
  static constexpr char16_t kSharedTag = 0x8001;
  // Heap form: units 0 to 3 hold the block's address, unit 4 the length (or
  // kLongLength when it does not fit), unit 5 the low bits of the kept hash.
  static constexpr size_t kLengthUnit = 4;
  static constexpr size_t kHashUnit = 5;
  static constexpr char16_t kLongLength = 0xFFFF;

  static size_t BlockBytes(size_t n) noexcept { return offsetof(HeapBlock, text) + (n + 1) * sizeof(char16_t); }

  // The block's address sits in the first eight bytes, which need not be
  // aligned for a pointer: it is copied in and out.
  HeapBlock* Block() const noexcept {
    HeapBlock* block;
    std::memcpy(&block, FUnits, sizeof block);
    return block;
  }
  // Inline: FUnits[0..len) hold the text and FUnits[6] holds 6 - len, which
  // is 0 (the terminator) exactly when all six inline units are used.
  void SetInlineLength(size_t n) noexcept {
    FUnits[n] = 0;
    FUnits[kInlineCapacity] = static_cast<char16_t>(kInlineCapacity - n);
  }
  static HeapBlock* NewBlock(std::u16string_view text) {
    const size_t n = text.size();
    if (n > UINT32_MAX) throw std::length_error("name too long");
    auto* block = static_cast<HeapBlock*>(detail::AllocateSmallBlock(BlockBytes(n)));
    block->length = static_cast<uint32_t>(n);
    block->hash[0].store(0, std::memory_order_relaxed);
    block->hash[1].store(0, std::memory_order_relaxed);
    detail::CopyUnits(block->text, text.data(), n);
    block->text[n] = 0;
    return block;
  }
  void SetBlock(HeapBlock* ABlock, char16_t ATag) noexcept {
    std::memcpy(FUnits, &ABlock, sizeof ABlock);
    FUnits[kLengthUnit] = ABlock->length < kLongLength ? static_cast<char16_t>(ABlock->length) : kLongLength;
    FUnits[kHashUnit] = 0;
    FUnits[kInlineCapacity] = ATag;
  }
  // An own block is freed by the length kept in the field, which spares a
  // read of the block; a shared one when its last owner lets it go.
  void Release() noexcept {
    if (!IsHeap()) return;
    if (FUnits[kInlineCapacity] == kSharedTag) CountDownShared(Block(), 1);
    else detail::FreeSmallBlock(Block(), BlockBytes(Length()));
  }
  // Takes ACount owners off a shared block, freeing it when they were the
  // last. Owners that hold every count need no atomic step: nobody else can
  // reach the block to add one.
  static void CountDownShared(HeapBlock* ABlock, uint32_t ACount) noexcept {
    if (ABlock->owners.load(std::memory_order_acquire) != ACount &&
        ABlock->owners.fetch_sub(ACount, std::memory_order_acq_rel) != ACount)
      return;
    detail::FreeSmallBlock(ABlock, BlockBytes(ABlock->length));
  }

  char16_t FUnits[kInlineCapacity + 1];
};

static_assert(sizeof(NodeName) == 14);

}  // namespace vozaz
