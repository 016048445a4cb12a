// The reflection facility: type handles (PTypeInfo) that describe the
// program's values — integers, characters, strings, floats, enumerations,
// sets, variants, records, static and dynamic arrays and classes — and
// TValue, one value of any described type.
//
// Built-in types are described by the facility itself. A record, an
// enumeration or a class is described once, right after its declaration:
//
//   struct TPoint { int32_t X; std::u16string Name; };
//   PLATFORM_RTTI_RECORD(TPoint) {
//     r.Field(u"X", &TPoint::X);
//     r.Field(u"Name", &TPoint::Name);
//   }
//
//   enum TColorKind : uint8_t { ckRed, ckGreen };
//   PLATFORM_RTTI_ENUM(TColorKind, u"ckRed", u"ckGreen");
//
//   class TPerson : public platform::TObject {
//    public:
//     PLATFORM_CLASS_INFO
//     int32_t Age() const; void SetAge(int32_t);
//     int32_t Add(int32_t A, int32_t B);
//   };
//   PLATFORM_RTTI_CLASS(TPerson, platform::TObject) {
//     c.Property(u"Age", &TPerson::Age, &TPerson::SetAge);
//     c.Method(u"Add", &TPerson::Add, {u"A", u"B"});
//   }
//
// The handle of a type T is TypeOf<T>(); a pointer to a described class has
// the class's handle (a class-typed value is an object reference). A field or
// property whose type nothing describes gets no handle (nullptr): its type is
// unknown to the facility. Registrations must come before the first use of
// the type's handle.
#pragma once

#include <array>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/events.h"
#include "platform/exceptions.h"
#include "platform/guid.h"
#include "platform/types.h"
#include "platform/variant.h"

namespace platform {

class TObject;
struct TTypeInfo;
using PTypeInfo = const TTypeInfo*;
class TValue;

// A value converted to a type it has no conversion to.
PLATFORM_DECLARE_EXCEPTION(EInvalidCast, Exception, u"Invalid class typecast")
// A method invoked with the wrong number of arguments, or on no instance.
PLATFORM_DECLARE_EXCEPTION(EInvocationError, Exception, u"Parameter count mismatch")

// The kinds of type; their numbers are part of the interface (documents name
// argument kinds by them).
enum TTypeKind : uint8_t {
  tkUnknown,      // 0
  tkInteger,      // 1: integers of up to 32 bits
  tkChar,         // 2: 8-bit character (char)
  tkEnumeration,  // 3: enumerations and bool
  tkFloat,        // 4: float, double, long double, Currency, TDateTime/TDate/TTime
  tkString,       // 5: short string (TShortString<N>)
  tkSet,          // 6: TSet<E>
  tkClass,        // 7: object references
  tkMethod,       // 8: TEvent<...>
  tkWChar,        // 9: 16-bit character (char16_t)
  tkLString,      // 10: 8-bit text in the ANSI code page (std::string)
  tkWString,      // 11: wide string (no C++ type maps to it)
  tkVariant,      // 12: Variant
  tkArray,        // 13: static arrays (T[N], std::array)
  tkRecord,       // 14: described structs, TGUID
  tkInterface,    // 15
  tkInt64,        // 16: 64-bit integers
  tkDynArray,     // 17: std::vector
  tkUString,      // 18: std::u16string
  tkClassRef,     // 19: TClassRef
  tkPointer,      // 20: other pointers
  tkProcedure     // 21: function pointers
};

// Storage of an ordinal or set value. otUQWord is the 8-byte storage of TSet.
enum TOrdType : uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong, otUQWord };
enum TFloatType : uint8_t { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// A reference to a class, as a value (kind tkClassRef).
struct TClassRef {
  PTypeInfo Class = nullptr;
  friend bool operator==(TClassRef, TClassRef) = default;
};

// An 8-bit text of at most N characters stored in place: a length byte and
// the characters (kind tkString, capacity N).
template <uint8_t N>
struct TShortString {
  static_assert(N > 0, "a short string holds at least one character");
  uint8_t Length = 0;
  char Chars[N] = {};

  std::string_view View() const { return {Chars, Length}; }
  // Keeps the first N bytes of `bytes`.
  void Assign(std::string_view bytes) {
    Length = static_cast<uint8_t>(bytes.size() < N ? bytes.size() : N);
    std::memcpy(Chars, bytes.data(), Length);
  }
};

// A record field: its name, type (nullptr when unknown) and offset.
struct TRttiField {
  std::u16string Name;
  PTypeInfo FieldType = nullptr;
  size_t Offset = 0;

  // The field of the record at `record` as a value; its value set from
  // `value` (converted to the field's type, see TValue::ConvertTo).
  TValue GetValue(const void* record) const;
  void SetValue(void* record, const TValue& value) const;
};

// A published property of a class: read through a getter, written through a
// setter, each absent when the class registered none.
struct TRttiProperty {
  std::u16string Name;
  PTypeInfo PropType = nullptr;
  std::function<TValue(const TObject*)> Getter;
  std::function<void(TObject*, const TValue&)> Setter;

