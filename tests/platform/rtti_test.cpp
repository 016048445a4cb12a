/*
 * Checks the run-time type descriptions and the values, calls and handles built on them. The
 * sample types are described by the PLATFORM_RTTI macros further down; TypeOf then hands out one
 * description per type, so the tests compare types by pointer. Data moves in and out of fields,
 * properties and methods as TValue, which converts to the type of the target or raises. The tests
 * stand alone but for one rule: the first request for TRttiTestTree must come from the test of
 * failed descriptions, because a global flag makes just that first one fail.
 */
#include "platform/rtti.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "failing_allocation.h"
#include "platform/classes.h"
#include "platform/variant.h"

using namespace platform;

namespace rtti_test {

// The members are 0 to 2, so 3 and -1 are no fruit, and a set of fruits uses bits 0 to 2.
enum TFruit : uint8_t { frApple, frPear, frPlum };
// Serves to show that the signed 16-bit base type decides the storage reported for an enumeration.
enum TWide : int16_t { wdMinus, wdZero };

// Has no description on purpose: TypeOfOrNull gives null for it, and so does the type of a field
// that holds it.
struct TUndescribed {
  int32_t X;
};

struct TInner {
  int32_t A = 0;
};

// The record test picks fields by position, 0 for Small up to 10 for List, and expects eleven. A
// member added here and in the description below shifts those numbers.
struct TSample {
  int8_t Small = 0;
  uint16_t Word = 0;
  std::u16string Text;
  TFruit Fruit = frApple;
  TSet<TFruit> Fruits;
  TDateTime When;
  double Plain = 0;
  TInner Inner;
  TUndescribed Opaque{};
  int32_t Pair[2] = {};
  std::vector<TInner> List;
};

// A class whose property refers to its own class, and a descendant.
class TNode : public TObject {
 public:
  PLATFORM_CLASS_INFO
  int32_t Size() const { return FSize; }
  void SetSize(int32_t v) { FSize = v; }
  std::u16string Label() const { return u"node"; }
  TNode* Next() const { return FNext; }
  void SetNext(TNode* v) { FNext = v; }
  // The two overloads differ in parameter count and result, so a lookup by name has to return
  // both.
  int32_t Add(int32_t A, int32_t B) { return A + B; }
  std::u16string Add(const std::u16string& A, const std::u16string& B, bool Twice) const {
    return Twice ? A + B + A + B : A + B;
  }
  static int32_t Twice(int32_t N) { return 2 * N; }
  void Fail() { throw Exception(u"failed"); }

 private:
  int32_t FSize = 0;
  TNode* FNext = nullptr;
};

// A class whose TObject is not its first base.
struct TMixin {
  // The virtual destructor and the data give this base room of its own at the start of the object,
  // which keeps TObject from lying at offset zero in TMixedIn.
  virtual ~TMixin() = default;
  int64_t Tag = 0;
};
class TMixedIn : public TMixin, public TObject {
 public:
  PLATFORM_CLASS_INFO
};

class TLeaf : public TNode {
 public:
  // Lets an object seen through a TObject pointer report this class, as the property test checks.
  PLATFORM_CLASS_INFO
  TFruit Fruit() const { return FFruit; }
  void SetFruit(TFruit v) { FFruit = v; }

 private:
  TFruit FFruit = frApple;
};

}  // namespace rtti_test

using namespace rtti_test;

// The names stand in ordinal order: the first belongs to 0, the next to 1.
PLATFORM_RTTI_ENUM(rtti_test::TFruit, u"frApple", u"frPear", u"frPlum");
PLATFORM_RTTI_ENUM(rtti_test::TWide, u"wdMinus", u"wdZero");
PLATFORM_RTTI_RECORD(rtti_test::TInner) { r.Field(u"A", &TInner::A); }
PLATFORM_RTTI_RECORD(rtti_test::TSample) {
  r.Field(u"Small", &TSample::Small)
      .Field(u"Word", &TSample::Word)
      .Field(u"Text", &TSample::Text)
      .Field(u"Fruit", &TSample::Fruit)
      .Field(u"Fruits", &TSample::Fruits)
      .Field(u"When", &TSample::When)
      .Field(u"Plain", &TSample::Plain)
      .Field(u"Inner", &TSample::Inner)
      .Field(u"Opaque", &TSample::Opaque)
      .Field(u"Pair", &TSample::Pair)
      .Field(u"List", &TSample::List);
}
PLATFORM_RTTI_CLASS(rtti_test::TNode, platform::TObject) {
  c.Property(u"Size", &TNode::Size, &TNode::SetSize);
  // Without a setter the property is read-only: IsWritable is false and SetValue raises
  // EInvalidCast.
  c.Property(u"Label", &TNode::Label);
  c.Property(u"Next", &TNode::Next, &TNode::SetNext);
  // The cast picks one overload, as &TNode::Add alone would be ambiguous. Parameter names are not
  // part of a function's type, so they are listed by hand.
  c.Method(u"Add", static_cast<int32_t (TNode::*)(int32_t, int32_t)>(&TNode::Add), {u"A", u"B"});
  c.Method(u"Add",
           static_cast<std::u16string (TNode::*)(const std::u16string&, const std::u16string&, bool) const>(
               &TNode::Add),
           {u"A", u"B", u"Twice"});
  // A static function has no object, so the test calls it with the class as its self value.
  c.Method(u"Twice", &TNode::Twice, {u"N"});
  c.Method(u"Fail", &TNode::Fail, {});
}
// The second argument names the parent, through which Size, Label, Next and the methods of TNode
// are inherited.
PLATFORM_RTTI_CLASS(rtti_test::TLeaf, rtti_test::TNode) { c.Property(u"Fruit", &TLeaf::Fruit, &TLeaf::SetFruit); }
PLATFORM_RTTI_CLASS(rtti_test::TMixedIn, platform::TObject) {}

