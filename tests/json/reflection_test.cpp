/*
 * Carries data between JSON nodes and typed C++ values through runtime type information, then uses
 * nodes as calls to methods. FromRtti fills a node from a record, object, container or TValue,
 * ToRtti writes a node into such a target, ToRttiValue turns a node into a TValue, and Invoke
 * takes the node's name as the method and its children as arguments. A typical test builds a
 * document, converts it and compares compact text, node kinds, target fields or the exact error
 * message. The conversions depend on three library globals, so a test that assigns one declares a
 * ScopedSwitches first.
 */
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
  // These initializers read the globals when the object is declared, so the declaration has to
  // stand before a test's first assignment. Restoring in the destructor also covers a test that
  // returns early from a failed ASSERT_ macro or is left by an exception.
  bool enums = EnumsAsOrdinals;
  uint8_t style = IntegerDateTimeStyle;
  int8_t zone = JavaDateZoneHours;
  ~ScopedSwitches() {
    EnumsAsOrdinals = enums;
    IntegerDateTimeStyle = style;
    JavaDateZoneHours = zone;
  }
};

// Whole-text comparison fixes member names, order and values together, but not node kinds: a float
// node holding -2 is written like an integer. Where the kind matters, DataType is checked as well.
std::u16string Compact(const TQJson& n) { return n.Encode(false, false, u""); }

// Format puts a name in place of %s. The same text is expected when reading a record with an
// undescribed field and when writing through an array type made at run time.
const std::u16string kNoRttiType = u"无法找到 %s 的RTTI类型信息，尝试将对应的类型单独定义(如array[0..1] of Byte改为TByteArr=array[0..1]，然后用TByteArr声明)。";

}  // namespace

// ---- From records, objects and arrays into documents.

TEST(ReflectionRead, RecordFieldsBecomeMembersByTheirKind) {
  ScopedSwitches switches;
  // The switch is not assigned before the first conversion, so the test also relies on ordinals
  // being the starting setting. shSquare is the second member, hence 1 and later its name.
  TPlain plain{5, u"x", true, shSquare};
  Doc d = NewDoc();
  d->FromRtti(&plain, TypeOf<TPlain>());
  EXPECT_EQ(Compact(*d), uR"({"N":5,"S":"x","L":true,"E":1})");
  EnumsAsOrdinals = false;
  // The node still holds four members from the first call. The expected text has four again, so
  // FromRtti replaces the old content instead of appending to it.
  d->FromRtti(&plain, TypeOf<TPlain>());
  EXPECT_EQ(Compact(*d), uR"({"N":5,"S":"x","L":true,"E":"shSquare"})");
}

// One record with a field of each supported kind is mapped once, then checked member by member
// from a table, so a failure points at a single conversion.
TEST(ReflectionRead, EveryFieldKindHasItsMember) {
  ScopedSwitches switches;
  TStringList lines;
  lines.Add(u"a");
  lines.Add(u"b");
  TWide w;
  // The negated 2 to the power 40 needs more than 32 bits, so a narrowing step would change it.
  // The 65535 below would turn into -1 if the field were read as signed 16-bit.
  w.Big = -(int64_t{1} << 40);
  w.Small = 65535;
  w.C = 'c';
  w.W = u'ω';
  w.Ansi = "ansi";
  w.Short.Assign("shrt");
  // A set is written as a bit mask over its members' ordinals: shCircle is bit 0 and shTriangle
  // bit 2, so 1 + 4 gives the 5 expected below.
  w.Set = {shCircle, shTriangle};
  w.When = TDateTime(1.5);
  w.Real = 2.25;
  // Currency is built from raw units of one ten-thousandth: 12500 units are 1.25.
  w.Money = Currency{12500};
  w.Any = Variant(u"v");
  w.Id = TGUID{0x01020304, 5, 6, {7, 8, 9, 10, 11, 12, 13, 14}};
  w.Inner.A = 3;
  w.Pair = {8, 9};
  w.List = {0.5, 1.5};
  // The field holds a plain pointer to the local list, which therefore has to outlive the
  // conversion. Its text ends every line, the last included, with a carriage return and line feed.
  w.Lines = &lines;
  Doc d = NewDoc();
  d->FromRtti(&w, TypeOf<TWide>());
  // A null json entry means that the text is not compared; the date-time is checked by value after
  // the loop instead.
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
    // ASSERT rather than EXPECT, because the next lines dereference the pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->DataType(), c.kind);
    if (c.json) {
      EXPECT_EQ(Compact(*m), c.json);
    }
  }
  EXPECT_EQ(static_cast<double>(d->ItemByName(u"When")->AsDateTime()), 1.5);
  EXPECT_EQ(d->ItemByName(u"List")->Items(0)->DataType(), jdtFloat);
  EXPECT_EQ(d->ItemByName(u"Raw"), nullptr);  // pointers have no member
  // With the switch off the same set becomes a string of member names in brackets instead of the
  // mask 5.
  EnumsAsOrdinals = false;
  d->FromRtti(&w, TypeOf<TWide>());
  EXPECT_EQ(d->ItemByName(u"Set")->AsString(), u"[shCircle,shTriangle]");
}