  bool IsReadable() const { return static_cast<bool>(Getter); }
  bool IsWritable() const { return static_cast<bool>(Setter); }
  // Raise EInvalidCast for a property without a getter or setter.
  TValue GetValue(const TObject* instance) const;
  void SetValue(TObject* instance, const TValue& value) const;
};

struct TRttiParameter {
  std::u16string Name;
  PTypeInfo ParamType = nullptr;
};

// A method of a class or record. `Invoker` takes the instance (an object for
// a class, the record's address for a record; ignored by static methods) and
// one argument per parameter, each converted to the parameter's type.
struct TRttiMethod {
  std::u16string Name;
  std::vector<TRttiParameter> Parameters;
  PTypeInfo ReturnType = nullptr;  // nullptr for a procedure
  bool IsStatic = false;
  std::function<TValue(void* instance, std::span<const TValue> args)> Invoker;

  // Calls the method on the object, record or class reference `instance`.
  // Raises EInvocationError when the count of arguments differs from the
  // parameters' or an instance method gets no object or record; errors of
  // the conversions and of the method itself pass through.
  TValue Invoke(const TValue& instance, std::span<const TValue> args) const;
};

// What the facility knows of a type. Made once per type, never changed after.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  std::u16string Name;

  // Raw storage of one value: its size and how it is made, copied and ended.
  size_t Size = 0;
  void (*Construct)(void* p) = nullptr;
  void (*CopyConstruct)(void* p, const void* source) = nullptr;
  void (*CopyAssign)(void* p, const void* source) = nullptr;
  void (*Destroy)(void* p) = nullptr;

  // Integers, characters, enumerations and sets.
  TOrdType OrdType = otSLong;
  // Enumerations: member names by ordinal, and the base type (Boolean for
  // bool, the type itself for every other). Pointers: the base type is the
  // pointer to the same type without const (the type itself when it points
  // to no const), so that a T* may pass where a const T* is asked.
  std::vector<std::u16string> EnumNames;
  PTypeInfo BaseType = nullptr;
  // Sets: the type of the members.
  PTypeInfo CompType = nullptr;
  TFloatType FloatType = ftDouble;
  uint8_t MaxLength = 0;  // short strings

  // Arrays: the element type (nullptr when unknown) and size; a static
  // array's element count; a dynamic array's length, resizing and elements.
  PTypeInfo ElementType = nullptr;
  size_t ElementSize = 0;
  size_t ElementCount = 0;
  size_t (*DynArrayLength)(const void* array) = nullptr;
  void (*DynArraySetLength)(void* array, size_t length) = nullptr;
  void* (*DynArrayData)(void* array) = nullptr;

  // Records: fields in declaration order.
  std::vector<TRttiField> Fields;
  // Classes: the parent class, published properties in declaration order
  // and a maker for classes that can be made without arguments.
  PTypeInfo ParentClass = nullptr;
  std::vector<TRttiProperty> Properties;
  TObject* (*CreateInstance)() = nullptr;
  // Records and classes: methods in registration order.
  std::vector<TRttiMethod> Methods;
  // Integer types made by MakeIntegerType: identifiers of named constants.
  std::vector<std::pair<std::u16string, int32_t>> Idents;

  // Set once the description, and every one made along with it, is
  // complete; until then only the thread that fills it (under the facility's
  // lock) sees it.
  std::atomic<bool> Ready{false};
};

// ---- Questions about types.

// The kind of a handle; tkUnknown for nullptr.
inline TTypeKind KindOf(PTypeInfo type) noexcept { return type ? type->Kind : tkUnknown; }
// bool and the enumerations derived from it.
bool IsBooleanType(PTypeInfo type) noexcept;
// TDateTime, TDate and TTime.
bool IsDateTimeType(PTypeInfo type) noexcept;
// Whether `classType` is `ancestor` or derives from it.
bool InheritsFrom(PTypeInfo classType, PTypeInfo ancestor) noexcept;
// A type by its name ("Integer", "TArray<Integer>", "TPoint"); nullptr when no
// type of that name has been described yet. The first type to take a name keeps it.
PTypeInfo FindType(std::u16string_view qualifiedName);
// The published property of a class (or of its ancestors) named `name`
// (case-insensitive in ASCII); nullptr when there is none.
const TRttiProperty* FindProperty(PTypeInfo classType, std::u16string_view name);
// All published properties of a class: its ancestors' first, then its own.
std::vector<const TRttiProperty*> GetProperties(PTypeInfo classType);
// The methods named `name` (case-insensitive in ASCII) of a class and its
// ancestors, the class's own first, or of a record.
std::vector<const TRttiMethod*> GetMethods(PTypeInfo type, std::u16string_view name);

// ---- Conversions.

