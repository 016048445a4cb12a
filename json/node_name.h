// A node's name in 14 bytes: up to 6 code units live inline, a longer name in
// one heap block of detail::AllocateSmallBlock that also keeps the name's
// cached hash (short names are hashed again when asked, which costs less than
// room for a hash in every node). Beside the block's address the field keeps
// the length of a long name and 16 bits of its kept hash, so a lookup passes
// over other long names without reading their blocks. The text is always
// NUL-terminated, so the scanning functions can walk it directly.
#pragma once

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

  void Assign(std::u16string_view text) {
    if (IsHeap() && text.data() >= Block()->text && text.data() < Block()->text + Block()->length) {
      const std::u16string copy(text);  // text lies inside our own block
      Release();
      Init(copy);
      return;
    }
    Release();
    Init(text);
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
  bool IsHeap() const noexcept { return FUnits[kInlineCapacity] == kHeapTag; }

  // The hash kept with a long name (0 when none is kept); an inline name keeps none.
  uint32_t KeptHash() const noexcept { return IsHeap() ? Block()->hash : 0; }
  // The low 16 bits of a long name's kept hash, read without its block.
  uint16_t KeptHashBits() const noexcept { return FUnits[kHashUnit]; }
  void KeepHash(uint32_t AHash) noexcept {
    if (!IsHeap()) return;
    Block()->hash = AHash;
    FUnits[kHashUnit] = static_cast<char16_t>(AHash);
  }

  friend bool operator==(const NodeName& a, std::u16string_view b) noexcept { return a.View() == b; }

 private:
  static constexpr char16_t kHeapTag = 0x8000;
  // Heap form: units 0 to 3 hold the block's address, unit 4 the length (or
  // kLongLength when it does not fit), unit 5 the low bits of the kept hash.
  static constexpr size_t kLengthUnit = 4;
  static constexpr size_t kHashUnit = 5;
  static constexpr char16_t kLongLength = 0xFFFF;

  struct HeapBlock {
    uint32_t length;
    uint32_t hash;
    char16_t text[1];  // length units and a terminator
  };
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
  void Init(std::u16string_view text) {
    const size_t n = text.size();
    if (n <= kInlineCapacity) {
      detail::CopyUnits(FUnits, text.data(), n);
      SetInlineLength(n);
      return;
    }
    if (n > UINT32_MAX) throw std::length_error("name too long");
    auto* block = static_cast<HeapBlock*>(detail::AllocateSmallBlock(BlockBytes(n)));
    block->length = static_cast<uint32_t>(n);
    block->hash = 0;
    detail::CopyUnits(block->text, text.data(), n);
    block->text[n] = 0;
    std::memcpy(FUnits, &block, sizeof block);
    FUnits[kLengthUnit] = n < kLongLength ? static_cast<char16_t>(n) : kLongLength;
    FUnits[kHashUnit] = 0;
    FUnits[kInlineCapacity] = kHeapTag;
  }
  // The length kept in the field spares a read of the block.
  void Release() noexcept {
    if (IsHeap()) detail::FreeSmallBlock(Block(), BlockBytes(Length()));
  }

  char16_t FUnits[kInlineCapacity + 1];
};

static_assert(sizeof(NodeName) == 14);

}  // namespace vozaz
