// TDAdevarCatHelperW: growth, measured and quoted appends, values as text,
// trimming and loading. The plain appends are inline in the header.
#include "text/string_builder.h"

#include <cstdlib>
#include <functional>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The eight decimal digits of `x` < 10^8, one to a byte, the first in the
// lowest byte: the two halves of four digits, then the four pairs, then the
// eight digits are split in parallel, each lane dividing by multiplying.
uint64_t EightDigits(uint32_t x) {
  const uint64_t halves = x / 10000 | uint64_t{x % 10000} << 32;
  const uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Fu;  // floor(n / 100) for n < 10^4
  const uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const uint64_t tens = (pairs * 103 >> 10) & 0x000F000F000F000Fu;  // floor(n / 10) for n < 100
  return tens | (pairs - tens * 10) << 8;
}

// The eight digits of `ADigits` as UTF-16 at `d`, all eight units stored.
void StoreEightDigits(uint64_t ADigits, char16_t* d) {
#if defined(__SSE2__)
  const __m128i units = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(ADigits)), _mm_setzero_si128());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_add_epi16(units, _mm_set1_epi16(u'0')));
#else
  const auto spread = [](uint64_t four) {  // four bytes to four 16-bit lanes
    four = (four | four << 16) & 0x0000FFFF0000FFFFu;
    return ((four | four << 8) & 0x00FF00FF00FF00FFu) + 0x0030003000300030u;
  };
  const uint64_t units[2] = {spread(ADigits & 0xFFFFFFFFu), spread(ADigits >> 32)};
  std::memcpy(d, units, sizeof units);
#endif
}

// The last `ACount` (1 to 8) digits of `x` < 10^8 at `d`; eight units are
// stored.
void StoreLastDigits(uint32_t x, int ACount, char16_t* d) {
  if (ACount == 1) {  // the one digit above eight or sixteen, or a small number
    *d = static_cast<char16_t>(u'0' + x);
    return;
  }
  StoreEightDigits(EightDigits(x) >> (8 * (8 - ACount)), d);  // leading zeros are the low bytes
}

// The number of decimal digits of `u`, from its bit length, so that where the
// text ends is known long before its digits are.
int DecimalLength(uint64_t u) {
  static constexpr uint64_t kPowersOf10[20] = {1,
                                               10,
                                               100,
                                               1000,
                                               10000,
                                               100000,
                                               1000000,
                                               10000000,
                                               100000000,
                                               1000000000,
                                               10000000000,
                                               100000000000,
                                               1000000000000,
                                               10000000000000,
                                               100000000000000,
                                               1000000000000000,
                                               10000000000000000,
                                               100000000000000000,
                                               1000000000000000000,
                                               10000000000000000000u};
  u |= 1;  // zero has a digit, and no power of ten above 1 is odd
  const int bits = 64 - __builtin_clzll(u);
  const int atLeast = bits * 1233 >> 12;  // 1233 / 4096 is just above log10(2)
  return atLeast + (u >= kPowersOf10[atLeast] ? 1 : 0);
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
  const bool inside = InStorage(p);
  const int64_t offset = p - FStart;
  EnsureRoom(-len);
  return inside ? FStart + offset : p;
}

TDAdevarCatHelperW& TDAdevarCatHelperW::CatMeasured(const char16_t* p, int64_t len, char16_t AQuoter) {
  if (p == nullptr) p = u"";
  // The text ends at its first NUL; a given length also bounds the scan, so
  // that text without a NUL is never read past its end. Nothing terminates
  // the content, so text in the storage ends with the storage at the latest.
  if (InStorage(p) && (len < 0 || len > FLast - p)) len = FLast - p;
  const char16_t* end = p;
  int64_t quoters = 0;
  if (len < 0) {
    for (; *end; ++end) quoters += *end == AQuoter;
  } else {
    for (const char16_t* limit = p + len; end < limit && *end; ++end) quoters += *end == AQuoter;
  }
  const int64_t length = end - p;
  if (AQuoter == 0) return Cat(p, length);

  const int64_t total = length + quoters + 2;
  if (FLast - FDest < total) p = GrowKeeping(p, total);
  // Text from the storage where the quoted copy goes (taken back off the end
  // and appended again) would be overwritten before it is read.
  std::u16string aside;
  if (std::less<>()(p, FDest + total) && std::less<>()(FDest, p + length)) {
    aside.assign(p, static_cast<size_t>(length));
    p = aside.data();
  }
  *FDest++ = AQuoter;
  if (quoters == 0) {
    std::memcpy(FDest, p, static_cast<size_t>(length) * sizeof(char16_t));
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

// Decimal digits in blocks of eight, straight into the storage when there
// is room: integers are most of what the encoder writes besides names.
char16_t* TDAdevarCatHelperW::WriteInteger(int64_t V, char16_t* d) {
  constexpr uint64_t k8 = 100000000, k16 = k8 * k8;
  uint64_t u = static_cast<uint64_t>(V);
  if (V < 0) {
    *d++ = u'-';
    u = 0 - u;
  }
  const int length = DecimalLength(u);
  char16_t* const end = d + length;
  if (length <= 8) {
    StoreLastDigits(static_cast<uint32_t>(u), length, d);
  } else if (length <= 16) {
    StoreLastDigits(static_cast<uint32_t>(u / k8), length - 8, d);
    StoreEightDigits(EightDigits(static_cast<uint32_t>(u % k8)), end - 8);
  } else {
    StoreLastDigits(static_cast<uint32_t>(u / k16), length - 16, d);
    StoreEightDigits(EightDigits(static_cast<uint32_t>(u % k16 / k8)), end - 16);
    StoreEightDigits(EightDigits(static_cast<uint32_t>(u % k8)), end - 8);
  }
  return end;
}

// Written aside first: the whole stores would overwrite storage past the
// text, which keeps what it held.
TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(int64_t V) {
  char16_t text[IntegerRoom];
  return Cat(text, WriteInteger(V, text) - text);
}

TDAdevarCatHelperW& TDAdevarCatHelperW::CatUnsigned(uint64_t V) {
  if (V <= static_cast<uint64_t>(INT64_MAX)) return Cat(static_cast<int64_t>(V));
  char16_t text[IntegerRoom];
  char16_t* end = text + IntegerRoom;
  char16_t* d = end;
  do {
    *--d = static_cast<char16_t>(u'0' + V % 10);
    V /= 10;
  } while (V != 0);
  return Cat(d, end - d);
}

TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(char32_t c) {
  if (c < 0x10000) return Cat(static_cast<char16_t>(c));
  if (c > 0x10FFFF) return Cat(u'\xFFFD');
  const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                            static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
  return Cat(pair, 2);
}

TDAdevarCatHelperW& TDAdevarCatHelperW::Cat(platform::Extended V) {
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
  // One growth up front; `S` may lie in the storage, which it moves.
  const char16_t* p = S.data();
  if (FLast - FDest < length * count) p = GrowKeeping(p, length * count);
  // The first copy is one block move, right whatever the overlap; the others
  // repeat it, so that a source in the storage after the write position is
  // never read once overwritten.
  const char16_t* const first = FDest;
  Cat(p, length);
  for (int64_t i = 1; i < count; ++i) Cat(first, length);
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
