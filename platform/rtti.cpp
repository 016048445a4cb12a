// The reflection facility: the registry of described types, questions about
// types, ordinal, enumeration and set conversions, handles for outside data,
// and TValue.
#include "platform/rtti.h"

#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "platform/classes.h"
#include "platform/codepage.h"
#include "platform/format.h"

namespace platform {

namespace {

// Guards the building of descriptions and the name registry; recursive,
// since describing one type describes the types it refers to.
std::recursive_mutex& RegistryMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Finds descriptions by name. It has no lock of its own, so callers hold RegistryMutex while they
// use the map.
std::unordered_map<std::u16string, PTypeInfo>& NamedTypes() {
  static std::unordered_map<std::u16string, PTypeInfo> types;
  return types;
}

// Every description: those of described types and those made at run time
// (MakeIntegerType, MakeDynArrayType). They live as long as the program, so
// the store is never destroyed; a deque keeps their addresses fixed.
std::deque<TTypeInfo>& DescribedTypes() {
  static auto* types = new std::deque<TTypeInfo>;
  return *types;
}

// The descriptions made by the build running on this thread (under the
// registry lock), in the order they were begun. Describing a type describes
// the types it refers to, which may refer back to it (a record holding an
// array of itself); none of them is ready until the first is complete, so
// that no other thread sees one that refers to a description still being
// filled.
struct PendingDescription {
  std::atomic<TTypeInfo*>* slot;
  TTypeInfo* info;
};

// One list for the whole program, not one per thread: the registry lock is held for a whole build,
// so the entries belong to a single thread at a time.
std::vector<PendingDescription>& PendingDescriptions() {
  static std::vector<PendingDescription> pending;
  return pending;
}

// Forgets the descriptions of a build that failed, from the one that failed
// on: types made on the way may refer to it, so none of them is kept, nor
// found by its name. The next use of each describes it anew (and fails the
// same way when the failure was no accident).
void Abandon(std::vector<PendingDescription>& pending, size_t first) noexcept {
  for (size_t i = first; i < pending.size(); ++i) {
    const auto named = NamedTypes().find(pending[i].info->Name);
    // The name may belong to another description that was registered first, since RegisterName
    // keeps the earlier entry. Only an entry that points to this very description is removed.
    if (named != NamedTypes().end() && named->second == pending[i].info) NamedTypes().erase(named);
    // An empty slot makes BuildOnce start again. The abandoned description itself stays in
    // DescribedTypes, so a pointer still held to it does not dangle.
    pending[i].slot->store(nullptr, std::memory_order_release);
  }
  pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
}

// Folds A to Z only, whatever the locale, so names that differ in the case of an accented letter
// stay different.
char16_t AsciiLower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// Rounds to the nearest integer (ties to even); a value outside the 64-bit
// range, or no number, is an invalid operation rather than a wrapped value.
int64_t RoundToInt64(Extended x) {
  const Extended rounded = std::nearbyint(x);
  // 2^63 itself does not fit, so the upper bound is exclusive while -2^63 is allowed. The test is
  // written as a negation because every comparison with a NaN is false, which sends a NaN to the
  // exception too.
  if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L)) throw EInvalidOp();
  return static_cast<int64_t>(rounded);
}

// A float narrowed to a smaller type; a finite value beyond that type's
// range overflows instead of becoming an infinity, which no document could
// take back.
template <class F>
F NarrowFloat(Extended x) {
  // Infinities and NaN skip the range test and are passed on as they are; only a finite value can
  // overflow.
  if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<F>::max()) throw EOverflow();
  return static_cast<F>(x);
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

[[noreturn]] void InvalidElement(std::u16string_view name) {
  throw EConvertError(Format(u"Invalid property element: %s", std::u16string(name)));
}

// A new run-time type copying the description of `from`.
TTypeInfo& NewTypeLike(PTypeInfo from, std::u16string name) {
  // The caller holds the registry lock and sets Ready once the description is complete. Idents,
  // Fields, Properties, Methods and ParentClass are not copied, so a new integer type starts
  // without the identifiers of its base.
  TTypeInfo& t = DescribedTypes().emplace_back();
  t.Kind = from->Kind;
  t.Name = std::move(name);
  t.Size = from->Size;
  t.Construct = from->Construct;
  t.CopyConstruct = from->CopyConstruct;
  t.CopyAssign = from->CopyAssign;
  t.Destroy = from->Destroy;
  t.OrdType = from->OrdType;
  t.EnumNames = from->EnumNames;
  t.BaseType = from->BaseType;
  t.CompType = from->CompType;
  t.FloatType = from->FloatType;
  t.MaxLength = from->MaxLength;
  t.ElementType = from->ElementType;
  t.ElementSize = from->ElementSize;
  t.ElementCount = from->ElementCount;
  t.DynArrayLength = from->DynArrayLength;
  t.DynArraySetLength = from->DynArraySetLength;
  t.DynArrayData = from->DynArrayData;
  return t;
}

