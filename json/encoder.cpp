// The encoder: a node and its subtree as JSON text, compact or formatted with
// CR LF line breaks and a caller's indent, through one string builder per
// call. Every value is written with a comma after it and the last comma of a
// list is taken back, so no look-ahead is needed for children that the
// settings leave out.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/escape.h"
#include "json/vozaz.h"
#include "platform/bcd.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/thread_store.h"
#include "text/scanning.h"
#include "text/string_builder.h"

namespace vozaz {

using dadevar::TDAdevarCatHelperW;

namespace {

constexpr char16_t kLineBreak[] = u"\r\n";
// Around names and strings; constants, so their lengths are known when compiled.
constexpr std::u16string_view kQuote = u"\"";
constexpr std::u16string_view kNameEnd = u"\":";
constexpr std::u16string_view kStringEnd = u"\",";
// What a comment after an object's last value leaves before the closing brace.
constexpr char16_t kTrailingBlanks[] = u" \t\n\r";


// Room the text of an inline decimal needs: a sign, a point, 28 digits, and
// up to seven units of the last block of eight past them.
constexpr int64_t kInlineDecimalRoom = 2 + 28 + 7;

#if defined(__SSE2__)
__extension__ using TUint128 = unsigned __int128;

// The first `ACount` (1 to 28) of the digits held one to a nibble in
// `ADigits`, the first in the top nibble, as text at `d`. They are stored in
// whole blocks of eight units, so up to seven units past them are overwritten.
// All of it happens in registers: digits put in a stack buffer and read back
// from a shifted place would stall each read until the stores had landed.
inline void WriteNibbleDigits(TUint128 ADigits, unsigned ACount, char16_t* d) {
  // Memory order: the first byte holds the first two digits.
  const __m128i bytes = _mm_set_epi64x(static_cast<int64_t>(__builtin_bswap64(static_cast<uint64_t>(ADigits))),
                                       static_cast<int64_t>(__builtin_bswap64(static_cast<uint64_t>(ADigits >> 64))));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
  const __m128i low = _mm_and_si128(bytes, nibble);
  const __m128i zero = _mm_setzero_si128();
  const __m128i digit0 = _mm_set1_epi16(u'0');
  const auto store = [&](char16_t* to, __m128i digits) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi16(digits, digit0));
  };
  const __m128i first = _mm_unpacklo_epi8(high, low);  // digits 0 to 15
  store(d, _mm_unpacklo_epi8(first, zero));
  if (ACount > 8) store(d + 8, _mm_unpackhi_epi8(first, zero));
  if (ACount > 16) {
    const __m128i second = _mm_unpackhi_epi8(high, low);  // digits 16 to 31
    store(d + 16, _mm_unpacklo_epi8(second, zero));
    if (ACount > 24) store(d + 24, _mm_unpackhi_epi8(second, zero));
  }
}

// For each precision up to 28, the nibbles of the digits it holds, set in
// the two words that WriteAnyInlineDecimal reads the digits into.
constexpr auto kHeldDigits = [] {
  std::array<std::array<uint64_t, 2>, 29> masks{};
  for (unsigned count = 1; count <= 28; ++count) {
    for (unsigned i = 0; i < count; ++i) masks[count][i / 16] |= uint64_t{0xF} << (60 - 4 * (i % 16));
  }
  return masks;
}();