TEST(ReflectionRead, AFieldOfUnknownTypeRaisesAndKeepsWhatWasAdded) {
  TWithUnknown record;
  Doc d = NewDoc();
  // MessageOf runs the call and gives the text of the error it raised, or "(no error)" when the
  // call returned normally.
  EXPECT_EQ(MessageOf([&] { d->FromRtti(&record, TypeOf<TWithUnknown>()); }), Format(kNoRttiType, u"Opaque"));
  // There is no rollback: fields are added one after the other, so a caller that catches the error
  // is left with a partly filled node.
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
  // static_cast checks nothing at run time, so this depends on the collection creating TItem
  // objects. The second item keeps its empty title, to show that unset properties are written too.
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
  // The walk goes from a to b and from there back to a while a is still being converted. Without a
  // check for that, it would recurse until the stack ran out.
  EXPECT_EQ(MessageOf([&] { d->FromRtti(&a, TypeOf<TPerson>()); }), u"对象之间存在循环引用，无法转换为JSON。");
  // The same object twice side by side is no cycle.
  TPerson shared, holder;
  holder.SetFriend(&shared);
  // A chain that ends, from holder to shared to no friend, passes, so a nested object of the same
  // class is not in itself taken for a cycle.
  EXPECT_EQ(MessageOf([&] { d->FromRtti(&holder, TypeOf<TPerson>()); }), u"(no error)");
}

// The refusal concerns reading alone. ToRtti does accept a record property, as the end of
// ObjectsTakeTheirWritableProperties shows.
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
  // A string list makes the node itself a string, not an object with properties. The lone line
  // feed in the source text only separates lines, so it comes back as a carriage return and line
  // feed after each line.
  d->FromRtti(&list, TypeOf<TStringList>());
  EXPECT_EQ(d->AsString(), u"a\r\nb\r\n");

  TCollection items(TypeOf<TItem>());
  static_cast<TItem*>(items.Add())->SetTitle(u"t");
  // The same node goes from string to array here without being reset by the test, since FromRtti
  // replaces its kind along with its content.
  d->FromRtti(&items, TypeOf<TCollection>());
  EXPECT_EQ(Compact(*d), uR"([{"Title":"t"}])");

  std::vector<double> numbers{1.5, -2};
  d->FromRtti(&numbers, TypeOf<std::vector<double>>());
  EXPECT_EQ(Compact(*d), u"[1.5,-2]");
  // The element type decides the kind: -2 is written without a fraction but stays a float because
  // the vector holds doubles.
  EXPECT_EQ(d->Items(1)->DataType(), jdtFloat);
  std::vector<TPlain> records{{1, u"a", false, shCircle}};
  d->FromRtti(&records, TypeOf<std::vector<TPlain>>());
  EXPECT_EQ(Compact(*d), uR"([{"N":1,"S":"a","L":false,"E":0}])");
}

TEST(ReflectionRead, NilSourcesAndOtherKinds) {
  Doc d = ObjectOf({u"keep"});
  // The nil check comes before the node is cleared. An unsupported kind, tried next, does clear it
  // and raises nothing, so the two cases leave different nodes behind.
  d->FromRtti(nullptr, TypeOf<TPlain>());
  EXPECT_EQ(Compact(*d), uR"({"keep":"keep"})");  // a nil source changes nothing
  int32_t number = 5;
  // This overload takes an address and a type and has no mapping for a bare integer. The same
  // integer wrapped in a TValue does become an integer node, as the next test shows.
  d->FromRtti(&number, TypeOf<int32_t>());
  EXPECT_EQ(d->Count(), 0);  // another kind leaves the node cleared
}

TEST(ReflectionRead, ValuesBecomeNodesByTheirKind) {
  ScopedSwitches switches;
  Doc d = NewDoc();
  // Enumerations and sets differ here: with the switch at its starting value a lone shSquare gives
  // the ordinal 1, yet a set gives its names as a string. Inside a record the same setting writes
  // a set as its mask.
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
    // The casts to int let a failure print readable numbers, and the streamed value kind tells
    // which row failed.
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
  // The 1 is a marker: it must survive both calls below, which shows that an ignored value does
  // not clear the node either.
  d->SetAsInteger(1);
  d->FromRtti(TValue::FromObject(nullptr));  // nothing for a nil object
  d->FromRtti(TValue::FromPointer(&person));  // nor for a pointer
  EXPECT_EQ(d->AsInt64(), 1);
}

TEST(ReflectionRead, NodesBecomeValues) {
  Doc d = NewDoc();
  d->Parse(uR"({"a":1,"b":"x","c":[true,2.5],"d":null})");
  // An object turns into an array of its members' values in document order; the names are not part
  // of the result.
  TValue v = d->ToRttiValue();
  ASSERT_TRUE(v.IsArray());
  ASSERT_EQ(v.GetArrayLength(), 4u);
  // Even a small integer arrives as a 64-bit one, so code that looks at the type must not expect
  // int32_t.
  EXPECT_EQ(v.GetArrayElement(0).TypeInfo(), TypeOf<int64_t>());
  EXPECT_EQ(v.GetArrayElement(0).AsInt64(), 1);
  EXPECT_EQ(v.GetArrayElement(1).AsString(), u"x");
  EXPECT_TRUE(v.GetArrayElement(2).GetArrayElement(0).AsBoolean());
  // The text 2.5 is read as a decimal, which passes as its float value.
  ASSERT_EQ(d->ItemByName(u"c")->Items(1)->DataType(), jdtBcd);
  EXPECT_EQ(v.GetArrayElement(2).GetArrayElement(1).AsExtended(), 2.5L);
  d->ItemByName(u"c")->Items(1)->SetAsFloat(0.25);
  // ToRttiValue is called again because v was built before the child was changed to a float.
  // Decimal and float nodes thus both reach AsExtended.
  EXPECT_EQ(d->ToRttiValue().GetArrayElement(2).GetArrayElement(1).AsExtended(), 0.25L);
  EXPECT_TRUE(v.GetArrayElement(3).IsEmpty());
  d->SetAsDateTime(TDateTime(4.25));
  EXPECT_EQ(d->ToRttiValue().TypeInfo(), TypeOf<TDateTime>());
  d->ResetNull();
  EXPECT_TRUE(d->ToRttiValue().IsEmpty());
}

