/*
 * Checks the variant type and the tagged argument items built on it, through their free functions
 * and operators. The fixture pins the process-wide format settings around each variant test,
 * because conversions to and from text read them. Most tests walk a table of values with expected
 * results, then probe failures by exception type. Later parts cover array bounds, copy and move
 * rules, equality across types, and a custom type that registers itself and supplies its own
 * casts. The argument item tests need no fixture: they look at the tag chosen for each C++ type
 * and at the value or address the item carries.
 */
#include "platform/variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "failing_allocation.h"
#include "platform/format.h"
#include "platform/varrec.h"

using namespace platform;

namespace {

// Variant texts follow the process-wide settings; the tests fix them.
class VariantTest : public ::testing::Test {
 protected:
  // The current settings are saved before they are replaced, so a test may alter separators freely
  // without leaking them into the next one. GoogleTest calls TearDown even after a failed
  // assertion in the body.
  void SetUp() override {
    FSaved = FormatSettings;
    FormatSettings = TFormatSettings::Invariant();
  }
  void TearDown() override { FormatSettings = FSaved; }

 private:
  // Holds the settings for one test only, since GoogleTest builds a new fixture object for each
  // test.
  TFormatSettings FSaved;
};

TEST_F(VariantTest, ValuesTakeTheTypeCodeOfTheirCppType) {
  const std::pair<Variant, TVarType> cases[] = {
      {Variant(), varEmpty},
      {Null(), varNull},
      {Variant(int8_t(1)), varShortInt},
      {Variant(int16_t(1)), varSmallint},
      {Variant(1), varInteger},
      {Variant(int64_t(1)), varInt64},
      {Variant(1LL), varInt64},
      {Variant(uint8_t(1)), varByte},
      {Variant(uint16_t(1)), varWord},
      {Variant(1u), varUInt32},
      {Variant(uint64_t(1)), varUInt64},
      {Variant(true), varBoolean},
      {Variant(1.5f), varSingle},
      {Variant(1.5), varDouble},
      {Variant(1.5L), varDouble},
      {Variant(Currency{15000}), varCurrency},
      {Variant(TDateTime(44491.5)), varDate},
      {Variant(TDate(44491.0)), varDate},
      {Variant(u"text"), varUString},
      {Variant(std::u16string(u"text")), varUString},
      {VarAsType(Variant(u"text"), varOleStr), varOleStr},
      {VarAsType(Variant(u"text"), varString), varString},
  };
  // The message can show only the length of the type's name, as a char16_t string has no stream
  // output of its own.
  for (const auto& [value, type] : cases) EXPECT_EQ(VarType(value), type) << VarTypeAsText(type).size();
  EXPECT_EQ(VarTypeAsText(varUString), u"UnicodeString");
  // The array flag is combined with the element's code, and the name is built the same way: a
  // prefix, then the element's name. A code without a name, such as 0x0123 below, comes out as a
  // dollar sign and four hex digits.
  EXPECT_EQ(VarTypeAsText(varArray | varVariant), u"Array Variant");
  EXPECT_EQ(VarTypeAsText(0x0123), u"$0123");
}

TEST_F(VariantTest, KindTests) {
  // Booleans and currencies count as numeric, while dates and text do not, even where the text
  // reads as a number.
  EXPECT_TRUE(VarIsNumeric(Variant(true)));
  EXPECT_TRUE(VarIsNumeric(Variant(Currency{1})));
  EXPECT_TRUE(VarIsNumeric(Variant(uint64_t(1))));
  EXPECT_FALSE(VarIsNumeric(Variant(TDateTime(1.0))));
  EXPECT_FALSE(VarIsNumeric(Variant(u"1")));
  EXPECT_TRUE(VarIsFloat(Variant(1.5f)));
  EXPECT_FALSE(VarIsFloat(Variant(1)));
  EXPECT_TRUE(VarIsOrdinal(Variant(true)));
  EXPECT_TRUE(VarIsStr(VarAsType(Variant(u"x"), varOleStr)));
  EXPECT_TRUE(VarIsEmpty(Unassigned()));
  EXPECT_FALSE(VarIsNull(Unassigned()));
  EXPECT_TRUE(VarIsArray(VarArrayOf({1})));
}

TEST_F(VariantTest, TextOfEachType) {
  // A date counts days from 1899-12-30, and its text leaves out the part that is zero. So 44491.0
  // gives a date alone, 44491.5 adds 12:00:00, and 0.25 gives only 06:00:00. Zero itself has
  // neither part and is written as the date. Currency counts ten-thousandths, so -15000 reads as
  // -1.5.
  const std::pair<Variant, std::u16string> cases[] = {
      {Variant(), u""},
      {Null(), u""},
      {Variant(-12), u"-12"},
      {Variant(std::numeric_limits<uint64_t>::max()), u"18446744073709551615"},
      {Variant(std::numeric_limits<int64_t>::min()), u"-9223372036854775808"},
      {Variant(1.5), u"1.5"},
      {Variant(1e20), u"1E20"},
      {Variant(Currency{-15000}), u"-1.5"},
      {Variant(true), u"True"},
      {Variant(false), u"False"},
      {Variant(TDateTime(44491.0)), u"2021/10/22"},
      {Variant(TDateTime(44491.5)), u"2021/10/22 12:00:00"},
      {Variant(TDateTime(0.25)), u"06:00:00"},
      {Variant(TDateTime(0.0)), u"1899/12/30"},
      {Variant(u"abc"), u"abc"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(VarToStr(value), text);
  EXPECT_THROW(VarToStr(VarArrayOf({1})), EVariantTypeCastError);
  // The fixture's own address serves merely as some record to point at; the cast is refused
  // because of the type, without looking at the record.
  EXPECT_THROW(VarToStr(Variant::FromRecord(this, nullptr)), EVariantTypeCastError);
}

TEST_F(VariantTest, TextFollowsTheFormatSettings) {
  // No restoring is needed at the end of this test, since TearDown puts the saved settings back.
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.DateSeparator = u'.';
  FormatSettings.TimeSeparator = u'.';
  EXPECT_EQ(VarToStr(Variant(1.5)), u"1,5");
  EXPECT_EQ(VarToStr(Variant(Currency{15000})), u"1,5");
  EXPECT_EQ(VarToStr(Variant(TDateTime(44491.5))), u"2021.10.22 12.00.00");
  // Reading obeys the same separator as writing: with a comma set, "2,5" parses and "2.5" is
  // refused instead of being read in the invariant form.
  EXPECT_EQ(VarToDouble(Variant(u"2,5")), 2.5);
  EXPECT_THROW(VarToDouble(Variant(u"2.5")), EVariantTypeCastError);
}

TEST_F(VariantTest, ConversionsBetweenTypes) {
  EXPECT_EQ(VarToInt64(Variant(u"-42")), -42);
  EXPECT_EQ(VarToInt64(Variant(u"9223372036854775807")), INT64_MAX);
  EXPECT_EQ(VarToInt64(Variant(u"1e3")), 1000);
  EXPECT_EQ(VarToInt64(Variant(2.5)), 2);  // half to even
  EXPECT_EQ(VarToInt64(Variant(3.5)), 4);
  EXPECT_EQ(VarToInt64(Variant(-2.5)), -2);
  // Currency rounds half to even as doubles do: 25000 stands for 2.5 and goes to 2, while 35000
  // stands for 3.5 and goes to 4.
  EXPECT_EQ(VarToInt64(Variant(Currency{25000})), 2);
  EXPECT_EQ(VarToInt64(Variant(Currency{35000})), 4);
  // True converts to -1, not 1, which is also why the equality table below has true equal to -1
  // and different from 1.
  EXPECT_EQ(VarToInt64(Variant(true)), -1);
  EXPECT_EQ(VarToInt64(Variant()), 0);
  EXPECT_EQ(VarToDouble(Variant(Currency{15000})), 1.5);
  // One unit is the smallest currency step. The comparison is made in extended precision, so a
  // detour through double on the way would show where the two types differ.
  EXPECT_EQ(VarToExtended(Variant(Currency{1})), 0.0001L);
  EXPECT_EQ(VarToExtended(Variant(INT64_MAX)), static_cast<Extended>(INT64_MAX));
  EXPECT_EQ(VarToExtended(Variant(1.5f)), 1.5L);
  EXPECT_TRUE(VarToBoolean(Variant(u"TRUE")));
  // A number is true when it is not zero. Rounding to an integer first would turn 0.5 into 0 and
  // give false.
  EXPECT_TRUE(VarToBoolean(Variant(0.5)));
  EXPECT_FALSE(VarToBoolean(Variant(u"0")));
  EXPECT_EQ(double(VarToDateTime(Variant(44491.5))), 44491.5);
  EXPECT_EQ(VarType(VarAsType(Variant(300), varSmallint)), varSmallint);
  EXPECT_EQ(VarToInt64(VarAsType(Variant(u"255"), varByte)), 255);
  EXPECT_EQ(VarAsType(Variant(7), varCurrency), Variant(Currency{70000}));
  EXPECT_EQ(VarToStr(VarAsType(Variant(Currency{15000}), varOleStr)), u"1.5");
}

TEST_F(VariantTest, ConversionFailuresNameBothTypes) {
  // The try block is used instead of EXPECT_THROW because the message is checked too; FAIL ends
  // the test if nothing was thrown.
  try {
    VarToInt64(Null());
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (Null) into type (Int64)");
  }
  try {
    VarAsType(Variant(300), varByte);
    FAIL();
  } catch (const EVariantOverflowError& e) {
    EXPECT_EQ(e.Message(), u"Overflow while converting variant of type (Integer) into type (Byte)");
  }
  EXPECT_THROW(VarToInt64(Variant(u"abc")), EVariantTypeCastError);
  // 2^63 is one more than INT64_MAX, the smallest unsigned value that must be refused. The next
  // two lines reach the same error from a double that is too large and from one that is not a
  // number.
  EXPECT_THROW(VarToInt64(Variant(uint64_t(1) << 63)), EVariantOverflowError);
  EXPECT_THROW(VarToInt64(Variant(1e19)), EVariantOverflowError);
  EXPECT_THROW(VarToInt64(Variant(std::numeric_limits<double>::quiet_NaN())), EVariantOverflowError);
  EXPECT_THROW(VarAsType(Variant(1e300), varSingle), EVariantOverflowError);
  EXPECT_THROW(VarAsType(Variant(1e300), varCurrency), EVariantOverflowError);
  // The integer itself is valid, but a currency stores ten-thousandths, so the stored count would
  // have to be ten thousand times INT64_MAX.
  EXPECT_THROW(VarAsType(Variant(INT64_MAX), varCurrency), EVariantOverflowError);
  EXPECT_THROW(VarToBoolean(Variant(u"maybe")), EVariantTypeCastError);
  EXPECT_THROW(VarAsType(Variant(1), varRecord), EVariantTypeCastError);
  // An array of one element is not unwrapped to that element; it fails like an array of any other
  // length.
  EXPECT_THROW(VarToDouble(VarArrayOf({1})), EVariantTypeCastError);
  // A date too large to be written raises the cast error, not the overflow error that numeric
  // targets raise.
  EXPECT_THROW(VarToStr(Variant(TDateTime(1e20))), EVariantTypeCastError);
}

TEST_F(VariantTest, ArraysHaveBoundsPerDimension) {
  // Bounds are given as pairs of low and high, both inclusive, so {2, 4} is one dimension with the
  // indexes 2, 3 and 4. Dimensions are numbered from 1.
  Variant a = VarArrayCreate({2, 4}, varVariant);
  EXPECT_EQ(VarType(a), varArray | varVariant);
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a, 1), 2);
  EXPECT_EQ(VarArrayHighBound(a, 1), 4);
  EXPECT_TRUE(VarIsEmpty(VarArrayGet(a, {3})));
  VarArrayPut(a, Variant(u"x"), {2});
  VarArrayPut(a, VarArrayOf({1, 2}), {4});  // arrays nest
  EXPECT_EQ(VarArrayGet(a, {2}), Variant(u"x"));
  // VarArrayOf numbers its items from 0, so the nested array of two items ends at 1, whatever
  // bounds the outer array has.
  EXPECT_EQ(VarArrayHighBound(VarArrayGet(a, {4}), 1), 1);
  // These are the indexes just outside 2 to 4, and both reading and writing must refuse them.
  for (int32_t bad : {1, 5}) {
    EXPECT_THROW(VarArrayGet(a, {bad}), EVariantBadIndexError);
    EXPECT_THROW(VarArrayPut(a, Variant(1), {bad}), EVariantBadIndexError);
  }
  // The number of indexes has to match the number of dimensions, even if each index would be valid
  // by itself.
  EXPECT_THROW(VarArrayGet(a, {2, 2}), EVariantBadIndexError);
  EXPECT_THROW(VarArrayLowBound(a, 2), EVariantBadIndexError);

  // Two pairs make a grid of two by three: 0 to 1 in the first dimension and -1 to 1 in the
  // second. Elements of a typed array start as zero of that type, whereas those of a varVariant
  // array start Unassigned.
  Variant grid = VarArrayCreate({0, 1, -1, 1}, varInteger);
  EXPECT_EQ(VarArrayDimCount(grid), 2);
  EXPECT_EQ(VarArrayLowBound(grid, 2), -1);
  EXPECT_EQ(VarArrayGet(grid, {1, -1}), Variant(0));
  VarArrayPut(grid, Variant(u"12"), {1, -1});  // converted to the element type
  VarArrayPut(grid, Variant(7), {0, 1});
  EXPECT_EQ(VarType(VarArrayGet(grid, {1, -1})), varInteger);
  EXPECT_EQ(VarToInt64(VarArrayGet(grid, {1, -1})), 12);
  EXPECT_EQ(VarToInt64(VarArrayGet(grid, {0, 1})), 7);
  // An element nobody wrote is still 0, so the two writes above did not spill into a neighbour.
  EXPECT_EQ(VarToInt64(VarArrayGet(grid, {1, 1})), 0);
  EXPECT_THROW(VarArrayPut(grid, Variant(u"x"), {0, 0}), EVariantTypeCastError);

  // A high bound one below the low bound is allowed and gives an array with no elements, so that
  // even index 0 is out of range.
  Variant empty = VarArrayCreate({0, -1}, varVariant);
  EXPECT_EQ(VarArrayHighBound(empty, 1), -1);
  EXPECT_THROW(VarArrayGet(empty, {0}), EVariantBadIndexError);
}

TEST_F(VariantTest, ArrayCreationAndBoundsChecks) {
  // The creation errors in turn: a bound without its partner, a high bound two below the low one,
  // an element type that cannot be stored, and a size that is too large. In the last, each
  // dimension has 2^31 elements, which makes 2^62 bytes in all.
  EXPECT_THROW(VarArrayCreate({1}, varVariant), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({1, -1}, varVariant), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 1}, varNull), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, INT32_MAX, 0, INT32_MAX}, varByte), EVariantArrayCreateError);
  // Asking a plain value for its dimension count gives 0 without an error, so the count can serve
  // as a test before asking for bounds, which does raise.
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
  try {
    VarArrayHighBound(Variant(1), 1);
    FAIL();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), u"Variant is not an array");
  }
}