// The text of an inline decimal record (precision byte, sign-and-places byte,
// 14 bytes of digits two to a byte, high nibble first), written at `d` with
// room for kInlineDecimalRoom units: the same text as BcdToChars gives for
// that record. Any record whose precision `count` (at most 28), `places` (at
// most `count`) and digits (none above 9) WriteInlineDecimal has checked;
// returns the end of the text.
[[gnu::noinline]] char16_t* WriteAnyInlineDecimal(const uint8_t (&APacked)[16], unsigned count, unsigned places,
                                                  char16_t* d) {
  if (count == 0) {
    *d = u'0';
    return d + 1;
  }
  // The 28 digit nibbles in two words, the first digit on top of `first`;
  // nibbles past the precision are cleared.
  uint64_t first, last;
  std::memcpy(&first, APacked + 2, sizeof first);
  std::memcpy(&last, APacked + 8, sizeof last);
  first = __builtin_bswap64(first) & kHeldDigits[count][0];
  last = (__builtin_bswap64(last) << 16) & kHeldDigits[count][1];  // bytes 8 and 9 are in `first`
  if ((first | last) == 0) {  // zero, negative or with places, is "0"
    *d = u'0';
    return d + 1;
  }
  if ((APacked[1] & 0x80) != 0) *d++ = u'-';
  const TUint128 digits = TUint128{first} << 64 | last;
  // The integer digits without leading zeros, "0" when none is left.
  const unsigned integerEnd = count - places;
  const unsigned firstNonZero =
      static_cast<unsigned>(first != 0 ? __builtin_clzll(first) : 64 + __builtin_clzll(last)) / 4;
  if (firstNonZero >= integerEnd) {
    *d++ = u'0';
  } else {
    WriteNibbleDigits(digits << (4 * firstNonZero), integerEnd - firstNonZero, d);
    d += integerEnd - firstNonZero;
  }
  if (places == 0) return d;
  *d++ = u'.';
  WriteNibbleDigits(digits << (4 * integerEnd), places, d);
  return d + places;
}

// For each precision up to 28, the digits it holds, one to a byte in the
// order of the text; see WriteInlineDecimal.
alignas(16) constexpr auto kHeldDigitBytes = [] {
  std::array<std::array<uint8_t, 32>, 29> masks{};
  for (unsigned count = 1; count <= 28; ++count) {
    for (unsigned i = 0; i < count; ++i) masks[count][i] = 0xFF;
  }
  return masks;
}();

// For a point after 0 to 7 integer digits, the three parts of the first
// block of eight units: the lanes before the point (the digits in place),
// the lanes after it (the digits one lane on) and the point itself.
struct TPointBlock {
  alignas(16) uint16_t before[8];
  alignas(16) uint16_t after[8];
  alignas(16) uint16_t point[8];
};
constexpr auto kPointBlocks = [] {
  std::array<TPointBlock, 8> blocks{};
  for (unsigned at = 0; at < 8; ++at) {
    for (unsigned lane = 0; lane < 8; ++lane) {
      blocks[at].before[lane] = lane < at ? 0xFFFF : 0;
      blocks[at].after[lane] = lane > at ? 0xFFFF : 0;
      blocks[at].point[lane] = lane == at ? u'.' : 0;
    }
  }
  return blocks;
}();