namespace {

// Reduces the properties to their names, so that content and order are checked in one comparison.
std::vector<std::u16string> Names(const std::vector<const TRttiProperty*>& props) {
  std::vector<std::u16string> names;
  for (auto* p : props) names.push_back(p->Name);
  return names;
}

}  // namespace

TEST(Rtti, BuiltInTypesHaveTheirKindsStorageAndNames) {
  struct Case {
    PTypeInfo type;
    TTypeKind kind;
    const char16_t* name;
  } cases[] = {
      {TypeOf<int8_t>(), tkInteger, u"ShortInt"},     {TypeOf<uint8_t>(), tkInteger, u"Byte"},
      {TypeOf<int16_t>(), tkInteger, u"SmallInt"},    {TypeOf<uint32_t>(), tkInteger, u"Cardinal"},
      {TypeOf<int64_t>(), tkInt64, u"Int64"},         {TypeOf<uint64_t>(), tkInt64, u"UInt64"},
      {TypeOf<bool>(), tkEnumeration, u"Boolean"},    {TypeOf<char>(), tkChar, u"AnsiChar"},
      {TypeOf<char16_t>(), tkWChar, u"Char"},         {TypeOf<float>(), tkFloat, u"Single"},
      {TypeOf<long double>(), tkFloat, u"Extended"},  {TypeOf<Currency>(), tkFloat, u"Currency"},
      {TypeOf<TDateTime>(), tkFloat, u"TDateTime"},   {TypeOf<TTime>(), tkFloat, u"TTime"},
      {TypeOf<std::u16string>(), tkUString, u"string"}, {TypeOf<std::string>(), tkLString, u"AnsiString"},
      {TypeOf<TShortString<12>>(), tkString, u"String[012]"}, {TypeOf<Variant>(), tkVariant, u"Variant"},
      {TypeOf<TSet<TFruit>>(), tkSet, u"set of rtti_test::TFruit"},
      {TypeOf<std::vector<int32_t>>(), tkDynArray, u"TArray<Integer>"},
      {TypeOf<std::array<double, 3>>(), tkArray, u"array[0..2] of Double"},
      {TypeOf<TGUID>(), tkRecord, u"TGUID"},          {TypeOf<TEvent<void(int)>>(), tkMethod, u"TEvent"},
      {TypeOf<int*>(), tkPointer, u"Pointer"},        {TypeOf<void (*)(int)>(), tkProcedure, u"TProcedure"},
      {TypeOf<TClassRef>(), tkClassRef, u"TClass"},   {TypeOf<TNode*>(), tkClass, u"rtti_test::TNode"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.type->Kind, c.kind) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(c.type->Name, c.name);
    // Finding the very same pointer by name shows that there is no second description of the type.
    // TypeOf ran while the table was filled, so each type had been described by the time its name
    // is looked up.
    EXPECT_EQ(FindType(c.name), c.type);
  }
  // The kind alone does not fix the storage: tkInteger covers several sizes and signs, and OrdType
  // tells which one a value has in memory.
  EXPECT_EQ(TypeOf<int16_t>()->OrdType, otSWord);
  EXPECT_EQ(TypeOf<uint32_t>()->OrdType, otULong);
  EXPECT_EQ(TypeOf<TWide>()->OrdType, otSWord);
  // Date-times are floats told apart from double and from each other.
  EXPECT_NE(TypeOf<TDateTime>(), TypeOf<double>());
  EXPECT_TRUE(IsDateTimeType(TypeOf<TDate>()));
  EXPECT_FALSE(IsDateTimeType(TypeOf<double>()));
  EXPECT_TRUE(IsBooleanType(TypeOf<bool>()));
  EXPECT_FALSE(IsBooleanType(TypeOf<TFruit>()));
  EXPECT_EQ((TypeOf<std::array<double, 3>>()->ElementCount), 3u);
  EXPECT_EQ(TypeOf<std::vector<int16_t>>()->ElementSize, 2u);
  EXPECT_EQ(TypeOfOrNull<TUndescribed>(), nullptr);
  EXPECT_EQ(FindType(u"NoSuchType"), nullptr);
}

