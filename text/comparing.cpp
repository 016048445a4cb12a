// Prefix, suffix and substring tests, ordinal comparison, copying.
#include <string_view>

#include "text/char_classes.h"
#include "text/scanning.h"

namespace dadevar {

using namespace detail;

namespace {

inline char16_t Fold(char16_t c, bool ignoreCase) { return ignoreCase ? FoldCase(c) : c; }

}  // namespace

bool HasPrefixAt(const char16_t* p, const char16_t* prefix, bool ignoreCase) noexcept {
  for (; *prefix; ++p, ++prefix) {
    // The terminator of the text differs from every unit of the prefix.
    if (Fold(*p, ignoreCase) != Fold(*prefix, ignoreCase)) return false;
  }
  return true;
}

bool HasSuffix(const std::u16string& s, const std::u16string& suffix, bool ignoreCase) {
  if (s.size() < suffix.size()) return false;
  // The suffix can only start at one place: compared there over its whole
  // length, NUL units included. An empty suffix matches whatever the case rule.
  const char16_t* at = s.data() + (s.size() - suffix.size());
  return CompareLeadingChars(at, suffix.data(), ignoreCase, suffix.size()) == 0;
}

const char16_t* FindSubstring(const char16_t* text, const char16_t* needle) noexcept {
  if (!needle || !*needle) return text;
  if (!text) return nullptr;
  // Left to right, stopping at the first match: measuring the rest of the
  // text first would make a caller that searches again and again from
  // successive places (the parser looking for each comment's end) quadratic.
  const char16_t first = needle[0];
  for (; *text; ++text) {
    if (*text != first) continue;
    const char16_t* t = text + 1;
    const char16_t* n = needle + 1;
    while (*n && *t == *n) ++t, ++n;  // the text's NUL never equals *n
    if (!*n) return text;
  }
  return nullptr;
}

const char16_t* FindSubstringIgnoreCase(const char16_t* text, const char16_t* needle) {
  if (!text || !needle || !*needle) return nullptr;
  std::u16string upper(needle);
  for (char16_t& c : upper) c = FoldCase(c);
  const char16_t first = upper[0];
  for (; *text; ++text) {
    if (FoldCase(*text) != first) continue;
    const char16_t* t = text + 1;
    const char16_t* n = upper.c_str() + 1;
    while (*n && FoldCase(*t) == *n) ++t, ++n;  // the text's NUL never equals *n
    if (!*n) return text;
  }
  return nullptr;
}

int CompareStrings(const char16_t* a, const char16_t* b, bool ignoreCase) noexcept {
  for (; *a && *b; ++a, ++b) {
    char16_t ca = Fold(*a, ignoreCase), cb = Fold(*b, ignoreCase);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

int CompareLeadingChars(const char16_t* a, const char16_t* b, bool ignoreCase,
                        size_t count) noexcept {
  for (size_t i = 0; i < count; ++i) {
    char16_t ca = Fold(a[i], ignoreCase), cb = Fold(b[i], ignoreCase);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
  }
  return 0;
}

std::u16string CopyChars(const char16_t* p, size_t count) { return std::u16string(p, count); }

std::u16string CopyCharacters(const char16_t* p, size_t offset, int32_t count) {
  const char16_t* start = p + offset;
  const char16_t* end = start;
  for (int32_t n = 0; n < count && *end; ++n) end += CharWidthAt(end);
  return std::u16string(start, end);
}

std::u16string RepeatText(const std::u16string& s, int32_t count) {
  std::u16string result;
  if (s.empty() || count <= 0) return result;
  result.reserve(s.size() * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) result += s;
  return result;
}

std::u16string TextBeforeChar(const std::u16string& s, char16_t ch, bool emptyIfAbsent) {
  size_t at = s.find(ch);
  if (at == std::u16string::npos) return emptyIfAbsent ? std::u16string() : s;
  return s.substr(0, at);
}

}  // namespace dadevar
