// TRegEx: compiling and searching with the PCRE2 16-bit library.
#define PCRE2_CODE_UNIT_WIDTH 16
#include "platform/regex.h"

#include <pcre2.h>

#include <cstdint>
#include <new>
#include <utility>

#include "platform/format.h"

namespace platform {

namespace {

static_assert(sizeof(PCRE2_UCHAR16) == sizeof(char16_t));

constexpr const char16_t* kMsgPatternRequired = u"A regular expression specified in RegEx is required";
constexpr const char16_t* kMsgPatternError = u"Error in regular expression at offset %d: %s";

// The engine's text for an error code.
std::u16string EngineMessage(int ACode) {
  PCRE2_UCHAR16 buffer[256];
  const int length = pcre2_get_error_message(ACode, buffer, std::size(buffer));
  if (length < 0) return IntToStr(ACode);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length));
}

PCRE2_SPTR16 AsEngineText(const char16_t* AText) { return reinterpret_cast<PCRE2_SPTR16>(AText); }

// The limits of every search, shared read-only by all threads. The engine
// keeps backtracking positions on the heap, by default up to 20 GB: a
// pattern such as (a|b)*c over a long value took gigabytes before failing.
// A search that needs more than this fails with the engine's error instead.
constexpr uint32_t kHeapLimitKiB = 128 * 1024;
pcre2_match_context* MatchLimits() {
  static pcre2_match_context* const limits = [] {
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    if (context == nullptr) throw std::bad_alloc();
    pcre2_set_heap_limit(context, kHeapLimitKiB);
    return context;
  }();
  return limits;
}

}  // namespace

TRegEx::TRegEx(std::u16string_view APattern, TRegExOptions AOptions) : FPattern(APattern) {
  if (APattern.empty()) throw ERegularExpressionError(kMsgPatternRequired);
  // UTF mode makes a surrogate pair one character; invalid UTF-16 in a
  // subject is then searched safely instead of being an error.
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (AOptions.Contains(roIgnoreCase)) options |= PCRE2_CASELESS;
  if (AOptions.Contains(roMultiLine)) options |= PCRE2_MULTILINE;
  if (AOptions.Contains(roSingleLine)) options |= PCRE2_DOTALL;
  if (AOptions.Contains(roExtended)) options |= PCRE2_EXTENDED;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  FCode = pcre2_compile(AsEngineText(APattern.data()), APattern.size(), options, &errorCode, &errorOffset, nullptr);
  if (FCode == nullptr) {
    throw ERegularExpressionError(
        Format(kMsgPatternError, static_cast<long long>(errorOffset), EngineMessage(errorCode)));
  }
  FMatchData = pcre2_match_data_create_from_pattern(FCode, nullptr);
  if (FMatchData == nullptr) {
    Free();
    throw std::bad_alloc();
  }
}

TRegEx::~TRegEx() { Free(); }

TRegEx::TRegEx(TRegEx&& AOther) noexcept
    : FPattern(std::move(AOther.FPattern)),
      FCode(std::exchange(AOther.FCode, nullptr)),
      FMatchData(std::exchange(AOther.FMatchData, nullptr)) {}

TRegEx& TRegEx::operator=(TRegEx&& AOther) noexcept {
  if (this != &AOther) {
    Free();
    FPattern = std::move(AOther.FPattern);
    FCode = std::exchange(AOther.FCode, nullptr);
    FMatchData = std::exchange(AOther.FMatchData, nullptr);
  }
  return *this;
}

void TRegEx::Free() noexcept {
  pcre2_match_data_free(FMatchData);
  pcre2_code_free(FCode);
  FMatchData = nullptr;
  FCode = nullptr;
}

bool TRegEx::Run(std::u16string_view ASubject, size_t AStart) {
  if (FCode == nullptr) throw ERegularExpressionError(kMsgPatternRequired);  // moved from
  // A view of no text may have no data; the engine wants a pointer anyway.
  const char16_t* subject = ASubject.data() != nullptr ? ASubject.data() : u"";
  const int rc = pcre2_match(FCode, AsEngineText(subject), ASubject.size(), AStart, 0, FMatchData, MatchLimits());
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  throw ERegularExpressionError(EngineMessage(rc));
}

bool TRegEx::IsMatch(std::u16string_view ASubject) { return Run(ASubject, 0); }

bool TRegEx::Search(std::u16string_view ASubject, size_t AStart, TRegExMatch& AMatch) {
  if (AStart > ASubject.size() || !Run(ASubject, AStart)) return false;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(FMatchData);
  AMatch.Index = ovector[0];
  AMatch.Length = ovector[1] - ovector[0];
  return true;
}

}  // namespace platform