TEST_F(VariantTest, CopiesOfArraysAreIndependent) {
  Variant a = VarArrayOf({1, 2});
  // Assigning an array copies its elements. If both variants shared them, the write to b would
  // show up in a.
  Variant b = a;
  VarArrayPut(b, Variant(9), {0});
  EXPECT_EQ(VarArrayGet(a, {0}), Variant(1));
  EXPECT_EQ(VarArrayGet(b, {0}), Variant(9));
  EXPECT_NE(a, b);
}

// Memory that runs out while a value is copied in leaves the old value.
TEST_F(VariantTest, AFailedCopyAssignmentKeepsTheOldValue) {
  // The text must be too long for a string's internal buffer. A short one could be copied without
  // allocating, and the assignment would then succeed.
  const Variant text(u"a text long enough to live on the heap");
  const Variant olds[] = {Variant(42), Null(), Variant(2.5), VarArrayOf({1, 2}), Variant(u"short")};
  for (const Variant& old : olds) {
    Variant target = old;
    {
      // The inner block limits the failing allocation to the assignment, so the checks after it
      // run with memory available again.
      platform_test::TFailingAllocation failing;
      EXPECT_THROW(target = text, std::bad_alloc) << old.VType();
    }
    EXPECT_EQ(target.VType(), old.VType());
    EXPECT_TRUE(target == old) << old.VType();
  }
}