// ---- From documents into records, objects and arrays.

TEST(ReflectionWrite, RecordFieldsTakeTheMembersOfTheirName) {
  TPlain plain{1, u"keep", false, shCircle};
  Doc d = NewDoc();
  d->Parse(uR"({"N":7,"Z":1,"E":"shTriangle"})");
  // Fields without a member, S and L, keep what they held, and the member Z without a field is
  // passed over. A document can therefore update part of a record.
  d->ToRtti(&plain, TypeOf<TPlain>());
  EXPECT_EQ(plain.N, 7);
  EXPECT_EQ(plain.S, u"keep");
  EXPECT_EQ(plain.E, shTriangle);
  d->Parse(uR"({"E":"shOval"})");
  // A name that is not a member of the enumeration raises; it is not skipped like an unknown
  // member name.
  EXPECT_THROW(d->ToRtti(&plain, TypeOf<TPlain>()), EConvertError);
  int32_t number = 0;
  // The integer type is refused for a real address but goes unnoticed for a nil one, so the target
  // is tested before its type.
  EXPECT_EQ(MessageOf([&] { d->ToRtti(&number, TypeOf<int32_t>()); }), u"不支持的属性类型。");
  d->ToRtti(nullptr, TypeOf<int32_t>());  // a nil target does nothing
}

