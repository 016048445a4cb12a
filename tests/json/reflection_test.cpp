#include <gtest/gtest.h>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "reflection_test_types.h"

using namespace vozaz;
using namespace vozaz::testing;
using namespace platform;
using namespace reflection_test;

namespace {

// Sets the library's reflection switches for one test and restores them.
struct ScopedSwitches {
  bool enums = EnumsAsOrdinals;
  uint8_t style = IntegerDateTimeStyle;
  int8_t zone = JavaDateZoneHours;
  ~ScopedSwitches() {
    EnumsAsOrdinals = enums;
    IntegerDateTimeStyle = style;
    JavaDateZoneHours = zone;
  }
};

std::u16string Compact(const TQJson& n) { return n.Encode(false, false, u""); }

const std::u16string kNoRttiType = u"无法找到 %s 的RTTI类型信息，尝试将对应的类型单独定义(如array[0..1] of Byte改为TByteArr=array[0..1]，然后用TByteArr声明)。";

}  // namespace

// ---- From records, objects and arrays into documents.

TEST(ReflectionRead, RecordFieldsBecomeMembersByTheirKind) {
  ScopedSwitches switches;
  TPlain plain{5, u"x", true, shSquare};
  Doc d = NewDoc();
  d->FromRtti(&plain, TypeOf<TPlain>());
  EXPECT_EQ(Compact(*d), uR"({"N":5,"S":"x","L":true,"E":1})");
  EnumsAsOrdinals = false;
  d->FromRtti(&plain, TypeOf<TPlain>());
  EXPECT_EQ(Compact(*d), uR"({"N":5,"S":"x","L":true,"E":"shSquare"})");
}

TEST(ReflectionRead, EveryFieldKindHasItsMember) {
  ScopedSwitches switches;
  TStringList lines;
  lines.Add(u"a");
  lines.Add(u"b");
  TWide w;
  w.Big = -(int64_t{1} << 40);
  w.Small = 65535;
  w.C = 'c';
  w.W = u'ω';
  w.Ansi = "ansi";
  w.Short.Assign("shrt");
  w.Set = {shCircle, shTriangle};
  w.When = TDateTime(1.5);
  w.Real = 2.25;
  w.Money = Currency{12500};
  w.Any = Variant(u"v");
  w.Id = TGUID{0x01020304, 5, 6, {7, 8, 9, 10, 11, 12, 13, 14}};
  w.Inner.A = 3;
  w.Pair = {8, 9};
  w.List = {0.5, 1.5};
  w.Lines = &lines;
  Doc d = NewDoc();
  d->FromRtti(&w, TypeOf<TWide>());
  struct Case {
    const char16_t* name;
    TQJsonDataType kind;
    const char16_t* json;
  } cases[] = {
      {u"Big", jdtInteger, u"-1099511627776"},
      {u"Small", jdtInteger, u"65535"},
      {u"C", jdtString, u"\"c\""},
      {u"W", jdtString, u"\"ω\""},
      {u"Ansi", jdtString, u"\"ansi\""},
      {u"Short", jdtString, u"\"shrt\""},
      {u"Set", jdtInteger, u"5"},
      {u"When", jdtDateTime, nullptr},
      {u"Real", jdtFloat, u"2.25"},
      {u"Money", jdtFloat, u"1.25"},
      {u"Any", jdtString, u"\"v\""},
      {u"Id", jdtString, u"\"{01020304-0005-0006-0708-090A0B0C0D0E}\""},
      {u"Inner", jdtObject, uR"({"A":3})"},
      {u"Pair", jdtArray, u"[8,9]"},
      {u"List", jdtArray, u"[0.5,1.5]"},
      {u"Lines", jdtString, u"\"a\\r\\nb\\r\\n\""},
      {u"Nothing", jdtObject, u"{}"},
  };
  for (const auto& c : cases) {
    TQJson* m = d->ItemByName(c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->DataType(), c.kind);
    if (c.json) {
      EXPECT_EQ(Compact(*m), c.json);
    }
  }
  EXPECT_EQ(static_cast<double>(d->ItemByName(u"When")->AsDateTime()), 1.5);
  EXPECT_EQ(d->ItemByName(u"List")->Items(0)->DataType(), jdtFloat);
  EXPECT_EQ(d->ItemByName(u"Raw"), nullptr);  // pointers have no member
  EnumsAsOrdinals = false;
  d->FromRtti(&w, TypeOf<TWide>());
  EXPECT_EQ(d->ItemByName(u"Set")->AsString(), u"[shCircle,shTriangle]");
}