// WriteAnyInlineDecimal's text, or nullptr for a record left to BcdToChars:
// one on the heap (its precision byte is above 28) or a malformed one. The
// usual forms are written here in one pass: integers with no leading zero,
// and numbers with a point after fewer than eight integer digits with no
// leading zero (or after none, written "0."). The digits are spread to units
// once, and the ones after the point are those same units moved one lane on;
// four whole blocks of eight units are stored, which the room covers.
[[gnu::always_inline]] inline char16_t* WriteInlineDecimal(const uint8_t (&APacked)[16], char16_t* d) {
  const unsigned count = APacked[0];
  const unsigned signAndPlaces = APacked[1];
  const unsigned places = signAndPlaces & 0x3F;
  if (count > 28 || places > count) return nullptr;
  const unsigned integerEnd = count - places;
  const __m128i packed = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(APacked)), 2);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(packed, 4), nibble);
  const __m128i low = _mm_and_si128(packed, nibble);
  const __m128i* const held = reinterpret_cast<const __m128i*>(kHeldDigitBytes[count].data());
  const __m128i first = _mm_and_si128(_mm_unpacklo_epi8(high, low), _mm_load_si128(held));  // digits 0 to 15
  const __m128i second = _mm_and_si128(_mm_unpackhi_epi8(high, low), _mm_load_si128(held + 1));
  if (_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_max_epu8(first, second), _mm_set1_epi8(9))) != 0) return nullptr;
  // The integer part starts with a digit other than zero, or there is none
  // and the fraction is not zero.
  const bool usual =
      integerEnd != 0
          ? (APacked[2] & 0xF0) != 0 && (places == 0 || integerEnd < 8)
          : _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(first, second), _mm_setzero_si128())) != 0xFFFF;
  if (!usual) return WriteAnyInlineDecimal(APacked, count, places, d);
  // The sign and the "0" before a point are stored always and kept or not:
  // signs that change from number to number would defeat a branch.
  *d = u'-';
  d += signAndPlaces >> 7;
  const __m128i zero = _mm_setzero_si128();
  const __m128i digit0 = _mm_set1_epi8('0');
  const __m128i firstText = _mm_add_epi8(first, digit0);
  const __m128i secondText = _mm_add_epi8(second, digit0);
  const __m128i units0 = _mm_unpacklo_epi8(firstText, zero);
  const __m128i units1 = _mm_unpackhi_epi8(firstText, zero);
  const __m128i units2 = _mm_unpacklo_epi8(secondText, zero);
  const __m128i units3 = _mm_unpackhi_epi8(secondText, zero);
  const auto store = [](char16_t* to, __m128i units) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), units); };
  if (places == 0) {
    store(d, units0);
    store(d + 8, units1);
    store(d + 16, units2);
    store(d + 24, units3);
    return d + count;
  }
  *d = u'0';
  d += integerEnd == 0 ? 1 : 0;
  const TPointBlock& block = kPointBlocks[integerEnd];
  const auto load = [](const uint16_t(&lanes)[8]) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)); };
  // Each unit one lane on, the last of the block before coming in.
  const auto moved = [](__m128i units, __m128i before) {
    return _mm_or_si128(_mm_slli_si128(units, 2), _mm_srli_si128(before, 14));
  };
  store(d, _mm_or_si128(_mm_or_si128(_mm_and_si128(units0, load(block.before)),
                                     _mm_and_si128(_mm_slli_si128(units0, 2), load(block.after))),
                        load(block.point)));
  store(d + 8, moved(units1, units0));
  store(d + 16, moved(units2, units1));
  store(d + 24, moved(units3, units2));
  return d + count + 1;
}
#endif

// Room kept free ahead of each child; see KeepHeadroom.
constexpr int64_t kHeadroom = 4096;
// Room that the longest number (an inline decimal) and its comma need.
constexpr int64_t kValueRoom = std::max(kInlineDecimalRoom, TDAdevarCatHelperW::IntegerRoom) + 1;
static_assert(kValueRoom <= kHeadroom);

// The date-time of 1970-01-01 00:00, and milliseconds a day.
constexpr double kUnixEpoch = 25569;
constexpr double kMsPerDay = 86400000;

}  // namespace

// One encoding call: the root, the builder, the settings and the indent.
class TJsonWriter {
 public:
  // With `AOut`, the builder is a window onto the end of the text: when it
  // runs short of room, what it holds is moved to the end of `AOut` instead
  // of the builder growing; see MakeHeadroom.
  TJsonWriter(TDAdevarCatHelperW& ABuilder, TJsonEncodeSettings ASettings, std::u16string_view AIndent,
              const TQJson* ARoot, std::u16string* AOut = nullptr)
      : FBuilder(ABuilder),
        FOut(AOut),
        FSettings(ASettings),
        FEscaper(ASettings),
        FIndent(AIndent),
        FRoot(ARoot),
        FDoFormat(ASettings.Contains(jesDoFormat)),
        FWithComment(ASettings.Contains(jesWithComment)),
        FIgnoreDefault(ASettings.Contains(jesIgnoreDefault)),
        FOmitNull(FIgnoreDefault || ASettings.Contains(jesIgnoreNull)) {}

