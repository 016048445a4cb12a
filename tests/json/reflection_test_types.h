// Records, enumerations and classes that the reflection tests map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes.h"
#include "platform/guid.h"
#include "platform/rtti.h"
#include "platform/variant.h"

namespace reflection_test {

// Sample types with fixed, predictable behaviour, followed by the blocks that tie names to them.
// Records expose their fields directly, while classes expose getter and setter pairs plus a set of
// small methods whose results are easy to foresee. The PLATFORM_RTTI blocks at the end pass member
// pointers with their names to the registration objects r and c, so a new member needs a line
// there as well as its declaration. TNoType has no such block, and TWithUnknown holds one as a
// field. The blocks stand outside the namespace, which is why they spell type names in full or
// bring them in with using.
enum TShape : uint8_t { shCircle, shSquare, shTriangle };
using TShapes = platform::TSet<TShape>;

struct TPlain {
  int32_t N = 0;
  std::u16string S;
  bool L = false;
  TShape E = shCircle;
};

struct TNested {
  int32_t A = 0;
};

// Deliberately has no PLATFORM_RTTI_RECORD block below; adding one would change what TWithUnknown
// stands for.
struct TNoType {
  int32_t X = 0;
};

// One field for each kind of value, so a single record covers integers, characters, strings, sets,
// nested records, arrays and pointers.
struct TWide {
  int64_t Big = 0;
  uint16_t Small = 0;
  char C = 0;
  char16_t W = 0;
  std::string Ansi;
  platform::TShortString<4> Short;
  TShapes Set;
  platform::TDateTime When;
  double Real = 0;
  platform::Currency Money;
  platform::Variant Any;
  platform::TGUID Id;
  TNested Inner;
  // The braces zero both elements; without them a default-initialized record would hold
  // indeterminate numbers here.
  std::array<int32_t, 2> Pair{};
  std::vector<double> List;
  // The record has no destructor, so whoever sets these pointers stays responsible for what they
  // point to.
  platform::TStringList* Lines = nullptr;
  platform::TObject* Nothing = nullptr;
  void* Raw = nullptr;
};

struct TWithUnknown {
  // Starts at 1 rather than 0, so an untouched default can be told from a zeroed field.
  int32_t Before = 1;
  TNoType Opaque;
};

class TItem : public platform::TCollectionItem {
 public:
  PLATFORM_CLASS_INFO
  std::u16string Title() const { return FTitle; }
  void SetTitle(const std::u16string& v) { FTitle = v; }

 private:
  std::u16string FTitle;
};

class TPerson : public platform::TObject {
 public:
  PLATFORM_CLASS_INFO
  TPerson();
  int32_t Age() const { return FAge; }
  void SetAge(int32_t v) { FAge = v; }
  std::u16string Name() const { return FName; }
  void SetName(const std::u16string& v) { FName = v; }
  std::u16string Id() const { return u"fixed"; }  // read-only
  TShape Shape() const { return FShape; }
  void SetShape(TShape v) { FShape = v; }
  TShapes Shapes() const { return FShapes; }
  void SetShapes(TShapes v) { FShapes = v; }
  bool Active() const { return FActive; }
  void SetActive(bool v) { FActive = v; }
  platform::TDateTime Born() const { return FBorn; }
  void SetBorn(platform::TDateTime v) { FBorn = v; }
  int64_t Big() const { return FBig; }
  void SetBig(int64_t v) { FBig = v; }
  int32_t Color() const { return FColor; }
  void SetColor(int32_t v) { FColor = v; }
  // The list is a member of the person, and the getter hands out its address with const cast away.
  // Callers change it in place and must not delete it; the setter ignores its argument, so
  // assigning a list leaves the contents as they were.
  platform::TStringList* Notes() const { return const_cast<platform::TStringList*>(&FNotes); }
  void SetNotes(platform::TStringList*) {}
  platform::TCollection* Items() const { return const_cast<platform::TCollection*>(&FItems); }
  void SetItems(platform::TCollection*) {}
  // A plain pointer to another person, null by default; it may form a cycle, even to the person
  // itself.
  TPerson* Friend() const { return FFriend; }
  void SetFriend(TPerson* v) { FFriend = v; }
  // No handler is kept: the getter returns an empty event even after a set.
  platform::TEvent<void()> OnChange() const { return {}; }
  void SetOnChange(platform::TEvent<void()>) {}

