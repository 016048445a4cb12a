// Documents from the program's records, objects and arrays (FromRtti), and a
// node as a reflected value (ToRttiValue).
#include "json/reflection_messages.h"
#include "json/vozaz.h"
#include "platform/format.h"
#include "platform/guid.h"

#include <vector>

namespace vozaz {

using namespace platform;

namespace {

// Address of element `index` of a static array at `array`, or of the
// dynamic array whose variable is at `array`.
const void* ElementAt(const void* array, PTypeInfo arrayType, size_t index) {
  const auto* base = arrayType->Kind == tkArray
                         ? static_cast<const unsigned char*>(array)
                         : static_cast<const unsigned char*>(arrayType->DynArrayData(const_cast<void*>(array)));
  return base + index * arrayType->ElementSize;
}

size_t ArrayLength(const void* array, PTypeInfo arrayType) {
  return arrayType->Kind == tkArray ? arrayType->ElementCount : arrayType->DynArrayLength(array);
}

// Each element of an array as an unnamed child of `node`, which has become
// an array.
void ArrayElementsToNode(TQJson* node, const void* array, PTypeInfo arrayType) {
  const size_t n = ArrayLength(array, arrayType);
  for (size_t i = 0; i < n; ++i) {
    TQJson* element = node->Add();
    if (arrayType->ElementType != nullptr) {
      element->FromRtti(TValue::Make(ElementAt(array, arrayType, i), arrayType->ElementType));
    }
  }
}

// An enumeration member as its ordinal or its name, by EnumsAsOrdinals.
void SetEnumeration(TQJson* node, PTypeInfo type, int64_t ordinal) {
  if (EnumsAsOrdinals) node->SetAsInteger(static_cast<int32_t>(ordinal));
  else node->SetAsString(GetEnumName(type, ordinal));
}

// A set as the integer of its storage or as its bracketed text, by
// EnumsAsOrdinals. Every set is stored in 8 bytes here, so the integer is the
// whole 64-bit storage.
void SetSet(TQJson* node, PTypeInfo type, int64_t bits) {
  if (EnumsAsOrdinals) node->SetAsInt64(bits);
  else node->SetAsString(SetToString(type, static_cast<uint64_t>(bits)));
}

void SetFloat(TQJson* node, const TValue& value) {
  if (IsDateTimeType(value.TypeInfo())) node->SetAsDateTime(TDateTime(static_cast<double>(value.AsExtended())));
  else node->SetAsFloat(value.AsExtended());
}

void ObjectToNode(TQJson* node, TObject* object, PTypeInfo classType);

// A collection as the array `node`: one object element per item.
void CollectionToNode(TQJson* node, const TCollection* collection) {
  for (int i = 0; i < collection->Count(); ++i) {
    TCollectionItem* item = collection->Items(i);
    ObjectToNode(node->Add(), item, item->ClassInfo());
  }
}

// A member named `name` for an object held by a field or property: string
// lists give their text, collections an array of items, other objects an
// object filled with the published properties of `classType` (a nil object
// an empty object).
void AddObjectMember(TQJson* node, std::u16string_view name, TObject* object, PTypeInfo classType) {
  if (auto* strings = dynamic_cast<TStrings*>(object)) {
    node->Add(name)->SetAsString(strings->Text());
  } else if (auto* collection = dynamic_cast<TCollection*>(object)) {
    CollectionToNode(node->AddArray(name), collection);
  } else {
    TQJson* member = node->Add(name, jdtObject);
    if (object != nullptr) ObjectToNode(member, object, classType);
  }
}

// A record or an object maps to members, so a node that was an array
// becomes an object first (its elements would otherwise lose their names).
void PrepareForMembers(TQJson* node) {
  if (node->IsArray()) node->SetDataType(jdtObject);
}

void RecordToNode(TQJson* node, const void* record, PTypeInfo recordType) {
  PrepareForMembers(node);
  for (const TRttiField& field : recordType->Fields) {
    PTypeInfo type = field.FieldType;
    if (type == nullptr) throw Exception(Format(kMsgNoRttiType, field.Name));
    const void* data = static_cast<const unsigned char*>(record) + field.Offset;
    const std::u16string& name = field.Name;
    switch (type->Kind) {
      case tkInteger:
        node->Add(name)->SetAsInteger(static_cast<int32_t>(ReadOrdinal(data, type->OrdType)));
        break;
      case tkInt64:
        node->Add(name)->SetAsInt64(ReadOrdinal(data, otUQWord));
        break;
      case tkChar:
      case tkWChar:
      case tkString:
      case tkLString:
      case tkWString:
      case tkUString:
        node->Add(name)->SetAsString(TValue::Make(data, type).AsString());
        break;
      case tkEnumeration:
        if (IsBooleanType(type)) node->Add(name)->SetAsBoolean(ReadOrdinal(data, type->OrdType) != 0);
        else SetEnumeration(node->Add(name), type, ReadOrdinal(data, type->OrdType));
        break;
      case tkSet:
        SetSet(node->Add(name), type, ReadOrdinal(data, type->OrdType));
        break;
      case tkFloat:
        SetFloat(node->Add(name), TValue::Make(data, type));
        break;
      case tkClass:
        AddObjectMember(node, name, *static_cast<TObject* const*>(data), type);
        break;
      case tkVariant:
        node->Add(name)->SetAsVariant(*static_cast<const Variant*>(data));
        break;
      case tkArray:
      case tkDynArray:
        ArrayElementsToNode(node->Add(name, jdtArray), data, type);
        break;
      case tkRecord:
        node->SetDataType(jdtObject);
        if (type == TypeOf<TGUID>()) node->Add(name)->SetAsString(GUIDToString(*static_cast<const TGUID*>(data)));
        else RecordToNode(node->Add(name, jdtObject), data, type);
        break;
      default:  // method pointers, interfaces, class references, pointers, procedures
        break;
    }
  }
}

// The objects being mapped on this thread, as a chain of the visits on the
// stack, innermost first: an object that refers back to one of them would
// otherwise be mapped without end. A plain pointer, so that mapping works
// at any time, while the thread's other objects are destroyed too.
class TObjectVisit {
 public:
  explicit TObjectVisit(const TObject* object) : FObject(object), FOuter(tInnermost) {
    for (const TObjectVisit* v = FOuter; v != nullptr; v = v->FOuter) {
      if (v->FObject == object) throw Exception(kMsgObjectCycle);
    }
    tInnermost = this;
  }
  ~TObjectVisit() { tInnermost = FOuter; }
  TObjectVisit(const TObjectVisit&) = delete;
  TObjectVisit& operator=(const TObjectVisit&) = delete;