  // The writing functions come in one form for each combination of the
  // settings that are tested for every node; see WriteNode.
  void WriteRoot() {
    KeepHeadroom();
    const bool extras = FWithComment || FOmitNull;
    if (FDoFormat) {
      if (extras) WriteNode<true, true>(FRoot, 0, false);
      else WriteNode<true, false>(FRoot, 0, false);
    } else {
      if (extras) WriteNode<false, true>(FRoot, 0, false);
      else WriteNode<false, false>(FRoot, 0, false);
    }
  }

 private:
  // N and the comma after it. `kFormat`: jesDoFormat. `kExtras`: comments
  // are written or children left out; without either, no node is tested for
  // them. `AMember`: N is a member of an object (and not the encoding root),
  // so its name is written.
  // On entry at least kHeadroom units are free; the value finds at least
  // kValueRoom free, so that numbers are written unchecked. Inline in the
  // loops over children, which saves a call for each leaf.
  template <bool kFormat, bool kExtras>
  [[gnu::always_inline]] void WriteNode(const TQJson* N, int ALevel, bool AMember) {
    const bool comments = kExtras && FWithComment;
    if (comments && HasCommentIn(N, jcsBeforeName)) {
      WriteCommentLines(N);
      KeepHeadroom();
    }
    if (AMember) {
      // Without comments, the line break and the indent were written together.
      if (kFormat && comments) WriteIndent(ALevel);
      FEscaper.Append(FBuilder, kQuote, N->FName.View(), kNameEnd, kValueRoom);
    }
    // Decimals, which parsed numbers with a fraction become, are tested for
    // first: a conditional branch learns the mix of numbers and containers in
    // an array of arrays of numbers better than the switch's jump does.
    if (N->FDataType == jdtBcd) {
      WriteDecimal(N);
    } else {
      WriteOtherValue<kFormat, kExtras>(N, ALevel);
    }
    if (comments && HasCommentIn(N, jcsAfterValue)) {
      FBuilder.Back(1);  // the comma goes after the comment
      WriteCommentLines(N);
      if (kFormat) WriteIndent(ALevel);
      FBuilder.Cat(u',');
    }
  }

  // Any value but a decimal, and its comma.
  template <bool kFormat, bool kExtras>
  [[gnu::always_inline]] void WriteOtherValue(const TQJson* N, int ALevel) {
    switch (N->FDataType) {
      case jdtUnknown:
      case jdtNull:
        if (FSettings.Contains(jesNullAsString)) FBuilder.Cat(u"\"\",", 3);
        else FBuilder.Cat(u"null,", 5);
        break;
      case jdtString:
        FEscaper.Append(FBuilder, kQuote, N->FValue.s.View(), kStringEnd);
        break;
      case jdtInteger:
        EndNumber(TDAdevarCatHelperW::WriteInteger(N->FValue.i, FBuilder.Current()));
        break;
      case jdtFloat:
        WriteFloat(N->FValue.f);
        break;
      case jdtBcd:  // written by WriteNode
        break;
      case jdtBoolean:
        if (N->FValue.b) FBuilder.Cat(u"true,", 5);
        else FBuilder.Cat(u"false,", 6);
        break;
      case jdtDateTime:
        WriteDateTime(static_cast<double>(N->FValue.f));
        break;
      case jdtArray:
        WriteArray<kFormat, kExtras>(N, ALevel);
        break;
      case jdtObject:
        WriteObject<kFormat, kExtras>(N, ALevel);
        break;
    }
  }

