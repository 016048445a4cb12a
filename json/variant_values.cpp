// A node's value as a variant, and a variant stored into a node.
#include "json/messages.h"
#include "json/vozaz.h"
#include "platform/format.h"

namespace vozaz {

using namespace platform;

Variant TQJson::AsVariant() const {
  switch (FDataType) {
    case jdtNull:
      return Null();
    case jdtString:
      if (IsDateTime()) return Variant(AsDateTime());
      return Variant(FValue.s.Str());
    case jdtInteger:
      return Variant(FValue.i);
    case jdtFloat:
      return Variant(static_cast<double>(FValue.f));
    case jdtBoolean:
      return Variant(FValue.b);
    case jdtDateTime:
      return Variant(TDateTime(static_cast<double>(FValue.f)));
    case jdtArray:
    case jdtObject: {
      // Member names are lost: the children become elements 0 to Count - 1.
      Variant result = VarArrayCreate({0, Count() - 1}, varVariant);
      for (int i = 0; i < Count(); ++i) VarArrayPut(result, ChildItems()[i]->AsVariant(), {i});
      return result;
    }
    default:
      return Unassigned();
  }
}

void TQJson::SetAsVariant(const Variant& Value) {
  if (VarIsArray(Value)) {
    // The elements go to a node of the same making first, so that one that
    // fails (a NaN, an index the array does not take) leaves this node as
    // it was; then they become this node's children.
    TQJson* built = NewChildNode();
    try {
      built->SetDataType(jdtArray);
      const int32_t dim = VarArrayDimCount(Value);
      const int64_t high = VarArrayHighBound(Value, dim);  // 64 bits: the bound may be the largest index
      for (int64_t i = VarArrayLowBound(Value, dim); i <= high; ++i)
        built->Add()->SetAsVariant(VarArrayGet(Value, {static_cast<int32_t>(i)}));
      EnsureContainer(jdtArray);
      Clear();
    } catch (...) {
      ReleaseNode(built);
      throw;
    }
    TQJson* const* items = built->ChildItems();
    const int count = built->ChildCount();
    AppendToChildList(items, static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      items[i]->FParent = this;
      items[i]->FIgnoreCase = FIgnoreCase;
    }
    built->ForgetChildren();
    ReleaseNode(built);
    return;
  }
  const TVarType code = Value.VType() & varTypeMask;
  if (VarTypeIsInteger(code)) {
    SetAsInt64(VarToInt64(Value));
    return;
  }
  switch (code) {
    case varEmpty:
    case varNull:
    case varUnknown:
      ResetNull();
      return;
    case varSingle:
    case varDouble:
    case varCurrency:
      SetAsFloat(VarToExtended(Value));
      return;
    case varDate:
      SetAsDateTime(VarToDateTime(Value));
      return;
    case varOleStr:
    case varString:
    case varUString:
      SetAsString(VarToStr(Value));
      return;
    case varBoolean:
      SetAsBoolean(VarToBoolean(Value));
      return;
    case varRecord:
      FromRtti(Value.RecordData(), static_cast<PTypeInfo>(Value.RecordTypeInfo()));
      return;
    default:
      break;
  }
  TCustomVariantType* custom;
  if (!FindCustomVariantType(code, custom)) throw Exception(Format(kMsgUnsupportedVariant, static_cast<int>(code)));
  Extended number;
  try {
    number = VarToExtended(custom->CastTo(Value, varDouble));
  } catch (const Exception&) {
    SetAsString(VarToStr(Value));
    return;
  }
  SetAsFloat(number);
}

}  // namespace vozaz
