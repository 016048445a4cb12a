// The ANSI code page: the process-wide 8-bit code page that 8-bit text is
// converted with, carried out by glibc's iconv. It is Windows-1252 until a
// program sets another one (any name iconv knows, such as "GBK"). A change
// takes effect on each thread at its next conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The character that stands, in either direction, for what the code page
// cannot represent.
constexpr char kAnsiDefaultChar = '?';

// The iconv name of the active code page ("WINDOWS-1252" by default).
std::string AnsiCodePage();

// Makes `name` the active code page; raises Exception when iconv does not know
// it or it cannot carry UTF-16 text in both directions.
void SetAnsiCodePage(std::string_view name);

// UTF-16 to the active code page; each character the code page cannot
// represent (a lone surrogate included) becomes kAnsiDefaultChar.
std::string UnicodeToAnsi(std::u16string_view text);

// Whether `byte` starts a character of more than one byte in the active code
// page (a lead byte of GBK or Shift_JIS, say), so that the byte after it is
// part of that character whatever its value: a trail byte may be 0x5C, the
// backslash, or a brace.
bool IsAnsiLeadByte(uint8_t byte);

// The active code page to UTF-16; each byte that starts no valid character of
// the code page (a cut-off sequence at the end included) becomes kAnsiDefaultChar.
std::u16string AnsiToUnicode(std::string_view bytes);

}  // namespace platform
