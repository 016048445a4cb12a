// TDAdevarCatHelperW: the growable UTF-16 text buffer that the JSON encoder
// writes into and the parser collects text in. Appending copies into spare
// room; taking text back off the end only moves the write position.
//
// The content is the code units from Start() up to Current(); nothing
// terminates it. Storage grows in whole blocks, and growth may move it, so a
// pointer taken from Start(), Current() or Last() is stale after an append.
// Storage past the write position keeps what it held: zeros where it was newly
// grown, older content after Reset(), Back() or a smaller position.
// Positions and sizes are 64-bit so that no text size can overflow them.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/guid.h"
#include "platform/types.h"

namespace platform {
class TStream;
class Variant;
}

namespace dadevar {

class TDAdevarCatHelperW {
 public:
  static constexpr int64_t DefaultBlockSize = 8192;

  // Block size 8192; storage of two blocks.
  TDAdevarCatHelperW() : TDAdevarCatHelperW(DefaultBlockSize) {}
  // Block size `ASize`, at least 8192 and otherwise rounded up to a multiple
  // of 1024; storage of two blocks.
  explicit TDAdevarCatHelperW(int64_t ASize);
  ~TDAdevarCatHelperW();
  TDAdevarCatHelperW(const TDAdevarCatHelperW&) = delete;
  TDAdevarCatHelperW& operator=(const TDAdevarCatHelperW&) = delete;

  // ---- the content and the write position ----
  std::u16string Value() const { return std::u16string(FStart, FDest); }
  std::u16string ToString() const { return Value(); }
  char16_t* Start() const { return FStart; }
  char16_t* Current() const { return FDest; }
  // Clamped to Start()..Last().
  void SetCurrent(char16_t* q) {
    if (std::less<>()(q, FStart)) FDest = FStart;
    else if (std::less<>()(FLast, q)) FDest = FLast;
    else FDest = q;
  }
  // Moves the write position to `q` unchecked, for writers that filled room
  // they made sure of: `q` must lie in Start()..Last().
  void SetCurrentWithin(char16_t* q) { FDest = q; }
  char16_t* Last() const { return FLast; }
  int64_t Position() const { return FDest - FStart; }
  // <= 0 empties the builder; beyond the storage grows it first. Moving
  // forward exposes what the storage holds there.
  void SetPosition(int64_t v);
  bool IsEmpty() const { return FDest == FStart; }
  // The code unit at `AIndex` of the storage; 0 to Position() - 1 is the
  // caller's limit.
  char16_t GetChars(int64_t AIndex) const { return FStart[AIndex]; }