// A moved-from variant is Unassigned, whatever it held.
TEST_F(VariantTest, AMovedFromVariantIsUnassigned) {
  const Variant values[] = {VarArrayOf({1, 2}), Variant(u"a text long enough to live on the heap"), Variant(42)};
  for (const Variant& value : values) {
    // The move is made from a copy, which leaves the table's value intact for the comparisons
    // below.
    Variant source = value;
    Variant constructed = std::move(source);
    EXPECT_EQ(source.VType(), varEmpty);
    EXPECT_EQ(VarArrayDimCount(source), 0);
    EXPECT_FALSE(source == constructed);
    // The target already holds an integer, so this covers a move that has to replace a value,
    // unlike the move construction above.
    Variant assigned = 1;
    assigned = std::move(constructed);
    EXPECT_EQ(constructed.VType(), varEmpty);
    EXPECT_TRUE(assigned == value);
    // Moving a variant onto itself must keep its value, although a move to another variant empties
    // the source. The reference names the same object a second time.
    Variant& same = assigned;
    assigned = std::move(same);
    EXPECT_TRUE(assigned == value);
  }
}

TEST_F(VariantTest, EqualityComparesValues) {
  struct Case {
    Variant a, b;
    bool equal;
  };
  // Numbers compare by value, not by bits: the largest uint64_t and int64_t -1 share a bit pattern
  // yet differ. Two texts compare as texts, so "1" and "1.0" differ, but a text beside a number is
  // converted to that number's type. That is why "0.1" equals both 0.1 and 0.1f, which do not
  // equal each other.
  const Case cases[] = {
      {Variant(), Variant(), true},
      {Null(), Null(), true},
      {Variant(), Null(), false},
      {Null(), Variant(0), false},
      {Variant(), Variant(0), false},
      {Variant(), Variant(u""), false},
      {Variant(1), Variant(int64_t(1)), true},
      {Variant(1), Variant(uint8_t(1)), true},
      {Variant(1), Variant(1.0), true},
      {Variant(1), Variant(1.5), false},
      {Variant(std::numeric_limits<uint64_t>::max()), Variant(int64_t(-1)), false},
      {Variant(INT64_MAX), Variant(9223372036854775807.0), false},  // the double is 2^63
      {Variant(true), Variant(true), true},
      {Variant(true), Variant(false), false},
      {Variant(true), Variant(-1), true},
      {Variant(true), Variant(1), false},
      {Variant(0.1), Variant(0.1f), false},
      {Variant(Currency{15000}), Variant(1.5), true},
      {Variant(Currency{1000}), Variant(0.1), true},
      {Variant(Currency{20000}), Variant(2), true},
      {Variant(TDateTime(44491.5)), Variant(44491.5), true},
      {Variant(u"abc"), Variant(u"abc"), true},
      {Variant(u"abc"), Variant(u"ABC"), false},
      {Variant(u"abc"), VarAsType(Variant(u"abc"), varOleStr), true},
      {Variant(u"1"), Variant(u"1.0"), false},
      {Variant(u"1"), Variant(1), true},
      {Variant(u"1.0"), Variant(1), true},
      {Variant(u"0.1"), Variant(0.1), true},
      {Variant(u"0.1"), Variant(0.1f), true},
      {Variant(u"0.1"), Variant(Currency{1000}), true},
      {Variant(u"abc"), Variant(1), false},
      {Variant(u"true"), Variant(true), true},
      {Variant(u"1"), Variant(true), true},
      {VarArrayOf({1, u"a"}), VarArrayOf({1.0, u"a"}), true},
      {VarArrayOf({1, u"a"}), VarArrayOf({1, u"b"}), false},
      {VarArrayOf({1}), Variant(1), false},
      {VarArrayOf({}), VarArrayCreate({1, 0}, varVariant), false},  // other bounds
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
    // Each pair is compared in both orders, because mixed types convert one side and the result
    // must not depend on which side that is.
    EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal) << "case " << i << " reversed";
  }
  int record = 0;
  // Two record variants built from the same address are equal even though they were made
  // separately.
  EXPECT_EQ(Variant::FromRecord(&record, nullptr), Variant::FromRecord(&record, nullptr));
  EXPECT_NE(Variant::FromRecord(&record, nullptr), Variant(0));
}

