// TVarRec: one item of an argument list of mixed types, tagged with its type,
// as a function takes them in a std::initializer_list<TVarRec>.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/datetime.h"
#include "platform/types.h"
#include "platform/variant.h"

namespace platform {

enum TVarRecType : uint8_t {
  vtInteger = 0,
  vtBoolean = 1,
  vtChar = 2,
  vtExtended = 3,
  vtString = 4,
  vtPointer = 5,
  vtPChar = 6,
  vtObject = 7,
  vtClass = 8,
  vtWideChar = 9,
  vtPWideChar = 10,
  vtAnsiString = 11,
  vtCurrency = 12,
  vtVariant = 13,
  vtInterface = 14,
  vtWideString = 15,
  vtInt64 = 16,
  vtUnicodeString = 17,
};

// Numbers, characters and currency are held by value; texts, variants and
// objects by reference, so an item must not outlive the full expression
// that made it (as the items of an initializer list of a call never do).
// The kinds vtString, vtClass, vtInterface and vtWideString have no C++
// source here and are never made.
struct TVarRec {
  TVarRecType VType;
  union {
    int32_t VInteger;
    bool VBoolean;
    char VChar;               // an 8-bit character of the ANSI code page
    Extended VExtended;
    const void* VPointer;     // the whole pointer
    const char* VPChar;       // a NUL-terminated ANSI text
    void* VObject;            // see ObjectAs
    char16_t VWideChar;
    const char16_t* VPWideChar;
    const std::string* VAnsiString;
    int64_t VCurrency;        // Currency::Scaled
    const Variant* VVariant;
    const std::u16string* VUnicodeString;
    int64_t VInt64;
  };

  // Signed integers up to 32 bits are vtInteger; 64-bit ones and unsigned
  // 32-bit ones (which do not fit vtInteger) are vtInt64.
  template <IntegerNumber T>
    requires(!(std::is_unsigned_v<T> && sizeof(T) == 8))
  TVarRec(T value) noexcept {
    if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
      VType = vtInteger;
      VInteger = static_cast<int32_t>(value);
    } else {
      VType = vtInt64;
      VInt64 = static_cast<int64_t>(value);
    }
  }
  template <std::same_as<bool> T>
  TVarRec(T value) noexcept : VType(vtBoolean), VBoolean(value) {}
  TVarRec(char value) noexcept : VType(vtChar), VChar(value) {}
  TVarRec(char16_t value) noexcept : VType(vtWideChar), VWideChar(value) {}
  TVarRec(float value) noexcept : VType(vtExtended), VExtended(value) {}
  TVarRec(double value) noexcept : VType(vtExtended), VExtended(value) {}
  TVarRec(Extended value) noexcept : VType(vtExtended), VExtended(value) {}
  // Date-times are floats here.
  template <class Tag>
  TVarRec(TDateValue<Tag> value) noexcept : VType(vtExtended), VExtended(static_cast<double>(value)) {}
  TVarRec(Currency value) noexcept : VType(vtCurrency), VCurrency(value.Scaled) {}
  TVarRec(const char* value) noexcept : VType(vtPChar), VPChar(value) {}
  TVarRec(const char16_t* value) noexcept : VType(vtPWideChar), VPWideChar(value) {}
  TVarRec(const std::string& value) noexcept : VType(vtAnsiString), VAnsiString(&value) {}
  TVarRec(const std::u16string& value) noexcept : VType(vtUnicodeString), VUnicodeString(&value) {}
  TVarRec(const Variant& value) noexcept : VType(vtVariant), VVariant(&value) {}
  TVarRec(const void* value) noexcept : VType(vtPointer), VPointer(value) {}
  TVarRec(std::nullptr_t) noexcept : VType(vtPointer), VPointer(nullptr) {}
  // A pointer to an object of any class.
  template <class T>
    requires std::is_class_v<T>
  TVarRec(T* object) noexcept : VType(vtObject), VObject(const_cast<std::remove_cv_t<T>*>(object)) {
    FThrowObject = [](void* p) { throw static_cast<T*>(p); };
  }

  // The object of a vtObject item as a T when it is a T or derives from one
  // (publicly and unambiguously); nullptr otherwise. The test uses the
  // language's own matching of a thrown pointer against a handler, which is
  // the one portable way to ask for a base class of an erased type.
  template <class T>
  T* ObjectAs() const {
    if (VType != vtObject || VObject == nullptr) return nullptr;
    try {
      FThrowObject(VObject);
    } catch (T* object) {
      return object;
    } catch (...) {
    }
    return nullptr;
  }

 private:
  void (*FThrowObject)(void*) = nullptr;
};

}  // namespace platform
