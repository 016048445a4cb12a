// Documents written into the program's records, objects and arrays (ToRtti),
// and methods called by name with arguments from a node (Invoke).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "json/messages.h"
#include "json/reflection_messages.h"
#include "json/vozaz.h"
#include "platform/codepage.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "platform/guid.h"

namespace vozaz {

using namespace platform;

namespace {

void* At(void* base, size_t offset) { return static_cast<unsigned char*>(base) + offset; }

// An enumeration or a set written from a child: an integer child as the
// ordinal (a set's integer fills its whole 8-byte storage), any other child
// by member name or set text. A name the type lacks raises EConvertError.
int64_t EnumOrSetValue(TQJson* child, PTypeInfo type) {
  if (child->DataType() == jdtInteger) {
    const int64_t value = type->Kind == tkSet ? child->AsInt64() : child->AsInteger();
    CheckEnumOrSetValue(type, value);  // an ordinal or bits that name no member
    return value;
  }
  if (type->Kind == tkSet) return static_cast<int64_t>(StringToSet(type, child->AsString()));
  return EnumValueOf(type, child->AsString());
}

// A date-time for a field, element or property; one outside the years 1 to
// 9999 is refused here, since no document could hold it (it would be taken
// now and fail at every encoding after).
TDateTime WritableDateTime(TDateTime value) {
  if (!IsValidDateTime(value)) throw EConvertError(u"Invalid date-time value");
  return value;
}

// A child's value for a variant field, element or property: its AsVariant,
// except that a decimal (a number with a fraction, or an integer beyond 64
// bits, as the parser keeps them) passes as its float value, as ToRttiValue
// gives it, rather than as the empty variant. Arrays and objects become
// arrays of their children's variants by the same rule.
Variant VariantFromChild(const TQJson* child) {
  switch (child->DataType()) {
    case jdtBcd:
      return child->ToRttiValue().AsVariant();
    case jdtArray:
    case jdtObject: {
      Variant result = VarArrayCreate({0, child->Count() - 1}, varVariant);
      for (int i = 0; i < child->Count(); ++i) VarArrayPut(result, VariantFromChild(child->Items(i)), {i});
      return result;
    }
    default:
      return child->AsVariant();
  }
}

// The date-time a child means for a record field of a date-time type; false
// when the field is to keep its value.
bool DateTimeFromChild(TQJson* child, TDateTime& AValue) {
  if (child->IsDateTime()) {
    AValue = child->AsDateTime();
    return true;
  }
  const TQJsonDataType kind = child->DataType();
  if (kind == jdtUnknown || kind == jdtNull) {
    AValue = TDateTime(0.0);
    return true;
  }
  if (kind != jdtInteger || IntegerDateTimeStyle == 0) {
    throw Exception(Format(kMsgCannotConvertValue, child->AsString(), u"DateTime"));
  }
  // Counted in milliseconds from 30 December 1899, the zone's hours
  // included, so that a time before that day lands where the date scale has
  // it (its fraction runs away from zero there, so plain division would
  // give another day and time).
  double unit, epochDays;
  switch (IntegerDateTimeStyle) {
    case 1: unit = 1000; epochDays = UnixDateDelta; break;
    case 2: unit = 1000; epochDays = 0; break;
    case 3: unit = 1; epochDays = UnixDateDelta; break;
    case 4: unit = 1; epochDays = 0; break;
    default: return false;
  }
  double msecs = static_cast<double>(child->AsInt64()) * unit + epochDays * MSecsPerDay;
  if (JavaDateZoneHours >= -12 && JavaDateZoneHours <= 12) msecs += JavaDateZoneHours * 3600000.0;
  // Counts beyond 2^53 lie far outside the years 1 to 9999 and are not whole
  // in a double: they are only divided.
  constexpr double kExactCount = 9007199254740992.0;
  AValue = WritableDateTime(std::fabs(msecs) < kExactCount ? MSecsToDateTime(static_cast<int64_t>(msecs))
                                                           : TDateTime(msecs / MSecsPerDay));
  return true;
}

void CollectionFromNode(TQJson* node, TCollection* collection, bool AClearCollections) {
  if (AClearCollections) collection->Clear();
  for (TQJson* child : *node) {
    TCollectionItem* item = collection->Add();
    child->ToRtti(item, item->ClassInfo(), true);
  }
}

// The object a field, element or property holds, written from a child:
// string lists take its text, collections its elements, other objects its
// members. A nil object stays nil.
void WriteHeldObject(TQJson* child, TObject* object, PTypeInfo type, bool AClearCollections) {
  if (object == nullptr) return;
  if (auto* strings = dynamic_cast<TStrings*>(object)) strings->SetText(child->AsString());
  else if (auto* collection = dynamic_cast<TCollection*>(object)) CollectionFromNode(child, collection, AClearCollections);
  else child->ToRtti(object, type, true);
}

// Integer, enumeration (Booleans included) and set kinds: the child's value
// stored as the ordinal of `type`, alike in fields and elements; false for
// the other kinds, which fields and elements write each in their own way.
bool OrdinalFromNode(TQJson* child, void* data, PTypeInfo type) {
  switch (type->Kind) {
    case tkInteger:
      WriteOrdinal(data, type->OrdType, child->AsInteger());
      return true;
    case tkInt64:
      WriteOrdinal(data, otUQWord, child->AsInt64());
      return true;
    case tkEnumeration:
      if (IsBooleanType(type)) WriteOrdinal(data, type->OrdType, child->AsBoolean() ? 1 : 0);
      else WriteOrdinal(data, type->OrdType, EnumOrSetValue(child, type));
      return true;
    case tkSet:
      WriteOrdinal(data, type->OrdType, EnumOrSetValue(child, type));
      return true;
    default:
      return false;
  }
}

void RecordFromNode(TQJson* node, void* record, PTypeInfo recordType, bool AClearCollections) {
  for (const TRttiField& field : recordType->Fields) {
    PTypeInfo type = field.FieldType;
    if (type == nullptr) continue;
    TQJson* child = node->ItemByName(field.Name);
    if (child == nullptr) continue;
    void* data = At(record, field.Offset);
    if (OrdinalFromNode(child, data, type)) continue;
    switch (type->Kind) {
      case tkChar:
      case tkWChar:
      case tkString:
      case tkLString:
      case tkWString:
      case tkUString:
        field.SetValue(record, TValue::FromString(child->AsString()));
        break;
      case tkFloat:
        if (IsDateTimeType(type)) {
          TDateTime value;
          if (DateTimeFromChild(child, value)) field.SetValue(record, TValue::FromDateTime(value));
        } else {
          field.SetValue(record, TValue::FromExtended(child->AsFloat()));
        }
        break;
      case tkClass:
        WriteHeldObject(child, *static_cast<TObject**>(data), type, AClearCollections);
        break;
      case tkVariant:
        *static_cast<Variant*>(data) = VariantFromChild(child);
        break;
      case tkArray:
      case tkDynArray:
        child->ToRtti(data, type, true);
        break;
      case tkRecord:
        if (type == TypeOf<TGUID>()) *static_cast<TGUID*>(data) = StringToGUID(child->AsString());
        else child->ToRtti(data, type, true);
        break;
      default:  // method pointers, interfaces, class references, pointers, procedures
        break;
    }
  }
}

// One array element from a child, by the element's kind.
void ElementFromNode(TQJson* child, void* element, PTypeInfo type, bool AClearCollections) {
  if (OrdinalFromNode(child, element, type)) return;
  switch (type->Kind) {
    case tkChar: {
      const std::string bytes = UnicodeToAnsi(child->AsString());
      *static_cast<char*>(element) = bytes.empty() ? '\0' : bytes[0];
      break;
    }
    case tkWChar: {
      const std::u16string text = child->AsString();
      *static_cast<char16_t*>(element) = text.empty() ? u'\0' : text[0];
      break;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      TValue::FromString(child->AsString()).ConvertTo(type, element);
      break;
    case tkFloat:
      // Comp and currency round to the nearest integer, ties to even;
      // date-times are written as plain floats, or from a string that a
      // date-time reader takes: the text a date-time element was written
      // as, after the document went through text.
      if (IsDateTimeType(type)) {
        const bool asText = child->DataType() == jdtString && child->IsDateTime();
        const TDateTime value = asText ? child->AsDateTime() : TDateTime(static_cast<double>(child->AsFloat()));
        TValue::FromDateTime(WritableDateTime(value)).ConvertTo(type, element);
      } else {
        TValue::FromExtended(child->AsFloat()).ConvertTo(type, element);
      }
      break;
    case tkClass:
      WriteHeldObject(child, *static_cast<TObject**>(element), type, AClearCollections);
      break;
    case tkVariant:
      *static_cast<Variant*>(element) = VariantFromChild(child);
      break;
    case tkArray:
    case tkDynArray:
    case tkRecord:
      child->ToRtti(element, type, true);
      break;
    default:
      break;
  }
}

// The element type of a dynamic array named "TArray<...>", found by its
// name; nullptr for another form of name or an unknown element type. The
// type found under the name must be the array's own element type, or
// elements would be written with the wrong size; it may be another
// description of the same name (long long and int64_t are both Int64),
// and then the array's own serves.
PTypeInfo GenericArrayElementType(PTypeInfo arrayType) {
  static constexpr std::u16string_view kPrefix = u"TArray<";
  const std::u16string& name = arrayType->Name;
  if (name.size() <= kPrefix.size()) return nullptr;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c += u'a' - u'A';
    char16_t p = kPrefix[i];
    if (p >= u'A' && p <= u'Z') p += u'a' - u'A';
    if (c != p) return nullptr;
  }
  int depth = 1;
  size_t end = kPrefix.size();
  for (; end < name.size(); ++end) {
    if (name[end] == u'<') ++depth;
    else if (name[end] == u'>' && --depth == 0) break;
  }
  if (depth != 0) return nullptr;
  PTypeInfo element = FindType(std::u16string_view(name).substr(kPrefix.size(), end - kPrefix.size()));
  PTypeInfo own = arrayType->ElementType;
  if (element == nullptr || own == nullptr) return nullptr;
  return element == own || element->Name == own->Name ? own : nullptr;
}

void DynArrayFromNode(TQJson* node, void* array, PTypeInfo arrayType, bool AClearCollections) {
  PTypeInfo element = GenericArrayElementType(arrayType);
  if (element == nullptr) throw Exception(Format(kMsgNoRttiType, arrayType->Name));
  const int n = node->Count();
  DynArraySetLength(array, arrayType, static_cast<size_t>(n));
  auto* data = static_cast<unsigned char*>(arrayType->DynArrayData(array));
  for (int i = 0; i < n; ++i) {
    ElementFromNode(node->Items(i), data + static_cast<size_t>(i) * arrayType->ElementSize, element,
                    AClearCollections);
  }
}

void StaticArrayFromNode(TQJson* node, void* array, PTypeInfo arrayType, bool AClearCollections) {
  PTypeInfo element = arrayType->ElementType;
  if (element == nullptr || arrayType->ElementCount == 0) return;
  const size_t stride = arrayType->Size / arrayType->ElementCount;
  const size_t n = std::min(arrayType->ElementCount, static_cast<size_t>(node->Count()));
  for (size_t i = 0; i < n; ++i) {
    ElementFromNode(node->Items(static_cast<int>(i)), At(array, i * stride), element, AClearCollections);
  }
}

// A published property of record or array kind is written through a copy:
// its value is read (or starts empty without a getter), written from the
// child, and set back. Its value is never taken as an address to write to.
void WriteThroughCopy(TQJson* child, TObject* object, const TRttiProperty& prop) {
  TValue copy = prop.IsReadable() ? prop.GetValue(object) : TValue::Make(nullptr, prop.PropType);
  child->ToRtti(const_cast<void*>(copy.GetReferenceToRawData()), prop.PropType, true);
  prop.SetValue(object, copy);
}

void ObjectFromNode(TQJson* node, TObject* object, bool AClearCollections) {
  if (auto* strings = dynamic_cast<TStrings*>(object)) {
    strings->SetText(node->AsString());
    return;
  }
  if (auto* collection = dynamic_cast<TCollection*>(object)) {
    CollectionFromNode(node, collection, AClearCollections);
    return;
  }
  PTypeInfo classType = object->ClassInfo();
  for (TQJson* child : *node) {
    const TRttiProperty* prop = FindProperty(classType, child->Name());
    if (prop == nullptr || !prop->IsWritable() || prop->PropType == nullptr) continue;
    PTypeInfo type = prop->PropType;
    switch (type->Kind) {
      case tkInteger:
        if (child->DataType() == jdtString) {
          int32_t value;
          if (IdentToInt(type, child->AsString(), value)) prop->SetValue(object, TValue::FromInt32(value));
        } else {
          prop->SetValue(object, TValue::FromInt32(child->AsInteger()));
        }
        break;
      case tkInt64:
        prop->SetValue(object, TValue::FromInt64(child->AsInt64()));
        break;
      case tkChar:
      case tkWChar:
      case tkString:
      case tkLString:
      case tkWString:
      case tkUString:
        prop->SetValue(object, TValue::FromString(child->AsString()));
        break;
      case tkEnumeration:
        if (IsBooleanType(type)) prop->SetValue(object, TValue::FromBoolean(child->AsBoolean()));
        else prop->SetValue(object, TValue::FromInt64(EnumOrSetValue(child, type)));
        break;
      case tkSet:
        prop->SetValue(object, TValue::FromInt64(EnumOrSetValue(child, type)));
        break;
      case tkFloat:
        if (IsDateTimeType(type)) prop->SetValue(object, TValue::FromDateTime(WritableDateTime(child->AsDateTime())));
        else prop->SetValue(object, TValue::FromExtended(child->AsFloat()));
        break;
      case tkClass:
        if (prop->IsReadable()) {
          TObject* held = prop->GetValue(object).AsObject();
          WriteHeldObject(child, held, held != nullptr ? held->ClassInfo() : type, AClearCollections);
        }
        break;
      case tkVariant:
        prop->SetValue(object, TValue::From(VariantFromChild(child)));
        break;
      case tkArray:
      case tkRecord:
      case tkDynArray:
        WriteThroughCopy(child, object, *prop);
        break;
      default:
        break;
    }
  }
}

// ---- Invoke.

[[noreturn]] void ParameterNotFound(const std::u16string& AName) {
  throw Exception(Format(kMsgParamNodeNotFound, AName));
}

// An argument whose kind a document names by number ("Type") with the
// value in "Value". Objects, classes and blocks come only as handles the
// program issued; anything else is refused like an unknown kind.
TValue TypedArgument(int32_t AKind, TQJson* AValue, const std::u16string& AParamName) {
  switch (AKind) {
    case tkInteger:
    case tkEnumeration:
      return TValue::FromInt32(AValue->AsInteger());
    case tkChar: {
      const std::string bytes = UnicodeToAnsi(AValue->AsString());
      return TValue::FromAnsiChar(bytes.empty() ? '\0' : bytes[0]);
    }
    case tkFloat:
      return TValue::FromExtended(AValue->AsFloat());
    case tkString:
    case tkWString:
    case tkUString:
      return TValue::FromString(AValue->AsString());
    case tkWChar: {
      const std::u16string text = AValue->AsString();
      return TValue::FromString(std::u16string(1, text.empty() ? u'\0' : text[0]));
    }
    case tkLString:
      return TValue::FromAnsiString(UnicodeToAnsi(AValue->AsString()));
    case tkClass: {
      TObject* object;
      if (!ResolveObjectHandle(AValue->AsInt64(), object)) ParameterNotFound(AParamName);
      return TValue::FromObject(object);
    }
    case tkClassRef: {
      PTypeInfo classType;
      if (!ResolveClassHandle(AValue->AsInt64(), classType)) ParameterNotFound(AParamName);
      return TValue::FromClass(classType);
    }
    case tkPointer: {
      void* block;
      PTypeInfo pointerType;
      if (!ResolveBlockHandle(AValue->AsInt64(), block, pointerType)) ParameterNotFound(AParamName);
      return TValue::FromPointer(block, pointerType);
    }
    default:
      ParameterNotFound(AParamName);
  }
}

TValue ArgumentFrom(TQJson* AChild, const std::u16string& AParamName) {
  if (!AChild->IsObject()) return AChild->ToRttiValue();
  TQJson* kind = AChild->ItemByPath(u"Type");
  TQJson* value = AChild->ItemByPath(u"Value");
  if (value == nullptr) ParameterNotFound(AParamName);
  if (kind == nullptr) return value->ToRttiValue();
  return TypedArgument(kind->AsInteger(), value, AParamName);
}

}  // namespace

void TQJson::ToRtti(void* ADest, PTypeInfo AType, bool AClearCollections) {
  if (ADest == nullptr) return;
  switch (KindOf(AType)) {
    case tkRecord:
      RecordFromNode(this, ADest, AType, AClearCollections);
      break;
    case tkClass:
      // A described class has TObject as its first base (see FromRtti).
      ObjectFromNode(this, static_cast<TObject*>(ADest), AClearCollections);
      break;
    case tkDynArray:
      DynArrayFromNode(this, ADest, AType, AClearCollections);
      break;
    case tkArray:
      StaticArrayFromNode(this, ADest, AType, AClearCollections);
      break;
    default:
      throw Exception(kMsgUnsupportedPropertyType);
  }
}

void TQJson::ToRtti(const TValue& AInstance, bool AClearCollections) {
  switch (AInstance.Kind()) {
    case tkRecord:
      ToRtti(const_cast<void*>(AInstance.GetReferenceToRawData()), AInstance.TypeInfo(), AClearCollections);
      break;
    case tkClass:
      if (TObject* object = AInstance.AsObject()) ToRtti(object, AInstance.TypeInfo(), AClearCollections);
      break;
    default:
      break;
  }
}

TValue TQJson::Invoke(const TValue& AInstance) {
  PTypeInfo type = AInstance.TypeInfo();
  if (AInstance.Kind() == tkClass && AInstance.AsObject() != nullptr) type = AInstance.AsObject()->ClassInfo();
  else if (AInstance.Kind() == tkClassRef) type = AInstance.AsClass();
  const std::u16string name = Name();
  const TRttiMethod* method = nullptr;
  for (const TRttiMethod* m : GetMethods(type, name)) {
    if (m->Parameters.size() == static_cast<size_t>(Count())) {
      method = m;
      break;
    }
  }
  if (method == nullptr) throw Exception(Format(kMsgMethodNotFound, name));
  std::vector<TValue> args;
  args.reserve(method->Parameters.size());
  for (const TRttiParameter& param : method->Parameters) {
    TQJson* child = ItemByName(param.Name);
    if (child == nullptr) ParameterNotFound(param.Name);
    args.push_back(ArgumentFrom(child, param.Name));
  }
  return method->Invoke(AInstance, args);
}

}  // namespace vozaz
