// The platform's variant: one value of any of the OLE automation types, of a
// registered custom type, or an array of them with bounds per dimension.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/types.h"

namespace platform {

// Variant type codes, those of OLE automation.
using TVarType = uint16_t;
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varDecimal = 0x000E;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varUInt32 = 0x0013;
inline constexpr TVarType varLongWord = varUInt32;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varRecord = 0x0024;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varAny = 0x0101;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;
// Custom variant types get codes from here on, in order of registration.
inline constexpr TVarType varFirstCustom = 0x010F;

PLATFORM_DECLARE_EXCEPTION(EVariantError, Exception, u"Invalid variant operation")
// "Could not convert variant of type (%s) into type (%s)"
PLATFORM_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError, u"Invalid variant type conversion")
// "Overflow while converting variant of type (%s) into type (%s)"
PLATFORM_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError, u"Variant overflow")
PLATFORM_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError,
                           u"Variant or safe array index out of bounds")
PLATFORM_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError,
                           u"Error creating variant or safe array")

class TCustomVariantType;
struct TVarArrayData;

class Variant {
 public:
  // Unassigned (varEmpty).
  Variant() noexcept {}

  Variant(const Variant&) = default;
  // Keeps the old value when the copy fails: the text, the only part whose
  // copy takes memory, is copied first, and a failed text copy changes nothing.
  Variant& operator=(const Variant& other) {
    FText = other.FText;
    FArray = other.FArray;
    FCustom = other.FCustom;
    CopyScalarFrom(other);
    return *this;
  }
  // A moved-from variant is Unassigned.
  Variant(Variant&& other) noexcept
      : FText(std::move(other.FText)), FArray(std::move(other.FArray)), FCustom(std::move(other.FCustom)) {
    TakeScalarFrom(other);
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      FText = std::move(other.FText);
      FArray = std::move(other.FArray);
      FCustom = std::move(other.FCustom);
      TakeScalarFrom(other);
    }
    return *this;
  }

  // Integers take the type of their width and signedness: varShortInt,
  // varSmallint, varInteger, varInt64, varByte, varWord, varUInt32, varUInt64.
  template <IntegerNumber T>
  Variant(T value) noexcept {
    if constexpr (std::is_signed_v<T>) {
      FType = sizeof(T) == 1 ? varShortInt : sizeof(T) == 2 ? varSmallint : sizeof(T) == 4 ? varInteger : varInt64;
      FInt = value;
    } else {
      FType = sizeof(T) == 1 ? varByte : sizeof(T) == 2 ? varWord : sizeof(T) == 4 ? varUInt32 : varUInt64;
      FUInt = value;
    }
  }
  // Only a real bool is a Boolean; pointers do not turn into one.
  template <std::same_as<bool> T>
  Variant(T value) noexcept : FType(varBoolean), FBool(value) {}
  Variant(float value) noexcept : FType(varSingle), FSingle(value) {}
  Variant(double value) noexcept : FType(varDouble), FDouble(value) {}
  // An extended float is kept as a double, as the variant types have no wider float.
  Variant(Extended value) noexcept : FType(varDouble), FDouble(static_cast<double>(value)) {}
  Variant(Currency value) noexcept : FType(varCurrency), FInt(value.Scaled) {}
  // TDateTime, TDate and TTime make varDate.
  template <class Tag>
  Variant(TDateValue<Tag> value) noexcept : FType(varDate), FDouble(value) {}
  // Texts are varUString; VarAsType makes the other text types (which keep
  // their text in UTF-16 just the same).
  Variant(std::u16string value) noexcept : FType(varUString), FText(std::move(value)) {}
  Variant(std::u16string_view value) : FType(varUString), FText(value) {}
  Variant(const char16_t* value) : FType(varUString), FText(value != nullptr ? value : u"") {}

  // A record held by reference: `data` and `typeInfo` (a handle of the
  // reflection facility) are borrowed and must outlive the variant.
  static Variant FromRecord(const void* data, const void* typeInfo) noexcept;
  const void* RecordData() const noexcept { return FType == varRecord ? FRecord.Data : nullptr; }
  const void* RecordTypeInfo() const noexcept { return FType == varRecord ? FRecord.TypeInfo : nullptr; }

  // A value of a registered custom type; `data` is its payload, shared by
  // copies and interpreted only by that type.
  static Variant FromCustom(const TCustomVariantType& type, std::shared_ptr<const void> data);
  const std::shared_ptr<const void>& CustomData() const noexcept { return FCustom; }

  TVarType VType() const noexcept { return FType; }

  // The same value, or the same type and equal contents: Unassigned equals
  // only Unassigned and Null only Null. Numbers (integers, Booleans as -1 or
  // 0, floats, currency, dates) compare by value; texts compare code unit by
  // code unit; a text and a number compare as numbers when the text reads as
  // one under the process-wide settings (and as Booleans against a Boolean),
  // otherwise they differ. Arrays are equal when their bounds and all their
  // elements are. A custom value decides through its type. Never raises.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  friend struct VariantAccess;

  // A record held by reference: its data and its type.
  struct RecordRef {
    const void* Data;
    const void* TypeInfo;
  };

  TVarType FType = varEmpty;
  union {
    int64_t FInt = 0;   // signed integers, currency (scaled)
    uint64_t FUInt;     // unsigned integers
    double FDouble;     // double, date
    float FSingle;
    bool FBool;
    RecordRef FRecord;
  };
  std::u16string FText;                    // the text types
  std::shared_ptr<TVarArrayData> FArray;   // arrays, shared until written (VarArrayPut copies)
  std::shared_ptr<const void> FCustom;     // custom types

  // The type code and the whole union, whichever member is in use (a
  // RecordRef spans all of it).
  static_assert(sizeof(RecordRef) >= sizeof(int64_t) && sizeof(RecordRef) >= sizeof(double));
  void CopyScalarFrom(const Variant& other) noexcept {
    FType = other.FType;
    std::memcpy(static_cast<void*>(&FRecord), &other.FRecord, sizeof(RecordRef));
  }
  void TakeScalarFrom(Variant& other) noexcept {
    CopyScalarFrom(other);
    other.FType = varEmpty;
  }
};