  // Scalar elements stay on the array's line; each container element starts
  // a new indented line.
  template <bool kFormat, bool kExtras>
  [[gnu::noinline]] void WriteArray(const TQJson* N, int ALevel) {
    OpenContainer(u'[');
    bool brokeLine = false;
    bool wroteChild = false;
    const TQJson* const* const first = N->ChildItems();
    const TQJson* const* const end = first + N->ChildCount();
    for (const TQJson* const* item = first; item != end; ++item) {
      const TQJson* child = *item;
      PrefetchNext(item, end);
      if (kExtras && IsOmitted(child)) continue;
      KeepHeadroom();
      if (kFormat && TQJson::IsContainerKind(child->FDataType)) {
        WriteLineBreak(ALevel + 1);
        brokeLine = true;
      }
      WriteNode<kFormat, kExtras>(child, ALevel + 1, false);
      wroteChild = true;
    }
    if (wroteChild) TakeBackComma();
    if (brokeLine) {
      WriteLineBreak(ALevel);
    }
    FBuilder.Cat(u"],", 2);
  }

  // Formatted, each member stands on a line of its own. The line break goes
  // before each member rather than after it, so the end of the list is only
  // its comma to take back. Values never end in white space; only a comment
  // after the last value leaves a line break and an indent to take back.
  template <bool kFormat, bool kExtras>
  [[gnu::noinline]] void WriteObject(const TQJson* N, int ALevel) {
    const bool comments = kExtras && FWithComment;
    OpenContainer(u'{');
    bool wroteChild = false;
    const TQJson* const* const first = N->ChildItems();
    const TQJson* const* const end = first + N->ChildCount();
    for (const TQJson* const* item = first; item != end; ++item) {
      const TQJson* child = *item;
      PrefetchNext(item, end);
      if (kExtras && IsOmitted(child)) continue;
      KeepHeadroom();
      if (kFormat) {
        // A member's comment lines go between its line break and its indent.
        if (comments) FBuilder.Cat(kLineBreak, 2);
        else WriteLineBreak(ALevel + 1);
      }
      WriteNode<kFormat, kExtras>(child, ALevel + 1, true);
      wroteChild = true;
    }
    if (wroteChild) {
      TakeBackComma();
      if (kFormat) {
        if (comments) FBuilder.BackIf(kTrailingBlanks);
        WriteLineBreak(ALevel);
      }
    }
    FBuilder.Cat(u"},", 2);
  }

  // A value finds at least kValueRoom units free.
  void OpenContainer(char16_t ABracket) {
    char16_t* const d = FBuilder.Current();
    *d = ABracket;
    FBuilder.SetCurrentWithin(d + 1);
  }

  // The comma after the last child written, which is there.
  void TakeBackComma() { FBuilder.SetCurrentWithin(FBuilder.Current() - 1); }

  // A number's comma, within the room of kValueRoom.
  void EndNumber(char16_t* AEnd) {
    *AEnd = u',';
    FBuilder.SetCurrentWithin(AEnd + 1);
  }

  // Nodes lie scattered in memory: fetching the next sibling while this one
  // is written hides most of the wait for it.
  static void PrefetchNext(const TQJson* const* AItem, const TQJson* const* AEnd) {
    if (AItem + 1 != AEnd) __builtin_prefetch(AItem[1]);
  }

  void KeepHeadroom() {
    if (FBuilder.Last() - FBuilder.Current() < kHeadroom) MakeHeadroom();
  }

  // With an output string, the builder's text but its last unit is moved
  // there: the builder stays small enough to stay in the cache, and the text
  // is copied once, from the cache, and not once more at the end. The last
  // unit stays because it may be a comma to take back. Every other thing
  // taken back (the blanks after a comment) was written after the last call,
  // which comes before each child.
  // Otherwise the builder grows. It grows by a fixed block at a time, and a
  // reallocation may copy the whole text; growing by at least the text's own
  // size instead keeps the copying of a large document linear in its size.
  [[gnu::noinline]] void MakeHeadroom() {
    if (FOut != nullptr && FBuilder.Position() > 1) {
      const char16_t last = FBuilder.Current()[-1];
      FOut->append(FBuilder.Start(), static_cast<size_t>(FBuilder.Position() - 1));
      FBuilder.Reset();
      FBuilder.Cat(last);
    }
    if (FBuilder.Last() - FBuilder.Current() < kHeadroom) FBuilder.IncSize(FBuilder.Position() + kHeadroom);
  }