TEST(Rtti, RecordFieldsComeInOrderWithOffsetsAndTypes) {
  PTypeInfo t = TypeOf<TSample>();
  ASSERT_EQ(t->Kind, tkRecord);
  // Stops the test here on a wrong count, before the positions below reach past the end.
  ASSERT_EQ(t->Fields.size(), 11u);
  EXPECT_EQ(t->Fields[0].Name, u"Small");
  EXPECT_EQ(t->Fields[2].Offset, offsetof(TSample, Text));
  EXPECT_EQ(t->Fields[5].FieldType, TypeOf<TDateTime>());
  EXPECT_EQ(t->Fields[7].FieldType, TypeOf<TInner>());
  EXPECT_EQ(t->Fields[8].FieldType, nullptr);  // a type nothing describes is unknown
  EXPECT_EQ(t->Fields[9].FieldType->Kind, tkArray);
  EXPECT_EQ(t->Fields[10].FieldType->ElementType, TypeOf<TInner>());

  TSample s;
  s.Text = u"abc";
  s.Word = 65535;
  EXPECT_EQ(t->Fields[2].GetValue(&s).AsString(), u"abc");
  EXPECT_EQ(t->Fields[1].GetValue(&s).AsInt64(), 65535);
  // Values are converted to the field's storage: a 64-bit -5 goes into one byte, the ordinal 2
  // becomes frPlum, and the integer 7 becomes the double 7.0.
  t->Fields[0].SetValue(&s, TValue::FromInt64(-5));
  t->Fields[3].SetValue(&s, TValue::FromInt32(2));
  t->Fields[6].SetValue(&s, TValue::FromInt32(7));
  t->Fields[5].SetValue(&s, TValue::FromDateTime(TDateTime(3.5)));
  EXPECT_EQ(s.Small, -5);
  EXPECT_EQ(s.Fruit, frPlum);
  EXPECT_EQ(s.Plain, 7.0);
  EXPECT_EQ(static_cast<double>(s.When), 3.5);
  // Text is not parsed into a number, even when it reads as one.
  EXPECT_THROW(t->Fields[0].SetValue(&s, TValue::FromString(u"1")), EInvalidCast);

  // GUIDs are records of four fields.
  PTypeInfo g = TypeOf<TGUID>();
  ASSERT_EQ(g->Fields.size(), 4u);
  EXPECT_EQ(g->Fields[3].FieldType->ElementCount, 8u);
}

TEST(Rtti, EnumerationsAndSetsConvertByName) {
  PTypeInfo fruit = TypeOf<TFruit>();
  EXPECT_EQ(GetEnumName(fruit, 1), u"frPear");
  // An ordinal without a name is written as its digits.
  EXPECT_EQ(GetEnumName(fruit, 9), u"9");
  EXPECT_EQ(GetEnumName(TypeOf<bool>(), 1), u"True");
  EXPECT_EQ(GetEnumValue(fruit, u"FRPLUM"), 2);
  // An unknown name gives -1 here but raises in EnumValueOf, so callers of GetEnumValue have to
  // test the result.
  EXPECT_EQ(GetEnumValue(fruit, u"banana"), -1);
  EXPECT_THROW(EnumValueOf(fruit, u"banana"), EConvertError);

  PTypeInfo fruits = TypeOf<TSet<TFruit>>();
  // Bit n stands for ordinal n: 0b101 has bits 0 and 2 set, which are frApple and frPlum.
  EXPECT_EQ(SetToString(fruits, 0b101), u"[frApple,frPlum]");
  EXPECT_EQ(SetToString(fruits, 0b101, false), u"frApple,frPlum");
  EXPECT_EQ(SetToString(fruits, 0), u"[]");
  // Brackets and blanks around the names are optional, and empty text is the empty set. An opening
  // bracket without its partner, or nothing between two commas, is an error.
  struct Case {
    const char16_t* text;
    uint64_t bits;
  } cases[] = {{u"[frApple,frPlum]", 0b101}, {u" [ frPear ] ", 0b010}, {u"frPear,frPlum", 0b110}, {u"[]", 0}, {u"", 0}};
  for (const auto& c : cases) EXPECT_EQ(StringToSet(fruits, c.text), c.bits);
  for (const char16_t* bad : {u"[banana]", u"[frApple", u"frApple,,frPear"}) {
    EXPECT_THROW(StringToSet(fruits, bad), EConvertError);
  }
}

