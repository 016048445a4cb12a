// Documents written into records, objects and arrays, and methods invoked by
// name, from any JSON text: every failure is a platform exception, nothing is
// written outside its target, and a written record maps back to a document.
#include <array>
#include <vector>

#include "json/vozaz.h"
#include "support/json_input.h"

namespace reflection_fuzz {

enum TMode : uint8_t { mdOff, mdOn, mdAuto };

// Used three ways below: as a field of TTarget, as the element of its List and as the value of
// TOwner's Inner property, so one record is written in place, inside a growing array and through a
// setter.
struct TInner {
  int16_t Small = 0;
  std::array<char, 3> Chars{};
};

// The kinds of field differ on purpose. Chars in TInner, Short and Fixed have a hard capacity of
// 3, 3 and 4, so a longer value in the document puts their bounds to the test, while Text, List
// and Grid can grow.
struct TTarget {
  int8_t Tiny = 0;
  uint32_t Count = 0;
  int64_t Big = 0;
  char Ansi = 0;
  char16_t Wide = 0;
  std::u16string Text;
  std::string Bytes;
  platform::TShortString<3> Short;
  TMode Mode = mdOff;
  platform::TSet<TMode> Modes;
  bool Flag = false;
  platform::TDateTime When;
  float Single = 0;
  platform::Currency Money;
  platform::Variant Any;
  platform::TGUID Id;
  TInner Inner;
  std::array<uint8_t, 4> Fixed{};
  std::vector<TInner> List;
  std::vector<std::vector<int32_t>> Grid;
  // Borrowed, not owned: the caller points it at a list that must outlive the record.
  platform::TStringList* Lines = nullptr;
};

class TItem : public platform::TCollectionItem {
 public:
  PLATFORM_CLASS_INFO
  TMode Mode() const { return FMode; }
  void SetMode(TMode v) { FMode = v; }

 private:
  TMode FMode = mdOff;
};

// The getters of Name, Inner and Numbers return copies, so changing what they return does not
// touch the object; a new value has to come in through the setter. Items and Next hand out
// pointers to live objects instead.
class TOwner : public platform::TObject {
 public:
  PLATFORM_CLASS_INFO
  TOwner();
  std::u16string Name() const { return FName; }
  void SetName(const std::u16string& v) { FName = v; }
  TInner Inner() const { return FInner; }
  void SetInner(const TInner& v) { FInner = v; }
  std::vector<int32_t> Numbers() const { return FNumbers; }
  void SetNumbers(const std::vector<int32_t>& v) { FNumbers = v; }
  platform::TCollection* Items() const { return const_cast<platform::TCollection*>(&FItems); }
  // Ignores its argument because the collection is a member and cannot be swapped; its content
  // changes only through the pointer that Items returns.
  void SetItems(platform::TCollection*) {}
  TOwner* Next() const { return FNext; }
  void SetNext(TOwner* v) { FNext = v; }
  int32_t Sum(int32_t A, int32_t B) const { return A + B; }
  // The result shows which arguments arrived non-null: a null Target, a set Block, a null Class
  // and C = 'x' give "bx". Target is dereferenced only when it is not null.
  std::u16string Pick(platform::TObject* Target, void* Block, platform::TClassRef Class, char16_t C) const {
    return (Target ? Target->ClassName() : u"") + (Block ? u"b" : u"") + (Class.Class ? u"c" : u"") + C;
  }

 private:
  std::u16string FName;
  TInner FInner;
  std::vector<int32_t> FNumbers;
  platform::TCollection FItems;
  TOwner* FNext = nullptr;
};

}  // namespace reflection_fuzz

using namespace reflection_fuzz;

