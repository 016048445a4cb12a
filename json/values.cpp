// Typed access to a node's value.
#include "json/vozaz.h"
#include "platform/format.h"

namespace vozaz {

std::u16string TQJson::Value() const {
  switch (FDataType) {
    case jdtString:
      return FValue.s.Str();
    case jdtInteger:
      return platform::IntToStr(FValue.i);
    case jdtBoolean:
      return FValue.b ? u"true" : u"false";
    default:
      return std::u16string();
  }
}

}  // namespace vozaz