TEST(Rtti, OrdinalsAndSetBitsBeyondTheMembersDoNotConvert) {
  TFruit fruit = frApple;
  TValue::FromInt32(2).ConvertTo(TypeOf<TFruit>(), &fruit);
  EXPECT_EQ(fruit, frPlum);
  TSet<TFruit> fruits;
  // 7 is 0b111, all three members. 8, tried below, is bit 3, for which there is no member.
  TValue::FromInt64(7).ConvertTo(TypeOf<TSet<TFruit>>(), &fruits);
  EXPECT_EQ(fruits, (TSet<TFruit>{frApple, frPear, frPlum}));
  EXPECT_THROW(TValue::FromInt32(3).ConvertTo(TypeOf<TFruit>(), &fruit), EConvertError);
  EXPECT_THROW(TValue::FromInt32(-1).ConvertTo(TypeOf<TFruit>(), &fruit), EConvertError);
  EXPECT_THROW(TValue::FromInt64(8).ConvertTo(TypeOf<TSet<TFruit>>(), &fruits), EConvertError);
  // The refused conversions must not have touched their targets, so both still hold the values
  // stored before.
  EXPECT_EQ(fruit, frPlum);
  EXPECT_EQ(fruits, (TSet<TFruit>{frApple, frPear, frPlum}));
}

TEST(Rtti, OrdinalsAreReadAndWrittenInTheirStorage) {
  // The same bytes read differently by storage: one signed byte is -1, one unsigned is 255, and
  // four unsigned bytes are 4294967295, which fits because the result is wider than 32 bits.
  unsigned char bytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(ReadOrdinal(bytes, otSByte), -1);
  EXPECT_EQ(ReadOrdinal(bytes, otUByte), 255);
  EXPECT_EQ(ReadOrdinal(bytes, otSWord), -1);
  EXPECT_EQ(ReadOrdinal(bytes, otULong), 4294967295);
  // Only the low 16 bits, 0x2345, are stored. The bytes expected next, 0x45 and then 0x23, are
  // those of a little-endian machine.
  WriteOrdinal(bytes, otUWord, 0x12345);
  EXPECT_EQ(bytes[0], 0x45);
  EXPECT_EQ(bytes[1], 0x23);
  EXPECT_EQ(bytes[2], 0xFF);  // nothing beyond the storage is written
}

TEST(Rtti, ClassesListPropertiesAndMethodsWithTheirAncestors) {
  PTypeInfo leaf = TypeOf<TLeaf>();
  EXPECT_EQ(leaf->ParentClass, TypeOf<TNode>());
  EXPECT_TRUE(InheritsFrom(leaf, TypeOf<TObject>()));
  EXPECT_FALSE(InheritsFrom(TypeOf<TNode>(), leaf));
  // The ancestor's properties come first, then the class's own, in the order they were described.
  EXPECT_EQ(Names(GetProperties(leaf)), (std::vector<std::u16string>{u"Size", u"Label", u"Next", u"Fruit"}));
  // The lookup ignores case: "label" finds Label.
  const TRttiProperty* label = FindProperty(leaf, u"label");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->IsReadable());
  EXPECT_FALSE(label->IsWritable());
  EXPECT_EQ(FindProperty(leaf, u"Missing"), nullptr);
  // A property of the class's own type refers to the same handle.
  EXPECT_EQ(FindProperty(leaf, u"Next")->PropType, TypeOf<TNode>());

  TLeaf object;
  TObject* base = &object;
  EXPECT_EQ(base->ClassInfo(), leaf);
  // ClassName leaves out the namespace, although the description's own name carries it, as in
  // rtti_test::TNode.
  EXPECT_EQ(base->ClassName(), u"TLeaf");
  FindProperty(leaf, u"Size")->SetValue(&object, TValue::FromInt64(42));
  FindProperty(leaf, u"Fruit")->SetValue(&object, TValue::From(frPear));
  // The setter takes a TNode pointer and is given a TLeaf, which passes because TLeaf descends
  // from TNode.
  FindProperty(leaf, u"Next")->SetValue(&object, TValue::FromObject(&object));
  EXPECT_EQ(object.Size(), 42);
  EXPECT_EQ(object.Fruit(), frPear);
  EXPECT_EQ(object.Next(), &object);
  EXPECT_EQ(FindProperty(leaf, u"Fruit")->GetValue(&object).ToString(), u"frPear");
  EXPECT_EQ(FindProperty(leaf, u"Next")->GetValue(&object).AsObject(), &object);
  EXPECT_THROW(label->SetValue(&object, TValue::FromString(u"x")), EInvalidCast);
  // An object of an unrelated class is not accepted by a class-typed property.
  TStringList list;
  EXPECT_THROW(FindProperty(leaf, u"Next")->SetValue(&object, TValue::FromObject(&list)), EInvalidCast);
}

