// JsonCat over arbitrary text under each combination of the settings it
// reads (the first byte chooses them). The escaped text holds no control
// character, with jesDoEscape nothing from U+007F up, with jesEscapeSlashes
// no bare solidus, and it decodes back to the text up to its first U+0000.
// A string node encodes as the same text between quotation marks.
#include <string>

#include "json/vozaz.h"
#include "support/utf16_input.h"
#include "text/scanning.h"

using namespace vozaz;

namespace {

// Turns each \/ into a solidus, leaving every other escape as it is.
std::u16string UnescapeSlashes(const std::u16string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\\' && i + 1 < s.size()) {
      if (s[i + 1] != u'/') out += s[i];
      out += s[++i];
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TJsonEncodeSettings settings;
  if (data[0] & 1) settings.Include(jesDoEscape);
  if (data[0] & 2) settings.Include(jesEscapeSlashes);
  const std::u16string text = FuzzText(data + 1, size - 1).str();

  const std::u16string escaped = TQJson::JsonCat(text, settings);
  for (char16_t c : escaped) {
    FUZZ_CHECK(c >= 0x20);
    FUZZ_CHECK(c < 0x7F || !settings.Contains(jesDoEscape));
  }
  if (settings.Contains(jesEscapeSlashes)) {
    for (size_t i = 0; i < escaped.size(); ++i) FUZZ_CHECK(escaped[i] != u'/' || (i > 0 && escaped[i - 1] == u'\\'));
  }
  const std::u16string upToNul = text.substr(0, text.find(u'\0'));
  FUZZ_CHECK(dadevar::DecodeBackslashEscapes(UnescapeSlashes(escaped), true) == upToNul);

  TQJson node;
  node.SetAsString(text);
  FUZZ_CHECK(node.Encode(settings, u"") == u"\"" + escaped + u"\"");
  return 0;
}