// The value stored in 1, 2, 4 or 8 bytes at `p` as its ordinal type says.
int64_t ReadOrdinal(const void* p, TOrdType ordType) noexcept;
void WriteOrdinal(void* p, TOrdType ordType, int64_t value) noexcept;
size_t OrdSize(TOrdType ordType) noexcept;
// The member name of an ordinal of an enumeration (the decimal ordinal when
// the type has no such member).
std::u16string GetEnumName(PTypeInfo enumType, int64_t ordinal);
// The ordinal of the member named `name` (case-insensitive in ASCII), -1 when
// there is none.
int32_t GetEnumValue(PTypeInfo enumType, std::u16string_view name);
// As GetEnumValue, raising EConvertError "Invalid property element: %s" for
// an unknown name.
int32_t EnumValueOf(PTypeInfo enumType, std::u16string_view name);
// Raises EConvertError "Invalid property element: %s" (the number) for an
// ordinal that is no member of the enumeration `type`, or for set bits of
// `type` beyond its members (a set of an undescribed enumeration takes any
// bits): the program could not hold such a value in its enumeration, nor a
// document name it.
void CheckEnumOrSetValue(PTypeInfo type, int64_t value);
// A set's member names, separated by commas, in brackets when asked.
std::u16string SetToString(PTypeInfo setType, uint64_t bits, bool brackets = true);
// The reverse: "[a,b]" or "a,b", white space around names ignored; raises
// EConvertError "Invalid property element: %s" for a name that is no member.
uint64_t StringToSet(PTypeInfo setType, std::u16string_view text);
// The identifier mapping of an integer type: false when the type has none or
// it does not know `ident` (case-insensitive in ASCII).
bool IdentToInt(PTypeInfo integerType, std::u16string_view ident, int32_t& value);
// A new integer type of the storage of `base` named `name`, whose
// identifiers stand for the given numbers.
PTypeInfo MakeIntegerType(PTypeInfo base, std::u16string name,
                          std::vector<std::pair<std::u16string, int32_t>> idents);
// A new dynamic array type of the same storage as `arrayType` named `name`
// (for arrays that do not go by their generic name).
PTypeInfo MakeDynArrayType(PTypeInfo arrayType, std::u16string name);
// Sets the length of the dynamic array variable at `array` of `arrayType`:
// elements kept keep their values, new ones start empty.
void DynArraySetLength(void* array, PTypeInfo arrayType, size_t length);

// ---- Handles for outside data. A document carries objects, classes and
// memory blocks only as handles the program issued here: numbers that are
// never addresses, each valid while what it stands for lives (an object's
// handle dies with the object, a block's when it is unregistered).
// A block is registered with the pointer type it is lent as (see the
// RegisterBlock template below, which records it), and resolves to a
// pointer of that type: it then passes only to parameters that point to the
// same type, or to void, never to memory of another size or layout.
int64_t ObjectHandle(TObject* object);
int64_t ClassHandle(PTypeInfo classType);
int64_t RegisterBlock(const void* block, PTypeInfo pointerType);
void UnregisterBlock(int64_t handle);
bool ResolveObjectHandle(int64_t handle, TObject*& object);
bool ResolveClassHandle(int64_t handle, PTypeInfo& classType);
bool ResolveBlockHandle(int64_t handle, void*& block, PTypeInfo& pointerType);
// Called when an object that was given a handle ends.
void RevokeObjectHandle(TObject* object) noexcept;

// ---- Descriptions.

// Specialised by the PLATFORM_RTTI_* macros for each described type.
template <class T>
struct TypeDescription;

namespace rtti_detail {

template <class T>
struct Builtin;  // built-in descriptions, specialised below

template <class T>
concept Described = requires { TypeDescription<T>::Name; };
template <class T>
concept HasBuiltin = requires { Builtin<T>::Fill; };
template <class T>
concept ObjectPointer = std::is_pointer_v<T> && std::is_class_v<std::remove_cv_t<std::remove_pointer_t<T>>> &&
                        Described<std::remove_cv_t<std::remove_pointer_t<T>>>;

}  // namespace rtti_detail

template <class T>
concept Reflectable = rtti_detail::Described<std::remove_cv_t<T>> || rtti_detail::HasBuiltin<std::remove_cv_t<T>> ||
                      rtti_detail::ObjectPointer<std::remove_cv_t<T>>;

namespace rtti_detail {

// Each type's description, made on first use and kept for the life of the
// program; its address is published before it is filled.
template <class T>
constinit inline std::atomic<TTypeInfo*> TypeSlot{nullptr};

template <class T>
void Fill(TTypeInfo& info);

// Makes and fills the description of `slot` once under the facility's lock;
// a type that is being filled on this thread (one that refers to itself) is
// returned as it stands. A failed description leaves nothing behind, nor
// does any made while it was filled: the next use tries again.
PTypeInfo BuildOnce(std::atomic<TTypeInfo*>& slot, void (*fill)(TTypeInfo&));

}  // namespace rtti_detail