// x × 10000 brought to the nearest integer (ties to even), exactly: near
// the top of the currency range the product needs more bits than an
// Extended holds, so the whole part and the fraction are scaled apart (each
// product is exact or far finer than a unit). A value beyond the range is an
// invalid operation.
int64_t ScaleToCurrency(Extended x) {
  // For 2.03125 the whole part gives 20000 and the fraction 312.5, which rounds to the even 312,
  // so the result is 20312. The scaled whole part is a multiple of 10000 and therefore even, so
  // rounding the fraction alone settles a tie the same way as rounding the full product.
  const Extended whole = std::trunc(x);
  const int64_t scaledWhole = RoundToInt64(whole * 10000);
  const int64_t scaledFraction = RoundToInt64((x - whole) * 10000);  // from -10000 to 10000
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  // Tests the sum before it is made, since signed overflow is undefined. A positive fraction can
  // only pass the top of the range, a negative one only the bottom; both parts carry the sign of
  // x, because trunc rounds toward zero.
  if (scaledFraction > 0 ? scaledWhole > kMax - scaledFraction : scaledWhole < kMin - scaledFraction)
    throw EInvalidOp();
  return scaledWhole + scaledFraction;
}

// Whether a pointer of type `from` may be stored as one of type `to`: one
// to the same type (const may be added, never dropped), or to void. A
// method trusts the type its parameter points to, and would otherwise read
// or write memory of another size or layout.
bool PointerPassesAs(PTypeInfo from, PTypeInfo to) {
  // A pointer type without const is its own BaseType, and one to const refers to the plain pointer
  // type. Comparing the two BaseTypes therefore ignores const, which the test below has already
  // settled: int* passes as const int*, but not the other way round.
  const bool fromConst = from->BaseType != from;
  const bool toConst = to->BaseType != to;
  if (fromConst && !toConst) return false;
  return to->BaseType == from->BaseType || to->BaseType == TypeOf<void*>();
}

bool IsTextKind(TTypeKind k) noexcept {
  return k == tkString || k == tkLString || k == tkWString || k == tkUString || k == tkChar || k == tkWChar;
}

// The kinds whose value AsOrdinal can read as an integer straight from storage. Sets count as
// ordinals through their bit mask, so a set can be stored as an integer and an integer as a set.
bool IsOrdinalKind(TTypeKind k) noexcept {
  return k == tkInteger || k == tkInt64 || k == tkEnumeration || k == tkChar || k == tkWChar || k == tkSet;
}

}  // namespace

// ---- Building descriptions.

namespace rtti_detail {

// Returns the description behind slot and builds it with fill on first use. The lock is recursive
// because fill may come back here for the types it refers to. Each call remembers its place in the
// pending list, which tells the outermost build from the nested ones.
PTypeInfo BuildOnce(std::atomic<TTypeInfo*>& slot, void (*fill)(TTypeInfo&)) {
  std::lock_guard lock(RegistryMutex());
  // Relaxed is enough, because the lock already orders this load after the store of the thread
  // that built the description.
  TTypeInfo* info = slot.load(std::memory_order_relaxed);
  if (info != nullptr) return info;  // ready, or made by the build running on this thread
  std::vector<PendingDescription>& pending = PendingDescriptions();
  const size_t first = pending.size();
  info = &DescribedTypes().emplace_back();
  pending.push_back({&slot, info});
  // Published before fill runs, so that a type which refers back to itself finds its own
  // unfinished description above instead of recursing without end. Ready is still false at this
  // point.
  slot.store(info, std::memory_order_release);
  try {
    fill(*info);
  } catch (...) {
    // Drops this description and those begun after it, but leaves the ones of the builds around
    // it. The exception then passes through those builds, and each of them abandons its own part
    // in turn.
    Abandon(pending, first);
    throw;
  }
  // Only the outermost build marks descriptions ready. If A refers to B and B back to A, B
  // finishes with first at 1 and leaves the list alone; A finishes with first at 0 and releases
  // both together.
  if (first == 0) {
    for (const PendingDescription& made : pending) made.info->Ready.store(true, std::memory_order_release);
    pending.clear();
  }
  return info;
}

// The first description registered under a name keeps it, since emplace does not replace an entry.
// The lock may already be held by a build or by one of the Make functions, which the recursive
// mutex allows.
void RegisterName(PTypeInfo info) {
  std::lock_guard lock(RegistryMutex());
  NamedTypes().emplace(info->Name, info);
}

void FillBoolean(TTypeInfo& info) {
  info.Kind = tkEnumeration;
  info.Name = u"Boolean";
  info.OrdType = otUByte;
  info.EnumNames = {u"False", u"True"};
  // The type is its own base. IsBooleanType compares BaseType, so it accepts this type and any
  // enumeration whose BaseType points here.
  info.BaseType = &info;
}

void FillGuid(TTypeInfo& info) {
  info.Kind = tkRecord;
  info.Name = u"TGUID";
  // The offsets come from the real struct, so TRttiField can reach each member from the address of
  // the record.
  info.Fields = {{u"D1", TypeOf<uint32_t>(), offsetof(TGUID, D1)},
                 {u"D2", TypeOf<uint16_t>(), offsetof(TGUID, D2)},
                 {u"D3", TypeOf<uint16_t>(), offsetof(TGUID, D3)},
                 {u"D4", TypeOf<uint8_t[8]>(), offsetof(TGUID, D4)}};
}

// The name shows the index range: eight elements of a type named T give "array[0..7] of T". An
// element type without a description is allowed and shown as "?", but GetArrayElement refuses to
// read such elements.
void FillStaticArray(TTypeInfo& info, PTypeInfo element, size_t elementSize, size_t count) {
  info.Kind = tkArray;
  info.ElementType = element;
  info.ElementSize = elementSize;
  info.ElementCount = count;
  info.Name = u"array[0.." + IntToStr(static_cast<int64_t>(count) - 1) + u"] of " +
              (element ? element->Name : std::u16string(u"?"));
}

void CheckParameterNames(std::span<const char16_t* const> names) {
  for (const char16_t* n : names) {
    if (n == nullptr || *n == 0) throw Exception(u"A reflected method needs a name for each parameter");
  }
}

}  // namespace rtti_detail

