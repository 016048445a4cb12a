/*
 * Implements conversion, comparison and arrays for a value that carries its type as a run-time
 * tag. Conversions meet in Cast, which picks a path by target type; custom types are asked for
 * their own answer, and numbers are widened before they are range-checked and stored. Comparison
 * first settles empty, null, array, custom and record operands, then compares texts and numbers.
 * Array storage is shared between variants and copied before a write to a shared one. Custom types
 * enter themselves in a locked table when constructed, and a value's tag is the key that finds its
 * type there.
 */
#include "platform/variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/format.h"

namespace platform {

struct TVarArrayData {
  TVarType ElementType = varVariant;
  std::vector<std::pair<int32_t, int32_t>> Bounds;  // low and high per dimension
  std::vector<Variant> Elements;                    // the last dimension varies fastest
};

// Boolean is not counted as an integer here; callers that accept it test for varBoolean as well.
bool VarTypeIsInteger(TVarType t) noexcept {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varUInt32:
    case varInt64:
    case varUInt64:
      return true;
    default:
      return false;
  }
}

namespace {

using Int128 = __int128;

// Largest number of elements an array may hold.
constexpr int64_t kMaxArrayElements = int64_t(1) << 28;


// Also decides which field holds an integer: FUInt for these types, FInt for the signed ones.
// Reading and writing must agree on it.
bool IsUnsignedType(TVarType t) {
  return t == varByte || t == varWord || t == varUInt32 || t == varUInt64;
}

bool IsTextType(TVarType t) { return t == varOleStr || t == varString || t == varUString; }

// Currency counts as a float type although it is stored as a scaled integer, and dates do not
// count, so VarIsNumeric is false for a date.
bool IsFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varCurrency; }

// A code with any bit outside varTypeMask is not custom, whatever its low bits say.
bool IsCustomType(TVarType t) { return (t & ~varTypeMask) == 0 && t >= varFirstCustom; }

// The simple types a value can be converted to, and that arrays can hold.
bool IsSimpleType(TVarType t) {
  // varVariant is not a simple type, so array creation has to allow it separately.
  return (t >= varSmallint && t <= varDate) || t == varOleStr || t == varBoolean ||
         VarTypeIsInteger(t) || t == varString || t == varUString;
}

// The range of an integer type.
void IntegerRange(TVarType t, Int128& low, Int128& high) {
  // The limits are 128-bit so that INT64_MIN and UINT64_MAX can be compared with the same value
  // type. The default case serves varInt64.
  switch (t) {
    case varShortInt: low = INT8_MIN, high = INT8_MAX; break;
    case varSmallint: low = INT16_MIN, high = INT16_MAX; break;
    case varInteger: low = INT32_MIN, high = INT32_MAX; break;
    case varByte: low = 0, high = UINT8_MAX; break;
    case varWord: low = 0, high = UINT16_MAX; break;
    case varUInt32: low = 0, high = UINT32_MAX; break;
    case varUInt64: low = 0, high = UINT64_MAX; break;
    default: low = INT64_MIN, high = INT64_MAX; break;
  }
}