 private:
  static constinit inline thread_local const TObjectVisit* tInnermost = nullptr;
  const TObject* FObject;
  const TObjectVisit* FOuter;
};

void ObjectToNode(TQJson* node, TObject* object, PTypeInfo classType) {
  const TObjectVisit visit(object);
  if (auto* strings = dynamic_cast<TStrings*>(object)) {
    node->SetAsString(strings->Text());
    return;
  }
  if (auto* collection = dynamic_cast<TCollection*>(object)) {
    node->SetDataType(jdtArray);
    CollectionToNode(node, collection);
    return;
  }
  PrepareForMembers(node);
  for (const TRttiProperty* prop : GetProperties(classType)) {
    PTypeInfo type = prop->PropType;
    if (!prop->IsReadable() || !prop->IsWritable() || type == nullptr) continue;
    const std::u16string& name = prop->Name;
    switch (type->Kind) {
      case tkInteger:
        node->Add(name)->SetAsInt64(static_cast<int32_t>(prop->GetValue(object).AsOrdinal()));
        break;
      case tkInt64:
        node->Add(name)->SetAsInt64(prop->GetValue(object).AsInt64());
        break;
      case tkChar:
      case tkWChar:
      case tkString:
      case tkLString:
      case tkWString:
      case tkUString:
        node->Add(name)->SetAsString(prop->GetValue(object).AsString());
        break;
      case tkEnumeration:
        if (IsBooleanType(type)) node->Add(name)->SetAsBoolean(prop->GetValue(object).AsOrdinal() != 0);
        else SetEnumeration(node->Add(name), type, prop->GetValue(object).AsOrdinal());
        break;
      case tkSet:
        SetSet(node->Add(name), type, prop->GetValue(object).AsOrdinal());
        break;
      case tkFloat:
        SetFloat(node->Add(name), prop->GetValue(object));
        break;
      case tkClass: {
        TObject* value = prop->GetValue(object).AsObject();
        AddObjectMember(node, name, value, value != nullptr ? value->ClassInfo() : type);
        break;
      }
      case tkVariant:
        node->Add(name)->SetAsVariant(prop->GetValue(object).AsVariant());
        break;
      case tkArray:
      case tkRecord:
      case tkDynArray:
        throw Exception(kMsgUnsupportedPropertyType);
      default:  // method pointers, interfaces, class references, pointers, procedures
        break;
    }
  }
}

}  // namespace

void TQJson::FromRtti(const void* ASource, PTypeInfo AType) {
  if (ASource == nullptr) return;
  Clear();
  switch (KindOf(AType)) {
    case tkClass: {
      // A described class has TObject as its first base, so the object's
      // address is its TObject's.
      auto* object = static_cast<TObject*>(const_cast<void*>(ASource));
      ObjectToNode(this, object, AType);
      break;
    }
    case tkRecord:
      RecordToNode(this, ASource, AType);
      break;
    case tkDynArray:
      SetDataType(jdtArray);
      Clear();
      ArrayElementsToNode(this, ASource, AType);
      break;
    default:
      break;
  }
}

void TQJson::FromRtti(const TValue& AInstance) {
  PTypeInfo type = AInstance.TypeInfo();
  switch (AInstance.Kind()) {
    case tkInteger:
    case tkInt64:
      SetAsInt64(AInstance.AsInt64());
      break;
    case tkChar:
    case tkWChar:
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      SetAsString(AInstance.ToString());
      break;
    case tkEnumeration:
      if (IsBooleanType(type)) SetAsBoolean(AInstance.AsBoolean());
      else SetEnumeration(this, type, AInstance.AsOrdinal());
      break;
    case tkSet:
      SetAsString(AInstance.ToString());
      break;
    case tkFloat:
      SetFloat(this, AInstance);
      break;
    case tkClass:
      if (TObject* object = AInstance.AsObject()) FromRtti(object, type);
      break;
    case tkVariant:
      SetAsVariant(AInstance.AsVariant());
      break;
    case tkArray:
    case tkDynArray: {
      SetDataType(jdtArray);
      Clear();
      const size_t n = AInstance.GetArrayLength();
      for (size_t i = 0; i < n; ++i) Add()->FromRtti(AInstance.GetArrayElement(i));
      break;
    }
    case tkRecord:
      FromRtti(AInstance.GetReferenceToRawData(), type);
      break;
    default:
      break;
  }
}

TValue TQJson::ToRttiValue() const {
  switch (FDataType) {
    case jdtString:
      return TValue::FromString(AsString());
    case jdtInteger:
      return TValue::FromInt64(AsInt64());
    case jdtFloat:
    case jdtBcd:
      // The parser keeps every number with a fraction as a decimal, so a
      // decimal passes as its float value rather than being dropped.
      return TValue::FromExtended(AsFloat());
    case jdtBoolean:
      return TValue::FromBoolean(AsBoolean());
    case jdtDateTime:
      return TValue::FromDateTime(AsDateTime());
    case jdtArray:
    case jdtObject: {
      std::vector<TValue> values;
      values.reserve(static_cast<size_t>(Count()));
      for (const TQJson* child : *this) values.push_back(child->ToRttiValue());
      return TValue::FromArray(std::move(values));
    }
    default:
      return TValue();
  }
}

}  // namespace vozaz