// ---- Questions about types.

bool IsBooleanType(PTypeInfo type) noexcept {
  return KindOf(type) == tkEnumeration && type->BaseType == TypeOf<bool>();
}

bool IsDateTimeType(PTypeInfo type) noexcept {
  return type != nullptr && (type == TypeOf<TDateTime>() || type == TypeOf<TDate>() || type == TypeOf<TTime>());
}

bool InheritsFrom(PTypeInfo classType, PTypeInfo ancestor) noexcept {
  // A class counts as its own descendant. A null on either side gives false, because the loop ends
  // before null could be compared.
  for (PTypeInfo c = classType; c != nullptr; c = c->ParentClass) {
    if (c == ancestor) return true;
  }
  return false;
}

// Returns null for an unknown name. Unlike the property and method lookups, this one is
// case-sensitive, since the map compares whole strings.
PTypeInfo FindType(std::u16string_view qualifiedName) {
  std::lock_guard lock(RegistryMutex());
  auto it = NamedTypes().find(std::u16string(qualifiedName));
  return it == NamedTypes().end() ? nullptr : it->second;
}

const TRttiProperty* FindProperty(PTypeInfo classType, std::u16string_view name) {
  // Goes from the class up to its ancestors, so a property declared again in a derived class hides
  // the inherited one.
  for (PTypeInfo c = classType; c != nullptr; c = c->ParentClass) {
    for (const TRttiProperty& p : c->Properties) {
      if (SameTextAscii(p.Name, name)) return &p;
    }
  }
  return nullptr;
}

// Lists the properties of the root ancestor first and those of the class itself last. One declared
// again in a derived class appears once for each declaration. The pointers lead into the
// descriptions and are not owned by the caller.
std::vector<const TRttiProperty*> GetProperties(PTypeInfo classType) {
  std::vector<PTypeInfo> chain;
  for (PTypeInfo c = classType; c != nullptr; c = c->ParentClass) chain.push_back(c);
  std::vector<const TRttiProperty*> result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TRttiProperty& p : (*it)->Properties) result.push_back(&p);
  }
  return result;
}

// Collects every overload, those of the class itself before the inherited ones. Hidden or
// overridden methods are not filtered out, so the caller picks by order and by parameters.
std::vector<const TRttiMethod*> GetMethods(PTypeInfo type, std::u16string_view name) {
  std::vector<const TRttiMethod*> result;
  for (PTypeInfo t = type; t != nullptr; t = t->ParentClass) {
    for (const TRttiMethod& m : t->Methods) {
      if (SameTextAscii(m.Name, name)) result.push_back(&m);
    }
  }
  return result;
}

// ---- Conversions.

size_t OrdSize(TOrdType ordType) noexcept {
  switch (ordType) {
    case otSByte:
    case otUByte:
      return 1;
    case otSWord:
    case otUWord:
      return 2;
    case otSLong:
    case otULong:
      return 4;
    default:
      return 8;
  }
}

// Widens by the signedness of the stored type: four bytes of 0xFF give -1 as otSLong but
// 4294967295 as otULong. memcpy is used because the address may be unaligned or belong to an
// object of another type.
int64_t ReadOrdinal(const void* p, TOrdType ordType) noexcept {
  switch (ordType) {
    case otSByte: { int8_t v; std::memcpy(&v, p, 1); return v; }
    case otUByte: { uint8_t v; std::memcpy(&v, p, 1); return v; }
    case otSWord: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case otUWord: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case otSLong: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case otULong: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    default: { int64_t v; std::memcpy(&v, p, 8); return v; }
  }
}

// Writes only as many bytes as the ordinal type has and does not check the range: 300 written as
// otUByte is stored as 44. A caller that needs the value to fit has to test it first.
void WriteOrdinal(void* p, TOrdType ordType, int64_t value) noexcept {
  // Little-endian: the low bytes of the value are the narrower integer.
  std::memcpy(p, &value, OrdSize(ordType));
}

std::u16string GetEnumName(PTypeInfo enumType, int64_t ordinal) {
  // Names are looked up in the base type, so a type derived from an enumeration shares the names
  // of the full one.
  if (enumType != nullptr && enumType->BaseType != nullptr) enumType = enumType->BaseType;
  if (enumType != nullptr && ordinal >= 0 && static_cast<uint64_t>(ordinal) < enumType->EnumNames.size()) {
    return enumType->EnumNames[static_cast<size_t>(ordinal)];
  }
  // An ordinal without a name, or a missing type, is shown as its number instead of failing, so
  // text can be made for any stored value.
  return IntToStr(ordinal);
}