  // ---- appending ----
  // `len` units from `p`, NUL units included, when `len` >= 0 and there is no
  // quoter. Otherwise the text runs to the first NUL (and, when `len` >= 0,
  // at most `len` units); a quoter encloses it and every quoter inside is
  // doubled, as in SQL string literals: a'b quoted with ' gives 'a''b'.
  // A null `p` is the empty text, whatever `len` says.
  // Every append may take its text from the builder's own storage, the
  // content or what lies past the write position alike.
  TDAdevarCatHelperW& Cat(const char16_t* p, int64_t len = -1, char16_t AQuoter = 0) {
    if (len < 0 || AQuoter != 0 || p == nullptr) return CatMeasured(p, len, AQuoter);
    if (FLast - FDest < len) p = GrowKeeping(p, len);
    std::memmove(FDest, p, static_cast<size_t>(len) * sizeof(char16_t));
    FDest += len;
    return *this;
  }
  // A NUL-terminated text enclosed in AQuoter. A template, so that a quoter
  // given right after a pointer is not taken for a length by the form above.
  template <class Quoter>
    requires std::same_as<Quoter, char16_t>
  TDAdevarCatHelperW& Cat(const char16_t* p, Quoter AQuoter) {
    return CatMeasured(p, -1, AQuoter);
  }
  TDAdevarCatHelperW& Cat(std::u16string_view S, char16_t AQuoter = 0) {
    return Cat(S.data(), static_cast<int64_t>(S.size()), AQuoter);
  }
  TDAdevarCatHelperW& Cat(const std::u16string& S, char16_t AQuoter = 0) {
    return Cat(S.data(), static_cast<int64_t>(S.size()), AQuoter);
  }
  TDAdevarCatHelperW& Cat(char16_t c) {
    if (FDest >= FLast) EnsureRoom(-1);
    *FDest++ = c;
    return *this;
  }
  // A code point as UTF-16: one unit below U+10000 (a surrogate as it is),
  // a surrogate pair up to U+10FFFF, U+FFFD beyond.
  TDAdevarCatHelperW& Cat(char32_t c);
  // Decimal digits with a leading minus sign when negative.
  TDAdevarCatHelperW& Cat(int64_t V);
  // The same text written at `d`, which has room for IntegerRoom units;
  // returns its end. Units past the end, within that room, may be
  // overwritten.
  static constexpr int64_t IntegerRoom = 21;
  static char16_t* WriteInteger(int64_t V, char16_t* d);
  // Taken by int, and by the unscoped enumerations, which promote to it.
  TDAdevarCatHelperW& Cat(int32_t V) { return Cat(static_cast<int64_t>(V)); }
  // Integers of every other width and signedness (long long, size_t, int8_t
  // among them), in decimal digits.
  template <platform::IntegerNumber T>
  TDAdevarCatHelperW& Cat(T V) {
    if constexpr (std::signed_integral<T>) return Cat(static_cast<int64_t>(V));
    else return CatUnsigned(static_cast<uint64_t>(V));
  }
  // The general 15-digit form under the process-wide format settings.
  TDAdevarCatHelperW& Cat(platform::Extended V);
  TDAdevarCatHelperW& Cat(double V) { return Cat(static_cast<platform::Extended>(V)); }
  // The first true or false word of the platform.
  TDAdevarCatHelperW& Cat(bool V);
  TDAdevarCatHelperW& Cat(platform::Currency V);
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  TDAdevarCatHelperW& Cat(const platform::TGUID& V);
  // The platform's text of a variant (VarToStr).
  TDAdevarCatHelperW& Cat(const platform::Variant& V);
  // Characters of these types would otherwise be appended as their numbers,
  // and what encoding their values are in is not known.
  TDAdevarCatHelperW& Cat(char) = delete;
  TDAdevarCatHelperW& Cat(char8_t) = delete;
  TDAdevarCatHelperW& Cat(wchar_t) = delete;

  // `S` `count` times; nothing when `count` <= 0.
  TDAdevarCatHelperW& Replicate(std::u16string_view S, int64_t count);

  // ---- taking text back ----
  // Back `ALen` units, never before Start(); `ALen` <= 0 does not move.
  TDAdevarCatHelperW& Back(int64_t ALen) {
    if (ALen > 0) FDest = ALen < FDest - FStart ? FDest - ALen : FStart;
    return *this;
  }
  // Removes trailing characters (a surrogate pair counts as one) that occur
  // in the NUL-terminated list `S`.
  TDAdevarCatHelperW& BackIf(const char16_t* S);
  // Removes all trailing white space (tab, LF, CR, space, U+00A0, U+3000).
  void TrimRight();
  // Empties the builder, keeping its storage.
  void Reset() { FDest = FStart; }

  // Whether the content ends with `S`; ignoring case folds only ASCII letters.
  bool EndWith(std::u16string_view S, bool AIgnoreCase) const;

  // Makes room for `ADelta` more units after the write position; a negative
  // `ADelta` asks for a capacity of -ADelta units in all (INT64_MIN, which
  // has no negation, for more than can be had).
  void IncSize(int64_t ADelta) { EnsureRoom(ADelta == INT64_MIN ? INT64_MAX : -ADelta); }

  // Replace the content by the text of a file, or of the rest of a stream,
  // with its encoding found from a byte-order mark or the bytes.
  void LoadFromFile(const std::u16string& AFileName);
  void LoadFromStream(platform::TStream& AStream);

 private:
  TDAdevarCatHelperW& CatUnsigned(uint64_t V);
  // `n` >= 0: capacity for `n` units; `n` < 0: room for -`n` more units after
  // the write position. Grows to the smallest multiple of the block size above
  // the requirement.
  void EnsureRoom(int64_t n);
  // Makes room for `len` more units and returns `p`, moved along with the
  // storage when it pointed into it.
  const char16_t* GrowKeeping(const char16_t* p, int64_t len);
  bool InStorage(const char16_t* p) const {
    return std::less_equal<>()(FStart, p) && std::less<>()(p, FLast);
  }
  TDAdevarCatHelperW& CatMeasured(const char16_t* p, int64_t len, char16_t AQuoter);

  char16_t* FStart = nullptr;  // the storage, FSize units
  char16_t* FDest = nullptr;
  char16_t* FLast = nullptr;
  int64_t FBlockSize = DefaultBlockSize;
  int64_t FSize = 0;
};

}  // namespace dadevar
