// TDAdevarCatHelperW: growth, measured and quoted appends, values as text,
// trimming and loading. The plain appends are inline in the header.
#include "text/string_builder.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <new>

#include "platform/format.h"
#include "platform/variant.h"
#include "text/encodings.h"
#include "text/scanning.h"

namespace dadevar {
namespace {

// Far beyond any memory, and small enough that no size computed from it
// overflows, in units or in bytes.
constexpr int64_t kMaxUnits = INT64_MAX / 8;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// "00" to "99" in UTF-16, a pair of digits copied in one go.
constexpr std::array<char16_t, 200> MakeDigitPairs() {
  std::array<char16_t, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char16_t>(u'0' + i / 10);
    pairs[2 * i + 1] = static_cast<char16_t>(u'0' + i % 10);
  }
  return pairs;
}
constexpr std::array<char16_t, 200> kDigitPairs = MakeDigitPairs();

// The digits of `u`, the last one just before `end`.
template <class TUnsigned>
void WriteDecimalBackwards(TUnsigned u, char16_t* end) {
  while (u >= 100) {
    const size_t pair = static_cast<size_t>(u % 100) * 2;
    u /= 100;
    end -= 2;
    std::memcpy(end, &kDigitPairs[pair], 2 * sizeof(char16_t));
  }
  if (u >= 10) std::memcpy(end - 2, &kDigitPairs[u * 2], 2 * sizeof(char16_t));
  else end[-1] = static_cast<char16_t>(u'0' + u);
}

int DecimalLength(uint64_t u) {
  int length = 1;
  for (;;) {
    if (u < 10) return length;
    if (u < 100) return length + 1;
    if (u < 1000) return length + 2;
    if (u < 10000) return length + 3;
    u /= 10000;
    length += 4;
  }
}

}  // namespace

TDAdevarCatHelperW::TDAdevarCatHelperW(int64_t ASize) {
  constexpr int64_t kRounding = 1024;
  if (ASize > kMaxUnits) throw std::bad_alloc();
  FBlockSize = ASize < DefaultBlockSize ? DefaultBlockSize : (ASize + kRounding - 1) / kRounding * kRounding;
  EnsureRoom(FBlockSize);
}

TDAdevarCatHelperW::~TDAdevarCatHelperW() { std::free(FStart); }

void TDAdevarCatHelperW::EnsureRoom(int64_t n) {
  if (n < -kMaxUnits || n > kMaxUnits) throw std::bad_alloc();
  const int64_t count = FDest - FStart;
  const int64_t required = n < 0 ? count - n : n;
  if (FSize >= required) return;
  const int64_t size = FBlockSize * ((required + FBlockSize) / FBlockSize);
  // realloc keeps the old block when it fails, so the content survives.
  auto* storage = static_cast<char16_t*>(std::realloc(FStart, static_cast<size_t>(size) * sizeof(char16_t)));
  if (storage == nullptr) throw std::bad_alloc();
  std::memset(storage + FSize, 0, static_cast<size_t>(size - FSize) * sizeof(char16_t));
  FStart = storage;
  FDest = storage + count;
  FLast = storage + size;
  FSize = size;
}

const char16_t* TDAdevarCatHelperW::GrowKeeping(const char16_t* p, int64_t len) {
  const bool inside = std::less_equal<>()(FStart, p) && std::less<>()(p, FLast);
  const int64_t offset = p - FStart;
  EnsureRoom(-len);
  return inside ? FStart + offset : p;
}

TDAdevarCatHelperW& TDAdevarCatHelperW::CatMeasured(const char16_t* p, int64_t len, char16_t AQuoter) {
  // The text ends at its first NUL; a given length also bounds the scan, so
  // that text without a NUL is never read past its end.
  const char16_t* end = p;
  int64_t quoters = 0;
  if (len < 0) {
    for (; *end; ++end) quoters += *end == AQuoter;
  } else {
    for (const char16_t* limit = p + len; end < limit && *end; ++end) quoters += *end == AQuoter;
  }
  const int64_t length = end - p;
  if (AQuoter == 0) return Cat(p, length);

  if (FLast - FDest < length + quoters + 2) p = GrowKeeping(p, length + quoters + 2);
  *FDest++ = AQuoter;
  if (quoters == 0) {
    std::memmove(FDest, p, static_cast<size_t>(length) * sizeof(char16_t));
    FDest += length;
  } else {
    for (const char16_t* q = p; q < p + length; ++q) {
      *FDest++ = *q;
      if (*q == AQuoter) *FDest++ = AQuoter;
    }
  }
  *FDest++ = AQuoter;
  return *this;
}

