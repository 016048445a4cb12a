// Character tests, whitespace, line and column, tokens and lines.
#include "text/scanning.h"

#include "text/char_classes.h"

namespace dadevar {

using namespace detail;

namespace {

// Passes a run quoted by `quote` that starts at the cursor: a backslash takes
// the unit after it along, a doubled quote is a quote inside the run, a single
// quote ends it. The terminator ends everything.
void SkipQuotedRun(const char16_t*& p, char16_t quote) noexcept {
  ++p;
  while (*p) {
    if (*p == u'\\') {
      ++p;
      if (*p) ++p;
    } else if (*p == quote) {
      if (p[1] != quote) {
        ++p;
        return;
      }
      p += 2;
    } else {
      ++p;
    }
  }
}

// Counts the characters of [p, end), a surrogate pair being one.
size_t CountCharacters(const char16_t* p, const char16_t* end) noexcept {
  size_t n = 0;
  while (p < end) {
    p += (p + 1 < end) ? CharWidthAt(p) : 1;
    ++n;
  }
  return n;
}

}  // namespace

int CharWidthAt(const char16_t* p) noexcept {
  return (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) ? 2 : 1;
}

bool IsCharInList(const char16_t* p, const char16_t* list, int& width) noexcept {
  // Whole characters are compared: a pair in the list matches only the same
  // pair, never one of its halves, and an unpaired surrogate only itself.
  const int w = CharWidthAt(p);
  for (; *list; list += CharWidthAt(list)) {
    if (list[0] == p[0] && CharWidthAt(list) == w && (w == 1 || list[1] == p[1])) {
      width = w;
      return true;
    }
  }
  return false;
}

bool IsCharInList(const char16_t* p, const char16_t* list) noexcept {
  int width;
  return IsCharInList(p, list, width);
}

bool IsWhitespaceAt(const char16_t* p) noexcept {
  switch (*p) {
    case 0x0009:
    case 0x000A:
    case 0x000D:
    case 0x0020:
    case 0x00A0:
    case 0x3000:
      return true;
    default:
      return false;
  }
}

bool IsWhitespaceAt(const char16_t* p, int& width) noexcept {
  width = 1;
  return IsWhitespaceAt(p);
}

void SkipWhitespace(const char16_t*& p) noexcept {
  while (IsWhitespaceAt(p)) ++p;
}

const char16_t* LocateLineColumn(const char16_t* start, const char16_t* pos, int& column,
                                 int& line) noexcept {
  const char16_t* lineStart = start;
  column = 1;
  line = 1;
  const char16_t* p = start;
  while (p < pos && *p) {
    if (*p == u'\n') {
      ++line;
      column = 1;
      ++p;
      lineStart = p;
    } else {
      ++column;
      p += CharWidthAt(p);
    }
  }
  return lineStart;
}

void ReadToken(const char16_t*& p, const char16_t* delimiters, char16_t quote,
               std::u16string& token, bool skipDelimiters, bool skipWhitespace) {
  if (skipWhitespace) SkipWhitespace(p);
  const char16_t* start = p;
  while (*p) {
    if (quote && *p == quote) {
      SkipQuotedRun(p, quote);
    } else if (IsCharInList(p, delimiters)) {
      break;
    } else {
      ++p;
    }
  }
  token.assign(start, p);
  if (skipDelimiters) {
    int width;
    while (IsCharInList(p, delimiters, width)) p += width;
  }
  if (skipWhitespace) SkipWhitespace(p);
}

void ReadLineClipped(const char16_t*& p, bool skipEmptyLines, int32_t maxLength,
                     std::u16string& line, char16_t quote) {
  const char16_t* start = p;
  while (*p) {
    if (quote && *p == quote) {
      SkipQuotedRun(p, quote);
      continue;
    }
    int breakWidth = *p == u'\n' ? 1 : (*p == u'\r' && p[1] == u'\n') ? 2 : 0;
    if (breakWidth == 0) {
      ++p;
      continue;
    }
    if (p != start) {
      line.assign(start, p);
      p += breakWidth;
      return;
    }
    if (!skipEmptyLines) {
      line.clear();
      return;
    }
    p += breakWidth;
    start = p;
  }
  const size_t length = CountCharacters(start, p);
  if (maxLength < 0 || length > static_cast<size_t>(maxLength)) {
    // Keep the last maxLength - 3 characters behind "...".
    size_t keep = maxLength > 3 ? static_cast<size_t>(maxLength) - 3 : 0;
    const char16_t* tail = start;
    for (size_t skip = length - keep; skip > 0; --skip) tail += CharWidthAt(tail);
    line.assign(u"...");
    line.append(tail, p);
  } else {
    line.assign(start, p);
  }
}

size_t SkipUntilDelimiter(const char16_t*& p, const char16_t* delimiters, char16_t quote) noexcept {
  const char16_t* start = p;
  while (*p) {
    if (quote && *p == quote) {
      SkipQuotedRun(p, quote);
    } else if (IsCharInList(p, delimiters)) {
      break;
    } else {
      p += CharWidthAt(p);
    }
  }
  return static_cast<size_t>(p - start);
}

}  // namespace dadevar