// The names stand in the order of the enumerators, so mdOff goes with 0 and mdAuto with 2.
PLATFORM_RTTI_ENUM(reflection_fuzz::TMode, u"mdOff", u"mdOn", u"mdAuto");
PLATFORM_RTTI_RECORD(reflection_fuzz::TInner) { r.Field(u"Small", &TInner::Small).Field(u"Chars", &TInner::Chars); }
PLATFORM_RTTI_RECORD(reflection_fuzz::TTarget) {
  r.Field(u"Tiny", &TTarget::Tiny)
      .Field(u"Count", &TTarget::Count)
      .Field(u"Big", &TTarget::Big)
      .Field(u"Ansi", &TTarget::Ansi)
      .Field(u"Wide", &TTarget::Wide)
      .Field(u"Text", &TTarget::Text)
      .Field(u"Bytes", &TTarget::Bytes)
      .Field(u"Short", &TTarget::Short)
      .Field(u"Mode", &TTarget::Mode)
      .Field(u"Modes", &TTarget::Modes)
      .Field(u"Flag", &TTarget::Flag)
      .Field(u"When", &TTarget::When)
      .Field(u"Single", &TTarget::Single)
      .Field(u"Money", &TTarget::Money)
      .Field(u"Any", &TTarget::Any)
      .Field(u"Id", &TTarget::Id)
      .Field(u"Inner", &TTarget::Inner)
      .Field(u"Fixed", &TTarget::Fixed)
      .Field(u"List", &TTarget::List)
      .Field(u"Grid", &TTarget::Grid)
      .Field(u"Lines", &TTarget::Lines);
}
PLATFORM_RTTI_CLASS(reflection_fuzz::TItem, platform::TCollectionItem) {
  c.Property(u"Mode", &TItem::Mode, &TItem::SetMode);
}
PLATFORM_RTTI_CLASS(reflection_fuzz::TOwner, platform::TObject) {
  c.Property(u"Name", &TOwner::Name, &TOwner::SetName)
      .Property(u"Inner", &TOwner::Inner, &TOwner::SetInner)
      .Property(u"Numbers", &TOwner::Numbers, &TOwner::SetNumbers)
      .Property(u"Items", &TOwner::Items, &TOwner::SetItems)
      .Property(u"Next", &TOwner::Next, &TOwner::SetNext);
  // The parameter names follow the order of the C++ parameters, here and for Pick.
  c.Method(u"Sum", &TOwner::Sum, {u"A", u"B"});
  c.Method(u"Pick", &TOwner::Pick, {u"Target", u"Block", u"Class", u"C"});
}

// Defined after the registration of TItem, whose type it asks for to set the item class of the
// collection.
reflection_fuzz::TOwner::TOwner() : FItems(platform::TypeOf<TItem>()) {}

namespace {

// Runs one write; errors of the mapping are expected, anything else is a fault.
template <class F>
void Attempt(F&& write) {
  // Nothing is rolled back on a failure, so a target may stay partly written and is still used by
  // the steps that follow.
  try {
    write();
  } catch (const platform::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const JsonFuzzInput input(data, size);
  vozaz::TQJson doc;
  if (!doc.TryParse(input.text.c_str(), -1)) return 0;
  // Bits 2 to 4 give a style from 0 to 7, and bit 5 turns ordinals off. Mode 0x2C gives style 3
  // and enums not as ordinals. Both settings are globals, so they are set again for each document
  // that parses.
  vozaz::IntegerDateTimeStyle = input.mode >> 2 & 7;
  vozaz::EnumsAsOrdinals = (input.mode & 32) == 0;

  platform::TStringList lines;
  TTarget target;
  target.Lines = &lines;
  Attempt([&] { doc.ToRtti(&target, platform::TypeOf<TTarget>(), true); });
  // Runs even when the write above was cut short, so mapping back must also cope with a
  // half-filled record.
  Attempt([&] {
    vozaz::TQJson back;
    back.FromRtti(&target, platform::TypeOf<TTarget>());
  });

  TOwner owner, next;
  // The chain ends after one link, as next has a null Next of its own; a document nested deeper
  // meets that null pointer.
  owner.SetNext(&next);
  Attempt([&] { doc.ToRtti(&owner, platform::TypeOf<TOwner>(), (input.mode & 64) != 0); });
  std::vector<TInner> list;
  Attempt([&] { doc.ToRtti(&list, platform::TypeOf<std::vector<TInner>>()); });
  std::array<int16_t, 3> fixed{};
  Attempt([&] { doc.ToRtti(&fixed, platform::TypeOf<std::array<int16_t, 3>>()); });

  // Every child names a method; objects, classes and blocks may come only as handles.
  platform::TStringList other;
  // Creates one object handle and one class handle before the calls, and the check below makes
  // sure the two differ.
  const int64_t handles[] = {platform::ObjectHandle(&other), platform::ClassHandle(platform::TypeOf<TItem>())};
  FUZZ_CHECK(handles[0] != handles[1]);
  for (vozaz::TQJson* call : doc) {
    // Each call has its own Attempt, so one that raises does not keep the later children from
    // being invoked.
    Attempt([&] { call->Invoke(platform::TValue::FromObject(&owner)); });
  }
  return 0;
}
