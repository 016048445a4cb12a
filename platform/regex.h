// Regular expressions over UTF-16 text, on the PCRE2 16-bit library: a
// pattern is compiled once by the constructor and can then be searched for in
// any number of subjects, with no conversion of either.
//
//   platform::TRegEx re(u"^id$", {platform::roIgnoreCase});
//   if (re.IsMatch(name)) ...
//
// Patterns and subjects are UTF-16; a surrogate pair is one character. A
// subject holding unpaired surrogates is searched too: they match nothing but
// themselves. Errors of the engine raise ERegularExpressionError with its
// message. An object is used by one thread at a time (a search writes the
// object's match buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/events.h"
#include "platform/exceptions.h"

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;

namespace platform {

enum TRegExOption : uint8_t {
  roIgnoreCase,  // letters match either case
  roMultiLine,   // ^ and $ also match at line breaks inside the subject
  roSingleLine,  // . matches line breaks too
  roExtended     // white space and # comments in the pattern are ignored
};
using TRegExOptions = TSet<TRegExOption>;

// Where a match lies in the subject, in code units.
struct TRegExMatch {
  size_t Index = 0;
  size_t Length = 0;
};

class TRegEx {
 public:
  // Compiles APattern. Raises ERegularExpressionError for an empty pattern
  // ("A regular expression specified in RegEx is required") and for one the
  // engine rejects ("Error in regular expression at offset %d: %s", with the
  // code-unit offset and the engine's message).
  explicit TRegEx(std::u16string_view APattern, TRegExOptions AOptions = {});
  ~TRegEx();
  TRegEx(TRegEx&& AOther) noexcept;
  TRegEx& operator=(TRegEx&& AOther) noexcept;
  TRegEx(const TRegEx&) = delete;
  TRegEx& operator=(const TRegEx&) = delete;

  // True when the pattern matches anywhere in ASubject (a search: only the
  // pattern's own anchors tie it to the start or the end).
  bool IsMatch(std::u16string_view ASubject);
  // The first match that starts at or after AStart (a code-unit offset; past
  // the end there is none). Raises ERegularExpressionError when the engine
  // gives up, for example on its backtracking limit.
  bool Search(std::u16string_view ASubject, size_t AStart, TRegExMatch& AMatch);

  const std::u16string& Pattern() const noexcept { return FPattern; }

 private:
  // Runs the engine; true for a match, false for none.
  bool Run(std::u16string_view ASubject, size_t AStart);
  void Free() noexcept;

  std::u16string FPattern;
  pcre2_real_code_16* FCode = nullptr;
  pcre2_real_match_data_16* FMatchData = nullptr;
};

}  // namespace platform