[[noreturn]] void RaiseCast(TVarType from, TVarType to) {
  throw EVariantTypeCastError(Format(u"Could not convert variant of type (%s) into type (%s)",
                                     VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void RaiseOverflow(TVarType from, TVarType to) {
  throw EVariantOverflowError(Format(u"Overflow while converting variant of type (%s) into type (%s)",
                                     VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void RaiseNotArray() { throw EVariantError(u"Variant is not an array"); }

// A currency's scaled value divided by 10000, rounded half to even.
int64_t RoundCurrency(int64_t scaled) {
  // Division truncates toward zero and the remainder takes the sign of `scaled`, so its magnitude
  // stays below 10000 and doubling it cannot overflow.
  int64_t q = scaled / 10000, r = scaled % 10000;
  int64_t twice = 2 * (r < 0 ? -r : r);
  // A tie moves only an odd quotient: 25000 stays 2, while 35000 goes from 3 to 4. The direction
  // comes from `scaled` because the quotient may be 0: -7500 gives 0 and must become -1.
  if (twice > 10000 || (twice == 10000 && (q & 1) != 0)) q += scaled < 0 ? -1 : 1;
  return q;
}

// Guards the table below, which constructors, destructors and lookups of custom types may reach
// from different threads.
std::mutex gCustomTypesLock;
// Indexed by code - varFirstCustom; nullptr once a type is unregistered.
std::vector<TCustomVariantType*> gCustomTypes;

}  // namespace

// Everything that reads or builds the private fields of Variant.
struct VariantAccess {
  // Sets only the tag; the caller must then fill the field that belongs to this type.
  static Variant Make(TVarType type) {
    Variant v;
    v.FType = type;
    return v;
  }

  // The text types share FText and differ only in their tag, so the tag is simply replaced after
  // construction.
  static Variant MakeText(TVarType type, std::u16string text) {
    Variant v(std::move(text));
    v.FType = type;
    return v;
  }

  // Raises when the type of the value has been unregistered, so callers can use the reference
  // without a test.
  static TCustomVariantType& CustomTypeOf(const Variant& v) {
    TCustomVariantType* type;
    if (!FindCustomVariantType(v.FType, type))
      throw EVariantError(Format(u"Invalid variant type %s", VarTypeAsText(v.FType)));
    return *type;
  }

  // A custom value as `target`, asked of its type (texts always as
  // varUString); the answer must be of that type, or convertible to it
  // without asking a custom type again.
  static Variant CustomCast(const Variant& v, TVarType target) {
    // Asking for varUString whichever text type is wanted means a custom type has to support only
    // one; VarAsType below changes the tag if needed.
    Variant result = CustomTypeOf(v).CastTo(v, IsTextType(target) ? varUString : target);
    if (result.FType == target) return result;
    // Without this check two custom types that answer with each other's values could convert back
    // and forth without end.
    if (IsCustomType(result.FType)) RaiseCast(v.FType, target);
    return VarAsType(result, target);
  }

  // The exact integer of an integer type or Boolean (-1 or 0).
  static Int128 IntegerOf(const Variant& v) {
    // True is -1, so converting it to an unsigned integer type falls outside the range and raises
    // an overflow.
    if (v.FType == varBoolean) return v.FBool ? -1 : 0;
    if (IsUnsignedType(v.FType)) return v.FUInt;
    return v.FInt;
  }

  // The value of a number type or date, exactly.
  static Extended RealOf(const Variant& v) {
    switch (v.FType) {
      case varSingle: return v.FSingle;
      case varDouble:
      case varDate: return v.FDouble;
      case varCurrency: return static_cast<Extended>(v.FInt) / 10000;
      case varEmpty: return 0;
      // The 64-bit significand of Extended holds any signed or unsigned 64-bit integer without
      // rounding.
      default: return static_cast<Extended>(IntegerOf(v));
    }
  }

  // Brings the source to one 128-bit integer first, so that a single range check serves all the
  // integer targets. Empty counts as 0, and fractions are rounded half to even.
  static Variant ToInteger(const Variant& v, TVarType target) {
    Int128 value;
    switch (v.FType) {
      case varEmpty:
        value = 0;
        break;
      case varCurrency:
        value = RoundCurrency(v.FInt);
        break;
      case varSingle:
      case varDouble:
      case varDate:
        value = RoundReal(RealOf(v), v.FType, target);
        break;
      case varOleStr:
      case varString:
      case varUString: {
        int64_t i;
        Extended x;
        // The integer reading is tried first; a text that is only readable as a float is rounded
        // like a float value.
        if (TryStrToInt64(v.FText, i)) value = i;
        else if (TryStrToFloat(v.FText, x)) value = RoundReal(x, v.FType, target);
        else RaiseCast(v.FType, target);
        break;
      }
      default:
        // Types without a number, such as Null or a record, must be stopped here, because
        // IntegerOf would read FInt regardless of the tag.
        if (!VarTypeIsInteger(v.FType) && v.FType != varBoolean) RaiseCast(v.FType, target);
        value = IntegerOf(v);
        break;
    }
    Int128 low, high;
    IntegerRange(target, low, high);
    // Checked before narrowing: 300 for varByte raises an overflow instead of being stored as 44.
    if (value < low || value > high) RaiseOverflow(v.FType, target);
    Variant result = Make(target);
    if (IsUnsignedType(target)) result.FUInt = static_cast<uint64_t>(value);
    else result.FInt = static_cast<int64_t>(value);
    return result;
  }

  // A float rounded half to even, kept in 128 bits for the range check.
  static Int128 RoundReal(Extended x, TVarType from, TVarType to) {
    // The limit lies above UINT64_MAX, about 1.8e19, yet well within 128 bits, so the cast below
    // is defined. Values between the two are caught by the caller's range check; NaN and
    // infinities raise here.
    if (!std::isfinite(x) || std::fabs(x) >= 1e20L) RaiseOverflow(from, to);
    // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<Int128>(std::nearbyint(x));
  }

  // Any number, date or numeric text as an Extended, for the float targets.
  static Extended NumberOf(const Variant& v, TVarType target) {
    if (IsTextType(v.FType)) {
      Extended x;
      if (!TryStrToFloat(v.FText, x)) RaiseCast(v.FType, target);
      return x;
    }
    // Lists the accepted types explicitly, since RealOf would treat any other tag as an integer.
    // Empty passes and gives 0.
    if (v.FType == varEmpty || v.FType == varSingle || v.FType == varDouble || v.FType == varDate ||
        v.FType == varCurrency || v.FType == varBoolean || VarTypeIsInteger(v.FType))
      return RealOf(v);
    RaiseCast(v.FType, target);
  }

  static Variant ToFloat(const Variant& v, TVarType target) {
    Variant result = Make(target);
    if (target == varCurrency) {
      // Integers are scaled in 128 bits, so even UINT64_MAX * 10000 does not wrap before the range
      // check. Other values are scaled as Extended and then rounded: 0.03125 becomes 312.5 and is
      // stored as 312.
      Int128 scaled = VarTypeIsInteger(v.FType) || v.FType == varBoolean
                          ? IntegerOf(v) * 10000
                          : RoundReal(NumberOf(v, target) * 10000, v.FType, target);
      if (scaled < INT64_MIN || scaled > INT64_MAX) RaiseOverflow(v.FType, target);
      result.FInt = static_cast<int64_t>(scaled);
      return result;
    }
    Extended x = NumberOf(v, target);
    if (target == varSingle) {
      result.FSingle = static_cast<float>(x);
      // An infinity in the source passes through; only a finite value too large for the target,
      // such as 1e39 for a Single, is an overflow.
      if (std::isinf(result.FSingle) && !std::isinf(x)) RaiseOverflow(v.FType, target);
    } else {
      // Serves varDouble and varDate, which both keep their value in FDouble.
      result.FDouble = static_cast<double>(x);
      if (std::isinf(result.FDouble) && !std::isinf(x)) RaiseOverflow(v.FType, target);
    }
    return result;
  }

  // These four go through Cast, so custom types, texts and errors are handled as in VarAsType, and
  // the field read is the one Cast has just filled.
  static int64_t ToInt64(const Variant& v) { return Cast(v, varInt64).FInt; }
  static double ToDouble(const Variant& v) { return Cast(v, varDouble).FDouble; }
  static double ToDateTime(const Variant& v) { return Cast(v, varDate).FDouble; }
  static bool ToBool(const Variant& v) { return Cast(v, varBoolean).FBool; }

  static Variant ToBoolean(const Variant& v) {
    Variant result = Make(varBoolean);
    if (IsTextType(v.FType)) {
      if (!TryStrToBool(v.FText, result.FBool)) RaiseCast(v.FType, varBoolean);
    } else {
      // Any nonzero number is True and Empty is False; types that are not numbers raise a cast
      // error in NumberOf.
      result.FBool = NumberOf(v, varBoolean) != 0;
    }
    return result;
  }

  static std::u16string DateText(double value) {
    uint16_t hour, minute, second, msec;
    if (!TryDecodeTime(value, hour, minute, second, msec)) RaiseCast(varDate, varUString);
    bool hasTime = hour != 0 || minute != 0 || second != 0 || msec != 0;
    // A value within one day of zero that has a time is shown as a time alone. So 0.5 gives only a
    // time, 0 only a date, and 1.5 both.
    if (std::trunc(value) == 0 && hasTime) return FormatDateTime(u"hh:nn:ss", value);
    return FormatDateTime(hasTime ? u"yyyy/mm/dd hh:nn:ss" : u"yyyy/mm/dd", value);
  }

  static std::u16string TextOf(const Variant& v) {
    switch (v.FType) {
      case varEmpty: return u"";
      case varBoolean: return BoolToStr(v.FBool);
      case varSingle:
      case varDouble: return FloatToStr(RealOf(v));
      case varCurrency: return CurrToStr(Currency{v.FInt});
      case varDate: return DateText(v.FDouble);
      case varOleStr:
      case varString:
      case varUString: return v.FText;
      // Kept apart from the other integers because IntToStr is given an int64_t, in which values
      // above INT64_MAX would turn negative. The longest result has 20 digits, so the buffer
      // suffices.
      case varUInt64: {
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof(digits), v.FUInt).ptr;
        return std::u16string(digits, end);
      }
      default:
        if (VarTypeIsInteger(v.FType)) return IntToStr(static_cast<int64_t>(IntegerOf(v)));
        // A custom type is asked for varUString, so the result of CustomCast has its text in
        // FText.
        if (IsCustomType(v.FType)) return CustomCast(v, varUString).FText;
        RaiseCast(v.FType, varUString);
    }
  }

  // The order of the tests matters. An equal type returns a copy before anything can be refused,
  // so arrays and records pass when asked for their own type. Empty and Null as targets accept any
  // source. Custom values are handed over before the built-in conversions, which know nothing of
  // their content.
  static Variant Cast(const Variant& v, TVarType target) {
    if (v.FType == target) return v;
    if (target == varEmpty) return Variant();
    if (target == varNull) return Make(varNull);
    // From here on the target is a text, Boolean, integer, float, currency or date type; arrays,
    // records, varVariant and custom types are refused.
    if (!IsSimpleType(target)) RaiseCast(v.FType, target);
    if (IsCustomType(v.FType)) return CustomCast(v, target);
    // These sources hold no single value to convert. Null therefore raises here, unlike Empty,
    // which becomes 0, False or an empty text.
    if (v.FType == varNull || v.FType == varRecord || (v.FType & varArray) != 0)
      RaiseCast(v.FType, target);
    if (IsTextType(target)) return MakeText(target, TextOf(v));
    if (target == varBoolean) return ToBoolean(v);
    if (VarTypeIsInteger(target)) return ToInteger(v, target);
    return ToFloat(v, target);
  }

  // Numbers, Booleans and dates: integers exactly; currency against floats
  // in double, the precision its decimal value has; the rest exactly as Extended.
  static bool NumbersEqual(const Variant& a, const Variant& b) {
    const bool aInt = VarTypeIsInteger(a.FType) || a.FType == varBoolean;
    const bool bInt = VarTypeIsInteger(b.FType) || b.FType == varBoolean;
    // In 128 bits a signed -1 and the largest varUInt64 stay different, although their 64 bits are
    // the same.
    if (aInt && bInt) return IntegerOf(a) == IntegerOf(b);
    if (a.FType == varCurrency || b.FType == varCurrency) {
      const Variant& c = a.FType == varCurrency ? a : b;
      const Variant& other = a.FType == varCurrency ? b : a;
      if (other.FType == varCurrency) return c.FInt == other.FInt;
      // The integer is scaled up rather than the currency divided, which keeps the test exact:
      // 2.0000 is stored as 20000 and equals 2 * 10000.
      if (VarTypeIsInteger(other.FType) || other.FType == varBoolean)
        return Int128(c.FInt) == IntegerOf(other) * 10000;
      // Currency 0.1 is stored as 1000, and 1000 / 10000 in double gives the same value as the
      // double 0.1. Divided as Extended it would keep more digits and differ.
      return static_cast<double>(c.FInt) / 10000 == static_cast<double>(RealOf(other));
    }
    // No rounding to a common type takes place, so a Single 0.1 and a Double 0.1 are unequal.
    return RealOf(a) == RealOf(b);
  }

  // A text against a number: the text read as the number's type.
  static bool TextEqualsNumber(const std::u16string& text, const Variant& number) {
    if (number.FType == varBoolean) {
      bool b;
      return TryStrToBool(text, b) && b == number.FBool;
    }
    Extended x;
    // A text that is not a number is unequal to any number; it does not raise.
    if (!TryStrToFloat(text, x)) return false;
    switch (number.FType) {
      // Narrowing the parsed text first lets "0.1" equal a Single 0.1, whose stored value is not
      // exactly 0.1.
      case varSingle: return static_cast<float>(x) == number.FSingle;
      case varDouble:
      case varDate: return static_cast<double>(x) == number.FDouble;
      case varCurrency: return static_cast<double>(x) == static_cast<double>(number.FInt) / 10000;
      default: return x == RealOf(number);
    }
  }

  static bool ArraysEqual(const TVarArrayData& a, const TVarArrayData& b) {
    // Low bounds count too: 0..2 and 1..3 have the same length but are unequal. Equal bounds also
    // guarantee equal element counts, which the loop below relies on.
    if (a.Bounds != b.Bounds) return false;
    for (size_t i = 0; i < a.Elements.size(); ++i)
      if (!(a.Elements[i] == b.Elements[i])) return false;
    return true;
  }

  static bool Equal(const Variant& a, const Variant& b) {
    // Empty equals only Empty, not 0 or an empty text, although it converts to both. Null follows
    // the same rule.
    if (a.FType == varEmpty || b.FType == varEmpty) return a.FType == b.FType;
    if (a.FType == varNull || b.FType == varNull) return a.FType == b.FType;
    const bool aArray = (a.FType & varArray) != 0, bArray = (b.FType & varArray) != 0;
    if (aArray || bArray) return aArray && bArray && ArraysEqual(*a.FArray, *b.FArray);
    // The custom type receives its own value as the first argument, so the operands are swapped
    // when only the right one is custom. With two custom values the left type decides.
    if (IsCustomType(a.FType)) return CustomTypeOf(a).Equal(a, b);
    if (IsCustomType(b.FType)) return CustomTypeOf(b).Equal(b, a);
    // Records are compared by identity: the same address and the same type information, not the
    // same content.
    if (a.FType == varRecord || b.FType == varRecord)
      return a.FType == b.FType && a.FRecord.Data == b.FRecord.Data &&
             a.FRecord.TypeInfo == b.FRecord.TypeInfo;
    const bool aText = IsTextType(a.FType), bText = IsTextType(b.FType);
    if (aText && bText) return a.FText == b.FText;
    if (aText) return TextEqualsNumber(a.FText, b);
    if (bText) return TextEqualsNumber(b.FText, a);
    return NumbersEqual(a, b);
  }

  static const TVarArrayData& ArrayOf(const Variant& v) {
    if ((v.FType & varArray) == 0 || !v.FArray) RaiseNotArray();
    return *v.FArray;
  }

  // The array of `v`, copied first when other variants share it.
  static TVarArrayData& OwnArrayOf(Variant& v) {
    // Called for its check alone: it raises when `v` is not an array, before the pointer is used.
    ArrayOf(v);
    // Without this copy, a write through one variant would show in the others that share the
    // storage. Elements that are arrays themselves remain shared until they are written to.
    if (v.FArray.use_count() > 1) v.FArray = std::make_shared<TVarArrayData>(*v.FArray);
    return *v.FArray;
  }

  static Variant CreateArray(const int32_t* bounds, size_t count, TVarType elementType) {
    // Bounds come as low and high pairs, so their number must be even and not zero.
    if (count == 0 || count % 2 != 0 || (elementType != varVariant && !IsSimpleType(elementType)))
      throw EVariantArrayCreateError();
    auto data = std::make_shared<TVarArrayData>();
    data->ElementType = elementType;
    int64_t elements = 1;
    for (size_t i = 0; i < count; i += 2) {
      // Computed in 64 bits, because the span from INT32_MIN to INT32_MAX does not fit in 32. A
      // high bound one below the low one gives length 0, which is a valid empty dimension.
      int64_t length = int64_t(bounds[i + 1]) - bounds[i] + 1;
      if (length < 0) throw EVariantArrayCreateError();
      elements *= length;
      // Checking after each dimension keeps the product from overflowing: at most 2^28 from before
      // times at most 2^32 still fits in 64 bits.
      if (elements > kMaxArrayElements) throw EVariantArrayCreateError();
      data->Bounds.emplace_back(bounds[i], bounds[i + 1]);
    }
    // Typed arrays start with what Empty converts to, such as 0, False or an empty text; variant
    // arrays start with Empty elements.
    Variant initial = elementType == varVariant ? Variant() : Cast(Variant(), elementType);
    data->Elements.assign(static_cast<size_t>(elements), initial);
    Variant v = Make(varArray | elementType);
    v.FArray = std::move(data);
    return v;
  }

  static size_t OffsetOf(const TVarArrayData& data, std::initializer_list<int32_t> indices) {
    if (indices.size() != data.Bounds.size()) throw EVariantBadIndexError();
    size_t offset = 0;
    auto index = indices.begin();
    for (const auto& [low, high] : data.Bounds) {
      if (*index < low || *index > high) throw EVariantBadIndexError();
      // Each step multiplies by the length of the current dimension and adds the distance from its
      // low bound. With bounds 0..2 and 1..4, the indices 2 and 3 give 2, then 2 * 4 + 2 = 10.
      offset = offset * (size_t(int64_t(high) - low + 1)) + size_t(int64_t(*index) - low);
      ++index;
    }
    return offset;
  }

  static void Put(Variant& array, const Variant& value, std::initializer_list<int32_t> indices) {
    TVarType elementType = ArrayOf(array).ElementType;
    // The element is made before the storage is touched, so a failed conversion leaves the array
    // as it was. It also holds its own reference when an array is put into itself, which makes
    // OwnArrayOf copy and prevents a cycle of ownership.
    Variant element = elementType == varVariant ? value : Cast(value, elementType);
    TVarArrayData& data = OwnArrayOf(array);
    data.Elements[OffsetOf(data, indices)] = std::move(element);
  }
};

// Only the two pointers are kept; the record itself must outlive the variant and its copies.
Variant Variant::FromRecord(const void* data, const void* typeInfo) noexcept {
  Variant v;
  v.FType = varRecord;
  v.FRecord.Data = data;
  v.FRecord.TypeInfo = typeInfo;
  return v;
}

// The variant shares ownership of the data but not of `type`, which is found again by its code and
// must stay registered while such values are in use.
Variant Variant::FromCustom(const TCustomVariantType& type, std::shared_ptr<const void> data) {
  Variant v;
  v.FType = type.VarType();
  v.FCustom = std::move(data);
  return v;
}

bool operator==(const Variant& a, const Variant& b) {
  try {
    return VariantAccess::Equal(a, b);
  } catch (const std::exception&) {
    return false;  // a custom type that fails to compare
  }
}

Variant Unassigned() noexcept { return Variant(); }

Variant Null() noexcept { return VariantAccess::Make(varNull); }

std::u16string VarTypeAsText(TVarType type) {
  // Indexed by type code, so the order is fixed; $000F fills the place of a code that has no name.
  static constexpr const char16_t* kNames[] = {
      u"Empty",   u"Null",     u"Smallint", u"Integer", u"Single", u"Double", u"Currency",
      u"Date",    u"OleStr",   u"Dispatch", u"Error",   u"Boolean", u"Variant", u"Unknown",
      u"Decimal", u"$000F",    u"ShortInt", u"Byte",    u"Word",    u"LongWord", u"Int64",
      u"UInt64"};
  std::u16string prefix = (type & varArray) != 0 ? u"Array " : u"";
  TVarType base = type & varTypeMask;
  if (base < std::size(kNames)) return prefix + kNames[base];
  if (base == varRecord) return prefix + u"Record";
  if (base == varString) return prefix + u"String";
  if (base == varAny) return prefix + u"Any";
  if (base == varUString) return prefix + u"UnicodeString";
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string code = u"$";
  // Writes four hexadecimal digits from the highest down, so a base code of 0x010F appears as
  // $010F.
  for (int shift = 12; shift >= 0; shift -= 4) code.push_back(kHex[(base >> shift) & 0xF]);
  return prefix + code;
}

bool VarIsEmpty(const Variant& v) noexcept { return v.VType() == varEmpty; }
bool VarIsNull(const Variant& v) noexcept { return v.VType() == varNull; }
bool VarIsArray(const Variant& v) noexcept { return (v.VType() & varArray) != 0; }
// Booleans count as numeric, because VarIsOrdinal includes them.
bool VarIsNumeric(const Variant& v) noexcept { return VarIsOrdinal(v) || VarIsFloat(v); }
bool VarIsFloat(const Variant& v) noexcept { return IsFloatType(v.VType()); }
bool VarIsOrdinal(const Variant& v) noexcept {
  return VarTypeIsInteger(v.VType()) || v.VType() == varBoolean;
}
bool VarIsStr(const Variant& v) noexcept { return IsTextType(v.VType()); }
bool VarIsCustom(const Variant& v) noexcept { return IsCustomType(v.VType()); }

Variant VarAsType(const Variant& v, TVarType type) { return VariantAccess::Cast(v, type); }

std::u16string VarToStr(const Variant& v) {
  // Null becomes an empty text only here; VarAsType to a text type raises a cast error for it.
  if (v.VType() == varNull) return u"";
  return VariantAccess::TextOf(v);
}

int64_t VarToInt64(const Variant& v) { return VariantAccess::ToInt64(v); }

double VarToDouble(const Variant& v) { return VariantAccess::ToDouble(v); }

Extended VarToExtended(const Variant& v) {
  // Integers and currency skip the double, whose 53 bits would already round 2^53 + 1.
  if (v.VType() == varCurrency || VarTypeIsInteger(v.VType())) return VariantAccess::RealOf(v);
  return VarToDouble(v);
}

bool VarToBoolean(const Variant& v) { return VariantAccess::ToBool(v); }

TDateTime VarToDateTime(const Variant& v) { return VariantAccess::ToDateTime(v); }

Variant VarArrayCreate(std::initializer_list<int32_t> bounds, TVarType elementType) {
  return VariantAccess::CreateArray(bounds.begin(), bounds.size(), elementType);
}

Variant VarArrayCreate(const std::vector<int32_t>& bounds, TVarType elementType) {
  return VariantAccess::CreateArray(bounds.data(), bounds.size(), elementType);
}

Variant VarArrayOf(std::initializer_list<Variant> values) {
  // An empty list gives the bounds 0 and -1, which CreateArray accepts as an array without
  // elements.
  Variant array = VarArrayCreate({0, static_cast<int32_t>(values.size()) - 1}, varVariant);
  int32_t index = 0;
  for (const Variant& value : values) VarArrayPut(array, value, {index++});
  return array;
}

int32_t VarArrayDimCount(const Variant& v) noexcept {
  return VarIsArray(v) ? static_cast<int32_t>(VariantAccess::ArrayOf(v).Bounds.size()) : 0;
}

int32_t VarArrayLowBound(const Variant& v, int32_t dim) {
  const TVarArrayData& data = VariantAccess::ArrayOf(v);
  // Dimensions are counted from 1, the first pair of bounds being dimension 1.
  if (dim < 1 || static_cast<size_t>(dim) > data.Bounds.size()) throw EVariantBadIndexError();
  return data.Bounds[dim - 1].first;
}

int32_t VarArrayHighBound(const Variant& v, int32_t dim) {
  const TVarArrayData& data = VariantAccess::ArrayOf(v);
  if (dim < 1 || static_cast<size_t>(dim) > data.Bounds.size()) throw EVariantBadIndexError();
  return data.Bounds[dim - 1].second;
}

Variant VarArrayGet(const Variant& array, std::initializer_list<int32_t> indices) {
  const TVarArrayData& data = VariantAccess::ArrayOf(array);
  // Returns a copy of the element; OffsetOf raises before any access when the indices do not fit
  // the bounds.
  return data.Elements[VariantAccess::OffsetOf(data, indices)];
}

void VarArrayPut(Variant& array, const Variant& value, std::initializer_list<int32_t> indices) {
  VariantAccess::Put(array, value, indices);
}

TCustomVariantType::TCustomVariantType() {
  std::lock_guard<std::mutex> lock(gCustomTypesLock);
  // The highest code that can be given out is varTypeMask itself; beyond it a code would run into
  // the bits outside the mask.
  if (gCustomTypes.size() > size_t(varTypeMask - varFirstCustom))
    throw EVariantError(u"Too many custom variant types");
  FVarType = static_cast<TVarType>(varFirstCustom + gCustomTypes.size());
  gCustomTypes.push_back(this);
}

TCustomVariantType::~TCustomVariantType() {
  std::lock_guard<std::mutex> lock(gCustomTypesLock);
  // The slot is cleared, not removed, because the other types find theirs by position. Its code is
  // not given out again, so a leftover value cannot be taken for another type.
  gCustomTypes[FVarType - varFirstCustom] = nullptr;
}

bool TCustomVariantType::Equal(const Variant& left, const Variant& right) const {
  try {
    // Two values of the same custom type are equal when their texts are; a type with a finer
    // notion of equality has to override this.
    if (right.VType() == VarType()) return VarToStr(left) == VarToStr(right);
    if (IsCustomType(right.VType()) || !IsSimpleType(right.VType())) return false;
    // The custom value is converted to the type of the other side, so the comparison that follows
    // is between built-in types and does not come back here.
    return VarAsType(left, right.VType()) == right;
  } catch (const Exception&) {
    return false;
  }
}

bool FindCustomVariantType(TVarType code, TCustomVariantType*& type) {
  type = nullptr;
  if (!IsCustomType(code)) return false;
  // The lock covers only the lookup. The pointer is used after it is released, so a type must not
  // be destroyed while its values are being converted or compared.
  std::lock_guard<std::mutex> lock(gCustomTypesLock);
  size_t index = code - varFirstCustom;
  if (index < gCustomTypes.size()) type = gCustomTypes[index];
  return type != nullptr;
}

}  // namespace platform
