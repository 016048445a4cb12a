// The long member names of one parse, so that a name read again shares the
// block of its first reading instead of taking a block of its own: a document
// repeats a few names thousands of times (twitter.json has 10163 long names,
// of 70 texts). Saves making, writing and freeing a block per name, and the
// memory.
//
// A table by a hash of the name's length and of three runs of four units (at
// its start, middle and end), one name per slot: a name of another text that
// lands on a taken slot replaces it. Names that differ only inside, such as
// "profile_link_color" and "profile_text_color", are told apart by the middle
// run. Only a bitmap of the slots in use is cleared when a parse starts.
// Owners are counted in the table and added to the block when its slot is
// given up or the table ends, so a repeated name costs no atomic step; nodes
// named in the parse may be released before that (see NodeName::AddOwners).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "json/node_name.h"

namespace vozaz::detail {

class ParsedNames {
 public:
  ParsedNames() = default;
  ParsedNames(const ParsedNames&) = delete;
  ParsedNames& operator=(const ParsedNames&) = delete;
  ~ParsedNames() {
    if (!FInUse) return;
    for (size_t word = 0; word < std::size(FUsed); ++word)
      for (uint64_t bits = FUsed[word]; bits != 0; bits &= bits - 1)
        GiveUp(FSlots[word * 64 + static_cast<size_t>(__builtin_ctzll(bits))]);
  }

  // Gives `AName` the text `AText`, which is over NodeName::kInlineCapacity
  // units. Inline for the usual case, a name read before; the first reading
  // of a name is out of line.
  [[gnu::always_inline]] void Name(NodeName& AName, std::u16string_view AText) {
    if (FInUse) {
      const size_t index = SlotOf(AText);
      Slot& slot = FSlots[index];
      if (((FUsed[index / 64] >> (index % 64)) & 1) != 0 && NodeName::Holds(slot.block, AText)) {
        AName.AdoptShared(slot.block);
        ++slot.owners;
        return;
      }
    }
    NameFirstRead(AName, AText);
  }

 private:
  // A name its slot does not hold (the slot is free or holds another
  // name): a new shared block takes the slot.
  [[gnu::noinline]] void NameFirstRead(NodeName& AName, std::u16string_view AText) {
    if (!FInUse) Start();
    const size_t index = SlotOf(AText);
    Slot& slot = FSlots[index];
    uint64_t& used = FUsed[index / 64];
    const uint64_t bit = uint64_t{1} << (index % 64);
    NodeName::HeapBlock* block = NodeName::NewSharedBlock(AText);
    if ((used & bit) != 0) GiveUp(slot);
    used |= bit;
    slot = Slot{block, 1};
    AName.AdoptShared(block);
  }

  static constexpr int kSlotBits = 10;
  struct Slot {
    NodeName::HeapBlock* block;
    uint32_t owners;
  };

  // A long name has at least seven units, so the runs lie within it.
  static size_t SlotOf(std::u16string_view AText) noexcept {
    const size_t n = AText.size();
    uint64_t head, middle, tail;
    std::memcpy(&head, AText.data(), sizeof head);
    std::memcpy(&middle, AText.data() + n / 2 - 2, sizeof middle);
    std::memcpy(&tail, AText.data() + n - 4, sizeof tail);
    // Two products summed: their multiplies run side by side, and the top
    // bits of each depend on every bit of its factor.
    const uint64_t mixed = (head ^ n) * 0x9E3779B97F4A7C15ull + (middle ^ std::rotl(tail, 29)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(mixed >> (64 - kSlotBits));
  }
  static void GiveUp(const Slot& ASlot) noexcept { NodeName::AddOwners(ASlot.block, ASlot.owners); }
  // Only the bitmap is cleared, on first use, so that parses without long names pay nothing.
  void Start() noexcept {
    std::memset(FUsed, 0, sizeof FUsed);
    FInUse = true;
  }

  Slot FSlots[1 << kSlotBits];  // valid where FUsed has the slot's bit
  uint64_t FUsed[(1 << kSlotBits) / 64];
  bool FInUse = false;
};

}  // namespace vozaz::detail