// A custom type whose values are fractions.
struct Fraction {
  // The fraction is kept as given and never reduced, so 1/2 and 2/4 remain distinguishable.
  int64_t Numerator, Denominator;
};

// Creating an object of this type is enough to register it under a code of its own, and destroying
// it removes the registration. Variants made by Make carry that code and share ownership of their
// fraction.
class FractionType : public TCustomVariantType {
 public:
  Variant Make(int64_t numerator, int64_t denominator) const {
    return Variant::FromCustom(*this, std::make_shared<Fraction>(Fraction{numerator, denominator}));
  }
  // Supports two targets, double and Unicode text; the other conversions are built on these or
  // fail. Comparing 1/2 with 0.5 uses the first, while two fractions are compared through their
  // texts.
  Variant CastTo(const Variant& source, TVarType target) const override {
    // The cast is unchecked, so the source must be a variant made by Make.
    auto f = static_cast<const Fraction*>(source.CustomData().get());
    if (target == varDouble) return Variant(double(f->Numerator) / double(f->Denominator));
    if (target == varUString)
      return Variant(VarToStr(Variant(f->Numerator)) + u"/" + VarToStr(Variant(f->Denominator)));
    throw EVariantTypeCastError();
  }
};

TEST_F(VariantTest, CustomTypesAreRegisteredAndConvertThroughTheirType) {
  auto type = std::make_unique<FractionType>();
  const TVarType code = type->VarType();
  EXPECT_GE(code, varFirstCustom);
  TCustomVariantType* found = nullptr;
  ASSERT_TRUE(FindCustomVariantType(code, found));
  EXPECT_EQ(found, type.get());

  Variant half = type->Make(1, 2);
  EXPECT_EQ(VarType(half), code);
  EXPECT_TRUE(VarIsCustom(half));
  EXPECT_EQ(VarToStr(half), u"1/2");
  EXPECT_EQ(VarToDouble(half), 0.5);
  EXPECT_EQ(VarToStr(VarAsType(half, varOleStr)), u"1/2");   // through varUString
  EXPECT_THROW(VarToInt64(half), EVariantTypeCastError);
  EXPECT_EQ(half, Variant(0.5));
  EXPECT_EQ(Variant(0.5), half);
  EXPECT_NE(half, Variant(1));  // the cast to an integer fails: not equal
  EXPECT_EQ(half, type->Make(1, 2));
  EXPECT_NE(half, type->Make(2, 4));  // their texts differ

  // Unregistered: the code is gone and never given out again.
  type.reset();
  EXPECT_FALSE(FindCustomVariantType(code, found));
  EXPECT_EQ(found, nullptr);
  // The variant outlives its type here. Converting it raises an error, while comparing it just
  // reports that the values differ.
  EXPECT_THROW(VarToStr(half), EVariantError);
  EXPECT_NE(half, Variant(0.5));
  FractionType next;
  EXPECT_GT(next.VarType(), code);
  // Codes of built-in types are not found among the custom ones, even while a custom type is
  // registered.
  EXPECT_FALSE(FindCustomVariantType(varUString, found));
}