  bool IsOmitted(const TQJson* C) const {
    if (!FOmitNull) return false;
    switch (C->FDataType) {
      case jdtUnknown:
      case jdtNull:
        return true;
      case jdtString:
        return FIgnoreDefault && C->FValue.s.Empty();
      case jdtInteger:
        return FIgnoreDefault && C->FValue.i == 0;
      case jdtFloat:
        return FIgnoreDefault && std::fabs(C->FValue.f) <= 1e-16L;
      case jdtBoolean:
        return FIgnoreDefault && !C->FValue.b;
      case jdtDateTime:
        return FIgnoreDefault && std::fabs(C->FValue.f) <= 1e-12L;
      case jdtArray:
      case jdtObject:
        return FIgnoreDefault && C->Count() == 0;
      case jdtBcd:
        return false;
    }
    return false;
  }

  // Whether N's comment is written at `AWhere`: an inherited style is the
  // encoding root's.
  bool HasCommentIn(const TQJson* N, TQJsonCommentStyle AWhere) const {
    const CompactString* comment = N->CommentText();
    if (comment == nullptr || comment->Empty()) return false;
    const TQJsonCommentStyle style = N->CommentStyle() == jcsInherited ? FRoot->CommentStyle() : N->CommentStyle();
    return style == AWhere;
  }

  // Each line of the comment as a // line comment, not indented. An empty
  // line is kept as // alone, so the line count survives a reading back.
  void WriteCommentLines(const TQJson* N) {
    const char16_t* p = N->CommentText()->CStr();
    std::u16string line;
    while (*p != 0) {
      dadevar::ReadLineClipped(p, false, INT32_MAX, line, 0);
      if (line.empty()) p += *p == u'\r' ? 2 : 1;  // the reader stays on an empty line's break
      FBuilder.Cat(u"//", 2).Cat(line).Cat(kLineBreak, 2);
    }
  }

  // "/DATE(ms)/", or "/DATE(ms+z)/" with a zone of -12 to 12 hours (ms then
  // counted from the zone's midnight, in seconds when JavaDateUnit is 1).
  // Milliseconds are rounded, not truncated: most millisecond date-times are
  // not exact in binary, and truncation would write many of them, such as
  // every one read from this form, a millisecond early. Before 1899 the
  // time of day runs away from zero, as everywhere on the date scale. A
  // value outside the years 1 to 9999 (NaN included) fails as in the text
  // form: its count could not be read back, and may not fit an integer.
  void WriteJavaDate(double D) {
    if (!platform::IsValidDateTime(D)) throw platform::EConvertError(u"Invalid date-time value");
    double ms = platform::DateTimeToMSecs(D) - kUnixEpoch * kMsPerDay;
    FBuilder.Cat(u"/DATE(", 6);
    const int zone = JavaDateZoneHours;
    const bool zoned = zone >= -12 && zone <= 12;
    if (zoned) ms -= zone * 3600000.0;
    int64_t count = std::llround(ms);
    if (zoned && JavaDateUnit == 1) count /= 1000;
    FBuilder.Cat(count);
    if (zoned) {
      if (zone >= 0) FBuilder.Cat(u'+');
      FBuilder.Cat(int64_t{zone});
    }
    FBuilder.Cat(u")/", 2);
  }