template <Reflectable T>
PTypeInfo TypeOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (rtti_detail::ObjectPointer<U>) {
    return TypeOf<std::remove_cv_t<std::remove_pointer_t<U>>>();
  } else {
    std::atomic<TTypeInfo*>& slot = rtti_detail::TypeSlot<U>;
    const TTypeInfo* info = slot.load(std::memory_order_acquire);
    if (info != nullptr && info->Ready.load(std::memory_order_acquire)) return info;
    return rtti_detail::BuildOnce(slot, &rtti_detail::Fill<U>);
  }
}

// The handle of T, or nullptr when nothing describes T.
template <class T>
PTypeInfo TypeOfOrNull() {
  if constexpr (Reflectable<T>) {
    return TypeOf<T>();
  } else {
    return nullptr;
  }
}

// A block lent to documents as a T* (a void* block passes only to void*
// parameters). Objects of described classes go by ObjectHandle instead.
template <class T>
  requires(!std::is_function_v<T> && !rtti_detail::ObjectPointer<T*>)
int64_t RegisterBlock(T* block) {
  return RegisterBlock(block, TypeOf<T*>());
}

// ---- Values.

class TValue {
 public:
  TValue() = default;
  TValue(const TValue&) = default;
  TValue& operator=(const TValue&) = default;
  // A moved-from value is empty: it keeps no type without its data.
  TValue(TValue&& other) noexcept : FType(std::exchange(other.FType, nullptr)), FData(std::move(other.FData)) {}
  TValue& operator=(TValue&& other) noexcept {
    FType = std::exchange(other.FType, nullptr);
    FData = std::move(other.FData);
    return *this;
  }

  // A copy of the value of type `type` at `data`; nullptr data gives the
  // type's empty value.
  static TValue Make(const void* data, PTypeInfo type);
  template <Reflectable T>
  static TValue From(const T& value) {
    return Make(&value, TypeOf<T>());
  }
  static TValue FromInt32(int32_t v);
  static TValue FromInt64(int64_t v);
  static TValue FromExtended(Extended v);
  static TValue FromDateTime(TDateTime v);
  static TValue FromBoolean(bool v);
  static TValue FromString(std::u16string v);
  static TValue FromAnsiString(std::string v);
  static TValue FromAnsiChar(char v);
  // An object reference typed with the object's own class (TObject for nullptr).
  static TValue FromObject(TObject* object);
  static TValue FromClass(PTypeInfo classType);
  static TValue FromPointer(void* p);
  // A pointer typed as `pointerType`, a type of kind tkPointer (any other
  // raises EInvalidCast).
  static TValue FromPointer(void* p, PTypeInfo pointerType);
  // An array of values (a dynamic array whose elements are TValue).
  static TValue FromArray(std::vector<TValue> values);

  // Empty: no type at all, or a nil object reference.
  bool IsEmpty() const;
  PTypeInfo TypeInfo() const noexcept { return FType; }
  TTypeKind Kind() const noexcept { return KindOf(FType); }

  // Readers; each raises EInvalidCast for a value it does not fit. Ordinals
  // come from integer, character, enumeration and set values; AsExtended
  // takes floats and ordinals; AsString takes texts and characters; a
  // variant is converted by the variant rules.
  int32_t AsInteger() const { return static_cast<int32_t>(AsOrdinal()); }
  int64_t AsInt64() const { return AsOrdinal(); }
  int64_t AsOrdinal() const;
  Extended AsExtended() const;
  bool AsBoolean() const;
  std::u16string AsString() const;
  TObject* AsObject() const;
  PTypeInfo AsClass() const;
  Variant AsVariant() const;
  // The text form of any value: texts as they are, numbers in decimal, an
  // enumeration member by name, a set in brackets, a GUID in its text form.
  std::u16string ToString() const;

  // Arrays (static, dynamic, and arrays of values).
  bool IsArray() const noexcept { return Kind() == tkArray || Kind() == tkDynArray; }
  size_t GetArrayLength() const;
  TValue GetArrayElement(size_t index) const;

  // The value's own storage (a record's data); nullptr when empty.
  const void* GetReferenceToRawData() const noexcept { return FData.get(); }

  // Stores this value into the variable of type `type` at `dest`, converting
  // it: ordinals into ordinal and float types, floats into floats, texts and
  // characters into texts and into characters (a text of one character),
  // objects into classes they derive from, almost anything into a variant,
  // and a variant into simple types; the empty value stores the type's empty
  // value. Anything else raises EInvalidCast.
  void ConvertTo(PTypeInfo type, void* dest) const;
  template <Reflectable T>
    requires std::default_initializable<T>
  T AsType() const {
    T result{};
    ConvertTo(TypeOf<T>(), &result);
    return result;
  }

 private:
  const void* Data() const;

  PTypeInfo FType = nullptr;
  std::shared_ptr<void> FData;
};

// ---- Builders used by the registrations.

