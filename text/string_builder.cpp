// TDAdevarCatHelperW: growth, measured and quoted appends, values as text,
// trimming and loading. The plain appends are inline in the header.
#include "text/string_builder.h"

#include <charconv>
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

// Decimal digits written two at a time, from the back, straight as UTF-16:
// integers are most of what the encoder writes besides names.
TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(int64_t V) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char16_t digits[20];
  char16_t* const end = digits + 20;
  char16_t* q = end;
  uint64_t u = V < 0 ? 0 - static_cast<uint64_t>(V) : static_cast<uint64_t>(V);
  while (u >= 100) {
    const unsigned pair = static_cast<unsigned>(u % 100) * 2;
    u /= 100;
    *--q = static_cast<char16_t>(kPairs[pair + 1]);
    *--q = static_cast<char16_t>(kPairs[pair]);
  }
  if (u >= 10) {
    *--q = static_cast<char16_t>(kPairs[u * 2 + 1]);
    *--q = static_cast<char16_t>(kPairs[u * 2]);
  } else {
    *--q = static_cast<char16_t>(u'0' + u);
  }
  const int64_t length = (end - q) + (V < 0 ? 1 : 0);
  if (FLast - FDest < length) EnsureRoom(-length);
  if (V < 0) *FDest++ = u'-';
  std::memcpy(FDest, q, static_cast<size_t>(end - q) * sizeof(char16_t));
  FDest += end - q;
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

void TDAdevarCatHelperW::SetCurrent(char16_t* q) {
  if (std::less<>()(q, FStart)) {
    FDest = FStart;
  } else if (std::less<>()(FLast, q)) {
    FDest = FLast;
  } else {
    FDest = q;
  }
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