// The items of a mixed argument list.
struct Base {
  // The virtual destructor makes Base and Derived polymorphic while Unrelated stays a plain
  // struct, so the object tests below cover both kinds.
  virtual ~Base() = default;
};
struct Derived : Base {};
struct Unrelated {};

// Only the tags are copied out, so the result stays valid after the argument list and the
// temporaries it refers to are gone.
std::vector<TVarRecType> TypesOf(std::initializer_list<TVarRec> items) {
  std::vector<TVarRecType> types;
  for (const TVarRec& item : items) types.push_back(item.VType);
  return types;
}

TEST(VarRecTest, ItemsAreTaggedByTheirType) {
  Derived object;
  Variant v(1);
  // The order matches the argument list below. The unsigned 4u is widened to vtInt64, since a
  // signed 32-bit item could not hold every unsigned value, and a TDateTime travels as vtExtended.
  const std::vector<TVarRecType> expected = {
      vtInteger, vtInteger, vtInt64, vtInt64, vtBoolean, vtChar, vtWideChar, vtExtended,
      vtExtended, vtExtended, vtCurrency, vtPChar, vtPWideChar, vtAnsiString, vtUnicodeString,
      vtVariant, vtPointer, vtPointer, vtObject};
  EXPECT_EQ(TypesOf({1, int16_t(2), int64_t(3), 4u, true, 'c', u'w', 1.5, 1.5L,
                     TDateTime(1.0), Currency{1}, "ansi", u"wide", std::string("s"),
                     std::u16string(u"u"), v, nullptr, static_cast<void*>(&object), &object}),
            expected);
}