TEST(ReflectionRead, AFieldOfUnknownTypeRaisesAndKeepsWhatWasAdded) {
  TWithUnknown record;
  Doc d = NewDoc();
  EXPECT_EQ(MessageOf([&] { d->FromRtti(&record, TypeOf<TWithUnknown>()); }), Format(kNoRttiType, u"Opaque"));
  EXPECT_EQ(Compact(*d), uR"({"Before":1})");
}

TEST(ReflectionRead, ObjectsGiveTheirReadWriteProperties) {
  ScopedSwitches switches;
  TPerson person;
  person.SetAge(30);
  person.SetName(u"Ann");
  person.SetShape(shTriangle);
  person.SetShapes({shSquare});
  person.SetActive(true);
  person.SetBig(int64_t{1} << 33);
  person.Notes()->Add(u"n");
  static_cast<TItem*>(person.Items()->Add())->SetTitle(u"first");
  person.Items()->Add();
  Doc d = NewDoc();
  d->FromRtti(&person, TypeOf<TPerson>());
  // Id is read-only and OnChange a method pointer: neither has a member.
  EXPECT_EQ(Compact(*d), uR"({"Age":30,"Name":"Ann","Shape":2,"Shapes":2,"Active":true,"Born":)" +
                             Compact(*d->ItemByName(u"Born")) +
                             uR"(,"Big":8589934592,"Color":0,"Notes":"n\r\n","Items":[{"Title":"first"},{"Title":""}],"Friend":{}})");
  EXPECT_EQ(d->ItemByName(u"Born")->DataType(), jdtDateTime);
  EnumsAsOrdinals = false;
  d->FromRtti(&person, TypeOf<TPerson>());
  EXPECT_EQ(d->ItemByName(u"Shape")->AsString(), u"shTriangle");
  EXPECT_EQ(d->ItemByName(u"Shapes")->AsString(), u"[shSquare]");

  // A friend is mapped with the properties of its own class.
  TPerson other;
  other.SetAge(7);
  person.SetFriend(&other);
  d->FromRtti(&person, TypeOf<TPerson>());
  EXPECT_EQ(d->ItemByName(u"Friend")->ItemByName(u"Age")->AsInt64(), 7);
}

TEST(ReflectionRead, ObjectsThatReferToThemselvesRaiseInsteadOfRecursing) {
  TPerson a, b;
  a.SetFriend(&b);
  b.SetFriend(&a);
  Doc d = NewDoc();
  EXPECT_EQ(MessageOf([&] { d->FromRtti(&a, TypeOf<TPerson>()); }), u"对象之间存在循环引用，无法转换为JSON。");
  // The same object twice side by side is no cycle.
  TPerson shared, holder;
  holder.SetFriend(&shared);
  EXPECT_EQ(MessageOf([&] { d->FromRtti(&holder, TypeOf<TPerson>()); }), u"(no error)");
}

TEST(ReflectionRead, RecordPropertiesRaiseAfterTheMembersBeforeThem) {
  TWithRecord object;
  Doc d = NewDoc();
  EXPECT_EQ(MessageOf([&] { d->FromRtti(&object, TypeOf<TWithRecord>()); }), u"不支持的属性类型。");
  EXPECT_EQ(Compact(*d), uR"({"First":1})");
}

TEST(ReflectionRead, StringListsCollectionsAndArraysAsSources) {
  TStringList list;
  list.SetText(u"a\nb");
  Doc d = NewDoc();
  d->FromRtti(&list, TypeOf<TStringList>());
  EXPECT_EQ(d->AsString(), u"a\r\nb\r\n");

  TCollection items(TypeOf<TItem>());
  static_cast<TItem*>(items.Add())->SetTitle(u"t");
  d->FromRtti(&items, TypeOf<TCollection>());
  EXPECT_EQ(Compact(*d), uR"([{"Title":"t"}])");

  std::vector<double> numbers{1.5, -2};
  d->FromRtti(&numbers, TypeOf<std::vector<double>>());
  EXPECT_EQ(Compact(*d), u"[1.5,-2]");
  EXPECT_EQ(d->Items(1)->DataType(), jdtFloat);
  std::vector<TPlain> records{{1, u"a", false, shCircle}};
  d->FromRtti(&records, TypeOf<std::vector<TPlain>>());
  EXPECT_EQ(Compact(*d), uR"([{"N":1,"S":"a","L":false,"E":0}])");
}

