// Encoding a tree and parsing the text gives the same tree back: structure,
// names, kinds and stored values, for the compact, formatted and escaped
// forms, in both parsing modes. Only what JSON text can tell apart is
// generated: integers, decimals with a non-zero fraction digit, floats large
// or small enough to be written with an exponent, strings, Booleans, null,
// arrays and objects (a date-time is written as a string, a float such as 1.5
// reads back as a decimal, and text ends at U+0000).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "json/vozaz.h"
#include "parser_test_support.h"
#include "platform/bcd.h"

namespace vozaz::testing {
namespace {

class TreeMaker {
 public:
  explicit TreeMaker(uint32_t ASeed) : FRandom(ASeed) {}

  // Names and strings: plain letters, characters that need escapes, control
  // characters, non-ASCII text, surrogate pairs and lone surrogates; never U+0000.
  std::u16string Text() {
    static const char16_t* const pieces[] = {
        u"a", u"Zy", u"longer text ", u"\"", u"\\", u"/", u"\b\f\n\r\t", u"\a\v", u"\x01\x1f\x7f",
        u"\u00e9", u"\u4e2d\u6587", u"\U0001D11E", u"\xD800", u"\xDFFF", u"'", u"//*", u"{}[],:", u" "};
    std::u16string s;
    for (int n = static_cast<int>(FRandom() % 6); n > 0; --n) s += pieces[FRandom() % std::size(pieces)];
    return s;
  }

  void Fill(TQJson* ANode, int ADepth) {
    const int kind = static_cast<int>(FRandom() % (ADepth > 0 ? 9 : 7));
    switch (kind) {
      case 0:
        ANode->ResetNull();
        break;
      case 1:
        ANode->SetAsBoolean(FRandom() % 2 == 0);
        break;
      case 2: {
        const int64_t edges[] = {0, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
        ANode->SetAsInt64(FRandom() % 4 == 0 ? edges[FRandom() % 4] : static_cast<int64_t>(FRandom()) - 0x7fffffff);
        break;
      }
      case 3: {  // a decimal of up to 60 digits whose last fraction digit is not zero
        std::u16string text = FRandom() % 2 ? u"-" : u"";
        for (int n = static_cast<int>(FRandom() % 30); n >= 0; --n) text += static_cast<char16_t>(u'0' + FRandom() % 10);
        text += u'.';
        for (int n = static_cast<int>(FRandom() % 29); n > 0; --n) text += static_cast<char16_t>(u'0' + FRandom() % 10);
        text += static_cast<char16_t>(u'1' + FRandom() % 9);
        ANode->SetAsBcd(platform::StrToBcd(text));
        break;
      }
      case 4: {  // a float written with an exponent
        const int exponent = FRandom() % 2 ? 20 + static_cast<int>(FRandom() % 200) : -8 - static_cast<int>(FRandom() % 200);
        ANode->SetAsFloat((FRandom() % 2 ? -1.0L : 1.0L) * (1.0L + (FRandom() % 1000000) / 1e6L) *
                          std::pow(10.0L, static_cast<long double>(exponent)));
        break;
      }
      case 5:
      case 6:
        ANode->SetAsString(Text());
        break;
      default: {
        ANode->SetDataType(kind == 7 ? jdtArray : jdtObject);
        for (int n = static_cast<int>(FRandom() % 5); n > 0; --n) {
          TQJson* child = kind == 7 ? ANode->Add() : ANode->Add(Text());
          Fill(child, ADepth - 1);
        }
      }
    }
  }

 private:
  std::mt19937 FRandom;
};

void ExpectSameTree(const TQJson* AExpected, const TQJson* AActual, const std::string& APath) {
  SCOPED_TRACE(APath);
  ASSERT_EQ(AActual->DataType(), AExpected->DataType());
  EXPECT_EQ(AActual->Name(), AExpected->Name());
  switch (AExpected->DataType()) {
    case jdtFloat: {
      // The text carries 15 significant digits.
      const long double e = AExpected->AsFloat(), a = AActual->AsFloat();
      EXPECT_LE(std::fabs(a - e), std::fabs(e) * 1e-14L);
      break;
    }
    case jdtBcd:
      EXPECT_EQ(platform::BcdToStr(AActual->AsBcd()), platform::BcdToStr(AExpected->AsBcd()));
      break;
    case jdtArray:
    case jdtObject:
      ASSERT_EQ(AActual->Count(), AExpected->Count());
      for (int i = 0; i < AExpected->Count(); ++i) {
        ExpectSameTree(AExpected->Items(i), AActual->Items(i), APath + "/" + std::to_string(i));
      }
      break;
    default:
      EXPECT_EQ(AActual->Value(), AExpected->Value());
  }
}

TEST(ParserRoundTrip, GeneratedTrees) {
  TreeMaker maker(7);
  const TJsonEncodeSettings forms[] = {{}, {jesDoFormat}, {jesDoEscape}, {jesDoFormat, jesDoEscape, jesEscapeSlashes}};
  for (int round = 0; round < 300; ++round) {
    TQJson tree;
    maker.Fill(&tree, 5);
    for (const TJsonEncodeSettings& form : forms) {
      const std::u16string text = tree.Encode(form, u"  ");
      for (bool strict : {false, true}) {
        ScopedStrict mode(strict);
        TQJson parsed;
        ASSERT_NO_THROW(parsed.Parse(text)) << Utf8(text);
        ExpectSameTree(&tree, &parsed, "$");
        if (::testing::Test::HasFailure()) {
          ADD_FAILURE() << "text: " << Utf8(text);
          return;
        }
      }
    }
  }
}

TEST(ParserRoundTrip, NestingUpToTheLimit) {
  TQJson tree;
  TQJson* n = &tree;
  for (int level = 1; level < JsonMaxNestingDepth; ++level) {
    n = level % 2 ? n->Add(u"k\u00e9y\n", jdtArray) : n->Add(u"", jdtObject);
    if (level % 2 == 0) n->Add(u"v")->SetAsString(u"\"x\"");
  }
  n->Add()->SetAsInt64(1);
  for (bool format : {false, true}) {
    TQJson parsed;
    parsed.Parse(tree.Encode(format, false, u" "));
    ExpectSameTree(&tree, &parsed, "$");
  }
}

}  // namespace
}  // namespace vozaz::testing