TEST(VarRecTest, ValuesAndReferencesAreKept) {
  int target = 0;
  const std::u16string text = u"u";
  // The checks run inside a call because the list and the temporaries in it live until the call
  // returns.
  auto check = [&](std::initializer_list<TVarRec> items) {
    auto it = items.begin();
    EXPECT_EQ(it->VInteger, -5);
    // 4000000000 does not fit a signed 32-bit integer and would turn negative if the item were
    // narrowed.
    EXPECT_EQ((++it)->VInt64, int64_t(4000000000));
    EXPECT_EQ((++it)->VExtended, 0.1L);
    EXPECT_EQ((++it)->VCurrency, 15000);
    // The item refers to the caller's string by address, so that string has to outlive it.
    EXPECT_EQ((++it)->VUnicodeString, &text);
    // The whole pointer is kept, not its low 32 bits.
    EXPECT_EQ((++it)->VPointer, static_cast<const void*>(&target));
    EXPECT_EQ((++it)->VPointer, nullptr);
  };
  check({-5, 4000000000u, 0.1L, Currency{15000}, text, static_cast<const void*>(&target), nullptr});
}

TEST(VarRecTest, ObjectsAreRecognisedByClassAndBaseClass) {
  Derived derived;
  Unrelated unrelated;
  TVarRec item = &derived;
  EXPECT_EQ(item.ObjectAs<Derived>(), &derived);
  // The expected address is converted to Base as well, so the lookup must return the pointer a
  // normal upcast gives.
  EXPECT_EQ(item.ObjectAs<Base>(), static_cast<Base*>(&derived));
  EXPECT_EQ(item.ObjectAs<Unrelated>(), nullptr);
  EXPECT_EQ(TVarRec(&unrelated).ObjectAs<Base>(), nullptr);
  // A null object pointer and an item that holds no object both give null, so callers need only
  // one test.
  EXPECT_EQ(TVarRec(static_cast<Derived*>(nullptr)).ObjectAs<Derived>(), nullptr);
  EXPECT_EQ(TVarRec(1).ObjectAs<Derived>(), nullptr);
}

}  // namespace