  // The rarer values are written out of line, which keeps the buffers they
  // need out of the recursive writer's stack frame.
  [[gnu::noinline]] void WriteDateTime(double AValue) {
    FBuilder.Cat(u'"');
    if (FSettings.Contains(jesJavaDateTime)) WriteJavaDate(AValue);
    else FBuilder.Cat(TQJson::DateTimeValueText(AValue));
    FBuilder.Cat(u"\",", 2);
  }

  // With a full stop whatever the locale: a decimal comma in JSON text
  // would split the number into two ("1,5" in an array reads as 1 and 5).
  [[gnu::noinline]] void WriteFloat(Extended AValue) {
    char16_t text[platform::FloatToStrMaxLength];
    const size_t length = platform::FloatToChars(AValue, text, platform::TFormatSettings::Invariant());
    FBuilder.Cat(text, static_cast<int64_t>(length)).Cat(u',');
  }

  // The packed record of a decimal node: the one place the encoder reads it.
  static const uint8_t (&PackedDecimal(const TQJson* N))[16] { return N->FValue.bcd; }

  [[gnu::always_inline]] void WriteDecimal(const TQJson* N) {
#if defined(__SSE2__)
    if (char16_t* end = WriteInlineDecimal(PackedDecimal(N), FBuilder.Current())) {
      EndNumber(end);
      return;
    }
#endif
    WriteBcd(N);
  }

  // A decimal through the general conversion, and its comma.
  [[gnu::noinline]] void WriteBcd(const TQJson* N) {
    const TBcd value = N->LoadBcd();
    char16_t text[platform::BcdToStrMaxLength];
    const size_t length = platform::BcdToChars(value, text);
    // No length means a malformed record, for which BcdToStr raises.
    if (length == 0) FBuilder.Cat(platform::BcdToStr(value));
    else FBuilder.Cat(text, static_cast<int64_t>(length));
    FBuilder.Cat(u',');
  }

  // A line break and the indent of `ALevel`.
  void WriteLineBreak(int ALevel) { WriteLineStart(ALevel, 0); }
  // The indent of `ALevel` alone.
  void WriteIndent(int ALevel) { WriteLineStart(ALevel, kLineBreakLength); }

  // Copied from FLineStart, from `AFrom` on, in blocks of kLineCopy units
  // rather than by a call per line. Most line starts fit one block, so the
  // loop ends after its first round whatever the depth, which the branch
  // predictor learns; the room asked for covers the last block.
  void WriteLineStart(int ALevel, size_t AFrom) {
    const size_t end = kLineBreakLength + FIndent.size() * static_cast<size_t>(ALevel);
    if (FLineStart.size() < end + kLineCopy) ExtendLineStart(end);
    const size_t length = end - AFrom;
    const auto room = static_cast<int64_t>(length + kLineCopy);
    if (FBuilder.Last() - FBuilder.Current() < room) FBuilder.IncSize(room);
    char16_t* const d = FBuilder.Current();
    const char16_t* const from = FLineStart.data() + AFrom;
    size_t i = 0;
    do {
      std::memcpy(d + i, from + i, sizeof(char16_t) * kLineCopy);
      i += kLineCopy;
    } while (i < length);
    FBuilder.SetCurrentWithin(d + length);
  }

  // Rebuilt, rarely: once for each new deepest level.
  [[gnu::noinline]] void ExtendLineStart(size_t AEnd) {
    std::u16string lineStart(kLineBreak);
    while (lineStart.size() < AEnd) lineStart += FIndent;
    lineStart.resize(lineStart.size() + kLineCopy);
    FLineStart = std::move(lineStart);
  }

  TDAdevarCatHelperW& FBuilder;
  std::u16string* const FOut;
  const TJsonEncodeSettings FSettings;
  const TJsonEscaper FEscaper;
  const std::u16string_view FIndent;
  const TQJson* const FRoot;
  const bool FDoFormat;
  const bool FWithComment;
  const bool FIgnoreDefault;
  const bool FOmitNull;
  static constexpr size_t kLineBreakLength = 2;
  static constexpr size_t kLineCopy = 16;
  // A line break, then FIndent repeated for the deepest level written so
  // far, then a block of kLineCopy units more.
  std::u16string FLineStart;
};

