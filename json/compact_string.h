// A 16-byte UTF-16 string for node names, string values and comments, which
// are mostly short or empty: up to 7 code units live inline, longer texts in
// one heap block of detail::AllocateSmallBlock. The text is always
// NUL-terminated, so the scanning functions can walk it directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json/small_blocks.h"
#include "json/unit_copy.h"

namespace vozaz {

class CompactString {
 public:
  static constexpr size_t kInlineCapacity = 7;

  CompactString() noexcept { SetInlineLength(0); }
  explicit CompactString(std::u16string_view text) { Init(text); }
  CompactString(const CompactString& other) { Init(other.View()); }
  CompactString(CompactString&& other) noexcept {
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    other.SetInlineLength(0);
  }
  CompactString& operator=(const CompactString& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  CompactString& operator=(CompactString&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(static_cast<void*>(this), &other, sizeof *this);
      other.SetInlineLength(0);
    }
    return *this;
  }
  CompactString& operator=(std::u16string_view text) {
    Assign(text);
    return *this;
  }
  ~CompactString() { Release(); }

  // The new text is made before the old one goes: a failure (no memory, a
  // text too long) leaves the string as it was, and a text that lies inside
  // the string's own block is copied before that block is freed.
  void Assign(std::u16string_view text) {
    CompactString copy(text);
    *this = std::move(copy);
  }
  void Clear() noexcept {
    Release();
    SetInlineLength(0);
  }

  size_t Length() const noexcept { return IsHeap() ? FHeap.length : kInlineCapacity - FUnits[7]; }
  bool Empty() const noexcept { return Length() == 0; }
  const char16_t* Data() const noexcept { return IsHeap() ? FHeap.data : FUnits; }
  const char16_t* CStr() const noexcept { return Data(); }
  std::u16string_view View() const noexcept { return {Data(), Length()}; }
  std::u16string Str() const { return std::u16string(View()); }

  friend bool operator==(const CompactString& a, std::u16string_view b) noexcept { return a.View() == b; }

 private:
  static constexpr char16_t kHeapTag = 0x8000;

  // Inline: FUnits[0..len) hold the text and FUnits[7] holds 7 - len, which
  // is 0 (the terminator) exactly when all seven inline units are used.
  bool IsHeap() const noexcept { return FUnits[7] == kHeapTag; }
  void SetInlineLength(size_t n) noexcept {
    FUnits[n] = 0;
    FUnits[7] = static_cast<char16_t>(kInlineCapacity - n);
  }
  void Init(std::u16string_view text) {
    const size_t n = text.size();
    if (n <= kInlineCapacity) {
      detail::CopyUnits(FUnits, text.data(), n);
      SetInlineLength(n);
    } else {
      // The length is kept in 32 bits: a longer text would be cut short.
      if (n > UINT32_MAX) throw std::length_error("text too long");
      auto* block = static_cast<char16_t*>(detail::AllocateSmallBlock((n + 1) * sizeof(char16_t)));
      detail::CopyUnits(block, text.data(), n);
      block[n] = 0;
      FHeap.data = block;
      FHeap.length = static_cast<uint32_t>(n);
      FUnits[7] = kHeapTag;
    }
  }
  void Release() noexcept {
    if (IsHeap()) detail::FreeSmallBlock(FHeap.data, (FHeap.length + 1) * sizeof(char16_t));
  }

  struct HeapText {
    char16_t* data;
    uint32_t length;
  };
  union {
    HeapText FHeap;
    char16_t FUnits[8];
  };
};

static_assert(sizeof(CompactString) == 16);

}  // namespace vozaz