namespace rtti_detail {

template <class T>
void SetStorage(TTypeInfo& info) {
  info.Size = sizeof(T);
  info.Construct = [](void* p) { new (p) T(); };
  info.CopyConstruct = [](void* p, const void* s) { new (p) T(*static_cast<const T*>(s)); };
  info.CopyAssign = [](void* p, const void* s) { *static_cast<T*>(p) = *static_cast<const T*>(s); };
  info.Destroy = [](void* p) { static_cast<T*>(p)->~T(); };
}

template <class T>
constexpr TOrdType OrdTypeOf() {
  constexpr bool s = std::is_signed_v<T>;
  if constexpr (sizeof(T) == 1) return s ? otSByte : otUByte;
  else if constexpr (sizeof(T) == 2) return s ? otSWord : otUWord;
  else if constexpr (sizeof(T) == 4) return s ? otSLong : otULong;
  else return otUQWord;
}

// The parameter of a method as a value of its own type.
template <class A>
std::decay_t<A> Argument(const TValue& value) {
  using D = std::decay_t<A>;
  static_assert(!std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>,
                "reflected methods take their parameters by value or const reference");
  return value.AsType<D>();
}

template <class R>
PTypeInfo ReturnTypeOf() {
  if constexpr (std::is_void_v<R>) return nullptr;
  else return TypeOfOrNull<std::decay_t<R>>();
}

template <class R, class Call>
TValue ResultOf(Call&& call) {
  if constexpr (std::is_void_v<R>) {
    call();
    return TValue();
  } else {
    return TValue::From<std::decay_t<R>>(call());
  }
}

void CheckParameterNames(std::span<const char16_t* const> names);

// Methods shared by record and class builders; `Self` is the instance type
// and `Cast` turns the invoker's instance pointer into it.
template <class Self, Self* (*Cast)(void*)>
class TMethodBuilder {
 public:
  explicit TMethodBuilder(TTypeInfo& info) : FInfo(info) {}

  template <class R, class... A>
  void Method(std::u16string name, R (Self::*method)(A...), const std::array<const char16_t*, sizeof...(A)>& params) {
    AddMethod<R, A...>(std::move(name), params, false,
                       [method](void* inst, std::span<const TValue> args) {
                         return Call<R, A...>(
                             [&](auto&&... a) -> R { return (Cast(inst)->*method)(std::forward<decltype(a)>(a)...); },
                             args, std::index_sequence_for<A...>());
                       });
  }
  template <class R, class... A>
  void Method(std::u16string name, R (Self::*method)(A...) const,
              const std::array<const char16_t*, sizeof...(A)>& params) {
    AddMethod<R, A...>(std::move(name), params, false,
                       [method](void* inst, std::span<const TValue> args) {
                         return Call<R, A...>(
                             [&](auto&&... a) -> R { return (Cast(inst)->*method)(std::forward<decltype(a)>(a)...); },
                             args, std::index_sequence_for<A...>());
                       });
  }
  // A static method: called on the type (or any instance of it).
  template <class R, class... A>
  void Method(std::u16string name, R (*function)(A...), const std::array<const char16_t*, sizeof...(A)>& params) {
    AddMethod<R, A...>(std::move(name), params, true,
                       [function](void*, std::span<const TValue> args) {
                         return Call<R, A...>([&](auto&&... a) -> R { return function(std::forward<decltype(a)>(a)...); },
                                              args, std::index_sequence_for<A...>());
                       });
  }

 protected:
  TTypeInfo& FInfo;

 private:
  template <class R, class... A, class F, size_t... I>
  static TValue Call(F&& f, std::span<const TValue> args, std::index_sequence<I...>) {
    return ResultOf<R>([&]() -> R { return f(Argument<A>(args[I])...); });
  }

  template <class R, class... A>
  void AddMethod(std::u16string name, const std::array<const char16_t*, sizeof...(A)>& params, bool isStatic,
                 std::function<TValue(void*, std::span<const TValue>)> invoker) {
    CheckParameterNames(params);
    TRttiMethod m;
    m.Name = std::move(name);
    m.IsStatic = isStatic;
    m.ReturnType = ReturnTypeOf<R>();
    size_t i = 0;
    ((m.Parameters.push_back({params[i++], TypeOfOrNull<std::decay_t<A>>()})), ...);
    m.Invoker = std::move(invoker);
    FInfo.Methods.push_back(std::move(m));
  }
};

template <class R>
R* RecordCast(void* p) {
  return static_cast<R*>(p);
}
template <class C>
C* ObjectCast(void* p) {
  return static_cast<C*>(static_cast<TObject*>(p));
}

// Refuses a type given for a member of another size: values read from a
// document would be written past the member.
void CheckStorage(PTypeInfo type, size_t memberSize, const std::u16string& memberName);

// The offset of a data member within its struct, found on raw storage where
// no object is made.
template <class R, class F>
size_t OffsetOf(F R::*member) {
  alignas(R) static unsigned char storage[sizeof(R)];
  const R* r = reinterpret_cast<const R*>(storage);
  return static_cast<size_t>(reinterpret_cast<const unsigned char*>(&(r->*member)) - storage);
}

// Where the TObject of a C lies within it, found on raw storage where no
// object is made.
template <class C>
size_t ObjectOffsetOf() {
  alignas(C) static unsigned char storage[sizeof(C)];
  const TObject* object = reinterpret_cast<const C*>(storage);
  return static_cast<size_t>(reinterpret_cast<const unsigned char*>(object) - storage);
}

// Refuses a described class whose TObject does not lie at the object's own
// address, which is so when TObject is not its first base: its object
// references are kept as TObject*, and would be read from the wrong place.
void CheckObjectFirst(size_t objectOffset, const std::u16string& className);

}  // namespace rtti_detail