TEST(ReflectionRead, NilSourcesAndOtherKinds) {
  Doc d = ObjectOf({u"keep"});
  d->FromRtti(nullptr, TypeOf<TPlain>());
  EXPECT_EQ(Compact(*d), uR"({"keep":"keep"})");  // a nil source changes nothing
  int32_t number = 5;
  d->FromRtti(&number, TypeOf<int32_t>());
  EXPECT_EQ(d->Count(), 0);  // another kind leaves the node cleared
}

TEST(ReflectionRead, ValuesBecomeNodesByTheirKind) {
  ScopedSwitches switches;
  Doc d = NewDoc();
  struct Case {
    TValue value;
    TQJsonDataType kind;
    const char16_t* json;
  } cases[] = {
      {TValue::FromInt32(-4), jdtInteger, u"-4"},
      {TValue::From(uint16_t{9}), jdtInteger, u"9"},
      {TValue::From(char16_t{u'q'}), jdtString, u"\"q\""},
      {TValue::FromAnsiString("s"), jdtString, u"\"s\""},
      {TValue::FromBoolean(false), jdtBoolean, u"false"},
      {TValue::From(shSquare), jdtInteger, u"1"},
      {TValue::From(TShapes{shSquare, shTriangle}), jdtString, u"\"[shSquare,shTriangle]\""},
      {TValue::From(2.5), jdtFloat, u"2.5"},
      {TValue::From(TDate(2.0)), jdtDateTime, nullptr},
      {TValue::From(Variant(3)), jdtInteger, u"3"},
      {TValue::From(std::vector<int16_t>{1, 2}), jdtArray, u"[1,2]"},
      {TValue::From(TNested{6}), jdtObject, uR"({"A":6})"},
      {TValue::FromArray({TValue::FromInt32(1), TValue::FromString(u"x")}), jdtArray, uR"([1,"x"])"},
  };
  for (const auto& c : cases) {
    d->FromRtti(c.value);
    EXPECT_EQ(static_cast<int>(d->DataType()), static_cast<int>(c.kind)) << static_cast<int>(c.value.Kind());
    if (c.json) {
      EXPECT_EQ(Compact(*d), c.json);
    }
  }
  EnumsAsOrdinals = false;
  d->FromRtti(TValue::From(shSquare));
  EXPECT_EQ(d->AsString(), u"shSquare");

  TPerson person;
  person.SetAge(3);
  d->FromRtti(TValue::FromObject(&person));
  EXPECT_EQ(d->ItemByName(u"Age")->AsInt64(), 3);
  d->SetAsInteger(1);
  d->FromRtti(TValue::FromObject(nullptr));  // nothing for a nil object
  d->FromRtti(TValue::FromPointer(&person));  // nor for a pointer
  EXPECT_EQ(d->AsInt64(), 1);
}

TEST(ReflectionRead, NodesBecomeValues) {
  Doc d = NewDoc();
  d->Parse(uR"({"a":1,"b":"x","c":[true,2.5],"d":null})");
  TValue v = d->ToRttiValue();
  ASSERT_TRUE(v.IsArray());
  ASSERT_EQ(v.GetArrayLength(), 4u);
  EXPECT_EQ(v.GetArrayElement(0).TypeInfo(), TypeOf<int64_t>());
  EXPECT_EQ(v.GetArrayElement(0).AsInt64(), 1);
  EXPECT_EQ(v.GetArrayElement(1).AsString(), u"x");
  EXPECT_TRUE(v.GetArrayElement(2).GetArrayElement(0).AsBoolean());
  EXPECT_TRUE(v.GetArrayElement(2).GetArrayElement(1).IsEmpty());  // the text 2.5 is read as a decimal
  d->ItemByName(u"c")->Items(1)->SetAsFloat(2.5);
  EXPECT_EQ(d->ToRttiValue().GetArrayElement(2).GetArrayElement(1).AsExtended(), 2.5L);
  EXPECT_TRUE(v.GetArrayElement(3).IsEmpty());
  d->SetAsDateTime(TDateTime(4.25));
  EXPECT_EQ(d->ToRttiValue().TypeInfo(), TypeOf<TDateTime>());
  d->ResetNull();
  EXPECT_TRUE(d->ToRttiValue().IsEmpty());
}
