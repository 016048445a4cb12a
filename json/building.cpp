// Building children from typed values and from lists of tagged values.
#include "json/messages.h"
#include "json/vozaz.h"
#include "platform/format.h"
#include "text/encodings.h"

namespace vozaz {

using platform::Exception;
using platform::Format;
using platform::TVarRec;

// The type is set before the value, so SetValue runs on a node that already has it; with
// jdtUnknown no type is set beforehand. Since the delegated constructor has finished by then, an
// exception from SetValue still runs the destructor.
TQJson::TQJson(std::u16string_view AName, std::u16string_view AValue, TQJsonDataType ADataType) : TQJson() {
  FName = AName;
  FCommentStyle = jcsIgnore;
  if (ADataType != jdtUnknown) SetDataType(ADataType);
  SetValue(AValue);
}

// The value-taking Add overloads write the value directly: the float one
// stores whatever it is given, NaN included.
TQJson* TQJson::AddInt64(std::u16string_view AName, int64_t AValue) {
  // The type given to Add has to match the FValue member written next, because the direct write
  // does no conversion.
  TQJson* n = Add(AName, jdtInteger);
  n->FValue.i = AValue;
  return n;
}

TQJson* TQJson::AddFloat(std::u16string_view AName, Extended AValue) {
  TQJson* n = Add(AName, jdtFloat);
  n->FValue.f = AValue;
  return n;
}

TQJson* TQJson::AddBoolean(std::u16string_view AName, bool AValue) {
  TQJson* n = Add(AName, jdtBoolean);
  n->FValue.b = AValue;
  return n;
}

// Returns what attaching the node returned. Ownership changes at Add(n): before it succeeds the
// node belongs to this method, which must release it on an exception; afterwards it belongs to the
// parent and must not be released here.
int TQJson::Add(std::u16string_view AName, std::u16string_view AValue, TQJsonDataType ADataType) {
  TQJson* n = NewChildNode();
  int r;
  try {
    n->SetNameDirect(AName);
    r = Add(n);
  } catch (...) {
    ReleaseNode(n);  // never attached
    throw;
  }
  NodeNamed(n);
  // Outside the try block on purpose: if the text cannot be converted, the named child stays
  // attached.
  n->SetValueFromText(AValue, ADataType);
  return r;
}

TQJson* TQJson::Insert(int AIndex, std::u16string_view AName, std::u16string_view AValue,
                       TQJsonDataType ADataType) {
  TQJson* n = Insert(AIndex, AName);
  n->SetValueFromText(AValue, ADataType);
  return n;
}

TQJson* TQJson::AddDateTime(std::u16string_view AName, TDateTime AValue) {
  TQJson* n = Add(AName);
  n->SetAsDateTime(AValue);
  return n;
}

// The child is attached before the value is converted, so an exception from the setter leaves it
// in place.
TQJson* TQJson::AddVariant(std::u16string_view AName, const platform::Variant& AValue) {
  TQJson* n = Add(AName);
  n->SetAsVariant(AValue);
  return n;
}

// Adds a named array and appends one element per item, chosen by the item's tag. An unsupported
// item raises with its position counted from 0, and what was added before stays: with a bad third
// item the message gets index 2 and the array keeps two elements.
TQJson* TQJson::Add(std::u16string_view AName, std::initializer_list<TVarRec> AItems) {
  TQJson* array = Add(AName);
  array->SetDataType(jdtArray);
  int index = 0;
  for (const TVarRec& item : AItems) {
    // Handled ahead of the switch because the node itself becomes the element, with no new child
    // to fill.
    if (item.VType == platform::vtObject) {
      TQJson* node = item.ObjectAs<TQJson>();
      if (node == nullptr) throw Exception(Format(kMsgUnsupportedItem, index));
      array->Add(node);
      // The continue skips the increment at the end of the loop, so the position is advanced here.
      ++index;
      continue;
    }
    switch (item.VType) {
      case platform::vtInteger:
        array->Add()->SetAsInteger(item.VInteger);
        break;
      case platform::vtBoolean:
        array->Add()->SetAsBoolean(item.VBoolean);
        break;
      case platform::vtChar:
        array->Add()->SetAsString(dadevar::DecodeAnsi(reinterpret_cast<const uint8_t*>(&item.VChar), 1));
        break;
      case platform::vtExtended:
        array->Add()->SetAsFloat(item.VExtended);
        break;
      case platform::vtPChar: {
        // A null pointer becomes empty text; otherwise the text ends at the first NUL.
        const char* text = item.VPChar != nullptr ? item.VPChar : "";
        array->Add()
            ->SetAsString(dadevar::DecodeAnsi(reinterpret_cast<const uint8_t*>(text),
                                              static_cast<int64_t>(std::char_traits<char>::length(text))));
        break;
      }
      case platform::vtAnsiString:
        array->Add()
            ->SetAsString(dadevar::DecodeAnsi(reinterpret_cast<const uint8_t*>(item.VAnsiString->data()),
                                              static_cast<int64_t>(item.VAnsiString->size())));
        break;
      case platform::vtWideChar:
        array->Add()->SetAsString(std::u16string_view(&item.VWideChar, 1));
        break;
      case platform::vtPWideChar:
        array->Add()->SetAsString(item.VPWideChar != nullptr ? item.VPWideChar : u"");
        break;
      case platform::vtUnicodeString:
        array->Add()->SetAsString(*item.VUnicodeString);
        break;
      case platform::vtPointer:
        // Stores the address as a number; what it points to is not read.
        array->Add()->SetAsInt64(static_cast<int64_t>(reinterpret_cast<intptr_t>(item.VPointer)));
        break;
      case platform::vtCurrency:
        // The currency value counts ten-thousandths: 12345 becomes 1.2345. The cast comes before
        // the division, which would otherwise drop the fraction if done on integers.
        array->Add()->SetAsFloat(static_cast<Extended>(item.VCurrency) / 10000);
        break;
      case platform::vtVariant:
        array->Add()->SetAsVariant(*item.VVariant);
        break;
      case platform::vtInt64:
        array->Add()->SetAsInt64(item.VInt64);
        break;
      default:
        throw Exception(Format(kMsgUnsupportedItem, index));
    }
    ++index;
  }
  return array;
}

}  // namespace vozaz