template <class R>
class TRecordBuilder : public rtti_detail::TMethodBuilder<R, &rtti_detail::RecordCast<R>> {
 public:
  using rtti_detail::TMethodBuilder<R, &rtti_detail::RecordCast<R>>::TMethodBuilder;

  // A field; its type is F's handle unless `type` names another one of the
  // same storage (an integer type with identifiers, say).
  template <class F>
  TRecordBuilder& Field(std::u16string name, F R::*member, PTypeInfo type = TypeOfOrNull<F>()) {
    rtti_detail::CheckStorage(type, sizeof(F), name);
    this->FInfo.Fields.push_back({std::move(name), type, rtti_detail::OffsetOf(member)});
    return *this;
  }
};

template <class E>
class TEnumBuilder {
 public:
  explicit TEnumBuilder(TTypeInfo& info) : FInfo(info) {}
  void Names(std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names) FInfo.EnumNames.emplace_back(n);
  }

 private:
  TTypeInfo& FInfo;
};

template <class C>
class TClassBuilder : public rtti_detail::TMethodBuilder<C, &rtti_detail::ObjectCast<C>> {
 public:
  using rtti_detail::TMethodBuilder<C, &rtti_detail::ObjectCast<C>>::TMethodBuilder;

  // A read-only published property.
  template <class V>
  TClassBuilder& Property(std::u16string name, V (C::*getter)() const, PTypeInfo type = nullptr) {
    this->FInfo.Properties.push_back(MakeProperty(std::move(name), getter, type));
    return *this;
  }
  // A read-write published property; the setter takes the value by value or
  // by const reference.
  template <class V, class P>
  TClassBuilder& Property(std::u16string name, V (C::*getter)() const, void (C::*setter)(P),
                          PTypeInfo type = nullptr) {
    TRttiProperty p = MakeProperty(std::move(name), getter, type);
    p.Setter = [setter, t = p.PropType](TObject* o, const TValue& v) {
      using D = std::decay_t<P>;
      D value{};
      v.ConvertTo(t, &value);
      (static_cast<C*>(o)->*setter)(std::move(value));
    };
    this->FInfo.Properties.push_back(std::move(p));
    return *this;
  }

 private:
  template <class V>
  static TRttiProperty MakeProperty(std::u16string name, V (C::*getter)() const, PTypeInfo type) {
    using D = std::decay_t<V>;
    rtti_detail::CheckStorage(type, sizeof(D), name);
    TRttiProperty p;
    p.Name = std::move(name);
    p.PropType = type ? type : TypeOfOrNull<D>();
    if constexpr (Reflectable<D>) {
      p.Getter = [getter, t = p.PropType](const TObject* o) {
        const D value = (static_cast<const C*>(o)->*getter)();
        return TValue::Make(&value, t);
      };
    }
    return p;
  }
};

namespace rtti_detail {

void RegisterName(PTypeInfo info);

// Fills a type's description: built-in ones by their Builtin, described
// ones by their registration.
template <class T>
void Fill(TTypeInfo& info) {
  if constexpr (HasBuiltin<T>) {
    Builtin<T>::Fill(info);
  } else if constexpr (std::is_enum_v<T>) {
    SetStorage<T>(info);
    info.Kind = tkEnumeration;
    info.Name = TypeDescription<T>::Name;
    info.OrdType = OrdTypeOf<std::underlying_type_t<T>>();
    info.BaseType = &info;
    TEnumBuilder<T> builder(info);
    TypeDescription<T>::Describe(builder);
  } else if constexpr (std::is_base_of_v<TObject, T>) {
    // Object references are kept as TObject*: a described class derives from
    // TObject as its first base, so both pointers have the same address (a
    // class that does not is refused here).
    SetStorage<TObject*>(info);
    info.Kind = tkClass;
    info.Name = TypeDescription<T>::Name;
    CheckObjectFirst(ObjectOffsetOf<T>(), info.Name);
    using Parent = typename TypeDescription<T>::ParentType;
    if constexpr (!std::is_void_v<Parent>) info.ParentClass = TypeOf<Parent>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info.CreateInstance = []() -> TObject* { return new T(); };
    }
    TClassBuilder<T> builder(info);
    TypeDescription<T>::Describe(builder);
  } else {
    SetStorage<T>(info);
    info.Kind = tkRecord;
    info.Name = TypeDescription<T>::Name;
    TRecordBuilder<T> builder(info);
    TypeDescription<T>::Describe(builder);
  }
  RegisterName(&info);
}