TEST(ReflectionWrite, EveryFieldKindRoundTrips) {
  ScopedSwitches switches;
  // Both settings are run because sets and enumerations are written as numbers under one and as
  // names under the other, and ToRtti has to read either form.
  for (bool ordinals : {true, false}) {
    EnumsAsOrdinals = ordinals;
    // Source and target have separate lists, so the text found in the target must have travelled
    // through the document.
    TStringList sourceLines, targetLines;
    sourceLines.SetText(u"a\nb");
    TWide w;
    w.Big = -(int64_t{1} << 40);
    w.Small = 65535;
    w.C = 'c';
    w.W = u'ω';
    w.Ansi = "ansi";
    w.Short.Assign("shrt");
    w.Set = {shCircle, shTriangle};
    // A quarter day has an exact binary form, which is why the value can be compared for equality
    // after the round trip.
    w.When = TDateTime(45000.25);
    w.Real = 2.25;
    w.Money = Currency{12500};
    w.Any = Variant(u"v");
    // Many of these bytes have their top bit set, so a sign extension or a wrong byte order in the
    // text form would show.
    w.Id = TGUID{0xDEADBEEF, 0xABCD, 0x1234, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    w.Inner.A = 3;
    w.Pair = {8, 9};
    w.List = {0.5, 1.5};
    w.Lines = &sourceLines;
    Doc d = NewDoc();
    d->FromRtti(&w, TypeOf<TWide>());
    TWide back;
    // ToRtti fills the object a field points to and creates none, so the target list has to be
    // attached beforehand.
    back.Lines = &targetLines;
    d->ToRtti(&back, TypeOf<TWide>());
    EXPECT_EQ(back.Big, w.Big);
    EXPECT_EQ(back.Small, w.Small);
    EXPECT_EQ(back.C, w.C);
    EXPECT_EQ(back.W, w.W);
    EXPECT_EQ(back.Ansi, w.Ansi);
    EXPECT_EQ(back.Short.View(), "shrt");
    EXPECT_EQ(back.Set, w.Set);
    EXPECT_EQ(static_cast<double>(back.When), 45000.25);
    EXPECT_EQ(back.Real, w.Real);
    EXPECT_EQ(back.Money, w.Money);
    EXPECT_EQ(back.Any, w.Any);
    EXPECT_EQ(back.Id, w.Id);  // all 16 bytes
    EXPECT_EQ(back.Inner.A, 3);
    EXPECT_EQ(back.Pair, w.Pair);
    EXPECT_EQ(back.List, w.List);
    EXPECT_EQ(targetLines.Text(), u"a\r\nb\r\n");
    EXPECT_EQ(back.Nothing, nullptr);  // a nil object stays nil
  }
}

TEST(ReflectionWrite, DateTimeFieldsFromIntegersFollowTheStyle) {
  ScopedSwitches switches;
  const double unix = UnixDateDelta;
  // Styles 1 and 2 count seconds, 3 and 4 milliseconds; 1 and 3 start at 1970, 2 and 4 at day zero
  // of the date scale. The 86400 below is one whole day in seconds but, divided by 86400000, only
  // 0.001 day in milliseconds.
  struct Case {
    uint8_t style;
    double expected;
  } cases[] = {{1, unix + 1}, {2, 1}, {3, unix + 86400.0 / MSecsPerDay}, {4, 86400.0 / MSecsPerDay}};
  Doc d = NewDoc();
  d->Add(u"When", 86400);
  // With -128 no zone is applied, while 8 moves the result forward by 8/24 of a day. That third
  // has no exact binary form, hence the comparison with a tolerance.
  for (int8_t zone : {int8_t{-128}, int8_t{8}}) {
    JavaDateZoneHours = zone;
    for (const auto& c : cases) {
      IntegerDateTimeStyle = c.style;
      TWide w;
      d->ToRtti(&w, TypeOf<TWide>());
      EXPECT_NEAR(static_cast<double>(w.When), c.expected + (zone == 8 ? 8.0 / 24 : 0), 1e-9) << int(c.style);
    }
  }
  JavaDateZoneHours = 13;  // outside -12 to 12: no zone
  IntegerDateTimeStyle = 2;
  TWide w;
  d->ToRtti(&w, TypeOf<TWide>());
  EXPECT_EQ(static_cast<double>(w.When), 1.0);
  // Before 30 December 1899 the date scale counts the time of day away from
  // zero: the same instant in every style, with and without a zone.
  const double early = -2.75;  // 1899-12-28 18:00
  struct Early {
    uint8_t style;
    int64_t count;
  } earlyCases[] = {{1, -2209269600}, {2, -108000}, {3, -2209269600000}, {4, -108000000}};
  for (const Early& c : earlyCases) {
    IntegerDateTimeStyle = c.style;
    d->ItemByName(u"When")->SetAsInt64(c.count);
    JavaDateZoneHours = -128;
    d->ToRtti(&w, TypeOf<TWide>());
    EXPECT_EQ(static_cast<double>(w.When), early) << int(c.style);
    // Twelve hours take the straight-line value from -1.25 to -0.75, which is day -1 at 06:00 and
    // is written -1.25. Adding 0.5 directly to -2.75 would give -2.25, a time twelve hours earlier
    // instead of later.
    JavaDateZoneHours = 12;  // 1899-12-29 06:00
    d->ToRtti(&w, TypeOf<TWide>());
    EXPECT_EQ(static_cast<double>(w.When), -1.25) << int(c.style);
  }
  d->ItemByName(u"When")->SetAsInt64(86400);
  JavaDateZoneHours = 13;
  IntegerDateTimeStyle = 5;  // an unknown style keeps the field
  w.When = TDateTime(9.0);
  d->ToRtti(&w, TypeOf<TWide>());
  EXPECT_EQ(static_cast<double>(w.When), 9.0);
  // Style 0 refuses integers altogether, unlike the unknown style 5, which leaves the field as it
  // was.
  IntegerDateTimeStyle = 0;
  EXPECT_EQ(MessageOf([&] { d->ToRtti(&w, TypeOf<TWide>()); }), u"86400 不是一个有效的 DateTime 类型的值。");

  // The style is still 0 from the step above, yet null and text are accepted: it governs integers
  // alone. Null writes zero and does not keep the old value.
  d->ItemByName(u"When")->ResetNull();
  d->ToRtti(&w, TypeOf<TWide>());
  EXPECT_EQ(static_cast<double>(w.When), 0.0);
  d->ItemByName(u"When")->SetAsString(u"2020-01-02");
  d->ToRtti(&w, TypeOf<TWide>());
  EXPECT_EQ(static_cast<double>(w.When), static_cast<double>(EncodeDate(2020, 1, 2)));
  // Text has to be a date: "2.5" is refused although it would read as a number of days.
  for (const char16_t* bad : {u"abc", u"2.5"}) {
    d->ItemByName(u"When")->SetAsString(bad);
    EXPECT_EQ(MessageOf([&] { d->ToRtti(&w, TypeOf<TWide>()); }),
              Format(u"%s 不是一个有效的 %s 类型的值。", bad, u"DateTime"));
  }
  d->ItemByName(u"When")->SetAsFloat(2.5);  // a float is no date-time either
  EXPECT_THROW(d->ToRtti(&w, TypeOf<TWide>()), Exception);
}

TEST(ReflectionWrite, ArraysTakeTheChildrenByPosition) {
  Doc d = NewDoc();
  d->Parse(u"[1,2,3]");
  // Five elements shrink to three, so a dynamic array takes the length of the document and no old
  // tail remains.
  std::vector<int32_t> dynamic{7, 7, 7, 7, 7};
  d->ToRtti(&dynamic, TypeOf<std::vector<int32_t>>());
  EXPECT_EQ(dynamic, (std::vector<int32_t>{1, 2, 3}));
  // This describes an array with the same element type under a new name. ToRtti refuses it
  // although the vector passed is of the right C++ type, so the element type alone does not make a
  // target usable.
  PTypeInfo alias = MakeDynArrayType(TypeOf<std::vector<int32_t>>(), u"TReflectionInts");
  EXPECT_EQ(MessageOf([&] { d->ToRtti(&dynamic, alias); }), Format(kNoRttiType, u"TReflectionInts"));

  std::array<int32_t, 2> pair{0, 0};
  // A fixed array cannot change its length: the third child is dropped here, and the shorter
  // document below leaves the second element at 2.
  d->ToRtti(&pair, TypeOf<std::array<int32_t, 2>>());
  EXPECT_EQ(pair, (std::array<int32_t, 2>{1, 2}));
  d->Parse(u"[9]");
  d->ToRtti(&pair, TypeOf<std::array<int32_t, 2>>());
  EXPECT_EQ(pair, (std::array<int32_t, 2>{9, 2}));

  // Elements of every kind: characters take the first code unit, currency
  // rounds to its four places, records and nested arrays are written in place.
  d->Parse(uR"(["xy",""])");
  std::vector<char16_t> chars;
  d->ToRtti(&chars, TypeOf<std::vector<char16_t>>());
  EXPECT_EQ(chars, (std::vector<char16_t>{u'x', 0}));
  std::vector<char> ansi;
  d->ToRtti(&ansi, TypeOf<std::vector<char>>());
  EXPECT_EQ(ansi, (std::vector<char>{'x', 0}));
  d->Parse(u"[1.23456,-1.23454,2]");
  // The results are raw units: 1.23456 rounds to 1.2346, or 12346 units, and -1.23454 to -1.2345,
  // or -12345.
  std::vector<Currency> money;
  d->ToRtti(&money, TypeOf<std::vector<Currency>>());
  EXPECT_EQ(money, (std::vector<Currency>{{12346}, {-12345}, {20000}}));
  d->Parse(uR"([{"N":4,"E":2},{"S":"b"}])");
  // The vector grows from one record to two, and the existing one is updated in place, which is
  // why its S survives a child that has no such member.
  std::vector<TPlain> records(1);
  records[0].S = u"kept";
  d->ToRtti(&records, TypeOf<std::vector<TPlain>>());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].N, 4);
  EXPECT_EQ(records[0].S, u"kept");
  EXPECT_EQ(records[0].E, shTriangle);
  EXPECT_EQ(records[1].S, u"b");
  d->Parse(u"[[1],[2,3]]");
  std::vector<std::vector<int64_t>> nested;
  d->ToRtti(&nested, TypeOf<std::vector<std::vector<int64_t>>>());
  EXPECT_EQ(nested, (std::vector<std::vector<int64_t>>{{1}, {2, 3}}));

  // Two types of one name (int64_t above, long long here): the array's own
  // element type is the one written, whichever was described first.
  std::vector<long long> longs;
  d->Parse(u"[5,6]");
  d->ToRtti(&longs, TypeOf<std::vector<long long>>());
  EXPECT_EQ(longs, (std::vector<long long>{5, 6}));

  // Currency beyond its range is an invalid operation, not a wrapped value;
  // the element keeps what it held.
  d->Parse(u"[1e16]");
  // 1e16 would need 1e20 units, while a signed 64-bit count ends near 9.22e18.
  money.assign(1, Currency{7});
  EXPECT_THROW(d->ToRtti(&money, TypeOf<std::vector<Currency>>()), EInvalidOp);
  EXPECT_EQ(money, (std::vector<Currency>{{7}}));

  // So is a number beyond a float type's range overflow, not an infinity
  // that no document could take back.
  d->Parse(u"[1e300]");
  // 1e300 fits a double but not a float, whose largest value is about 3.4e38. The check thus
  // depends on the element type, and the vector keeps its old content after the error.
  std::vector<float> singles{2.0f};
  EXPECT_THROW(d->ToRtti(&singles, TypeOf<std::vector<float>>()), EOverflow);
  EXPECT_EQ(singles, std::vector<float>{2.0f});
  d->Parse(u"[-1e400]");
  std::vector<double> doubles{3.0};
  EXPECT_THROW(d->ToRtti(&doubles, TypeOf<std::vector<double>>()), EOverflow);
  // Both values lie inside the range of a double, so large numbers as such are not refused.
  d->Parse(u"[1e38,-1e300]");
  d->ToRtti(&doubles, TypeOf<std::vector<double>>());
  EXPECT_EQ(doubles, (std::vector<double>{1e38, -1e300}));

  // Date-time elements come back after the document went through text,
  // where they are strings; plain numbers serve as before.
  std::vector<TDateTime> dates{TDateTime(44491.5), TDateTime(0.25)};
  d->FromRtti(&dates, TypeOf<std::vector<TDateTime>>());
  // Encoding and parsing again turns the date-time nodes into strings. The float appended
  // afterwards makes the target read both forms in one array.
  d->Parse(d->Encode(false, false, u""));
  d->Add()->SetAsFloat(2.0L);
  std::vector<TDateTime> back;
  d->ToRtti(&back, TypeOf<std::vector<TDateTime>>());
  EXPECT_EQ(back, (std::vector<TDateTime>{TDateTime(44491.5), TDateTime(0.25), TDateTime(2.0)}));
}

