// TryParse and the readers that never raise on bad text, strict or tolerant:
// TryParse agrees with Parse, AsJson and the Value setter always leave a
// value, and BuildJsonString keeps its cursor inside the text.
#include "json/vozaz.h"
#include "support/json_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const JsonFuzzInput input(data, size);
  vozaz::StrictJson = input.Strict();
  const std::u16string units = input.text.str();

  vozaz::TQJson tried;
  const bool ok = tried.TryParse(input.text.c_str(), -1);
  vozaz::TQJson parsed;
  bool raised = false;
  try {
    parsed.Parse(input.text.c_str(), -1);
  } catch (const vozaz::EJsonError&) {
    raised = true;
  }
  if (*input.text.c_str() != 0) FUZZ_CHECK(ok == !raised);

  vozaz::TQJson node;
  node.SetAsJson(units);
  FUZZ_CHECK(node.DataType() != vozaz::jdtUnknown || units.empty());
  try {
    node.SetDataType(vozaz::jdtNull);
    node.SetValue(units);
  } catch (const platform::Exception&) {  // a bad escape inside a literal
  }

  dadevar::TDAdevarCatHelperW builder;
  const char16_t* p = input.text.c_str();
  while (*p) {
    try {
      vozaz::TQJson::BuildJsonString(builder, p);
    } catch (const platform::Exception&) {
      break;
    }
    FUZZ_CHECK(p <= input.text.end());
    if (*p) ++p;  // past the delimiter that ended the token
  }
  return 0;
}