  int32_t Add(int32_t A, int32_t B) { return A + B; }
  platform::Extended Scale(platform::Extended Factor) const { return Factor * 2; }
  std::u16string Describe(const std::u16string& Text, char C, char16_t W) const {
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // U+00E9, not U+FFE9.
    return Text + std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(C))) + W;
  }
  std::u16string NameOf(platform::TObject* Target) const { return Target ? Target->ClassName() : u"nil"; }
  std::u16string ClassNameOf(platform::TClassRef Class) const { return Class.Class ? Class.Class->Name : u"nil"; }
  // Reads the block as an int32_t and gives -1 for null, so a stored -1 looks the same as no
  // block.
  int32_t Peek(void* Block) const { return Block ? *static_cast<int32_t*>(Block) : -1; }
  int32_t PeekByte(const uint8_t* Byte) const { return *Byte; }
  // The result leaves only through the pointer, which must refer to a writable double.
  void Store(double* Target) const { *Target = 2.5; }
  std::u16string Join(const std::string& Ansi, const std::u16string& Wide) const {
    return std::u16string(Ansi.begin(), Ansi.end()) + Wide;
  }
  static int32_t Twice(int32_t N) { return 2 * N; }
  // Takes and returns nothing; its effect shows only in Touched(), which is not registered and has
  // to be called directly.
  void Touch() { ++FTouched; }
  int32_t Touched() const { return FTouched; }

 private:
  int32_t FAge = 0;
  std::u16string FName;
  TShape FShape = shCircle;
  TShapes FShapes;
  bool FActive = false;
  platform::TDateTime FBorn;
  int64_t FBig = 0;
  int32_t FColor = 0;
  platform::TStringList FNotes;
  platform::TCollection FItems;
  TPerson* FFriend = nullptr;
  int32_t FTouched = 0;
};

// A class with a published record property, which the mapping refuses.
class TWithRecord : public platform::TObject {
 public:
  PLATFORM_CLASS_INFO
  int32_t First() const { return 1; }
  void SetFirst(int32_t) {}
  TNested Inner() const { return FInner; }
  void SetInner(const TNested& v) { FInner = v; }

 private:
  TNested FInner;
};

// A class with a variant property.
class TBag : public platform::TObject {
 public:
  PLATFORM_CLASS_INFO
  platform::Variant Any() const { return FAny; }
  void SetAny(const platform::Variant& v) { FAny = v; }

 private:
  platform::Variant FAny;
};

// The function-local static is built on the first call, and later calls return the same pointer.
// It is an integer type over int32_t with one named value, clRed for 255.
inline platform::PTypeInfo ColorType() {
  static platform::PTypeInfo type =
      platform::MakeIntegerType(platform::TypeOf<int32_t>(), u"TReflectionColor", {{u"clRed", 255}});
  return type;
}

}  // namespace reflection_test