TEST(Rtti, MethodsAreFoundByNameAndInvokedWithConvertedArguments) {
  TLeaf object;
  const TValue self = TValue::FromObject(&object);
  auto adds = GetMethods(object.ClassInfo(), u"add");
  // Overloads come in the order of description, so adds[0] is the integer one and adds[1] the text
  // one.
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(adds[0]->Parameters[1].Name, u"B");
  EXPECT_EQ(adds[0]->ReturnType, TypeOf<int32_t>());
  const TValue ints[] = {TValue::FromInt64(1), TValue::FromInt64(2)};
  EXPECT_EQ(adds[0]->Invoke(self, ints).AsInteger(), 3);
  const TValue texts[] = {TValue::FromString(u"a"), TValue::FromString(u"b"), TValue::FromBoolean(true)};
  EXPECT_EQ(adds[1]->Invoke(self, texts).AsString(), u"abab");
  // A wrong number of arguments or a missing object is an EInvocationError. An argument of the
  // right number that does not convert, such as 1.5 for an integer, is an EInvalidCast instead.
  EXPECT_THROW(adds[0]->Invoke(self, texts), EInvocationError);
  EXPECT_THROW(adds[0]->Invoke(TValue(), ints), EInvocationError);
  const TValue floats[] = {TValue::FromExtended(1.5), TValue::FromInt64(2)};
  EXPECT_THROW(adds[0]->Invoke(self, floats), EInvalidCast);

  auto twice = GetMethods(TypeOf<TNode>(), u"Twice");
  ASSERT_EQ(twice.size(), 1u);
  const TValue n[] = {TValue::FromInt32(21)};
  EXPECT_EQ(twice[0]->Invoke(TValue::FromClass(TypeOf<TNode>()), n).AsInteger(), 42);
  auto fail = GetMethods(TypeOf<TNode>(), u"Fail");
  ASSERT_EQ(fail.size(), 1u);
  // A null return type stands for a method without a result.
  EXPECT_EQ(fail[0]->ReturnType, nullptr);
  EXPECT_THROW(fail[0]->Invoke(self, {}), Exception);
  EXPECT_TRUE(GetMethods(TypeOf<TNode>(), u"Missing").empty());
}