TEST(ReflectionWrite, ObjectsTakeTheirWritableProperties) {
  TPerson person;
  TPerson buddy;
  person.SetFriend(&buddy);
  person.SetColor(1);
  Doc d = NewDoc();
  d->Parse(uR"({"age":41,"Name":"Bo","Id":"ignored","Shape":"shSquare","Shapes":"[shCircle,shTriangle]",
               "Active":true,"Born":"2001-02-03","Big":8589934592,"Color":"clRed","Notes":"x\ny",
               "Friend":{"Age":5},"Unknown":1})");
  // Id has no setter and Unknown no property; both are passed over without an error. Notes and
  // Friend are filled through the objects the target already has.
  d->ToRtti(&person, TypeOf<TPerson>());
  EXPECT_EQ(person.Age(), 41);  // property names match without regard to case
  EXPECT_EQ(person.Name(), u"Bo");
  EXPECT_EQ(person.Shape(), shSquare);
  EXPECT_EQ(person.Shapes(), (TShapes{shCircle, shTriangle}));
  EXPECT_TRUE(person.Active());
  EXPECT_EQ(static_cast<double>(person.Born()), static_cast<double>(EncodeDate(2001, 2, 3)));
  EXPECT_EQ(person.Big(), int64_t{1} << 33);
  EXPECT_EQ(person.Color(), 255);  // an identifier of the property's integer type
  EXPECT_EQ(person.Notes()->Count(), 2);
  EXPECT_EQ(buddy.Age(), 5);
  // Shape and Shapes now come as numbers: 0 is shCircle, and mask 1 has bit 0 set, again shCircle.
  // Color keeps the 255 from clRed.
  d->Parse(uR"({"Color":"clBlue","Shape":0,"Shapes":1})");
  d->ToRtti(&person, TypeOf<TPerson>());
  EXPECT_EQ(person.Color(), 255);  // an unknown identifier sets nothing
  EXPECT_EQ(person.Shape(), shCircle);
  EXPECT_EQ(person.Shapes(), TShapes{shCircle});

  // A record property is written through a copy that is set back.
  TWithRecord holder;
  d->Parse(uR"({"Inner":{"A":5}})");
  d->ToRtti(&holder, TypeOf<TWithRecord>());
  EXPECT_EQ(holder.Inner().A, 5);
}