Variant Unassigned() noexcept;
Variant Null() noexcept;

// The name of a type code for messages: "Integer", "UnicodeString",
// "Array Variant"; a custom or unknown code as "$010F".
std::u16string VarTypeAsText(TVarType type);

inline TVarType VarType(const Variant& v) noexcept { return v.VType(); }
bool VarIsEmpty(const Variant& v) noexcept;
bool VarIsNull(const Variant& v) noexcept;
bool VarIsArray(const Variant& v) noexcept;
// Integers of every width, Boolean, single, double and currency.
bool VarIsNumeric(const Variant& v) noexcept;
// Single, double and currency.
bool VarIsFloat(const Variant& v) noexcept;
// Integers of every width and Boolean.
bool VarIsOrdinal(const Variant& v) noexcept;
// True for the signed and unsigned integer codes of 8 to 64 bits.
bool VarTypeIsInteger(TVarType type) noexcept;
// varOleStr, varString and varUString.
bool VarIsStr(const Variant& v) noexcept;
// A value of a custom type (registered or not).
bool VarIsCustom(const Variant& v) noexcept;

// Converts to `type`: the variant's own type, varEmpty, varNull, or a simple
// type (varSmallint to varDate, varOleStr, varBoolean, varShortInt to
// varUInt64, varString, varUString). Floats go to integers rounded half
// to even; a Boolean is -1 or 0 as an integer; texts go to numbers by
// TryStrToInt64 or TryStrToFloat, to Booleans by TryStrToBool, under the
// process-wide settings; Unassigned is 0, false or the empty text. Raises
// EVariantTypeCastError when there is no such conversion (Null, arrays,
// records, text that is no number) and EVariantOverflowError when the value
// does not fit the target.
Variant VarAsType(const Variant& v, TVarType type);

// The text of a value: "" for Unassigned and Null; integers in decimal;
// floats by FloatToStr, currency by CurrToStr; a date as "yyyy/mm/dd hh:nn:ss"
// (the date left out for a time of day alone, the time for midnight) with the
// separators of the settings; Booleans as the first Boolean word; a custom
// value as its type casts it to varUString. Raises for arrays and records.
std::u16string VarToStr(const Variant& v);
int64_t VarToInt64(const Variant& v);
double VarToDouble(const Variant& v);
// As VarToDouble, but currency keeps all its digits.
Extended VarToExtended(const Variant& v);
bool VarToBoolean(const Variant& v);
TDateTime VarToDateTime(const Variant& v);

// Arrays. `bounds` holds a low and a high bound per dimension (high may be
// low - 1 for no elements); `elementType` is varVariant or a simple type that
// every element is converted to. Elements start Unassigned, or zero, false or
// "" of the element type.
Variant VarArrayCreate(std::initializer_list<int32_t> bounds, TVarType elementType);
Variant VarArrayCreate(const std::vector<int32_t>& bounds, TVarType elementType);
// A one-dimensional varVariant array with bounds 0 to size - 1.
Variant VarArrayOf(std::initializer_list<Variant> values);
// Dimensions are counted from 1. VarArrayDimCount gives 0 for a non-array;
// the bounds raise EVariantError "Variant is not an array" for it, and
// EVariantBadIndexError for a dimension that does not exist.
int32_t VarArrayDimCount(const Variant& v) noexcept;
int32_t VarArrayLowBound(const Variant& v, int32_t dim);
int32_t VarArrayHighBound(const Variant& v, int32_t dim);
// One index per dimension, each within its bounds, else EVariantBadIndexError.
Variant VarArrayGet(const Variant& array, std::initializer_list<int32_t> indices);
void VarArrayPut(Variant& array, const Variant& value, std::initializer_list<int32_t> indices);

// A type of variant that the program defines. Making an instance registers
// it under a new code (from varFirstCustom on, never reused); destroying it
// unregisters it, after which values of the type can no longer be converted.
class TCustomVariantType {
 public:
  TCustomVariantType();
  virtual ~TCustomVariantType();
  TCustomVariantType(const TCustomVariantType&) = delete;
  TCustomVariantType& operator=(const TCustomVariantType&) = delete;

  TVarType VarType() const noexcept { return FVarType; }

  // `source`, a value of this type, as a value of the simple type `target`
  // (varDouble, varInt64...; texts are always asked for as varUString).
  // Raise EVariantTypeCastError when the value has no such form.
  virtual Variant CastTo(const Variant& source, TVarType target) const = 0;

  // Whether `left`, a value of this type, equals `right`. By default two
  // values of this type compare by their texts, and against any other value
  // `left` is cast to the type of `right` and compared; a failing cast is
  // "not equal".
  virtual bool Equal(const Variant& left, const Variant& right) const;

 private:
  TVarType FVarType;
};

// The registered type of a code; false (and `type` nullptr) when none is.
bool FindCustomVariantType(TVarType code, TCustomVariantType*& type);

}  // namespace platform