TEST(Rtti, ValuesReadAndConvert) {
  EXPECT_TRUE(TValue().IsEmpty());
  // A null object counts as empty, while the integer 0 is a value like others.
  EXPECT_TRUE(TValue::FromObject(nullptr).IsEmpty());
  EXPECT_FALSE(TValue::FromInt32(0).IsEmpty());
  EXPECT_EQ(TValue::From(frPlum).AsOrdinal(), 2);
  EXPECT_EQ(TValue::From(int8_t{-3}).AsInt64(), -3);
  EXPECT_EQ(TValue::From(char16_t{u'Z'}).AsString(), u"Z");
  EXPECT_EQ(TValue::FromAnsiChar('q').AsString(), u"q");
  EXPECT_EQ(TValue::FromAnsiString("ansi").AsString(), u"ansi");
  // Currency keeps ten-thousandths in an integer, so 12345 reads as 1.2345.
  EXPECT_EQ(TValue::From(Currency{12345}).AsExtended(), 1.2345L);
  EXPECT_TRUE(TValue::FromBoolean(true).AsBoolean());
  // The As functions do not convert between text, numbers and booleans: "1" is no integer, and 1
  // is neither text nor a boolean.
  EXPECT_THROW(TValue::FromString(u"1").AsInt64(), EInvalidCast);
  EXPECT_THROW(TValue::FromInt32(1).AsString(), EInvalidCast);
  EXPECT_THROW(TValue::FromInt32(1).AsBoolean(), EInvalidCast);
  EXPECT_EQ(TValue::From(TSet<TFruit>{frPear}).ToString(), u"[frPear]");
  EXPECT_EQ(TValue::From(TGUID{0x01020304, 5, 6, {7, 8, 9, 10, 11, 12, 13, 14}}).ToString(),
            u"{01020304-0005-0006-0708-090A0B0C0D0E}");
  EXPECT_EQ(TValue::From(Variant(u"v")).AsString(), u"v");
  EXPECT_EQ(VarToInt64(TValue::FromInt64(9).AsVariant()), 9);
  EXPECT_EQ(TValue::FromDateTime(TDateTime(1.0)).AsVariant().VType(), varDate);

  // Conversions into typed storage.
  char c = 0;
  // ConvertTo receives the target as a bare address and cannot check it, so the type passed along
  // has to describe the storage found there.
  TValue::FromString(u"x").ConvertTo(TypeOf<char>(), &c);
  EXPECT_EQ(c, 'x');
  EXPECT_THROW(TValue::FromString(u"xy").ConvertTo(TypeOf<char>(), &c), EInvalidCast);
  TShortString<3> shortText;
  // Text too long for a short string is cut to its capacity without an error, unlike the two
  // letters for one char above.
  TValue::FromString(u"abcdef").ConvertTo(TypeOf<TShortString<3>>(), &shortText);
  EXPECT_EQ(shortText.View(), "abc");
  int64_t comp = 0;
  Currency money;
  TValue::FromExtended(2.5).ConvertTo(TypeOf<Currency>(), &money);
  // 2.5 times 10000 gives the scaled 25000.
  EXPECT_EQ(money.Scaled, 25000);
  TValue::FromInt32(7).ConvertTo(TypeOf<int64_t>(), &comp);
  EXPECT_EQ(comp, 7);
  bool flag = false;
  // Storing into a bool takes a number, and 5 becomes true, though AsBoolean refuses one.
  TValue::FromInt32(5).ConvertTo(TypeOf<bool>(), &flag);
  EXPECT_TRUE(flag);
  std::u16string text = u"old";
  TValue().ConvertTo(TypeOf<std::u16string>(), &text);  // the empty value stores the empty text
  EXPECT_EQ(text, u"");
  // A float does not become an integer even when it is whole; it would have to be rounded by the
  // caller first.
  EXPECT_THROW(TValue::FromExtended(1).ConvertTo(TypeOf<int32_t>(), &comp), EInvalidCast);
  EXPECT_THROW(TValue::FromInt32(1).ConvertTo(nullptr, &comp), EInvalidCast);
}

TEST(Rtti, ArrayValuesGiveTheirElements) {
  const std::vector<int16_t> numbers{4, 5, 6};
  TValue dynamic = TValue::From(numbers);
  ASSERT_EQ(dynamic.GetArrayLength(), 3u);
  EXPECT_EQ(dynamic.GetArrayElement(2).AsInteger(), 6);
  EXPECT_THROW(dynamic.GetArrayElement(3), EArgumentOutOfRangeException);
  const int32_t pair[2] = {8, 9};
  // The address alone does not say how many elements follow; the length 2 comes from the array
  // type.
  TValue fixed = TValue::Make(pair, TypeOf<int32_t[2]>());
  EXPECT_EQ(fixed.GetArrayLength(), 2u);
  EXPECT_EQ(fixed.GetArrayElement(1).AsInteger(), 9);
  // The elements of such an array keep their own types, here a number beside a text.
  TValue values = TValue::FromArray({TValue::FromInt32(1), TValue::FromString(u"x")});
  ASSERT_EQ(values.GetArrayLength(), 2u);
  EXPECT_EQ(values.GetArrayElement(1).AsString(), u"x");
  EXPECT_THROW(TValue::FromInt32(1).GetArrayLength(), EInvalidCast);

  std::vector<int32_t> grow{1};
  DynArraySetLength(&grow, TypeOf<std::vector<int32_t>>(), 3);
  // The old element survives the growth and the new ones are zero.
  EXPECT_EQ(grow, (std::vector<int32_t>{1, 0, 0}));
}

TEST(Rtti, TypesMadeAtRunTimeAreFoundByName) {
  PTypeInfo color = MakeIntegerType(TypeOf<int32_t>(), u"TRttiTestColor", {{u"clRed", 255}, {u"clBlack", 0}});
  EXPECT_EQ(FindType(u"TRttiTestColor"), color);
  EXPECT_EQ(color->Kind, tkInteger);
  int32_t value = -1;
  // Identifiers are matched without regard to case, and they belong to the made type: int32_t, on
  // which it is based, knows none of them.
  EXPECT_TRUE(IdentToInt(color, u"CLRED", value));
  EXPECT_EQ(value, 255);
  EXPECT_FALSE(IdentToInt(color, u"clBlue", value));
  EXPECT_FALSE(IdentToInt(TypeOf<int32_t>(), u"clRed", value));
  PTypeInfo alias = MakeDynArrayType(TypeOf<std::vector<int32_t>>(), u"TRttiTestInts");
  // The new name stands for the same kind of array with the same element type.
  EXPECT_EQ(alias->Kind, tkDynArray);
  EXPECT_EQ(alias->ElementType, TypeOf<int32_t>());
  EXPECT_THROW(MakeIntegerType(TypeOf<double>(), u"Bad", {}), EInvalidCast);
}

