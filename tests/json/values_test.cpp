/*
 * Checks how a JSON node converts between kinds: values go in through one setter and come out
 * through other getters as numbers, text, dates, decimals, bytes or variants. Most tests build a
 * free-standing node with NewDoc or StringNode and reuse it, since a setter replaces both kind and
 * value. Conversions that must fail are checked by exception type or by exact message, often
 * followed by a check that the node kept its old value. Two tests change process-wide state, the
 * format settings and the byte hooks, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/vozaz.h"
#include "platform/utf.h"
#include "node_test_support.h"
#include "platform/bcd.h"
#include "platform/exceptions.h"
#include "platform/format.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

// Sets the text directly instead of parsing it, so no JSON quoting is needed. The returned handle
// owns the node, which lets tests call a getter on the temporary within a single expression.
Doc StringNode(std::u16string_view text) {
  Doc d = NewDoc();
  d->SetAsString(text);
  return d;
}

// Restores the process-wide format settings after a test changes them.
struct ScopedFormatSettings {
  // Taken when the object is constructed, so it must be declared before the settings are changed;
  // the destructor then restores them on every way out of the scope.
  platform::TFormatSettings saved = platform::FormatSettings;
  ~ScopedFormatSettings() { platform::FormatSettings = saved; }
};

}  // namespace

// Fractions are cut toward zero, so 12.7 gives 12 and -12.7 gives -12. A single space before or
// after the digits is enough to refuse the text.
TEST(Values, StringsReadAsNumbersOnlyWhenTheWholeTextIsANumber) {
  struct Case {
    std::u16string_view text;
    int64_t expected;
  } good[] = {{u"12", 12}, {u"12.7", 12}, {u"-12.7", -12}, {u"1e3", 1000}, {u"0x10", 16}};
  for (const auto& c : good) EXPECT_EQ(StringNode(c.text)->AsInt64(), c.expected);
  for (std::u16string_view bad : {u" 12", u"12 ", u"", u"abc"}) {
    // The message names the kind of the node first and the requested kind second.
    EXPECT_EQ(MessageOf([&] { StringNode(bad)->AsInt64(); }), u"String 不是一个有效的 Numeric 类型的值。");
  }
}

TEST(Values, NullAndUnknownNodes) {
  Doc n = NewDoc();
  // A fresh node has no kind yet, but its JSON text is already "null".
  EXPECT_EQ(n->Value(), u"null");  // unknown
  n->SetDataType(jdtNull);
  EXPECT_EQ(n->AsInt64(), 0);
  EXPECT_EQ(n->AsFloat(), 0);
  EXPECT_EQ(static_cast<double>(n->AsDateTime()), 0);
  EXPECT_EQ(n->Value(), u"null");
  // The two text getters differ for null: Value gives the JSON word, AsString an empty string.
  EXPECT_EQ(n->AsString(), u"");
  EXPECT_EQ(MessageOf([&] { n->AsBoolean(); }), u"Null 不是一个有效的 Boolean 类型的值。");
  EXPECT_EQ(MessageOf([&] { n->AsBytes(); }), u"无法将类型 Null 转换为 Bytes ");
  // The comma operator makes the node an object before the read, so the message names Object and
  // not Null.
  EXPECT_EQ(MessageOf([&] { n->SetDataType(jdtObject), n->AsDateTime(); }),
            u"Object 不是一个有效的 DateTime 类型的值。");
}

TEST(Values, ValueSetterFollowsTheCurrentKind) {
  Doc n = NewDoc();
  n->SetDataType(jdtFloat);
  // The text is interpreted by the kind the node has now. Among numbers the kind may change with
  // the text: "3" turns the float into an integer and "3.5" turns it back.
  n->SetValue(u"3");
  EXPECT_EQ(n->DataType(), jdtInteger);
  EXPECT_EQ(n->AsInt64(), 3);
  n->SetValue(u"3.5");
  EXPECT_EQ(n->DataType(), jdtFloat);
  EXPECT_EQ(n->AsFloat(), 3.5L);
  // The setter takes the leading number and drops the rest, whereas AsInt64 on a string node
  // insists on the whole text.
  n->SetValue(u"3abc");
  EXPECT_EQ(n->AsInt64(), 3);
  EXPECT_EQ(MessageOf([&] { n->SetValue(u"abc"); }), u"\"abc\"不是有效的数值。");
  // Beyond the 64-bit range, so it is refused; the next check shows that neither failed call
  // disturbed the 3.
  EXPECT_THROW(n->SetValue(u"1e30"), platform::EInvalidOp);
  EXPECT_EQ(n->AsInt64(), 3);

  n->SetDataType(jdtBoolean);
  n->SetValue(u"True");
  EXPECT_TRUE(n->AsBoolean());
  EXPECT_EQ(MessageOf([&] { n->SetValue(u"yes"); }), u"'yes' is not a valid boolean value");

  n->SetDataType(jdtDateTime);
  // 86400000 milliseconds are one day, which gives 25569 + 1 = 25570 on the date scale.
  n->SetValue(u"/DATE(86400000)/");
  EXPECT_EQ(static_cast<double>(n->AsDateTime()), 25570);
  // This date form is refused by the setter of a date-time node, although a string node holding it
  // does count as a date-time.
  EXPECT_EQ(MessageOf([&] { n->SetValue(u"Sun, 06 Nov 1994 08:49:37 GMT"); }),
            u"\"Sun, 06 Nov 1994 08:49:37 GMT\"不是一个有效的日期时间值。");

  n->SetDataType(jdtString);
  n->SetValue(u"text");
  EXPECT_EQ(n->AsString(), u"text");
}

// The "/DATE(" form and the date text give one instant the same value, also
// before 30 December 1899, where the time of day runs away from zero; a
// count beyond the years 1 to 9999 is no date-time (it could not be written
// again).
TEST(Values, JavaDatesReadAsTheDateScaleHasThem) {
  Doc n = NewDoc();
  // The first row lies one hour before day 0. Plain division would give about -0.0417, but the
  // scale writes 23:00 of day -1 as about -1.9583. In the third row the "-8" is an offset in
  // hours: midnight of 31 December 1899 becomes 16:00 of the day before.
  const struct {
    const char16_t* form;
    const char16_t* text;
  } same[] = {
      {u"/DATE(-2209165200000)/", u"1899-12-29 23:00"},
      {u"/DATE(-62135553600000)/", u"0001-01-01 12:00"},
      {u"/DATE(-2209075200000-8)/", u"1899-12-30 16:00"},
      {u"/DATE(1634911509000)/", u"2021-10-22 14:05:09"},
  };
  for (const auto& c : same) {
    n->SetAsString(c.form);
    // Read before the same node is given the second text, which replaces the first.
    const double fromForm = n->AsDateTime();
    n->SetAsString(c.text);
    EXPECT_NEAR(fromForm, static_cast<double>(n->AsDateTime()), 1e-9) << platform::Utf16ToUtf8(c.form);
  }
  // The second count is the first moment of the year 10000. In the third the count itself is in
  // range, and the offset carries it out.
  for (const char16_t* far : {u"/DATE(9223372036854775807)/", u"/DATE(253402300800000)/", u"/DATE(0+9999999)/"}) {
    n->SetAsString(far);
    EXPECT_THROW(n->AsDateTime(), platform::Exception) << platform::Utf16ToUtf8(far);
  }
}

TEST(Values, FloatsKeepAllEightyBitsAndRefuseNonFiniteValues) {
  Doc n = NewDoc();
  // The smallest step above 1 in this type; passing through a double would round it away and the
  // comparison would fail.
  const Extended precise = 1.0L + std::numeric_limits<Extended>::epsilon();
  n->SetAsFloat(precise);
  EXPECT_EQ(n->AsFloat(), precise);
  for (Extended bad : {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity(),
                       -std::numeric_limits<Extended>::infinity()}) {
    // The setter has to refuse before it changes anything, so the kind and the earlier value are
    // checked after each bad input.
    EXPECT_EQ(MessageOf([&] { n->SetAsFloat(bad); }), u"NaN/+∞/-∞不受JSON规范支持。");
    EXPECT_EQ(n->DataType(), jdtFloat);
    EXPECT_EQ(n->AsFloat(), precise);
  }
  // A valid float that is too large for 64 bits: its text can be written, but reading it as an
  // integer raises.
  n->SetAsFloat(1e20L);
  EXPECT_EQ(n->Value(), u"1E20");
  EXPECT_THROW(n->AsInt64(), platform::EInvalidOp);
  n->SetAsFloat(-2.75L);
  EXPECT_EQ(n->AsInt64(), -2);
  EXPECT_TRUE(n->AsBoolean());
}

TEST(Values, DateTimeText) {
  Doc n = NewDoc();
  // A part that is zero is left out of the text: 44491 has no time and shows a date, 0.5 has no
  // day and shows a time. With both parts zero the date is written.
  struct Case {
    double value;
    std::u16string_view text;
  } cases[] = {{0, u"1899-12-30"}, {0.5, u"12:00:00.000"}, {44491, u"2021-10-22"},
               {44491.5, u"2021-10-22T12:00:00.000"}};
  for (const auto& c : cases) {
    n->SetAsDateTime(c.value);
    EXPECT_EQ(n->Value(), c.text);
  }
  Doc s = StringNode(u"Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_TRUE(s->IsDateTime());
  Doc holder = NewDoc();
  holder->Add(u"when")->SetAsString(u"Sun, 06 Nov 1994 08:49:37 GMT");
  const double expected = platform::EncodeDate(1994, 11, 6) + platform::EncodeTime(8, 49, 37, 0);
  // A lookup by name also reads a date stored as text; a missing name gives the default.
  EXPECT_NEAR(static_cast<double>(holder->DateTimeByName(u"when", 0.0)), expected, 1e-9);
  EXPECT_EQ(static_cast<double>(holder->DateTimeByName(u"missing", 7.0)), 7.0);
}

TEST(Values, BooleansFromText) {
  // Case is ignored and "1" counts as true, but other words such as "yes" are refused.
  for (std::u16string_view yes : {u"true", u"TRUE", u"1"}) EXPECT_TRUE(StringNode(yes)->AsBoolean()) << "";
  EXPECT_FALSE(StringNode(u"False")->AsBoolean());
  EXPECT_EQ(MessageOf([&] { StringNode(u"yes")->AsBoolean(); }), u"String 不是一个有效的 Boolean 类型的值。");
  // For a string node this asks whether the text reads as a Boolean, not whether the node is of
  // that kind.
  EXPECT_TRUE(StringNode(u"false")->IsBool());
  EXPECT_FALSE(StringNode(u"maybe")->IsBool());
}

TEST(Values, IntegersAndLookupsWithDefaults) {
  Doc d = NewDoc();
  d->Add(u"big")->SetAsInt64((int64_t{1} << 32) + 5);
  d->Add(u"word")->SetAsString(u"abc");
  d->Add(u"flag")->SetAsBoolean(true);
  d->Add(u"f")->SetAsFloat(2.5L);
  // The 32-bit getter keeps the low half: 2^32 + 5 comes back as 5, while the 64-bit lookup below
  // gives the full number.
  EXPECT_EQ(d->Items(0)->AsInteger(), 5);
  EXPECT_EQ(d->IntByName(u"big", -1), (int64_t{1} << 32) + 5);
  // A text that is no number is treated like a missing name and gives the default.
  EXPECT_EQ(d->IntByName(u"word", -1), -1);
  EXPECT_EQ(d->IntByName(u"missing", -1), -1);
  EXPECT_TRUE(d->BoolByName(u"flag", false));
  EXPECT_FALSE(d->BoolByName(u"word", false));
  EXPECT_EQ(d->FloatByName(u"f", 0), 2.5L);
  EXPECT_EQ(d->FloatByName(u"word", 9), 9);

  // Numbers beyond the 64-bit range: AsInt64 raises, the lookups with a
  // default (which never raise) give the default.
  d->Add(u"huge")->SetAsFloat(1e19L);
  d->Add(u"hugeText")->SetAsString(u"-1e19");
  d->Add(u"hugeDate")->SetAsDateTime(1e300);
  for (const char16_t* name : {u"huge", u"hugeText", u"hugeDate"}) {
    EXPECT_THROW(d->ItemByName(name)->AsInt64(), platform::EInvalidOp);
    EXPECT_EQ(d->IntByName(name, -1), -1);
    EXPECT_EQ(d->IntByPath(name, -1), -1);
  }
}

TEST(Values, DecimalsSurviveInlineAndOnTheHeap) {
  // The last two texts have more digits than a floating-point value can hold, so the round trip
  // works only if the decimal digits themselves are stored.
  for (std::u16string_view text : {u"1.5", u"-0.25", u"12345678901234567890.123456",
                                   u"1234567890123456789012345678901234567890.0123456789"}) {
    Doc n = NewDoc();
    n->SetAsBcd(platform::StrToBcd(text));
    EXPECT_EQ(n->DataType(), jdtBcd);
    EXPECT_EQ(n->Value(), text);
    // Both nodes are destroyed at the end of the pass, so a copy has to hold its own decimal
    // rather than share the original's storage.
    Doc copy(n->Copy());
    EXPECT_EQ(copy->Value(), text);
  }
  Doc n = NewDoc();
  n->SetAsBcd(platform::StrToBcd(u"-12.75"));
  EXPECT_EQ(n->AsInt64(), -12);
  EXPECT_EQ(n->AsFloat(), -12.75L);
  EXPECT_TRUE(n->AsBoolean());
  // A decimal can be read as a Boolean or an integer, yet neither of these two questions counts it
  // as such.
  EXPECT_FALSE(n->IsBool());
  EXPECT_FALSE(n->IsNumeric());
  n->SetAsBcd(platform::StrToBcd(u"99999999999999999999"));
  EXPECT_EQ(MessageOf([&] { n->AsInt64(); }), u"Bcd 不是一个有效的 Numeric 类型的值。");
  // A fraction past either end of the 64-bit range is outside it too.
  for (const char16_t* outside : {u"9223372036854775807.5", u"-9223372036854775808.001"}) {
    // Cutting the fraction first would bring both values back into range, so the limit has to be
    // tested on the full decimal.
    n->SetAsBcd(platform::StrToBcd(outside));
    EXPECT_THROW(n->AsInt64(), platform::Exception) << platform::Utf16ToUtf8(outside);
  }
  // Still above the lower limit of -9223372036854775808, so it is accepted and cut toward zero.
  n->SetAsBcd(platform::StrToBcd(u"-9223372036854775807.9"));
  EXPECT_EQ(n->AsInt64(), -9223372036854775807);
  EXPECT_EQ(platform::BcdToStr(StringNode(u"7.25")->AsBcd()), u"7.25");
}

TEST(Values, IsNumericFollowsTheLocaleButReadingNumbersDoesNot) {
  // Declared before the separator is changed, so the process-wide setting is restored when the
  // test ends.
  ScopedFormatSettings restore;
  Doc n = StringNode(u"1,5");
  platform::FormatSettings.DecimalSeparator = u',';
  EXPECT_TRUE(n->IsNumeric());
  Extended v;
  // A string node has no child named "x", so the default comes back without the text being looked
  // at.
  EXPECT_EQ(n->FloatByName(u"x", -1), -1);
  EXPECT_EQ(MessageOf([&] { v = n->AsFloat(); }), u"String 不是一个有效的 Numeric 类型的值。");
  Doc f = NewDoc();
  f->SetAsFloat(1.5L);
  // The separator is applied when the text is requested, not when the number is stored: the same
  // node gives "1,5" here and "1.5" after the switch.
  EXPECT_EQ(f->Value(), u"1,5");
  platform::FormatSettings.DecimalSeparator = u'.';
  EXPECT_FALSE(n->IsNumeric());
  EXPECT_EQ(f->Value(), u"1.5");
}

TEST(Values, BytesProperties) {
  using Bytes = TBytes;
  EXPECT_EQ(StringNode(u"0aff")->AsHexBytes(), (Bytes{0x0A, 0xFF}));
  // "hi" is not hexadecimal, so its characters come back as single bytes; AsBytes in the same case
  // gives little-endian UTF-16 behind a byte order mark.
  EXPECT_EQ(StringNode(u"hi")->AsHexBytes(), (Bytes{0x68, 0x69}));
  EXPECT_EQ(StringNode(u"hi")->AsBytes(), (Bytes{0xFF, 0xFE, 0x68, 0x00, 0x69, 0x00}));
  EXPECT_EQ(StringNode(u"aGk=")->AsBase64Bytes(), (Bytes{0x68, 0x69}));
  EXPECT_EQ(StringNode(u"")->AsBytes(), Bytes{});

  Doc n = NewDoc();
  n->SetAsBytes({0x01, 0x02});
  EXPECT_EQ(n->AsString(), u"0102");
  // No bytes still make a string node with empty text, not a null.
  n->SetAsBase64Bytes({});
  EXPECT_EQ(n->DataType(), jdtString);
  EXPECT_EQ(n->AsString(), u"");
  n->SetAsHexBytes({0xAB});
  EXPECT_EQ(n->AsString(), u"AB");

  Doc a = NewDoc();
  a->SetDataType(jdtArray);
  // An array of integers reads as bytes while its elements fit into one. The 256 added below does
  // not, and the whole conversion is refused instead of cut down.
  for (int v : {1, 2, 255}) a->Add()->SetAsInt64(v);
  EXPECT_EQ(a->AsBytes(), (Bytes{1, 2, 255}));
  a->Add()->SetAsInt64(256);
  EXPECT_EQ(MessageOf([&] { a->AsBytes(); }), u"无法将类型 jdtArray 转换为 Bytes ");
}

TEST(Values, BytesHooksReplaceHexadecimal) {
  // Writes one "#" per byte, so three bytes become "###" and the use of the hook is visible in the
  // text.
  JsonBytesEncoder = [](const TBytes& b, std::u16string& t) { t = std::u16string(b.size(), u'#'); };
  JsonBytesDecoder = [](const std::u16string&, TBytes&) { throw platform::Exception(u"bad"); };
  Doc n = NewDoc();
  n->SetAsBytes({1, 2, 3});
  EXPECT_EQ(n->AsString(), u"###");
  // Two bytes for the mark and two for each of the three characters make eight.
  EXPECT_EQ(n->AsBytes(), (TBytes{0xFF, 0xFE, '#', 0, '#', 0, '#', 0}));  // decoder failed: UTF-16 fallback
  // A decoder that runs out of memory has not found the text undecodable.
  JsonBytesDecoder = [](const std::u16string&, TBytes&) { throw std::bad_alloc(); };
  EXPECT_THROW(n->AsBytes(), std::bad_alloc);
  // The hooks are global, so tests run later in the process would otherwise use them in place of
  // the hexadecimal form.
  JsonBytesEncoder = nullptr;
  JsonBytesDecoder = nullptr;
}

namespace {

// A custom variant type whose values are texts; a text that reads as a
// number casts to a double, anything else refuses.
class TextNumberType : public platform::TCustomVariantType {
 public:
  // The payload is a shared string, and CastTo casts it back without a check, so both must keep
  // using the same type.
  platform::Variant Make(std::u16string text) const {
    return platform::Variant::FromCustom(*this, std::make_shared<std::u16string>(std::move(text)));
  }
  platform::Variant CastTo(const platform::Variant& source, platform::TVarType target) const override {
    const auto& text = *std::static_pointer_cast<const std::u16string>(source.CustomData());
    // Text is returned as it is; other targets go through StrToFloat, which raises for a text like
    // "four".
    if (target == platform::varUString) return platform::Variant(text);
    return platform::Variant(static_cast<double>(platform::StrToFloat(text)));
  }
};

}  // namespace

TEST(Values, VariantsFromNodes) {
  using namespace platform;
  Doc a = NewDoc();
  a->SetDataType(jdtArray);
  a->Add()->SetAsInt64(1);
  a->Add()->SetAsString(u"a");
  const Variant v = a->AsVariant();
  ASSERT_TRUE(VarIsArray(v));
  // The variant array starts at 0, so its indexes match those of the node's children.
  EXPECT_EQ(VarArrayLowBound(v, 1), 0);
  EXPECT_EQ(VarArrayHighBound(v, 1), 1);
  EXPECT_EQ(VarToInt64(VarArrayGet(v, {0})), 1);
  EXPECT_EQ(VarToStr(VarArrayGet(v, {1})), u"a");

  Doc n = NewDoc();
  n->SetAsBcd(StrToBcd(u"1.5"));
  // A decimal node gives an empty variant, which differs from the null variant of a null node.
  EXPECT_TRUE(VarIsEmpty(n->AsVariant()));
  n->SetDataType(jdtNull);
  EXPECT_TRUE(VarIsNull(n->AsVariant()));
  n->SetAsString(u"2021-10-22");
  // A string that reads as a date leaves as a date variant, not as text.
  EXPECT_EQ(VarType(n->AsVariant()), varDate);
  n->SetAsFloat(2.5L);
  EXPECT_EQ(VarType(n->AsVariant()), varDouble);
}

TEST(Values, VariantsIntoNodes) {
  using namespace platform;
  Doc n = NewDoc();
  struct Case {
    Variant value;
    TQJsonDataType kind;
    std::u16string_view text;
  } cases[] = {{Variant(int16_t{-7}), jdtInteger, u"-7"},     {Variant(uint8_t{200}), jdtInteger, u"200"},
               {Variant(2.5), jdtFloat, u"2.5"},              {Variant(true), jdtBoolean, u"true"},
               {Variant(u"txt"), jdtString, u"txt"},          {Null(), jdtNull, u"null"},
               {Variant(TDateTime(44491.0)), jdtDateTime, u"2021-10-22"}};
  for (const auto& c : cases) {
    n->SetAsVariant(c.value);
    EXPECT_EQ(n->DataType(), c.kind);
    EXPECT_EQ(n->Value(), c.text);
  }
  n->SetAsVariant(VarArrayOf({Variant(1), Variant(u"x")}));
  EXPECT_EQ(n->DataType(), jdtArray);
  EXPECT_EQ(n->Count(), 2);
  Doc o = ObjectOf({u"k"});
  o->SetAsVariant(VarArrayOf({Variant(3)}));
  EXPECT_EQ(o->DataType(), jdtObject);  // an object stays an object
  EXPECT_EQ(o->Items(0)->AsInt64(), 3);

  // Bounds up to the largest index; an element that fails leaves the node
  // as it was.
  Variant top = VarArrayCreate({INT32_MAX - 1, INT32_MAX}, varVariant);
  VarArrayPut(top, Variant(5), {INT32_MAX - 1});
  VarArrayPut(top, Variant(6), {INT32_MAX});
  n->SetAsVariant(top);
  EXPECT_EQ(n->Encode(false, false, u""), u"[5,6]");
  o->SetAsString(u"kept");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The 1 is acceptable and the NaN after it is not, so the failure comes midway and the node must
  // still hold its old content. The next line repeats this one level deeper.
  EXPECT_THROW(o->SetAsVariant(VarArrayOf({Variant(1), Variant(nan)})), platform::Exception);
  EXPECT_THROW(n->SetAsVariant(VarArrayOf({Variant(1), VarArrayOf({Variant(nan)})})), platform::Exception);
  EXPECT_EQ(o->AsString(), u"kept");
  EXPECT_EQ(n->Encode(false, false, u""), u"[5,6]");

  Variant custom;
  // Kept outside the inner block because the expected message is built from the code after the
  // type object is gone.
  TVarType code;
  {
    TextNumberType type;
    code = type.VarType();
    n->SetAsVariant(type.Make(u"4.5"));
    EXPECT_EQ(n->DataType(), jdtFloat);
    // The cast to a number fails for "four", and the node takes the text instead.
    n->SetAsVariant(type.Make(u"four"));
    EXPECT_EQ(n->AsString(), u"four");
    // This variant outlives its type, which ends with the block; assigning it afterwards must
    // report an unsupported type with the old code.
    custom = type.Make(u"1");
  }
  EXPECT_EQ(MessageOf([&] { n->SetAsVariant(custom); }),
            platform::Format(u"不支持的变体类型 %d 。", static_cast<int>(code)));
}

TEST(Values, ARecordVariantIsMappedThroughReflection) {
  const platform::TGUID guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  Doc n = NewDoc();
  // The record is described by its type information: its field names become the object's keys, and
  // the fixed array D4 becomes a JSON array of eight numbers.
  n->SetAsVariant(platform::Variant::FromRecord(&guid, platform::TypeOf<platform::TGUID>()));
  EXPECT_EQ(n->Encode(false, false, u""), uR"({"D1":1,"D2":2,"D3":3,"D4":[4,5,6,7,8,9,10,11]})");
}
