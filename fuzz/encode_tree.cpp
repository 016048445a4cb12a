// Encodes trees of every kind built from the input under arbitrary settings,
// indents and "/DATE(" settings. Besides running clean under the sanitizers:
// without comments the formatted text, less its line breaks and the indents
// after them, is the compact text, which holds no line break; a string or
// name holds no raw control character; with jesDoEscape the text is ASCII.
// A date-time outside the formatter's range may raise its conversion error.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "json/vozaz.h"
#include "platform/bcd.h"
#include "platform/exceptions.h"
#include "support/utf16_input.h"

using namespace vozaz;

namespace {

class TInput {
 public:
  TInput(const uint8_t* data, size_t size) : FData(data), FEnd(data + size) {}
  bool More() const { return FData < FEnd; }
  uint8_t Byte() { return More() ? *FData++ : 0; }
  uint64_t Bits64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | Byte();
    return v;
  }
  double Double() {
    const uint64_t bits = Bits64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // A short text: a length byte, then that many units of two bytes.
  std::u16string Text() {
    std::u16string s(Byte() % 24, u'\0');
    for (char16_t& c : s) c = static_cast<char16_t>(Byte() | Byte() << 8);
    return s;
  }

 private:
  const uint8_t* FData;
  const uint8_t* FEnd;
};

// Takes out every CR LF together with the indent units after it.
std::u16string Unformat(const std::u16string& s, const std::u16string& indent) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, u"\r\n") == 0) {
      i += 2;
      while (!indent.empty() && s.compare(i, indent.size(), indent) == 0) i += indent.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Nodes taken from the shared pool may still carry a comment from their
// former use, so the tree itself is asked.
bool AnyComment(const TQJson* n) {
  if (!n->Comment().empty()) return true;
  for (const TQJson* child : *n) {
    if (AnyComment(child)) return true;
  }
  return false;
}

struct TGlobals {
  int8_t zone = JavaDateZoneHours;
  uint8_t unit = JavaDateUnit;
  ~TGlobals() {
    JavaDateZoneHours = zone;
    JavaDateUnit = unit;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  const auto settings = TJsonEncodeSettings::FromBits(in.Byte());
  const char16_t* const indents[] = {u"  ", u"\t", u"", u"    "};
  const std::u16string indent = indents[in.Byte() % 4];
  TGlobals restore;
  JavaDateZoneHours = static_cast<int8_t>(in.Byte() % 32 - 16);
  JavaDateUnit = in.Byte() % 2;

  auto root = std::make_unique<TQJson>();
  root->SetDataType(in.Byte() % 2 ? jdtObject : jdtArray);
  TQJson* parent = root.get();
  TQJson* last = root.get();
  while (in.More()) {
    const uint8_t op = in.Byte();
    if (op % 16 == 14) {  // close the current container
      if (parent != root.get()) parent = parent->Parent();
      continue;
    }
    if (op % 16 == 15) {  // a comment on the last node
      last->SetComment(in.Text());
      last->SetCommentStyle(static_cast<TQJsonCommentStyle>(in.Byte() % 4));
      continue;
    }
    TQJson* n = parent->IsObject() ? parent->Add(in.Text()) : parent->Add();
    switch (op % 16) {
      case 0:
        n->SetDataType(jdtObject);
        parent = n;
        break;
      case 1:
        n->SetDataType(jdtArray);
        parent = n;
        break;
      case 2:
        n->SetDataType(jdtNull);
        break;
      case 3:
      case 4:
        n->SetAsString(in.Text());
        break;
      case 5:
        n->SetAsInt64(static_cast<int64_t>(in.Bits64()));
        break;
      case 6: {
        const double v = in.Double();
        n->SetAsFloat(std::isfinite(v) ? v : 0.5);
        break;
      }
      case 7:
        n->SetAsBoolean(in.Byte() & 1);
        break;
      case 8: {
        const double v = in.Double();
        n->SetAsDateTime(TDateTime(std::isfinite(v) ? v : 0.0));
        break;
      }
      case 9: {
        platform::TBcd bcd;
        if (!platform::TryStrToBcd(in.Text(), bcd)) bcd = platform::StrToBcd(u"-12.50");
        n->SetAsBcd(bcd);
        break;
      }
      case 10:
        n->SetAsDateTime(TDateTime(static_cast<double>(in.Bits64() % 5000000) / 97.0));
        break;
      default:  // unknown
        break;
    }
    last = n;
  }

  std::u16string text, compact;
  try {
    text = root->Encode(settings, indent);
    compact = root->Encode(settings - TJsonEncodeSettings{jesDoFormat}, indent);
  } catch (const platform::EConvertError&) {
    return 0;  // a date-time beyond the formatter's range
  }
  if (!settings.Contains(jesWithComment) || !AnyComment(root.get())) {
    FUZZ_CHECK(compact.find_first_of(u"\r\n") == std::u16string::npos);
    FUZZ_CHECK(Unformat(text, indent) == compact);
    for (char16_t c : text) {
      FUZZ_CHECK(c >= 0x20 || c == u'\r' || c == u'\n' || c == u'\t');
      FUZZ_CHECK(c < 0x7F || !settings.Contains(jesDoEscape));
    }
  }
  return 0;
}