template <IntegerNumber T>
struct Builtin<T> {
  static void Fill(TTypeInfo& info) {
    SetStorage<T>(info);
    info.Kind = sizeof(T) == 8 ? tkInt64 : tkInteger;
    info.OrdType = OrdTypeOf<T>();
    const bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
      case 1: info.Name = s ? u"ShortInt" : u"Byte"; break;
      case 2: info.Name = s ? u"SmallInt" : u"Word"; break;
      case 4: info.Name = s ? u"Integer" : u"Cardinal"; break;
      default: info.Name = s ? u"Int64" : u"UInt64"; break;
    }
  }
};

void FillBoolean(TTypeInfo& info);
template <>
struct Builtin<bool> {
  static void Fill(TTypeInfo& info) {
    SetStorage<bool>(info);
    FillBoolean(info);
  }
};

// Simple types whose description is fixed: kind, name, and for floats the
// float type.
template <class T, TTypeKind K, TFloatType F = ftDouble>
struct SimpleBuiltin {
  static void Fill(TTypeInfo& info, const char16_t* name) {
    SetStorage<T>(info);
    info.Kind = K;
    info.Name = name;
    info.FloatType = F;
    if constexpr (K == tkChar) info.OrdType = otUByte;
    if constexpr (K == tkWChar) info.OrdType = otUWord;
  }
};

#define PLATFORM_RTTI_SIMPLE(Type, Kind, NameText, ...)                                                   \
  template <>                                                                                             \
  struct Builtin<Type> {                                                                                  \
    static void Fill(TTypeInfo& info) { SimpleBuiltin<Type, Kind __VA_OPT__(, ) __VA_ARGS__>::Fill(info, NameText); } \
  };
PLATFORM_RTTI_SIMPLE(char, tkChar, u"AnsiChar")
PLATFORM_RTTI_SIMPLE(char16_t, tkWChar, u"Char")
PLATFORM_RTTI_SIMPLE(float, tkFloat, u"Single", ftSingle)
PLATFORM_RTTI_SIMPLE(double, tkFloat, u"Double", ftDouble)
PLATFORM_RTTI_SIMPLE(long double, tkFloat, u"Extended", ftExtended)
PLATFORM_RTTI_SIMPLE(Currency, tkFloat, u"Currency", ftCurr)
PLATFORM_RTTI_SIMPLE(TDateTime, tkFloat, u"TDateTime", ftDouble)
PLATFORM_RTTI_SIMPLE(TDate, tkFloat, u"TDate", ftDouble)
PLATFORM_RTTI_SIMPLE(TTime, tkFloat, u"TTime", ftDouble)
PLATFORM_RTTI_SIMPLE(std::u16string, tkUString, u"string")
PLATFORM_RTTI_SIMPLE(std::string, tkLString, u"AnsiString")
PLATFORM_RTTI_SIMPLE(Variant, tkVariant, u"Variant")
PLATFORM_RTTI_SIMPLE(TClassRef, tkClassRef, u"TClass")
PLATFORM_RTTI_SIMPLE(TValue, tkRecord, u"TValue")
#undef PLATFORM_RTTI_SIMPLE

void FillGuid(TTypeInfo& info);
template <>
struct Builtin<TGUID> {
  static void Fill(TTypeInfo& info) {
    SetStorage<TGUID>(info);
    FillGuid(info);
  }
};

template <uint8_t N>
struct Builtin<TShortString<N>> {
  static void Fill(TTypeInfo& info) {
    SetStorage<TShortString<N>>(info);
    info.Kind = tkString;
    info.MaxLength = N;
    info.Name = u"String[" + std::u16string(1, u'0' + N / 100) + std::u16string(1, u'0' + N / 10 % 10) +
                std::u16string(1, u'0' + N % 10) + u"]";
  }
};

template <class E>
struct Builtin<TSet<E>> {
  static void Fill(TTypeInfo& info) {
    SetStorage<TSet<E>>(info);
    static_assert(sizeof(TSet<E>) == 8, "a set is stored in 8 bytes");
    info.Kind = tkSet;
    info.OrdType = otUQWord;
    info.CompType = TypeOfOrNull<E>();
    info.Name = u"set of " + (info.CompType ? info.CompType->Name : std::u16string(u"?"));
  }
};