// Names follow the order of the enumerators: 0 is shCircle, 1 is shSquare, 2 is shTriangle. A new
// enumerator needs its name at the same position.
PLATFORM_RTTI_ENUM(reflection_test::TShape, u"shCircle", u"shSquare", u"shTriangle");
PLATFORM_RTTI_RECORD(reflection_test::TPlain) {
  using reflection_test::TPlain;
  r.Field(u"N", &TPlain::N).Field(u"S", &TPlain::S).Field(u"L", &TPlain::L).Field(u"E", &TPlain::E);
}
PLATFORM_RTTI_RECORD(reflection_test::TNested) { r.Field(u"A", &reflection_test::TNested::A); }
PLATFORM_RTTI_RECORD(reflection_test::TWide) {
  using reflection_test::TWide;
  r.Field(u"Big", &TWide::Big)
      .Field(u"Small", &TWide::Small)
      .Field(u"C", &TWide::C)
      .Field(u"W", &TWide::W)
      .Field(u"Ansi", &TWide::Ansi)
      .Field(u"Short", &TWide::Short)
      .Field(u"Set", &TWide::Set)
      .Field(u"When", &TWide::When)
      .Field(u"Real", &TWide::Real)
      .Field(u"Money", &TWide::Money)
      .Field(u"Any", &TWide::Any)
      .Field(u"Id", &TWide::Id)
      .Field(u"Inner", &TWide::Inner)
      .Field(u"Pair", &TWide::Pair)
      .Field(u"List", &TWide::List)
      .Field(u"Lines", &TWide::Lines)
      .Field(u"Nothing", &TWide::Nothing)
      .Field(u"Raw", &TWide::Raw);
}
PLATFORM_RTTI_RECORD(reflection_test::TWithUnknown) {
  // Opaque is the field whose type has no mapping; Before gives the record an ordinary field ahead
  // of it.
  r.Field(u"Before", &reflection_test::TWithUnknown::Before).Field(u"Opaque", &reflection_test::TWithUnknown::Opaque);
}
PLATFORM_RTTI_CLASS(reflection_test::TItem, platform::TCollectionItem) {
  c.Property(u"Title", &reflection_test::TItem::Title, &reflection_test::TItem::SetTitle);
}
PLATFORM_RTTI_CLASS(reflection_test::TPerson, platform::TObject) {
  using reflection_test::TPerson;
  // Id passes a getter alone, which makes it read-only. Color passes ColorType() as well, since
  // its int32_t getter alone would not set it apart from Age.
  c.Property(u"Age", &TPerson::Age, &TPerson::SetAge)
      .Property(u"Name", &TPerson::Name, &TPerson::SetName)
      .Property(u"Id", &TPerson::Id)
      .Property(u"Shape", &TPerson::Shape, &TPerson::SetShape)
      .Property(u"Shapes", &TPerson::Shapes, &TPerson::SetShapes)
      .Property(u"Active", &TPerson::Active, &TPerson::SetActive)
      .Property(u"Born", &TPerson::Born, &TPerson::SetBorn)
      .Property(u"Big", &TPerson::Big, &TPerson::SetBig)
      .Property(u"Color", &TPerson::Color, &TPerson::SetColor, reflection_test::ColorType())
      .Property(u"Notes", &TPerson::Notes, &TPerson::SetNotes)
      .Property(u"Items", &TPerson::Items, &TPerson::SetItems)
      .Property(u"Friend", &TPerson::Friend, &TPerson::SetFriend)
      .Property(u"OnChange", &TPerson::OnChange, &TPerson::SetOnChange);
  // Parameter names are listed in the order of the C++ parameters, one for each, because a member
  // pointer carries types but no names.
  c.Method(u"Add", &TPerson::Add, {u"A", u"B"});
  c.Method(u"Scale", &TPerson::Scale, {u"Factor"});
  c.Method(u"Describe", &TPerson::Describe, {u"Text", u"C", u"W"});
  c.Method(u"NameOf", &TPerson::NameOf, {u"Target"});
  c.Method(u"ClassNameOf", &TPerson::ClassNameOf, {u"Class"});
  c.Method(u"Peek", &TPerson::Peek, {u"Block"});
  c.Method(u"PeekByte", &TPerson::PeekByte, {u"Byte"});
  c.Method(u"Store", &TPerson::Store, {u"Target"});
  c.Method(u"Join", &TPerson::Join, {u"Ansi", u"Wide"});
  // Twice is static, so this is an ordinary function pointer and the call needs no person.
  c.Method(u"Twice", &TPerson::Twice, {u"N"});
  c.Method(u"Touch", &TPerson::Touch, {});
}
// Gives the collection TItem as its item type. The definition sits below TItem's mapping, which
// TypeOf asks for, and inline lets several sources include the header.
inline reflection_test::TPerson::TPerson() : FItems(platform::TypeOf<TItem>()) {}

PLATFORM_RTTI_CLASS(reflection_test::TWithRecord, platform::TObject) {
  using reflection_test::TWithRecord;
  // First is a plain integer property ahead of the record one; it reads as 1 whatever was set.
  c.Property(u"First", &TWithRecord::First, &TWithRecord::SetFirst)
      .Property(u"Inner", &TWithRecord::Inner, &TWithRecord::SetInner);
}
PLATFORM_RTTI_CLASS(reflection_test::TBag, platform::TObject) {
  c.Property(u"Any", &reflection_test::TBag::Any, &reflection_test::TBag::SetAny);
}
