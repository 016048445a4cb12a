// Escaping text for JSON string literals: JsonCat, JsonEscape and Escape.
// Runs of code units that stand as they are go into the builder in one
// block; only the units that need an escape are written one by one.
#include <array>

#include "json/vozaz.h"
#include "text/string_builder.h"

namespace vozaz {
namespace {

// What a code unit below U+007F becomes: 0 keeps it, 'u' writes \u00XX, any
// other letter writes a backslash and that letter. U+0000 ends the text.
constexpr std::array<char16_t, 0x7F> MakeEscapes(bool AEscapeSlashes) {
  std::array<char16_t, 0x7F> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = u'u';
  table[0x07] = u'a';
  table[0x08] = u'b';
  table[0x09] = u't';
  table[0x0A] = u'n';
  table[0x0B] = u'v';
  table[0x0C] = u'f';
  table[0x0D] = u'r';
  table[u'"'] = u'"';
  table[u'\\'] = u'\\';
  if (AEscapeSlashes) table[u'/'] = u'/';
  return table;
}

constexpr std::array<char16_t, 0x7F> kEscapes = MakeEscapes(false);
constexpr std::array<char16_t, 0x7F> kEscapesWithSlash = MakeEscapes(true);

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

}  // namespace

void TQJson::JsonCat(dadevar::TDAdevarCatHelperW& ABuilder, std::u16string_view S, TJsonEncodeSettings ASettings) {
  const std::array<char16_t, 0x7F>& escapes = ASettings.Contains(jesEscapeSlashes) ? kEscapesWithSlash : kEscapes;
  const bool escapeWide = ASettings.Contains(jesDoEscape);
  const char16_t* p = S.data();
  const char16_t* const end = p + S.size();
  for (;;) {
    const char16_t* run = p;
    while (p < end && (*p < 0x7F ? escapes[*p] == 0 : !escapeWide)) ++p;
    if (p > run) ABuilder.Cat(run, p - run);
    if (p == end || *p == 0) return;

    const char16_t c = *p++;
    const char16_t letter = c < 0x7F ? escapes[c] : u'u';
    if (letter != u'u') {
      const char16_t pair[2] = {u'\\', letter};
      ABuilder.Cat(pair, 2);
    } else {
      const char16_t code[6] = {u'\\', u'u', kHexDigits[c >> 12], kHexDigits[(c >> 8) & 0xF],
                                kHexDigits[(c >> 4) & 0xF], kHexDigits[c & 0xF]};
      ABuilder.Cat(code, 6);
    }
  }
}

std::u16string TQJson::JsonCat(std::u16string_view S, TJsonEncodeSettings ASettings) {
  dadevar::TDAdevarCatHelperW builder;
  JsonCat(builder, S, ASettings);
  return builder.Value();
}

std::u16string TQJson::JsonEscape(std::u16string_view S, TJsonEncodeSettings ASettings) {
  return JsonCat(S, ASettings);
}

std::u16string TQJson::Escape(std::u16string_view S) const { return JsonCat(S, {jesDoEscape}); }

}  // namespace vozaz