// A type given for a member must have its size: a four-byte type over a
// one-byte field would let a document write over the fields after it. The
// description fails, every time it is asked for, and is never half made.
struct TRttiTestPacked {
  int8_t A, B, C, D;
};
PLATFORM_RTTI_RECORD(TRttiTestPacked) {
  // The third argument replaces the type that would follow from the member itself: four bytes
  // where int8_t has one.
  r.Field(u"A", &TRttiTestPacked::A, MakeIntegerType(TypeOf<int32_t>(), u"TRttiTestWide", {}));
}

TEST(Rtti, AMemberTypeOfAnotherSizeIsRefused) {
  // The second round shows that the first left nothing behind that would pass for a finished
  // description.
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THROW(TypeOf<TRttiTestPacked>(), Exception) << attempt;
}

// A record that refers to itself, whose first description fails after its
// array type was completed on the way.
struct TRttiTestTree {
  int32_t Id = 0;
  std::vector<TRttiTestTree> Kids;
};
// Set until the first description of TRttiTestTree runs; nothing sets it again.
bool gTreeDescriptionFails = true;
PLATFORM_RTTI_RECORD(TRttiTestTree) {
  r.Field(u"Id", &TRttiTestTree::Id).Field(u"Kids", &TRttiTestTree::Kids);
  // The throw comes after both fields are entered, when the array type already refers to this
  // record. exchange clears the flag first, so the next request succeeds.
  if (std::exchange(gTreeDescriptionFails, false)) throw std::bad_alloc();
}

TEST(Rtti, AFailedDescriptionLeavesNoTypeReferringToIt) {
  EXPECT_THROW(TypeOf<TRttiTestTree>(), std::bad_alloc);
  const PTypeInfo tree = TypeOf<TRttiTestTree>();
  const PTypeInfo kids = TypeOf<std::vector<TRttiTestTree>>();
  // The array type must refer to the description that succeeded, not to the abandoned one. The
  // same holds in the other direction for the field Kids.
  EXPECT_EQ(kids->ElementType, tree);
  EXPECT_EQ(tree->Fields.at(1).FieldType, kids);
  EXPECT_EQ(FindType(u"TArray<TRttiTestTree>"), kids);
  // An element read through the array converts back into the record.
  const std::vector<TRttiTestTree> list{{7, {}}};
  TRttiTestTree element;
  // The conversion needs the element's type and the target's to agree, so an array still tied to
  // the failed description would show up here.
  TValue::From(list).GetArrayElement(0).ConvertTo(tree, &element);
  EXPECT_EQ(element.Id, 7);
}

TEST(Rtti, AClassWhoseTObjectIsNotItsFirstBaseIsRefused) {
  // Its object references, kept as TObject*, would point into the object.
  try {
    TypeOf<TMixedIn>();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"The class rtti_test::TMixedIn must derive from TObject as its first base");
  }
  // The counterpart: TLeaf reaches TObject through first bases alone and is described without
  // complaint.
  EXPECT_NO_THROW(TypeOf<TLeaf>());
}

TEST(Rtti, PointersPassOnlyAsPointersToTheSameType) {
  int number = 5;
  const struct {
    TValue value;
    PTypeInfo target;
    bool passes;
  } cases[] = {
      {TValue::From(&number), TypeOf<int*>(), true},
      {TValue::From(&number), TypeOf<const int*>(), true},  // const may be added
      {TValue::From(&number), TypeOf<void*>(), true},
      {TValue::From(&number), TypeOf<double*>(), false},
      {TValue::From(&number), TypeOf<unsigned*>(), false},
      {TValue::From(static_cast<const int*>(&number)), TypeOf<int*>(), false},  // never dropped
      {TValue::From(static_cast<const int*>(&number)), TypeOf<void*>(), false},
      {TValue::From(static_cast<const int*>(&number)), TypeOf<const void*>(), true},
      {TValue::FromPointer(&number), TypeOf<void*>(), true},
      {TValue::FromPointer(&number), TypeOf<int*>(), false},  // an untyped pointer stays untyped
      {TValue::FromPointer(&number, TypeOf<int*>()), TypeOf<int*>(), true},
  };
  for (const auto& c : cases) {
    // Starts as null so that a refused conversion can be seen to have stored nothing.
    void* stored = nullptr;
    if (c.passes) {
      c.value.ConvertTo(c.target, &stored);
      EXPECT_EQ(stored, &number);
    } else {
      EXPECT_THROW(c.value.ConvertTo(c.target, &stored), EInvalidCast);
      EXPECT_EQ(stored, nullptr);
    }
  }
}