TEST(ReflectionWrite, CollectionsAreFilledAfterOrInsteadOfTheirItems) {
  Doc d = NewDoc();
  d->Parse(uR"({"Items":[{"Title":"a"},{}]})");
  for (bool clear : {false, true}) {
    TPerson person;
    person.Items()->Add();
    d->ToRtti(&person, TypeOf<TPerson>(), clear);
    // The collection starts with one item: refilling leaves the two from the document, appending
    // gives 1 + 2 = 3. That also moves the item titled "a" from index 0 to index 1.
    ASSERT_EQ(person.Items()->Count(), clear ? 2 : 3);
    EXPECT_EQ(static_cast<TItem*>(person.Items()->Items(clear ? 0 : 1))->Title(), u"a");
  }
  // A collection as the target itself.
  TCollection items(TypeOf<TItem>());
  items.Add();
  // No clear argument is passed, and the one old item stays before the two new ones, so appending
  // is the default.
  d->ItemByName(u"Items")->ToRtti(&items, TypeOf<TCollection>());
  EXPECT_EQ(items.Count(), 3);
  // A collection of an object inside the target is always refilled.
  TPerson person, buddy;
  person.SetFriend(&buddy);
  buddy.Items()->Add();
  d->Parse(uR"({"Friend":{"Items":[{"Title":"b"}]}})");
  // Although false is passed, one item is left instead of two: the argument reaches the target's
  // own collections but not those of an object inside it.
  d->ToRtti(&person, TypeOf<TPerson>(), false);
  ASSERT_EQ(buddy.Items()->Count(), 1);
  EXPECT_EQ(static_cast<TItem*>(buddy.Items()->Items(0))->Title(), u"b");
}

TEST(ReflectionWrite, ReflectedValuesAreWrittenInPlace) {
  Doc d = NewDoc();
  d->Parse(uR"({"A":8})");
  TValue record = TValue::From(TNested{1});
  // The TValue holds the record itself, so the new number is read back from its storage. A value
  // made from an object refers to that object instead, and person changes below.
  d->ToRtti(record);
  EXPECT_EQ(static_cast<const TNested*>(record.GetReferenceToRawData())->A, 8);
  TPerson person;
  d->Parse(uR"({"Age":2})");
  d->ToRtti(TValue::FromObject(&person));
  EXPECT_EQ(person.Age(), 2);
  // These calls have no expectation of their own; an exception leaving one of them would fail the
  // test.
  d->ToRtti(TValue());
  d->ToRtti(TValue::FromObject(nullptr));
  d->ToRtti(TValue::FromInt32(1));  // other kinds do nothing
}

TEST(ReflectionWrite, VariantsTakeDecimalsAsTheirFloatValue) {
  // The parser keeps numbers with a fraction, and integers beyond 64 bits, as
  // decimals; a variant field, element or property takes their float value.
  const struct {
    const char16_t* number;
    double value;
  } cases[] = {{u"1.5", 1.5}, {u"-0.25", -0.25}, {u"123456789012345678901", 123456789012345678901.0}};
  Doc d = NewDoc();
  for (const auto& c : cases) {
    const std::u16string number = c.number;
    d->Parse(u"{\"Any\":" + number + u"}");
    // This makes sure the decimal path is really taken. If the parser chose a float node, the
    // checks below would pass without testing the conversion.
    ASSERT_EQ(d->ItemByName(u"Any")->DataType(), jdtBcd) << c.value;
    TWide record;
    d->ToRtti(&record, TypeOf<TWide>());
    EXPECT_EQ(record.Any, Variant(c.value)) << c.value;
    TBag bag;
    d->ToRtti(&bag, TypeOf<TBag>());
    EXPECT_EQ(bag.Any(), Variant(c.value)) << c.value;

    // The number stands once as an element and once inside a nested array, which becomes an array
    // held by the second variant.
    d->Parse(u"[" + number + u",[" + number + u"]]");
    std::vector<Variant> elements;
    d->ToRtti(&elements, TypeOf<std::vector<Variant>>());
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0], Variant(c.value)) << c.value;
    EXPECT_EQ(VarArrayGet(elements[1], {0}), Variant(c.value)) << c.value;  // inside an array too
  }
}

TEST(ReflectionWrite, DateTimesBeyondTheYearsThatCanBeWrittenAreRefused) {
  ScopedSwitches switches;
  IntegerDateTimeStyle = 1;  // seconds since 1970
  Doc d = NewDoc();
  TWide record;
  record.When = TDateTime(9.0);
  d->Parse(uR"({"When":253402300800})");  // 10000-01-01 00:00
  EXPECT_EQ(MessageOf([&] { d->ToRtti(&record, TypeOf<TWide>()); }), u"Invalid date-time value");
  // The range is checked before the field is written, so the earlier value survives the refusal.
  EXPECT_EQ(static_cast<double>(record.When), 9.0);
  d->Parse(uR"({"When":253402300799})");  // 9999-12-31 23:59:59, the last second there is
  d->ToRtti(&record, TypeOf<TWide>());
  Doc back = NewDoc();
  back->FromRtti(&record, TypeOf<TWide>());
  EXPECT_NE(back->Encode(false, false, u"").find(u"9999-12-31T23:59:59"), std::u16string::npos);

  // Elements take plain floats as days; properties take AsDateTime.
  std::vector<TDateTime> dates;
  TPerson person;
  // Style 1 is still set, under which 2958466 seconds would be a valid day in early 1970. The
  // refusal shows that elements and properties read the number as days, whatever the style.
  for (const char16_t* days : {u"2958466", u"-693594", u"1e300"}) {  // 10000-01-01, 0000-12-31
    d->Parse(u"[" + std::u16string(days) + u"]");
    EXPECT_EQ(MessageOf([&] { d->ToRtti(&dates, TypeOf<std::vector<TDateTime>>()); }), u"Invalid date-time value");
    d->Parse(u"{\"Born\":" + std::u16string(days) + u"}");
    EXPECT_EQ(MessageOf([&] { d->ToRtti(&person, TypeOf<TPerson>()); }), u"Invalid date-time value");
  }
  // The last and the first day that can be written are both accepted; the refused values above lie
  // one day outside them.
  d->Parse(u"[2958465.5,-693593]");  // 9999-12-31 12:00 and 0001-01-01
  d->ToRtti(&dates, TypeOf<std::vector<TDateTime>>());
  EXPECT_EQ(dates, (std::vector<TDateTime>{TDateTime(2958465.5), TDateTime(-693593.0)}));
}

