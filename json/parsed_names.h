// The long member names of one parse, so that a name read again shares the
// block of its first reading instead of taking a block of its own: a document
// repeats a few names thousands of times (twitter.json has 10163 long names,
// of 70 texts). Saves making, writing and freeing a block per name, and the
// memory.
//
// A small table by hash of the name's ends, one name per slot: a name of
// another text that lands on a taken slot replaces it. Owners are counted in
// the table and added to the block when its slot is given up or the table
// ends, so a repeated name costs no atomic step; nodes named in the parse may
// be released before that (see NodeName::AddOwners).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "json/node_name.h"

namespace vozaz::detail {

class ParsedNames {
 public:
  ParsedNames() = default;
  ParsedNames(const ParsedNames&) = delete;
  ParsedNames& operator=(const ParsedNames&) = delete;
  ~ParsedNames() {
    if (FInUse)
      for (Slot& slot : FSlots) GiveUp(slot);
  }

  // Gives `AName` the text `AText`, which is over NodeName::kInlineCapacity units.
  void Name(NodeName& AName, std::u16string_view AText) {
    if (!FInUse) Start();
    Slot& slot = FSlots[SlotOf(AText)];
    if (slot.block == nullptr || !NodeName::Holds(slot.block, AText)) {
      NodeName::HeapBlock* block = NodeName::NewSharedBlock(AText);
      GiveUp(slot);
      slot.block = block;
    }
    AName.AdoptShared(slot.block);
    ++slot.owners;
  }

 private:
  static constexpr int kSlotBits = 8;
  struct Slot {
    NodeName::HeapBlock* block;
    uint32_t owners;
  };

  // From the length and the first and last four units (a long name has at least seven).
  static size_t SlotOf(std::u16string_view AText) noexcept {
    uint64_t head, tail;
    std::memcpy(&head, AText.data(), sizeof head);
    std::memcpy(&tail, AText.data() + AText.size() - 4, sizeof tail);
    const uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ AText.size();
    return static_cast<size_t>((mixed * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }
  static void GiveUp(Slot& ASlot) noexcept {
    if (ASlot.owners != 0) NodeName::AddOwners(ASlot.block, ASlot.owners);
    ASlot.owners = 0;
  }
  // The table is cleared on first use only, so that parses without long names pay nothing.
  void Start() noexcept {
    std::memset(FSlots, 0, sizeof FSlots);
    FInUse = true;
  }

  Slot FSlots[1 << kSlotBits];
  bool FInUse = false;
};

}  // namespace vozaz::detail
