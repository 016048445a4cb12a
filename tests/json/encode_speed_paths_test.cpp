// The encoder's fast paths against the general conversions they stand in for:
// decimals written straight from the node's packed record must give the text
// of BcdToStr for that record, and malformed records must still be refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/bcd.h"
#include "platform/exceptions.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

// A record from its fields; `bytes` are the packed digits, the rest stay 0.
platform::TBcd Record(uint8_t precision, uint8_t signPlaces, std::initializer_list<uint8_t> bytes) {
  platform::TBcd v;
  v.Precision = precision;
  v.SignSpecialPlaces = signPlaces;
  int i = 0;
  for (uint8_t b : bytes) v.Fraction[i++] = b;
  return v;
}

// The decimal as the encoder writes it, alone and as an array element, and
// as the node's text (BcdToStr of its stored record).
void ExpectEncodedLikeItsText(TQJson* array, const platform::TBcd& value) {
  TQJson* n = array->Add();
  n->SetAsBcd(value);
  const std::u16string text = n->AsString();
  EXPECT_EQ(n->Encode({}), text);
  EXPECT_EQ(array->Encode({}), u"[" + text + u"]");
  n->Delete();
}

}  // namespace

TEST(EncodeSpeedPaths, DecimalsAsTheirRecordText) {
  struct Case {
    platform::TBcd value;
    std::u16string text;
  };
  const Case cases[] = {
      {Record(0, 0, {}), u"0"},
      {Record(0, 0x80, {}), u"0"},                       // negative zero
      {Record(3, 0x82, {0x00, 0x00}), u"0"},              // negative zero with places
      {Record(1, 0, {0x70}), u"7"},
      {Record(1, 0, {0x7F}), u"7"},                      // the low half of an odd last byte is no digit
      {Record(2, 0x80, {0x42, 0x99, 0xFF}), u"-42"},     // bytes past the digits are ignored
      {Record(3, 1, {0x12, 0x50}), u"12.5"},
      {Record(4, 2, {0x12, 0x50}), u"12.50"},            // trailing zeros kept
      {Record(4, 0, {0x00, 0x12}), u"12"},               // leading integer zeros dropped
      {Record(5, 3, {0x00, 0x05, 0x00}), u"0.050"},      // an integer part of zeros is "0"
      {Record(3, 3, {0x00, 0x10}), u"0.001"},            // all digits after the point
      {Record(3, 0x83, {0x00, 0x10}), u"-0.001"},
      {Record(2, 0x41, {0x15}), u"1.5"},                 // bit 6 is not part of the places
      {Record(17, 0x8F, {0x65, 0x61, 0x36, 0x16, 0x99, 0x99, 0x99, 0x97, 0x70}), u"-65.613616999999977"},
      {Record(28, 27, {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78}),
       u"1.234567890123456789012345678"},
      {Record(28, 0x80, {0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99}),
       u"-9999999999999999999999999999"},
      {Record(28, 28, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}),
       u"0.0000000000000000000000000001"},
      {Record(27, 1, {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5F}),
       u"10000000000000000000000000.5"},
      // Beyond 28 digits the record lives on the heap.
      {Record(29, 0x81, {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90}),
       u"-1234567890123456789012345678.9"},
  };
  Doc d = NewDoc();
  d->SetDataType(jdtArray);
  for (const Case& c : cases) {
    TQJson* n = d->Add();
    n->SetAsBcd(c.value);
    EXPECT_EQ(n->Encode({}), c.text);
    EXPECT_EQ(n->AsString(), c.text);
    n->Delete();
  }
  // A malformed record is refused as its text conversion refuses it.
  for (const platform::TBcd& bad : {Record(2, 0, {0x1A}), Record(1, 0, {0xA0}), Record(3, 4, {0x12, 0x30}),
                                    Record(28, 0, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                   0x11, 0x11, 0x11, 0x1F})}) {
    TQJson* n = d->Add();
    n->SetAsBcd(bad);
    EXPECT_THROW(n->AsString(), platform::EConvertError);
    EXPECT_THROW(n->Encode({}), platform::EConvertError);
    n->Delete();
  }
}

// Random records of every length, sign and number of places, digits biased
// to zeros so that leading and trailing zeros and zero itself come up often.
TEST(EncodeSpeedPaths, RandomDecimalsAgreeWithTheirText) {
  std::mt19937 random(20261215);
  Doc d = NewDoc();
  d->SetDataType(jdtArray);
  for (int round = 0; round < 20000; ++round) {
    platform::TBcd v;
    v.Precision = static_cast<uint8_t>(random() % 30);
    const unsigned places = v.Precision == 0 ? 0 : random() % (v.Precision + 1u);
    v.SignSpecialPlaces = static_cast<uint8_t>(places | (random() % 2 ? 0x80 : 0));
    for (uint8_t& b : v.Fraction) {
      const unsigned high = random() % 3 == 0 ? 0 : random() % 10, low = random() % 3 == 0 ? 0 : random() % 10;
      b = static_cast<uint8_t>(high << 4 | low);
    }
    ExpectEncodedLikeItsText(d.get(), v);
  }
}

// Integers are written eight digits at a time, their length found first:
// every length and the digits around each power of ten, with both signs.
TEST(EncodeSpeedPaths, IntegersOfEveryLength) {
  std::vector<int64_t> values = {0, INT64_MAX, INT64_MIN, INT64_MIN + 1};
  for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10) {
    for (int64_t v : {power - 1, power, power + 1, power * 9 + (power - 1)}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<int64_t>(random() >> (random() % 64)));
  Doc d = NewDoc();
  d->SetDataType(jdtArray);
  std::string expected = "[";
  for (int64_t v : values) {
    d->Add()->SetAsInt64(v);
    expected += std::to_string(v) + ",";
  }
  expected.back() = ']';
  EXPECT_EQ(d->Encode({}), std::u16string(expected.begin(), expected.end()));
  EXPECT_EQ(d->Items(1)->Encode({}), u"9223372036854775807");
}

// Parsed numbers with fractions are kept as packed decimals; writing them
// back gives their text (a fraction's trailing zeros included).
TEST(EncodeSpeedPaths, ParsedDecimalsWriteBackUnchanged) {
  const std::u16string text =
      u"[0.5,-0.25,12.50,-65.613616999999977,0.0000001,1.2345678901234567890123456789,"
      u"123456789012345678901234567890.123,-0.10]";
  Doc d = NewDoc();
  d->Parse(text);
  EXPECT_EQ(d->Encode({}), text);
  EXPECT_EQ(d->Encode({jesDoFormat}, u"  "), text);
}

// Indents are copied in whole blocks: any indent, at any depth, must come out
// exactly as the one-unit indent repeated would.
TEST(EncodeSpeedPaths, IndentsOfEveryLengthAndDepth) {
  Doc d = NewDoc();
  d->Parse(u"{\"a\":[1,{\"b\":[[2,3],{\"c\":{\"d\":[4,[5,{\"e\":6}]]}}]}],\"f\":{\"g\":{\"h\":{\"i\":{\"j\":7}}}}}");
  const std::u16string single = d->Encode({jesDoFormat}, u"\x01");
  for (const std::u16string indent : {u" ", u"\t", u"abc", u"12345678", u"123456789", u"  \u3000  \u3000  "}) {
    std::u16string expected;
    for (char16_t c : single) {
      if (c == u'\x01') expected += indent;
      else expected += c;
    }
    EXPECT_EQ(d->Encode({jesDoFormat}, indent), expected) << indent.size();
  }
}
