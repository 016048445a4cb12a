// The ANSI code page: the process-wide 8-bit code page that 8-bit text is
// converted with, carried out by glibc's iconv. It is Windows-1252 until a
// program sets another one (any name iconv knows, such as "GBK"); set it before
// text is converted, since it is read without a lock.
#pragma once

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

// The active code page to UTF-16; each byte that starts no valid character of
// the code page (a cut-off sequence at the end included) becomes kAnsiDefaultChar.
std::u16string AnsiToUnicode(std::string_view bytes);

}  // namespace platform