TEST(Rtti, HandlesStandOnlyForWhatIsLive) {
  int64_t objectHandle;
  {
    TStringList list;
    objectHandle = ObjectHandle(&list);
    // Asking again for the same object gives the same number, not a second handle.
    EXPECT_EQ(ObjectHandle(&list), objectHandle);
    TObject* found = nullptr;
    ASSERT_TRUE(ResolveObjectHandle(objectHandle, found));
    EXPECT_EQ(found, &list);
    PTypeInfo cls;
    EXPECT_FALSE(ResolveClassHandle(objectHandle, cls));  // a handle resolves only as its own kind
  }
  TObject* gone = nullptr;
  // The list was destroyed at the end of the inner block, and its handle ended with it.
  EXPECT_FALSE(ResolveObjectHandle(objectHandle, gone));

  const int64_t classHandle = ClassHandle(TypeOf<TNode>());
  PTypeInfo cls = nullptr;
  ASSERT_TRUE(ResolveClassHandle(classHandle, cls));
  EXPECT_EQ(cls, TypeOf<TNode>());

  int block = 0;
  const int64_t blockHandle = RegisterBlock(&block);
  void* p = nullptr;
  PTypeInfo pointerType = nullptr;
  ASSERT_TRUE(ResolveBlockHandle(blockHandle, p, pointerType));
  EXPECT_EQ(p, &block);
  EXPECT_EQ(pointerType, TypeOf<int*>());  // a block knows what it points to
  // A plain block has no destructor that could withdraw its handle, so whoever registered it has
  // to do so.
  UnregisterBlock(blockHandle);
  EXPECT_FALSE(ResolveBlockHandle(blockHandle, p, pointerType));
  // A number that was never issued, an address included, resolves to nothing.
  TObject* none = nullptr;
  EXPECT_FALSE(ResolveObjectHandle(reinterpret_cast<intptr_t>(&block), none));
  EXPECT_FALSE(ResolveObjectHandle(0, none));
}

// An object's handle is entered in two tables; memory that runs out between
// the two must leave neither, or the handle would outlive its object.
TEST(Rtti, AHandleThatFailsToBeIssuedLeavesNothingBehind) {
  TStringList first, last;
  const int64_t before = ObjectHandle(&first);
  bool failed = true;
  // Each round lets a later allocation inside ObjectHandle fail: first the first, then the second,
  // and so on. The loop ends with the round in which the call needs fewer than n allocations and
  // succeeds.
  for (long n = 1; failed; ++n) {
    // Created before the countdown starts, so that only allocations made by ObjectHandle are
    // counted.
    auto* list = new TStringList;
    failed = false;
    {
      // Its block closes before the list is deleted, so the countdown is switched off for
      // everything that follows.
      platform_test::TFailingAllocation failing(n);
      try {
        ObjectHandle(list);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    delete list;
  }
  const int64_t after = ObjectHandle(&last);
  // The handles of the first and last list enclose whatever was issued in between, which relies on
  // numbers going upwards. All those lists are deleted, including the one whose handle was issued
  // in full, so none may resolve.
  for (int64_t handle = before + 1; handle < after; ++handle) {
    TObject* found = nullptr;
    EXPECT_FALSE(ResolveObjectHandle(handle, found)) << handle;
  }
}

// A moved-from value is empty: no type without its data.
TEST(Rtti, AMovedFromValueIsEmpty) {
  // The text is too long for a string's internal buffer, so the move hands over heap memory and
  // does not merely copy characters.
  TValue text = TValue::From(std::u16string(u"a text long enough to live on the heap"));
  TValue taken = std::move(text);
  EXPECT_EQ(taken.AsString(), u"a text long enough to live on the heap");
  // Moving the data alone would leave the type pointer behind, and the old value would then claim
  // a text it no longer has; the type must be cleared as well.
  EXPECT_EQ(text.TypeInfo(), nullptr);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(text.ToString(), u"(empty)");
  TValue other = TValue::FromInt32(1);
  // Move assignment has to empty its source in the same way, here while replacing an integer in
  // the target.
  other = std::move(taken);
  EXPECT_EQ(taken.TypeInfo(), nullptr);
  EXPECT_EQ(other.AsString(), u"a text long enough to live on the heap");
}