TEST(ReflectionWrite, OrdinalsAndSetBitsBeyondTheMembersAreRefused) {
  // TShape has three members: ordinals 0 to 2, set bits 0 to 2; fields,
  // properties and elements alike.
  const struct {
    bool set;
    int64_t value;
    bool member;
  } cases[] = {{false, 3, false}, {false, -1, false}, {false, 2, true},
               {true, 8, false},  {true, -1, false},  {true, 7, true}};
  Doc d = NewDoc();
  for (const auto& c : cases) {
    // The trace adds the row's kind and value to a failure message, since the same three checks
    // run for every row.
    SCOPED_TRACE(::testing::Message() << (c.set ? "set " : "ordinal ") << c.value);
    const std::u16string number = IntToStr(c.value);
    const std::u16string expected = c.member ? u"(no error)" : u"Invalid property element: " + number;
    TWide wide;
    TPlain plain;
    d->Parse(u"{\"" + std::u16string(c.set ? u"Set" : u"E") + u"\":" + number + u"}");
    EXPECT_EQ(MessageOf([&] {
                if (c.set) d->ToRtti(&wide, TypeOf<TWide>());
                else d->ToRtti(&plain, TypeOf<TPlain>());
              }),
              expected);
    // The same number goes through the property path here and the element path below, and both
    // must raise the same text as the record field.
    TPerson person;
    d->Parse(u"{\"" + std::u16string(c.set ? u"Shapes" : u"Shape") + u"\":" + number + u"}");
    EXPECT_EQ(MessageOf([&] { d->ToRtti(&person, TypeOf<TPerson>()); }), expected);
    std::vector<TShape> shapes;
    std::vector<TShapes> sets;
    d->Parse(u"[" + number + u"]");
    EXPECT_EQ(MessageOf([&] {
                if (c.set) d->ToRtti(&sets, TypeOf<std::vector<TShapes>>());
                else d->ToRtti(&shapes, TypeOf<std::vector<TShape>>());
              }),
              expected);
  }
}

TEST(ReflectionWrite, CurrencyKeepsEveryUnitThroughANode) {
  // Near the top of its range, a currency's float value has fewer places to
  // spare than the four it needs; the way back still finds the same units.
  const std::vector<Currency> money{{6945765427796091373}, {-6945765427796091373}, {INT64_MAX}, {INT64_MIN}, {1}};
  Doc d = NewDoc();
  d->FromRtti(&money, TypeOf<std::vector<Currency>>());
  std::vector<Currency> back;
  d->ToRtti(&back, TypeOf<std::vector<Currency>>());
  EXPECT_EQ(back, money);
  // This is 2 to the power 63 in units. The same digits with a minus sign are INT64_MIN and valid,
  // so the limit must be tested with the sign in mind.
  d->Parse(u"[922337203685477.5808]");  // one unit beyond the range
  EXPECT_THROW(d->ToRtti(&back, TypeOf<std::vector<Currency>>()), EInvalidOp);
}

// ---- Calling methods.

TEST(ReflectionInvoke, CallsTheMethodWithArgumentsByParameterName) {
  TPerson person;
  const TValue self = TValue::FromObject(&person);
  Doc d = NewDoc();
  // The root's own name selects the method and its children's names select the parameters. A plain
  // child is passed as the argument's value directly.
  d->SetName(u"Add");
  d->Add(u"B", 2);
  d->Add(u"A", 1);
  EXPECT_EQ(d->Invoke(self).AsInteger(), 3);

  // An argument may also be an object with Type and Value; the second row leaves Type out. A
  // character parameter takes the first code unit of its text, so "cq" and "wz" add just c and w
  // to the result.
  struct Case {
    const char16_t* name;
    const char16_t* args;
    std::u16string result;
  } cases[] = {
      {u"Scale", uR"({"Factor":{"Type":4,"Value":2.5}})", u"5"},
      {u"Scale", uR"({"Factor":{"Value":1.5}})", u"3"},
      {u"Describe", uR"({"Text":{"Type":18,"Value":"t"},"C":{"Type":2,"Value":"cq"},"W":{"Type":9,"Value":"wz"}})",
       u"tcw"},
      {u"Describe", uR"({"Text":{"Type":5,"Value":"s"},"C":{"Type":2,"Value":""},"W":{"Type":9,"Value":"w"}})",
       std::u16string(u"s\0w", 3)},  // an empty text gives the character 0
      {u"Join", uR"({"Ansi":{"Type":10,"Value":"an"},"Wide":{"Type":11,"Value":"si"}})", u"ansi"},
      {u"Add", uR"({"A":{"Type":1,"Value":"4"},"B":{"Type":3,"Value":5}})", u"9"},
      {u"Twice", uR"({"N":21})", u"42"},
  };
  for (const auto& c : cases) {
    d->Parse(c.args);
    d->SetName(c.name);
    // ToString lets integer, float and text results share one table.
    EXPECT_EQ(d->Invoke(self).ToString(), c.result);
  }
  // A static method is found through a class reference too.
  d->Parse(uR"({"N":4})");
  d->SetName(u"Twice");
  // A class reference supplies no instance, which is enough because Twice does not need one.
  EXPECT_EQ(d->Invoke(TValue::FromClass(TypeOf<TPerson>())).AsInteger(), 8);
  // A procedure gives the empty value.
  d->Parse(u"{}");
  d->SetName(u"Touch");
  EXPECT_TRUE(d->Invoke(self).IsEmpty());
  // An empty result alone could also mean that nothing ran; the counter shows that the procedure
  // was called exactly once.
  EXPECT_EQ(person.Touched(), 1);
}

