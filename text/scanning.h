// Character-level scanning of UTF-16 text: character classes, cursors over
// NUL-terminated text, tokens and lines, prefix/suffix/substring tests,
// ordinal comparison, copying, integer and number reading, backslash escapes
// and hexadecimal bytes.
//
// A *position* is a pointer into text that ends at its first U+0000; a
// *cursor* is such a position taken by reference and advanced. No function
// here reads beyond that terminator. A *character* is one code unit, or two
// for a high surrogate followed by a low surrogate. Ignoring case folds only
// the ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/types.h"

namespace dadevar {

using platform::Extended;
using platform::TBytes;

// 2 for a surrogate pair at `p`, otherwise 1.
int CharWidthAt(const char16_t* p) noexcept;

// True when the character at `p` is a member of `list` (itself NUL-terminated;
// a surrogate pair in it is one member and matches only as a whole pair).
// `width` receives the width of the match (1 or 2). A NUL never matches.
bool IsCharInList(const char16_t* p, const char16_t* list) noexcept;
bool IsCharInList(const char16_t* p, const char16_t* list, int& width) noexcept;

// True for exactly tab, LF, CR, space, U+00A0 and U+3000 (width 1).
bool IsWhitespaceAt(const char16_t* p) noexcept;
bool IsWhitespaceAt(const char16_t* p, int& width) noexcept;

void SkipWhitespace(const char16_t*& p) noexcept;

// Counts the 1-based line (LF ends a line) and column (in characters; CR is an
// ordinary character) of `pos` within the text starting at `start`, and
// returns where that line begins.
const char16_t* LocateLineColumn(const char16_t* start, const char16_t* pos, int& column,
                                 int& line) noexcept;

// Reads up to (not including) the first character in `delimiters` outside a
// run quoted by `quote` (0: no quoting). Quotes and backslashes stay in the
// token. With `skipDelimiters` every following delimiter is passed too; with
// `skipWhitespace` whitespace is skipped before and after.
void ReadToken(const char16_t*& p, const char16_t* delimiters, char16_t quote,
               std::u16string& token, bool skipDelimiters, bool skipWhitespace);

// Reads a line ended by CR LF or a lone LF (a lone CR is ordinary text) and
// moves past the break. An empty line is passed over with `skipEmptyLines`;
// otherwise it gives "" and the cursor stays on its break. The last line, ended
// by the terminator, is clipped to "..." plus its last `maxLength` - 3
// characters when longer than `maxLength` characters.
void ReadLineClipped(const char16_t*& p, bool skipEmptyLines, int32_t maxLength,
                     std::u16string& line, char16_t quote);

// Advances to the first delimiter outside a quoted run (or the terminator) and
// returns the number of code units passed.
size_t SkipUntilDelimiter(const char16_t*& p, const char16_t* delimiters, char16_t quote) noexcept;

bool HasPrefixAt(const char16_t* p, const char16_t* prefix, bool ignoreCase) noexcept;
// Whether `s` ends with `suffix`, over the suffix's whole length (NUL units
// included).
bool HasSuffix(const std::u16string& s, const std::u16string& suffix, bool ignoreCase);

// First occurrence of `needle` in `text`; the text itself for an absent or
// empty needle; nullptr when it does not occur.
const char16_t* FindSubstring(const char16_t* text, const char16_t* needle) noexcept;
// The same with ASCII case ignored; nullptr for an absent text or an absent or
// empty needle.
const char16_t* FindSubstringIgnoreCase(const char16_t* text, const char16_t* needle);

// Ordinal comparison by code unit: negative, 0 or positive; a proper prefix
// sorts first. Ignoring case compares the upper-case forms, so 'a' sorts
// before '_' then and after it otherwise.
int CompareStrings(const char16_t* a, const char16_t* b, bool ignoreCase) noexcept;
// The same over exactly `count` code units, NUL units included.
int CompareLeadingChars(const char16_t* a, const char16_t* b, bool ignoreCase,
                        size_t count) noexcept;

// Exactly `count` code units from `p`, NUL units included.
std::u16string CopyChars(const char16_t* p, size_t count);
// Up to `count` whole characters starting `offset` code units after `p`,
// stopping at the terminator.
std::u16string CopyCharacters(const char16_t* p, size_t offset, int32_t count);
std::u16string RepeatText(const std::u16string& s, int32_t count);
// The part of `s` before the first `ch`; all of `s` when `ch` does not occur,
// or "" then when `emptyIfAbsent`.
std::u16string TextBeforeChar(const std::u16string& s, char16_t ch, bool emptyIfAbsent);

// Reads hexadecimal digits into `value` (modulo 2^64, so the last sixteen
// digits count) and returns how many were read.
size_t ReadHexDigits(const char16_t*& p, int64_t& value) noexcept;

// Reads "$" or "0x" followed by hex digits (returns the digit count), or an
// optional sign and decimal digits (returns the units read, sign included).
// A decimal value outside the signed 64-bit range restores the cursor and
// returns 0; "+" without a digit returns 0 with the cursor after the "+".
size_t ReadInteger(const char16_t*& p, int64_t& value) noexcept;

// Reads a number: "$", "&" or "0x" and hex digits (a 64-bit pattern taken as
// signed), or an optional "-", an integer, an optional "." and fraction, and
// an optional "e" followed by a number. Computed in extended precision and
// independent of any locale. On failure, including a result that overflows,
// the cursor is restored and the result is false. `isFloat` tells whether a
// "." or an exponent was read.
bool ReadNumber(const char16_t*& p, Extended& value, bool& isFloat);
bool ReadNumber(const char16_t*& p, Extended& value);

// Decodes \" \' \? \\ \a \b \f \n \r \t \v, \uXXXX, \UXXXXXXXX (two units),
// \xHH and one to three octal digits. A \u or \U without all its hex digits
// raises "无效的 Java 转义序列：%s"; so does, in strict mode, any other
// character after a backslash (a lone backslash at the end included).
// Leniently such a backslash is kept as it is. A \x without two hex digits
// is kept as it is in both modes.
std::u16string DecodeBackslashEscapes(const std::u16string& s, bool strict);

// Two hex digits per byte, high nibble first.
std::u16string BytesToHex(std::span<const uint8_t> bytes, bool lowerCase);
// The bytes of pairs of hex digits; empty when any pair is not two hex digits
// (so an odd length always gives empty).
TBytes HexToBytes(const std::u16string& text);

}  // namespace dadevar