// Decimal digits written two at a time from the back, straight into the
// storage: integers are most of what the encoder writes besides names.
TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(int64_t V) {
  const bool negative = V < 0;
  uint64_t u = negative ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V);
  const int digits = DecimalLength(u);
  const int64_t length = digits + (negative ? 1 : 0);
  if (FLast - FDest < length) EnsureRoom(-length);
  if (negative) *FDest++ = u'-';
  char16_t* const end = FDest + digits;
  FDest = end;
  // 32-bit division is the cheaper one; most integers fit it.
  if (u <= UINT32_MAX) WriteDecimalBackwards(static_cast<uint32_t>(u), end);
  else WriteDecimalBackwards(u, end);
  return *this;
}

TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(double V) {
  char16_t text[platform::FloatToStrMaxLength];
  const size_t length = platform::FloatToChars(V, text);
  return Cat(text, static_cast<int64_t>(length));
}

TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(bool V) { return Cat(platform::BoolToStr(V)); }

TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(platform::Currency V) { return Cat(platform::CurrToStr(V)); }

TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(const platform::TGUID& V) { return Cat(platform::GUIDToString(V)); }

TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(const platform::Variant& V) { return Cat(platform::VarToStr(V)); }

TDAdevarCatHelperW& TDAdevarCatHelperW::Replicate(std::u16string_view S, int64_t count) {
  const auto length = static_cast<int64_t>(S.size());
  if (count <= 0 || length == 0) return *this;
  if (count > kMaxUnits / length) throw std::bad_alloc();
  // One growth up front; `S` may be part of the content, which it moves.
  const char16_t* p = S.data();
  if (FLast - FDest < length * count) p = GrowKeeping(p, length * count);
  for (int64_t i = 0; i < count; ++i) Cat(p, length);
  return *this;
}

void TDAdevarCatHelperW::SetPosition(int64_t v) {
  if (v <= 0) {
    FDest = FStart;
    return;
  }
  if (FSize < v) EnsureRoom(v);
  FDest = FStart + v;
}

TDAdevarCatHelperW& TDAdevarCatHelperW::BackIf(const char16_t* S) {
  while (FDest > FStart) {
    // The last character, one unit or a whole surrogate pair, copied out so
    // that the list test sees it alone and not the storage after it.
    const bool pair = FDest - FStart >= 2 && IsLowSurrogate(FDest[-1]) && IsHighSurrogate(FDest[-2]);
    const int width = pair ? 2 : 1;
    const char16_t last[3] = {FDest[-width], pair ? FDest[-1] : u'\0', u'\0'};
    if (!IsCharInList(last, S)) break;
    FDest -= width;
  }
  return *this;
}

void TDAdevarCatHelperW::TrimRight() {
  while (FDest > FStart && IsWhitespaceAt(FDest - 1)) --FDest;
}

bool TDAdevarCatHelperW::EndWith(std::u16string_view S, bool AIgnoreCase) const {
  const int64_t length = static_cast<int64_t>(S.size());
  if (length > Position()) return false;
  return CompareLeadingChars(FDest - length, S.data(), AIgnoreCase, S.size()) == 0;
}

void TDAdevarCatHelperW::LoadFromFile(const std::u16string& AFileName) {
  Reset();
  Cat(LoadTextFromFile(AFileName, teUnknown));
}

void TDAdevarCatHelperW::LoadFromStream(platform::TStream& AStream) {
  Reset();
  Cat(LoadTextFromStream(AStream, teUnknown));
}

}  // namespace dadevar
