// Escaping text for JSON string literals: the escaper, JsonCat, JsonEscape
// and Escape.
#include "json/escape.h"

namespace vozaz {
namespace {

// U+0000 is among the units below U+0020; the escaper ends the text there.
constexpr TJsonEscaper::TEscapeTable MakeEscapes(bool AEscapeSlashes) {
  TJsonEscaper::TEscapeTable table{};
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

constexpr TJsonEscaper::TEscapeTable kEscapes = MakeEscapes(false);
constexpr TJsonEscaper::TEscapeTable kEscapesWithSlash = MakeEscapes(true);

}  // namespace

TJsonEscaper::TJsonEscaper(TJsonEncodeSettings ASettings)
    : FEscapes(ASettings.Contains(jesEscapeSlashes) ? kEscapesWithSlash : kEscapes),
      FEscapeWide(ASettings.Contains(jesDoEscape)) {
#if defined(__SSE2__)
  // Without jesEscapeSlashes the solidus test repeats the quote test.
  FSlash = _mm_set1_epi16(static_cast<short>(ASettings.Contains(jesEscapeSlashes) ? u'/' : u'"'));
  // Saturating subtraction of this floor leaves a non-zero lane exactly for
  // the units above it: U+007F and up with jesDoEscape, none without.
  FWideFloor = _mm_set1_epi16(static_cast<short>(FEscapeWide ? 0x7E : 0xFFFF));
#endif
}

void TQJson::JsonCat(dadevar::TDAdevarCatHelperW& ABuilder, std::u16string_view S, TJsonEncodeSettings ASettings) {
  TJsonEscaper(ASettings).Append(ABuilder, {}, S, {});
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