// Returns the position of the name, ignoring ASCII case, or -1 for an unknown name or no type.
// EnumValueOf is the form that throws.
int32_t GetEnumValue(PTypeInfo enumType, std::u16string_view name) {
  if (enumType != nullptr && enumType->BaseType != nullptr) enumType = enumType->BaseType;
  if (enumType == nullptr) return -1;
  for (size_t i = 0; i < enumType->EnumNames.size(); ++i) {
    if (SameTextAscii(enumType->EnumNames[i], name)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t EnumValueOf(PTypeInfo enumType, std::u16string_view name) {
  const int32_t value = GetEnumValue(enumType, name);
  if (value < 0) InvalidElement(name);
  return value;
}

void CheckEnumOrSetValue(PTypeInfo type, int64_t value) {
  PTypeInfo enumType = KindOf(type) == tkSet ? type->CompType : type;
  // A set whose element type has no description cannot be checked, and its value is let through.
  if (enumType == nullptr) return;
  if (enumType->BaseType != nullptr) enumType = enumType->BaseType;
  const size_t members = enumType->EnumNames.size();
  // A set of three members may use bits 0 to 2, so 7 passes and 8 does not, since 8 >> 3 is 1.
  // With 64 or more members every mask fits, and the test for that comes first because shifting a
  // 64-bit value by 64 is undefined.
  const bool fits = KindOf(type) == tkSet ? members >= 64 || static_cast<uint64_t>(value) >> members == 0
                                           : value >= 0 && static_cast<uint64_t>(value) < members;
  if (!fits) InvalidElement(IntToStr(value));
}

std::u16string SetToString(PTypeInfo setType, uint64_t bits, bool brackets) {
  std::u16string text;
  if (brackets) text += u'[';
  bool first = true;
  // Goes through the bits from the lowest, so the names come out in ordinal order. With members A,
  // B and C, the bits 5 give "[A,C]", or "A,C" without brackets.
  for (unsigned i = 0; i < 64; ++i) {
    if ((bits & (uint64_t{1} << i)) == 0) continue;
    if (!first) text += u',';
    first = false;
    text += GetEnumName(setType ? setType->CompType : nullptr, i);
  }
  if (brackets) text += u']';
  return text;
}

uint64_t StringToSet(PTypeInfo setType, std::u16string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == u'[') {
    // This also rejects a lone "[", whose last character is the opening bracket itself; otherwise
    // size() - 2 below would wrap around.
    if (text.back() != u']') InvalidElement(text);
    text = Trimmed(text.substr(1, text.size() - 2));
  }
  uint64_t bits = 0;
  while (!text.empty()) {
    const size_t comma = text.find(u',');
    // When no comma is left, comma is npos and substr takes the rest of the text. An empty name
    // between two commas matches no member and raises the error.
    const std::u16string_view name = Trimmed(text.substr(0, comma));
    const int32_t ordinal = EnumValueOf(setType ? setType->CompType : nullptr, name);
    // The mask has 64 bits, and a shift by 64 or more would be undefined. A name given twice just
    // sets the same bit again.
    if (ordinal >= 64) InvalidElement(name);
    bits |= uint64_t{1} << ordinal;
    if (comma == std::u16string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return bits;
}

// Looks up a named constant of an integer type, ignoring ASCII case. value is written only when
// the name is found, so a caller may preset a default.
bool IdentToInt(PTypeInfo integerType, std::u16string_view ident, int32_t& value) {
  if (integerType == nullptr) return false;
  for (const auto& [name, number] : integerType->Idents) {
    if (SameTextAscii(name, ident)) {
      value = number;
      return true;
    }
  }
  return false;
}

// Each call makes a new type, even for a name already in use; FindType then keeps returning the
// first one. The result is distinct from base by its address, which is what ConvertTo compares.
PTypeInfo MakeIntegerType(PTypeInfo base, std::u16string name,
                          std::vector<std::pair<std::u16string, int32_t>> idents) {
  if (KindOf(base) != tkInteger) throw EInvalidCast();
  std::lock_guard lock(RegistryMutex());
  TTypeInfo& t = NewTypeLike(base, std::move(name));
  t.Idents = std::move(idents);
  // Set before the name is registered, so that FindType cannot hand out a description that is not
  // ready.
  t.Ready.store(true, std::memory_order_release);
  rtti_detail::RegisterName(&t);
  return &t;
}

// Gives an existing dynamic array type another name. The element data and the array functions are
// copied, so values of both types have the same layout.
PTypeInfo MakeDynArrayType(PTypeInfo arrayType, std::u16string name) {
  if (KindOf(arrayType) != tkDynArray) throw EInvalidCast();
  std::lock_guard lock(RegistryMutex());
  TTypeInfo& t = NewTypeLike(arrayType, std::move(name));
  t.Ready.store(true, std::memory_order_release);
  rtti_detail::RegisterName(&t);
  return &t;
}

// array points to the array variable itself, not to its elements, and must be of the type that
// arrayType describes; the function stored in the description relies on that.
void DynArraySetLength(void* array, PTypeInfo arrayType, size_t length) {
  if (KindOf(arrayType) != tkDynArray) throw EInvalidCast();
  arrayType->DynArraySetLength(array, length);
}

void rtti_detail::CheckStorage(PTypeInfo type, size_t memberSize, const std::u16string& memberName) {
  // Values are read and written with the described type at the member's address, so a type of
  // another size would reach into neighbouring members. A null type is accepted here and refused
  // when the field is used.
  if (type != nullptr && type->Size != memberSize)
    throw Exception(Format(u"The type %s given for %s is not of the member's size", type->Name, memberName));
}

void rtti_detail::CheckObjectFirst(size_t objectOffset, const std::u16string& className) {
  // Object pointers pass through void* and come back as TObject*, which works only when the
  // TObject part lies at the start of the object.
  if (objectOffset != 0)
    throw Exception(Format(u"The class %s must derive from TObject as its first base", className));
}

// ---- Handles for outside data.

namespace {

// The kind is stored with each handle and compared in Resolve, so a class handle handed in where
// an object is expected is refused rather than misread.
enum class HandleKind : uint8_t { Object, Class, Block };

struct HandleEntry {
  HandleKind kind = HandleKind::Object;
  const void* target = nullptr;
  PTypeInfo pointerType = nullptr;  // blocks: the pointer type they are lent as
};

// byHandle answers lookups, while objects and classes find the handle already given to an address.
// Numbers start at 1 and only grow, so 0 is not issued and a revoked number is not given out
// again. The mutex guards all of the fields.
struct HandleTable {
  std::mutex mutex;
  int64_t next = 1;
  std::unordered_map<int64_t, HandleEntry> byHandle;
  std::unordered_map<const void*, int64_t> objects;
  std::unordered_map<const void*, int64_t> classes;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// Enters `p` in both tables, or in neither when memory runs out: a handle
// left in the first alone would outlive its object, whose end revokes only
// what the second knows.
int64_t IssueHandle(HandleTable& t, std::unordered_map<const void*, int64_t>& index, HandleKind kind,
                    const void* p) {
  // The caller holds the table's mutex. An address already known keeps its handle, so asking twice
  // gives the same number.
  auto it = index.find(p);
  if (it != index.end()) return it->second;
  const int64_t h = t.next;
  const auto entry = t.byHandle.emplace(h, HandleEntry{kind, p}).first;
  try {
    index.emplace(p, h);
  } catch (...) {
    t.byHandle.erase(entry);
    throw;
  }
  // Raised only after both entries are in, so a failed attempt uses up no number.
  ++t.next;
  return h;
}

// Finds the entry of a handle of the given kind and copies it out, since a reference into the map
// could be invalidated once the lock is released. The lock covers the lookup only and does not
// keep the target alive; that is up to the caller.
bool Resolve(int64_t handle, HandleKind kind, HandleEntry& entry) {
  HandleTable& t = Handles();
  std::lock_guard lock(t.mutex);
  auto it = t.byHandle.find(handle);
  if (it == t.byHandle.end() || it->second.kind != kind) return false;
  entry = it->second;
  return true;
}

}  // namespace

int64_t ObjectHandle(TObject* object) {
  if (object == nullptr) throw EInvalidCast();
  HandleTable& t = Handles();
  std::lock_guard lock(t.mutex);
  // Set before the table is touched, so the flag is not false while the table knows the object. If
  // issuing fails, the flag stays set and a later revoke simply finds nothing.
  object->FHandleIssued = true;
  return IssueHandle(t, t.objects, HandleKind::Object, object);
}

int64_t ClassHandle(PTypeInfo classType) {
  if (KindOf(classType) != tkClass) throw EInvalidCast();
  HandleTable& t = Handles();
  std::lock_guard lock(t.mutex);
  // Class handles are not revoked: descriptions live as long as the program, so the address stays
  // valid and is not reused.
  return IssueHandle(t, t.classes, HandleKind::Class, classType);
}

int64_t RegisterBlock(const void* block, PTypeInfo pointerType) {
  if (block == nullptr || KindOf(pointerType) != tkPointer) throw EInvalidCast();
  HandleTable& t = Handles();
  std::lock_guard lock(t.mutex);
  // Blocks are not indexed by address, so registering the same block twice gives two handles, each
  // of which has to be unregistered on its own. The pointer type is kept to tell the receiver what
  // the block may be used as.
  const int64_t h = t.next++;
  t.byHandle.emplace(h, HandleEntry{HandleKind::Block, block, pointerType});
  return h;
}

void UnregisterBlock(int64_t handle) {
  HandleTable& t = Handles();
  std::lock_guard lock(t.mutex);
  auto it = t.byHandle.find(handle);
  // An unknown handle, or one of an object or a class, is ignored, so a wrong number cannot remove
  // somebody else's entry.
  if (it != t.byHandle.end() && it->second.kind == HandleKind::Block) t.byHandle.erase(it);
}

void RevokeObjectHandle(TObject* object) noexcept {
  HandleTable& t = Handles();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(object);
  // An object that was never given a handle is nothing to complain about. Otherwise both entries
  // must go: one left in objects would give the old handle to a new object created at the same
  // address.
  if (it == t.objects.end()) return;
  t.byHandle.erase(it->second);
  t.objects.erase(it);
}

bool ResolveObjectHandle(int64_t handle, TObject*& object) {
  HandleEntry entry;
  if (!Resolve(handle, HandleKind::Object, entry)) return false;
  // The entry was made from a TObject*, so casting back from void* yields the same pointer. The
  // const was added only for storage in the table.
  object = static_cast<TObject*>(const_cast<void*>(entry.target));
  return true;
}

bool ResolveClassHandle(int64_t handle, PTypeInfo& classType) {
  HandleEntry entry;
  if (!Resolve(handle, HandleKind::Class, entry)) return false;
  classType = static_cast<PTypeInfo>(entry.target);
  return true;
}

bool ResolveBlockHandle(int64_t handle, void*& block, PTypeInfo& pointerType) {
  HandleEntry entry;
  if (!Resolve(handle, HandleKind::Block, entry)) return false;
  block = const_cast<void*>(entry.target);
  pointerType = entry.pointerType;
  return true;
}

// ---- Fields, properties and methods.

TValue TRttiField::GetValue(const void* record) const {
  if (FieldType == nullptr) throw EInvalidCast();
  // The result is a copy, so changing it does not change the record; SetValue writes back.
  return TValue::Make(static_cast<const unsigned char*>(record) + Offset, FieldType);
}

void TRttiField::SetValue(void* record, const TValue& value) const {
  // The member must already be a constructed object, since ConvertTo assigns to it. A field
  // without a described type ends in the EInvalidCast of ConvertTo.
  value.ConvertTo(FieldType, static_cast<unsigned char*>(record) + Offset);
}

TValue TRttiProperty::GetValue(const TObject* instance) const {
  // A property without a getter cannot be read, and one without a setter cannot be written; both
  // raise EInvalidCast.
  if (!Getter) throw EInvalidCast();
  return Getter(instance);
}

void TRttiProperty::SetValue(TObject* instance, const TValue& value) const {
  if (!Setter) throw EInvalidCast();
  Setter(instance, value);
}

TValue TRttiMethod::Invoke(const TValue& instance, std::span<const TValue> args) const {
  // Invoker takes the arguments by position, so the count has to match exactly; there are no
  // default arguments.
  if (args.size() != Parameters.size()) throw EInvocationError();
  void* self = nullptr;
  if (!IsStatic) {
    if (instance.Kind() == tkClass) self = instance.AsObject();
    else if (instance.Kind() == tkRecord) self = const_cast<void*>(instance.GetReferenceToRawData());
    // Reached with null for a nil object as well as for an instance that is neither a class nor a
    // record. A static method skips this and gets a null self.
    if (self == nullptr) throw EInvocationError(u"A method was invoked without an instance");
  }
  return Invoker(self, args);
}

// ---- Values.

TValue TValue::Make(const void* data, PTypeInfo type) {
  // Puts a copy of data into storage of its own, or the type's default value when data is null.
  // Without a type the result is the empty value.
  TValue v;
  if (type == nullptr) return v;
  void* storage = ::operator new(type->Size);
  try {
    if (data != nullptr) type->CopyConstruct(storage, data);
    else type->Construct(storage);
  } catch (...) {
    ::operator delete(storage);
    throw;
  }
  v.FType = type;
  // The deleter captures the description, which is fine because descriptions are not destroyed.
  // Copies of the shared pointer share one object, and the last to go destroys it and frees the
  // storage.
  v.FData = std::shared_ptr<void>(storage, [type](void* p) {
    type->Destroy(p);
    ::operator delete(p);
  });
  return v;
}

TValue TValue::FromInt32(int32_t v) { return From(v); }
TValue TValue::FromInt64(int64_t v) { return From(v); }
TValue TValue::FromExtended(Extended v) { return From(v); }
TValue TValue::FromDateTime(TDateTime v) { return From(v); }
TValue TValue::FromBoolean(bool v) { return From(v); }
TValue TValue::FromString(std::u16string v) { return From(v); }
TValue TValue::FromAnsiString(std::string v) { return From(v); }
TValue TValue::FromAnsiChar(char v) { return From(v); }
TValue TValue::FromPointer(void* p) { return From(p); }

TValue TValue::FromPointer(void* p, PTypeInfo pointerType) {
  if (KindOf(pointerType) != tkPointer) throw EInvalidCast();
  // Made with a default pointer first and then overwritten. The storage is new and not yet shared,
  // so no other value sees the change.
  TValue v = Make(nullptr, pointerType);
  std::memcpy(v.FData.get(), &p, sizeof p);  // every data pointer has the storage of a void*
  return v;
}

TValue TValue::FromObject(TObject* object) {
  // The value takes the object's actual class as its type, not the static one, and a nil object is
  // typed as TObject. Only the pointer is stored.
  return Make(&object, object != nullptr ? object->ClassInfo() : TypeOf<TObject>());
}

TValue TValue::FromClass(PTypeInfo classType) { return From(TClassRef{classType}); }

TValue TValue::FromArray(std::vector<TValue> values) { return From(values); }

const void* TValue::Data() const {
  if (FType == nullptr) throw EInvalidCast();
  return FData.get();
}

// True for no value at all and for a nil object, pointer, procedure or class reference. An empty
// string or an array without elements is still a value, so it gives false.
bool TValue::IsEmpty() const {
  switch (Kind()) {
    case tkUnknown:
      return true;
    case tkClass:
    case tkPointer:
    case tkProcedure:
      return *static_cast<void* const*>(FData.get()) == nullptr;
    case tkClassRef:
      return static_cast<const TClassRef*>(FData.get())->Class == nullptr;
    default:
      return false;
  }
}

int64_t TValue::AsOrdinal() const {
  const TTypeKind k = Kind();
  // A 64-bit integer is read whole without looking at OrdType; the other ordinal kinds need
  // OrdType for their width and sign.
  if (k == tkInt64) return ReadOrdinal(Data(), otUQWord);
  if (IsOrdinalKind(k)) return ReadOrdinal(Data(), FType->OrdType);
  if (k == tkVariant) return VarToInt64(*static_cast<const Variant*>(Data()));
  throw EInvalidCast();
}

// Accepts floats, integers and variants. Booleans, enumerations and characters are refused,
// although AsOrdinal would read them.
Extended TValue::AsExtended() const {
  switch (Kind()) {
    case tkFloat:
      switch (FType->FloatType) {
        case ftSingle: return *static_cast<const float*>(Data());
        case ftDouble: return *static_cast<const double*>(Data());
        case ftExtended: return *static_cast<const Extended*>(Data());
        // A value of this float type is stored as a 64-bit integer, so its bytes must not be read
        // as a floating-point number.
        case ftComp: return static_cast<Extended>(ReadOrdinal(Data(), otUQWord));
        case ftCurr: return static_cast<const Currency*>(Data())->ToExtended();
      }
      break;
    case tkVariant:
      return VarToExtended(*static_cast<const Variant*>(Data()));
    case tkInteger:
    case tkInt64:
      return static_cast<Extended>(AsOrdinal());
    default:
      break;
  }
  throw EInvalidCast();
}

// Stricter than ConvertTo: an integer is refused here, while converting one to a Boolean takes
// anything but zero as true.
bool TValue::AsBoolean() const {
  if (IsBooleanType(FType)) return AsOrdinal() != 0;
  if (Kind() == tkVariant) return VarToBoolean(*static_cast<const Variant*>(Data()));
  throw EInvalidCast();
}

std::u16string TValue::AsString() const {
  switch (Kind()) {
    case tkUString:
    case tkWString:
      return *static_cast<const std::u16string*>(Data());
    case tkLString:
      return AnsiToUnicode(*static_cast<const std::string*>(Data()));
    case tkString: {
      const auto* bytes = static_cast<const unsigned char*>(Data());
      // The first byte holds the length and the characters follow it, so no terminator is looked
      // for.
      return AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(bytes + 1), bytes[0]));
    }
    case tkChar:
      // A single byte goes through the same code page conversion as a longer string, so a
      // character above 127 becomes the right UTF-16 unit.
      return AnsiToUnicode(std::string_view(static_cast<const char*>(Data()), 1));
    case tkWChar:
      return std::u16string(1, *static_cast<const char16_t*>(Data()));
    case tkVariant:
      return VarToStr(*static_cast<const Variant*>(Data()));
    default:
      throw EInvalidCast();
  }
}

TObject* TValue::AsObject() const {
  // The empty value counts as nil, while a value of another kind is an error.
  if (FType == nullptr) return nullptr;
  if (Kind() != tkClass) throw EInvalidCast();
  return *static_cast<TObject* const*>(Data());
}

PTypeInfo TValue::AsClass() const {
  if (FType == nullptr) return nullptr;
  if (Kind() != tkClassRef) throw EInvalidCast();
  return static_cast<const TClassRef*>(Data())->Class;
}

Variant TValue::AsVariant() const {
  switch (Kind()) {
    case tkUnknown:
      return Variant();
    case tkVariant:
      return *static_cast<const Variant*>(Data());
    case tkEnumeration:
      // Tested first because a Boolean is an enumeration too, and would otherwise become 0 or 1 as
      // an integer.
      if (IsBooleanType(FType)) return Variant(AsBoolean());
      return Variant(static_cast<int32_t>(AsOrdinal()));
    case tkInteger:
      return Variant(static_cast<int32_t>(AsOrdinal()));
    case tkInt64:
      return Variant(AsOrdinal());
    case tkFloat:
      // Dates and currency are floats by kind, so they are picked out before the general case.
      // Otherwise the variant would hold a plain number and lose the fact that it was a date or an
      // amount.
      if (IsDateTimeType(FType)) return Variant(TDateTime(static_cast<double>(AsExtended())));
      if (FType->FloatType == ftCurr) return Variant(*static_cast<const Currency*>(Data()));
      return Variant(AsExtended());
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
    case tkChar:
    case tkWChar:
      return Variant(AsString());
    default:
      throw EInvalidCast();
  }
}

std::u16string TValue::ToString() const {
  switch (Kind()) {
    case tkUnknown:
      return u"(empty)";
    case tkInteger:
    case tkInt64:
      return IntToStr(AsOrdinal());
    case tkEnumeration:
      return GetEnumName(FType, AsOrdinal());
    case tkSet:
      return SetToString(FType, static_cast<uint64_t>(AsOrdinal()));
    case tkFloat:
      return FloatToStr(AsExtended());
    case tkVariant:
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
    case tkChar:
    case tkWChar:
      return AsString();
    case tkRecord:
      if (FType == TypeOf<TGUID>()) return GUIDToString(*static_cast<const TGUID*>(Data()));
      break;
    case tkClass:
      // Uses the class name of the object itself, which may differ from the name of the value's
      // type.
      if (TObject* o = AsObject()) return u"(" + o->ClassName() + u")";
      return u"(nil)";
    default:
      break;
  }
  // Kinds without a text form of their own, such as arrays and pointers, show the name of their
  // type in parentheses.
  return u"(" + FType->Name + u")";
}

// A static array takes its length from the type, a dynamic one from the value.
size_t TValue::GetArrayLength() const {
  switch (Kind()) {
    case tkArray:
      return FType->ElementCount;
    case tkDynArray:
      return FType->DynArrayLength(Data());
    default:
      throw EInvalidCast();
  }
}

TValue TValue::GetArrayElement(size_t index) const {
  // GetArrayLength also rejects values that are no arrays, so from here on the kind is one of the
  // two.
  if (index >= GetArrayLength()) throw EArgumentOutOfRangeException();
  const unsigned char* base =
      Kind() == tkArray ? static_cast<const unsigned char*>(Data())
                        : static_cast<const unsigned char*>(FType->DynArrayData(const_cast<void*>(Data())));
  // The step is the element size in bytes: index 2 with four-byte elements lies at offset 8.
  const void* element = base + index * FType->ElementSize;
  if (FType->ElementType == nullptr) throw EInvalidCast();
  // An element that is itself a TValue is returned directly; Make would wrap it in a second value
  // of type TValue.
  if (FType->ElementType == TypeOf<TValue>()) return *static_cast<const TValue*>(element);
  return Make(element, FType->ElementType);
}

// dest must hold a live object of the given type, because the result is assigned to it rather than
// constructed. Each case either stores and returns, or breaks out to the EInvalidCast at the end
// when the source kind does not fit.
void TValue::ConvertTo(PTypeInfo type, void* dest) const {
  if (type == nullptr) throw EInvalidCast();
  if (FType == type) {
    type->CopyAssign(dest, FData.get());
    return;
  }
  if (FType == nullptr) {
    // The empty value stores the type's empty value.
    const TValue empty = Make(nullptr, type);
    type->CopyAssign(dest, empty.FData.get());
    return;
  }
  const TTypeKind source = Kind();
  switch (type->Kind) {
    case tkEnumeration:
      if (IsBooleanType(type)) {
        // A variant is turned into a truth value by its own rules, while the ordinals below are
        // only compared with zero.
        if (source == tkVariant) {
          WriteOrdinal(dest, type->OrdType, AsBoolean() ? 1 : 0);
          return;
        }
        if (!IsOrdinalKind(source)) break;
        WriteOrdinal(dest, type->OrdType, AsOrdinal() != 0 ? 1 : 0);
        return;
      }
      [[fallthrough]];
    case tkInteger:
    case tkSet: {
      if (!IsOrdinalKind(source) && source != tkVariant) break;
      const int64_t ordinal = AsOrdinal();
      // A value without a member, or a set bit beyond the last one, is refused before anything is
      // written. Other enumerations arrive here through the fallthrough above; an integer target
      // skips the check.
      if (type->Kind != tkInteger) CheckEnumOrSetValue(type, ordinal);
      WriteOrdinal(dest, type->OrdType, ordinal);
      return;
    }
    case tkInt64:
      if (!IsOrdinalKind(source) && source != tkVariant) break;
      WriteOrdinal(dest, otUQWord, AsOrdinal());
      return;
    case tkChar:
    case tkWChar: {
      int64_t code;
      // A number is taken as the character code itself. Characters are left to the text branch,
      // because the same character can have different codes as an ANSI byte and as a UTF-16 unit.
      if (IsOrdinalKind(source) && source != tkChar && source != tkWChar) {
        code = AsOrdinal();
      } else if (IsTextKind(source) || source == tkVariant) {
        const std::u16string text = AsString();
        if (type->Kind == tkChar) {
          const std::string bytes = UnicodeToAnsi(text);
          // Exactly one byte must come out: empty text, several characters, or one that takes more
          // than one byte in the code page ends in EInvalidCast.
          if (bytes.size() != 1) break;
          code = static_cast<unsigned char>(bytes[0]);
        } else {
          // Counts UTF-16 units, so a character made of a surrogate pair does not fit and is
          // refused.
          if (text.size() != 1) break;
          code = text[0];
        }
      } else {
        break;
      }
      WriteOrdinal(dest, type->OrdType, code);
      return;
    }
    case tkFloat: {
      // Booleans, enumerations and characters do not turn into numbers here, in line with
      // AsExtended.
      if (source != tkFloat && source != tkInteger && source != tkInt64 && source != tkVariant) break;
      const Extended x = AsExtended();
      switch (type->FloatType) {
        // The narrower floats raise EOverflow for a finite value beyond their range. The two types
        // stored as 64-bit integers round instead, and raise EInvalidOp for what does not fit.
        case ftSingle: *static_cast<float*>(dest) = NarrowFloat<float>(x); return;
        case ftDouble: *static_cast<double*>(dest) = NarrowFloat<double>(x); return;
        case ftExtended: *static_cast<Extended*>(dest) = x; return;
        case ftComp: WriteOrdinal(dest, otUQWord, RoundToInt64(x)); return;
        case ftCurr: static_cast<Currency*>(dest)->Scaled = ScaleToCurrency(x); return;
      }
      break;
    }
    case tkUString:
    case tkWString:
      if (!IsTextKind(source) && source != tkVariant) break;
      *static_cast<std::u16string*>(dest) = AsString();
      return;
    case tkLString:
      if (!IsTextKind(source) && source != tkVariant) break;
      *static_cast<std::string*>(dest) = UnicodeToAnsi(AsString());
      return;
    case tkString: {
      if (!IsTextKind(source) && source != tkVariant) break;
      const std::string bytes = UnicodeToAnsi(AsString());
      auto* out = static_cast<unsigned char*>(dest);
      // Text longer than the type allows is cut, not refused: 12 bytes into a type with MaxLength
      // 10 store a length of 10 and the first ten bytes. Bytes after the stored length keep their
      // old content.
      out[0] = static_cast<unsigned char>(bytes.size() < type->MaxLength ? bytes.size() : type->MaxLength);
      std::memcpy(out + 1, bytes.data(), out[0]);
      return;
    }
    case tkVariant:
      *static_cast<Variant*>(dest) = AsVariant();
      return;
    case tkClass: {
      if (source != tkClass) break;
      TObject* object = AsObject();
      // The test uses the object's actual class, so a value converts to any ancestor of it, and to
      // a descendant of the value's declared type when the object really is one. A nil object fits
      // every class.
      if (object != nullptr && !object->InheritsFrom(type)) break;
      *static_cast<TObject**>(dest) = object;
      return;
    }
    case tkClassRef:
      if (source != tkClassRef) break;
      type->CopyAssign(dest, FData.get());
      return;
    case tkPointer:
      if (source != tkPointer || !PointerPassesAs(FType, type)) break;
      std::memcpy(dest, FData.get(), sizeof(void*));  // every data pointer has the storage of a void*
      return;
    default:
      break;
  }
  throw EInvalidCast();
}

}  // namespace platform