TEST(ReflectionInvoke, ErrorsNameTheMethodOrTheParameter) {
  TPerson person;
  const TValue self = TValue::FromObject(&person);
  Doc d = NewDoc();
  // Add takes two arguments. Three children give no match, so the method is reported as missing;
  // two children with a wrong name pass that step and fail at parameter B. A missing Value or an
  // unusable Type gives the same message as an absent child.
  struct Case {
    const char16_t* name;
    const char16_t* args;
    const char16_t* message;
  } cases[] = {
      {u"Add", uR"({"A":1,"B":2,"C":3})", u"指定的函数 Add 不存在。"},
      {u"Missing", u"{}", u"指定的函数 Missing 不存在。"},
      {u"Add", uR"({"A":1,"C":2})", u"参数 B 同名的结点未找到。"},
      {u"Add", uR"({"A":{"Type":1},"B":2})", u"参数 A 同名的结点未找到。"},
      {u"Add", uR"({"A":{},"B":2})", u"参数 A 同名的结点未找到。"},
      {u"Add", uR"({"A":{"Type":99,"Value":1},"B":2})", u"参数 A 同名的结点未找到。"},
      {u"Add", uR"({"A":{"Type":6,"Value":1},"B":2})", u"参数 A 同名的结点未找到。"},
  };
  for (const auto& c : cases) {
    d->Parse(c.args);
    d->SetName(c.name);
    EXPECT_EQ(MessageOf([&] { d->Invoke(self); }), c.message);
  }
}

TEST(ReflectionInvoke, ObjectsClassesAndBlocksPassOnlyAsIssuedHandles) {
  TPerson person;
  const TValue self = TValue::FromObject(&person);
  Doc d = NewDoc();
  // Parsing an empty object first drops the argument of the previous call, so every call carries a
  // single argument object. The address or handle travels as a 64-bit integer in Value.
  auto call = [&](const char16_t* name, const char16_t* param, int kind, int64_t value) {
    d->Parse(u"{}");
    d->SetName(name);
    TQJson* arg = d->Add(param, jdtObject);
    arg->Add(u"Type", kind);
    arg->Add(u"Value", value);
    return d->Invoke(self);
  };
  TStringList list;
  EXPECT_EQ(call(u"NameOf", u"Target", 7, ObjectHandle(&list)).AsString(), u"TStringList");
  EXPECT_EQ(call(u"ClassNameOf", u"Class", 19, ClassHandle(TypeOf<TItem>())).AsString(), u"reflection_test::TItem");
  int32_t block = 77;
  // The handle, not the address, is what the document may carry. It is withdrawn after use and
  // tried once more in the table of refused values.
  const int64_t blockHandle = RegisterBlock(&block);
  EXPECT_EQ(call(u"Peek", u"Block", 20, blockHandle).AsInteger(), 77);
  UnregisterBlock(blockHandle);

  // A block passes where its own type is asked (const added or not) or an
  // untyped pointer; never as memory of another type: a byte is no double.
  uint8_t bytes[8] = {9};  // room for a double, so a wrong pass spoils no other memory here
  const int64_t byteHandle = RegisterBlock(bytes);
  EXPECT_EQ(call(u"PeekByte", u"Byte", 20, byteHandle).AsInteger(), 9);
  // The handle itself is valid here, so the failure is a cast error and not the message about a
  // missing parameter. The byte is checked afterwards to show that nothing was written.
  EXPECT_THROW(call(u"Store", u"Target", 20, byteHandle), EInvalidCast);
  EXPECT_EQ(bytes[0], 9);
  UnregisterBlock(byteHandle);
  // A block registered untyped passes only as an untyped pointer.
  const int64_t untypedHandle = RegisterBlock(static_cast<void*>(&block));
  EXPECT_EQ(call(u"Peek", u"Block", 20, untypedHandle).AsInteger(), 77);
  EXPECT_THROW(call(u"PeekByte", u"Byte", 20, untypedHandle), EInvalidCast);
  UnregisterBlock(untypedHandle);

  // Raw addresses, handles of another kind and handles of ended objects are refused.
  int64_t ended;
  {
    // The list ends with this block while its handle lives on in the outer variable, which gives a
    // handle whose object no longer exists.
    TStringList gone;
    ended = ObjectHandle(&gone);
  }
  const struct {
    const char16_t* name;
    const char16_t* param;
    int kind;
    int64_t value;
  } refused[] = {
      {u"NameOf", u"Target", 7, reinterpret_cast<intptr_t>(&list)},
      {u"NameOf", u"Target", 7, ended},
      {u"NameOf", u"Target", 7, ClassHandle(TypeOf<TItem>())},
      {u"ClassNameOf", u"Class", 19, reinterpret_cast<intptr_t>(TypeOf<TItem>())},
      {u"Peek", u"Block", 20, reinterpret_cast<intptr_t>(&block)},
      {u"Peek", u"Block", 20, blockHandle},
  };
  // A value that is no live handle of the wanted kind is treated like an absent argument, so the
  // message names the parameter and the method is not reached.
  for (const auto& r : refused) {
    EXPECT_EQ(MessageOf([&] { call(r.name, r.param, r.kind, r.value); }), Format(u"参数 %s 同名的结点未找到。", r.param));
  }
}