void TQJson::EncodeTo(TDAdevarCatHelperW& ABuilder, TJsonEncodeSettings ASettings, std::u16string_view AIndent) const {
  TJsonWriter(ABuilder, ASettings, AIndent, this).WriteRoot();
}

namespace {

// Each thread keeps the builder of its last Encode call, which holds the end
// of the text being written while the rest goes to the result string (see
// TJsonWriter::MakeHeadroom): a window that stays in the cache and needs no
// growing. A single value too long for it grows it; storage grown beyond
// kKeptBuilderUnits is let go after the call.
constexpr int64_t kKeptBuilderUnits = int64_t{1} << 20;  // 2 MB

struct KeptBuilder {
  std::unique_ptr<TDAdevarCatHelperW> builder;
  bool inUse = false;
  // The length of the thread's last text: repeated calls tend to write texts
  // of a similar length, and room for it made at once saves growing the
  // result, which would copy it over and over.
  size_t lastLength = 0;
};

}  // namespace

std::u16string TQJson::Encode(TJsonEncodeSettings ASettings, std::u16string_view AIndent) const {
  KeptBuilder* const keptBuilder = platform::ThreadStore<KeptBuilder>::Get();
  // An Encode within an Encode, or one after the thread let its builder go,
  // gets a builder of its own.
  if (keptBuilder == nullptr || keptBuilder->inUse) {
    TDAdevarCatHelperW builder;
    EncodeTo(builder, ASettings, AIndent);
    builder.Back(1);  // the comma after the root's value
    return builder.Value();
  }
  KeptBuilder& kept = *keptBuilder;
  if (!kept.builder) kept.builder = std::make_unique<TDAdevarCatHelperW>();
  TDAdevarCatHelperW& builder = *kept.builder;
  builder.Reset();
  kept.inUse = true;
  struct Release {
    KeptBuilder& kept;
    ~Release() {
      kept.inUse = false;
      if (kept.builder->Last() - kept.builder->Start() > kKeptBuilderUnits) kept.builder.reset();
    }
  } release{kept};
  std::u16string text;
  text.reserve(kept.lastLength);
  TJsonWriter(builder, ASettings, AIndent, this, &text).WriteRoot();
  builder.Back(1);  // the comma after the root's value
  text.append(builder.Start(), static_cast<size_t>(builder.Position()));
  // Room made for a longer text than this one is given back.
  if (text.capacity() / 2 > text.size()) text.shrink_to_fit();
  kept.lastLength = text.size();
  return text;
}

std::u16string TQJson::Encode(bool ADoFormat, bool ADoEscape, std::u16string_view AIndent) const {
  TJsonEncodeSettings settings;
  if (ADoFormat) settings.Include(jesDoFormat);
  if (ADoEscape) settings.Include(jesDoEscape);
  return Encode(settings, AIndent);
}

std::u16string TQJson::AsJson() const { return Encode(true, false, u"  "); }

// The Value text of arrays and objects.
std::u16string TQJson::JsonText() const { return AsJson(); }

std::u16string TQJson::ToString() const { return AsString(); }

std::u16string TQJson::EncodeDateTime(TDateTime AValue) {
  // The pattern follows the value as written: a time that rounds up to
  // midnight needs the date it moves to.
  const double v = platform::RoundToMSecs(AValue);
  const double whole = std::trunc(v);
  const std::u16string* pattern;
  if (whole == 0) pattern = std::fabs(v) <= 1e-12 ? &JsonDatePattern : &JsonTimePattern;
  else pattern = std::fabs(v - whole) <= 1e-16 ? &JsonDatePattern : &JsonDateTimePattern;
  return platform::FormatDateTime(*pattern, v);
}

}  // namespace vozaz