template <class E>
struct Builtin<std::vector<E>> {
  static void Fill(TTypeInfo& info) {
    SetStorage<std::vector<E>>(info);
    info.Kind = tkDynArray;
    info.ElementType = TypeOfOrNull<E>();
    info.ElementSize = sizeof(E);
    info.DynArrayLength = [](const void* a) { return static_cast<const std::vector<E>*>(a)->size(); };
    info.DynArraySetLength = [](void* a, size_t n) { static_cast<std::vector<E>*>(a)->resize(n); };
    info.DynArrayData = [](void* a) -> void* { return static_cast<std::vector<E>*>(a)->data(); };
    info.Name = u"TArray<" + (info.ElementType ? info.ElementType->Name : std::u16string(u"?")) + u">";
  }
};
// A vector<bool> packs its bits and has no element storage.
template <>
struct Builtin<std::vector<bool>>;

void FillStaticArray(TTypeInfo& info, PTypeInfo element, size_t elementSize, size_t count);
template <class E, size_t N>
struct Builtin<std::array<E, N>> {
  static void Fill(TTypeInfo& info) {
    SetStorage<std::array<E, N>>(info);
    FillStaticArray(info, TypeOfOrNull<E>(), sizeof(E), N);
  }
};
template <class E, size_t N>
  requires(!std::is_array_v<E>)
struct Builtin<E[N]> {
  static void Fill(TTypeInfo& info) {
    info.Size = sizeof(E[N]);
    info.Construct = [](void* p) {
      for (size_t i = 0; i < N; ++i) new (static_cast<E*>(p) + i) E();
    };
    info.CopyConstruct = [](void* p, const void* s) {
      for (size_t i = 0; i < N; ++i) new (static_cast<E*>(p) + i) E(static_cast<const E*>(s)[i]);
    };
    info.CopyAssign = [](void* p, const void* s) {
      for (size_t i = 0; i < N; ++i) static_cast<E*>(p)[i] = static_cast<const E*>(s)[i];
    };
    info.Destroy = [](void* p) { std::destroy_n(static_cast<E*>(p), N); };
    FillStaticArray(info, TypeOfOrNull<E>(), sizeof(E), N);
  }
};

template <class Sig>
struct Builtin<TEvent<Sig>> {
  static void Fill(TTypeInfo& info) {
    SetStorage<TEvent<Sig>>(info);
    info.Kind = tkMethod;
    info.Name = u"TEvent";
  }
};

// Pointers that are no object references: to functions and to anything else.
template <class T>
  requires(std::is_pointer_v<T> && !ObjectPointer<T>)
struct Builtin<T> {
  static void Fill(TTypeInfo& info) {
    SetStorage<T>(info);
    using Target = std::remove_pointer_t<T>;
    info.Kind = std::is_function_v<Target> ? tkProcedure : tkPointer;
    info.Name = info.Kind == tkProcedure ? u"TProcedure" : u"Pointer";
    if constexpr (std::is_const_v<Target>) info.BaseType = TypeOf<std::remove_const_t<Target>*>();
    else info.BaseType = &info;
  }
};

}  // namespace rtti_detail
}  // namespace platform

// ---- Registrations. Each is written once, at namespace scope, right after
// the type it describes; the body that follows fills the description.

// A record: the body gets `r`, a TRecordBuilder<Type>, to list fields (and methods).
#define PLATFORM_RTTI_RECORD(Type)                                                  \
  template <>                                                                       \
  struct platform::TypeDescription<Type> {                                          \
    static constexpr const char16_t* Name = u"" #Type;                              \
    static void Describe(platform::TRecordBuilder<Type>& r);                        \
  };                                                                                \
  inline void platform::TypeDescription<Type>::Describe([[maybe_unused]] platform::TRecordBuilder<Type>& r)

// An enumeration: its member names, by ordinal from 0.
#define PLATFORM_RTTI_ENUM(Type, ...)                                               \
  template <>                                                                       \
  struct platform::TypeDescription<Type> {                                          \
    static constexpr const char16_t* Name = u"" #Type;                              \
    static void Describe(platform::TEnumBuilder<Type>& e) { e.Names({__VA_ARGS__}); } \
  }

// Inside a class deriving from platform::TObject: declares the hook through
// which an object's runtime class is found (PLATFORM_RTTI_CLASS defines it).
#define PLATFORM_CLASS_INFO platform::PTypeInfo ClassInfo() const override;

// A class deriving from Parent (void for none): the body gets `c`, a
// TClassBuilder<Type>, to list published properties and methods.
#define PLATFORM_RTTI_CLASS(Type, Parent)                                           \
  template <>                                                                       \
  struct platform::TypeDescription<Type> {                                          \
    using ParentType = Parent;                                                      \
    static constexpr const char16_t* Name = u"" #Type;                              \
    static void Describe(platform::TClassBuilder<Type>& c);                         \
  };                                                                                \
  inline platform::PTypeInfo Type::ClassInfo() const { return platform::TypeOf<Type>(); } \
  inline void platform::TypeDescription<Type>::Describe([[maybe_unused]] platform::TClassBuilder<Type>& c)
