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
#include "platform/format.h"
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
// the two words that WriteInlineDecimal reads the digits into.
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
// that record. Returns the end of the text, or nullptr for a record left to
// BcdToChars: one on the heap (its precision byte is above 28) or a
// malformed one.
char16_t* WriteInlineDecimal(const uint8_t (&APacked)[16], char16_t* d) {
  const unsigned count = APacked[0];
  const unsigned places = APacked[1] & 0x3F;
  if (count > 28 || places > count) return nullptr;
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
  // A nibble above 9 has its top bit and one of the two below it set.
  const auto aboveNine = [](uint64_t x) { return x & (x << 1 | x << 2) & 0x8888888888888888u; };
  if ((aboveNine(first) | aboveNine(last)) != 0) return nullptr;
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
  TJsonWriter(TDAdevarCatHelperW& ABuilder, TJsonEncodeSettings ASettings, std::u16string_view AIndent,
              const TQJson* ARoot)
      : FBuilder(ABuilder),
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
      case jdtBcd:
        WriteDecimal(N);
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
    if (comments && HasCommentIn(N, jcsAfterValue)) {
      FBuilder.Back(1);  // the comma goes after the comment
      WriteCommentLines(N);
      if (kFormat) WriteIndent(ALevel);
      FBuilder.Cat(u',');
    }
  }

  // Scalar elements stay on the array's line; each container element starts
  // a new indented line.
  template <bool kFormat, bool kExtras>
  [[gnu::noinline]] void WriteArray(const TQJson* N, int ALevel) {
    OpenContainer(u'[');
    bool brokeLine = false;
    bool wroteChild = false;
    const TQJson* const* const end = N->end();
    for (const TQJson* const* item = N->begin(); item != end; ++item) {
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
    const TQJson* const* const end = N->end();
    for (const TQJson* const* item = N->begin(); item != end; ++item) {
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

  // The builder grows by a fixed block at a time, and a reallocation may copy
  // the whole text; growing by at least the text's own size instead keeps
  // the copying of a large document linear in its size.
  void KeepHeadroom() {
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
  // every one read from this form, a millisecond early. The arithmetic stays
  // in floating point until the end, so no date can overflow an integer.
  void WriteJavaDate(double D) {
    double ms = std::round((D - kUnixEpoch) * kMsPerDay);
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

  [[gnu::noinline]] void WriteFloat(Extended AValue) {
    char16_t text[platform::FloatToStrMaxLength];
    FBuilder.Cat(text, static_cast<int64_t>(platform::FloatToChars(AValue, text))).Cat(u',');
  }

  // The packed record of a decimal node: the one place the encoder reads it.
  static const uint8_t (&PackedDecimal(const TQJson* N))[16] { return N->FValue.bcd; }

  void WriteDecimal(const TQJson* N) {
#if defined(__SSE2__)
    if (char16_t* end = WriteInlineDecimal(PackedDecimal(N), FBuilder.Current())) {
      EndNumber(end);
      return;
    }
#endif
    WriteBcd(N->LoadBcd());
    FBuilder.Cat(u',');
  }

  [[gnu::noinline]] void WriteBcd(const TBcd& AValue) {
    char16_t text[platform::BcdToStrMaxLength];
    const size_t length = platform::BcdToChars(AValue, text);
    // No length means a malformed record, for which BcdToStr raises.
    if (length == 0) FBuilder.Cat(platform::BcdToStr(AValue));
    else FBuilder.Cat(text, static_cast<int64_t>(length));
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

// Each thread keeps the builder of its last Encode call, so that encoding
// over and over writes into storage that is already there instead of growing
// (and zero-filling and faulting in) fresh storage each time. Storage grown
// beyond kKeptBuilderUnits is let go after the call.
constexpr int64_t kKeptBuilderUnits = int64_t{4} << 20;  // 8 MB

struct KeptBuilder {
  std::unique_ptr<TDAdevarCatHelperW> builder;
  bool inUse = false;
};
thread_local KeptBuilder tKeptBuilder;

}  // namespace

std::u16string TQJson::Encode(TJsonEncodeSettings ASettings, std::u16string_view AIndent) const {
  auto encode = [&](TDAdevarCatHelperW& ABuilder) {
    EncodeTo(ABuilder, ASettings, AIndent);
    ABuilder.Back(1);  // the comma after the root's value
    return ABuilder.Value();
  };
  KeptBuilder& kept = tKeptBuilder;
  if (kept.inUse) {  // an Encode within an Encode gets a builder of its own
    TDAdevarCatHelperW builder;
    return encode(builder);
  }
  if (!kept.builder) kept.builder = std::make_unique<TDAdevarCatHelperW>();
  kept.builder->Reset();
  kept.inUse = true;
  struct Release {
    KeptBuilder& kept;
    ~Release() {
      kept.inUse = false;
      if (kept.builder->Last() - kept.builder->Start() > kKeptBuilderUnits) kept.builder.reset();
    }
  } release{kept};
  return encode(*kept.builder);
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
  const double v = AValue;
  const double whole = std::trunc(v);
  const std::u16string* pattern;
  if (whole == 0) pattern = std::fabs(v) <= 1e-12 ? &JsonDatePattern : &JsonTimePattern;
  else pattern = std::fabs(v - whole) <= 1e-16 ? &JsonDatePattern : &JsonDateTimePattern;
  return platform::FormatDateTime(*pattern, AValue);
}

}  // namespace vozaz
