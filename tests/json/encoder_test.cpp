/*
 * These tests pin the exact text the encoder writes: layout, left-out members, escaping, comments,
 * dates and the errors that come through. A test builds a small tree, encodes it under chosen
 * settings and compares the result with literal text, or with text built beside the tree.
 * Formatted output goes through a line splitter first, so a mismatch shows as a list of lines.
 * Several tests change process-wide settings that the encoder reads, and must declare the
 * restoring guard before the first change. Some tests also parse the output again, or encode again
 * after a text of very different length, to show that nothing is lost or carried over.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "json/vozaz.h"
#include "node_test_support.h"
#include "platform/bcd.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "text/string_builder.h"

using namespace vozaz;
using namespace vozaz::testing;

namespace {

using Settings = TJsonEncodeSettings;

// The lines of a formatted text; the text must not end with a line break.
std::vector<std::u16string> Lines(const std::u16string& text) {
  // The piece after the last break is pushed whatever it holds. A text without breaks thus gives
  // one line, "a\r\nb" gives two, and a text ending in a break would give an extra empty line at
  // the end.
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(u"\r\n", start)) != std::u16string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

TDateTime Date(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  TDateTime v;
  // An impossible date fails the running test here but does not stop it, so v is still returned.
  EXPECT_TRUE(platform::TryEncodeDateTime(y, m, d, h, n, s, ms, v));
  return v;
}

// {"a":1,"b":[true,null]}
Doc WorkedExample() {
  // The smallest tree with both container kinds and a null. The caller owns the returned root and
  // may add to it, as the tests below do.
  Doc d = NewDoc();
  d->Add(u"a")->SetAsInteger(1);
  TQJson* b = d->Add(u"b", jdtArray);
  b->Add()->SetAsBoolean(true);
  b->Add()->SetDataType(jdtNull);
  return d;
}

// Restores the globals the encoder reads after a test changes them.
struct ScopedEncoderGlobals {
  // The member initializers take the values at the moment of declaration, so a guard declared
  // after a change would restore the changed value.
  platform::TFormatSettings format = platform::FormatSettings;
  int8_t zone = JavaDateZoneHours;
  uint8_t unit = JavaDateUnit;
  ~ScopedEncoderGlobals() {
    // Runs on every way out of the test's scope, including a failed ASSERT, so a later test in the
    // same process does not see a changed separator or zone.
    platform::FormatSettings = format;
    JavaDateZoneHours = zone;
    JavaDateUnit = unit;
  }
};

}  // namespace

// ---------------------------------------------------------------- layout

TEST(Encoder, WorkedExampleCompactAndFormatted) {
  Doc d = WorkedExample();
  EXPECT_EQ(d->Encode(false, false, u"  "), uR"({"a":1,"b":[true,null]})");
  // The array stays on its name's line because its elements are scalars; breaks come between the
  // members of the object.
  EXPECT_EQ(Lines(d->Encode(true, false, u"  ")),
            (std::vector<std::u16string>{u"{", uR"(  "a":1,)", uR"(  "b":[true,null])", u"}"}));
  // An empty object is written as {} on its member's line, not opened and closed on separate
  // lines.
  d->Add(u"c", jdtObject);
  EXPECT_EQ(Lines(d->AsJson()), (std::vector<std::u16string>{u"{", uR"(  "a":1,)", uR"(  "b":[true,null],)",
                                                             uR"(  "c":{})", u"}"}));
  // The flags overload is the settings overload with those two settings.
  EXPECT_EQ(d->Encode(true, true, u"\t"), d->Encode({jesDoFormat, jesDoEscape}, u"\t"));
  // Without jesDoFormat the indent argument has no effect: two spaces here and the default there
  // give the same text.
  EXPECT_EQ(d->Encode(false, false, u"  "), d->Encode({}));
}

TEST(Encoder, NestedContainersInTheFormattedForm) {
  // In formatted text, scalars in an array continue the current line, while a container inside an
  // array starts a new one at its own depth. With two spaces a level, "list" is at depth 1 (2
  // spaces), its object at depth 2 (4), "x" at depth 3 (6) and the empty array inside "y" at depth
  // 4 (8).
  Doc d = NewDoc();
  TQJson* list = d->Add(u"list", jdtArray);
  list->Add()->SetAsInteger(1);
  // Elements of an array may be added with a name argument; it is empty here, and the encoder
  // writes no name for them.
  TQJson* o = list->Add(u"", jdtObject);
  o->Add(u"x")->SetAsInteger(2);
  o->Add(u"y", jdtArray)->Add(u"", jdtArray);
  list->Add()->SetAsInteger(3);  // follows a container: stays on its closing line
  list->Add(u"", jdtArray)->Add()->SetAsInteger(4);
  d->Add(u"nums", jdtArray);
  // Index 1 is "nums", the second member added to the root.
  for (int i = 5; i <= 7; ++i) d->Items(1)->Add()->SetAsInteger(i);
  EXPECT_EQ(Lines(d->Encode({jesDoFormat}, u"  ")), (std::vector<std::u16string>{
                                                        u"{",
                                                        uR"(  "list":[1,)",
                                                        u"    {",
                                                        uR"(      "x":2,)",
                                                        uR"(      "y":[)",
                                                        u"        []",
                                                        u"      ]",
                                                        u"    },3,",
                                                        u"    [4]",
                                                        u"  ],",
                                                        uR"(  "nums":[5,6,7])",
                                                        u"}",
                                                    }));
  // An empty indent still breaks lines; any indent text is repeated per level.
  EXPECT_EQ(d->Items(1)->Encode({jesDoFormat}, u""), u"[5,6,7]");
  // Depth counts from the node being encoded, not from the document's root. This object is two
  // levels down in d, yet its members get one indent, as the tab case below shows.
  EXPECT_EQ(Lines(o->Encode({jesDoFormat}, u"")), (std::vector<std::u16string>{u"{", uR"("x":2,)", uR"("y":[)", u"[]", u"]", u"}"}));
  EXPECT_EQ(Lines(o->Encode({jesDoFormat}, u"\t")),
            (std::vector<std::u16string>{u"{", u"\t\"x\":2,", u"\t\"y\":[", u"\t\t[]", u"\t]", u"}"}));
  EXPECT_EQ(d->Encode({}), uR"({"list":[1,{"x":2,"y":[[]]},3,[4]],"nums":[5,6,7]})");
}

// Many times the builder's first storage, so it grows while members,
// indents and escaped strings are written.
TEST(Encoder, LargeDocument) {
  // Both expected texts are built in step with the tree, so a unit lost or doubled when storage
  // grows shows up wherever it happens.
  Doc d = NewDoc();
  std::u16string compact = u"{", formatted = u"{";
  for (int i = 0; i < 4000; ++i) {
    const std::u16string name = u"member" + platform::IntToStr(i);
    TQJson* a = d->Add(name, jdtArray);
    a->Add()->SetAsInteger(i);
    // The string holds a real tab and bare quotes. The raw literal below holds their escaped
    // forms, a backslash and a letter or quote, while the euro sign passes unchanged without
    // jesDoEscape.
    a->Add()->SetAsString(u"tab\tand \"quote\" €");
    // One value text serves both forms, because an array of scalars has no breaks or indents even
    // when formatted.
    const std::u16string value = u"[" + platform::IntToStr(i) + uR"(,"tab\tand \"quote\" €"])";
    compact += (i ? u"," : u"") + (u"\"" + name + u"\":" + value);
    formatted += (i ? u",\r\n" : u"\r\n") + (u"    \"" + name + u"\":" + value);
  }
  EXPECT_EQ(d->Encode({}), compact + u"}");
  EXPECT_EQ(d->Encode({jesDoFormat}, u"    "), formatted + u"\r\n}");
}

// Encode keeps its builder and the length of its last text from call to
// call: texts of very different lengths, in turns, come out whole.
TEST(Encoder, RepeatedEncodesOfLargeAndSmallTexts) {
  Doc big = NewDoc();
  big->SetDataType(jdtArray);
  const std::u16string chunk(1000, u'x');
  for (int i = 0; i < 5000; ++i) big->Add()->SetAsString(chunk);  // over 5M units as text
  Doc small = NewDoc();
  small->Add(u"a", 1);
  const std::u16string bigText = big->Encode({});
  // An element takes 1000 units, two quotes and a comma, 1003 in all. The last one has no comma
  // (-1) and the brackets add 2, giving 5,015,001 units.
  EXPECT_EQ(bigText.size(), 5000u * 1003 - 1 + 2);
  // The first small text follows the big one encoded above, and the turns then alternate. Both
  // directions are covered: short after long, where old text could trail, and long after short,
  // where room could be missing.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(small->Encode({}), u"{\"a\":1}");
    EXPECT_EQ(big->Encode({}), bigText);
    EXPECT_EQ(small->Encode({jesDoFormat}), u"{\r\n  \"a\":1\r\n}");
  }
}

TEST(Encoder, EmptyContainersInBothForms) {
  // An empty container has no inner break, so the compact and the formatted text must be the same.
  for (Settings s : {Settings{}, Settings{jesDoFormat}}) {
    Doc d = NewDoc();
    d->SetDataType(jdtObject);
    EXPECT_EQ(d->Encode(s, u"  "), u"{}");
    d->SetDataType(jdtArray);
    EXPECT_EQ(d->Encode(s, u"  "), u"[]");
    // Every child left out looks the same.
    d->Add()->SetDataType(jdtNull);
    // The child is still in the tree, so the encoder can't tell from the count that the array will
    // look empty. It must come out without a break or blank between the brackets.
    EXPECT_EQ(d->Encode(s | Settings{jesIgnoreNull}, u"  "), u"[]");
    Doc o = NewDoc();
    o->Add(u"n")->SetDataType(jdtNull);
    o->Add(u"z")->SetAsInteger(0);
    // jesIgnoreDefault drops the null member as well as the zero, without jesIgnoreNull being set.
    EXPECT_EQ(o->Encode(s | Settings{jesIgnoreDefault}, u"  "), u"{}");
  }
}

TEST(Encoder, ScalarsAndTheEncodingRoot) {
  // Declared before the separator is changed further down, so the process-wide format settings
  // come back at the end.
  ScopedEncoderGlobals restore;
  Doc d = NewDoc();
  struct Case {
    std::function<void(TQJson*)> set;
    std::u16string json;
  };
  // The lowest 64-bit integer is written as a subtraction because 9223372036854775808 does not fit
  // a signed 64-bit literal. The BCD case has 31 digits, more than an int64 or a long double can
  // hold, so its text must come straight from the decimal digits.
  const Case cases[] = {
      {[](TQJson* n) { n->SetDataType(jdtUnknown); }, u"null"},
      {[](TQJson* n) { n->SetDataType(jdtNull); }, u"null"},
      {[](TQJson* n) { n->SetAsString(u"a\"b"); }, uR"("a\"b")"},
      {[](TQJson* n) { n->SetAsInt64(-9223372036854775807LL - 1); }, u"-9223372036854775808"},
      {[](TQJson* n) { n->SetAsFloat(1.5L); }, u"1.5"},
      {[](TQJson* n) { n->SetAsFloat(1e20L); }, u"1E20"},
      {[](TQJson* n) { n->SetAsFloat(0.1L); }, u"0.1"},
      {[](TQJson* n) { n->SetAsBcd(platform::StrToBcd(u"-123456789012345678901234567890.5")); },
       u"-123456789012345678901234567890.5"},
      {[](TQJson* n) { n->SetAsBoolean(true); }, u"true"},
      {[](TQJson* n) { n->SetAsBoolean(false); }, u"false"},
      {[](TQJson* n) { n->SetAsDateTime(Date(2021, 10, 22, 14, 5, 9, 123)); }, uR"("2021-10-22T14:05:09.123")"},
  };
  for (const Case& c : cases) {
    // A new member is made for every case and deleted at the end of the turn, so no type or value
    // carries over to the next one.
    TQJson* member = d->Add(u"m");
    c.set(member);
    // A member encoded alone gives its value without its name.
    EXPECT_EQ(member->Encode({}), c.json);
    EXPECT_EQ(member->Encode({jesDoFormat}), c.json);
    member->Delete();
  }
  // A float's Value follows the decimal separator of the process-wide
  // settings; in JSON text a comma would split the number, so it is a full
  // stop there, and the text reads back.
  platform::FormatSettings.DecimalSeparator = u',';
  TQJson* f = d->Add(u"f");
  f->SetAsFloat(1.5L);
  EXPECT_EQ(f->Value(), u"1,5");
  EXPECT_EQ(d->Encode({}), uR"({"f":1.5})");
  d->Clear();
  // 2.5E20 has both a fraction and an exponent, so a comma in place of the stop would break one
  // element into two when it is read back.
  d->Add(u"a", jdtArray)->Add()->SetAsFloat(2.5E20L);
  Doc back = NewDoc();
  back->Parse(d->Encode({}));
  EXPECT_EQ(back->Encode({}), uR"({"a":[2.5E20]})");
}

TEST(Encoder, AsJsonValueAndToString) {
  Doc d = WorkedExample();
  EXPECT_EQ(d->AsJson(), d->Encode(true, false, u"  "));
  // For a container, these three readers give the formatted text with two blanks per level, the
  // same as AsJson.
  EXPECT_EQ(d->Value(), d->AsJson());
  EXPECT_EQ(d->AsString(), d->AsJson());
  EXPECT_EQ(d->ToString(), d->AsJson());
  EXPECT_EQ(d->Items(1)->Value(), u"[true,null]");
  // A string differs from a container: ToString gives its bare text, and for a null it is empty,
  // while AsJson still writes a JSON literal.
  TQJson* s = d->Add(u"s");
  s->SetAsString(u"x\"y");
  EXPECT_EQ(s->ToString(), u"x\"y");  // the text itself, not a literal
  s->SetDataType(jdtNull);
  EXPECT_EQ(s->ToString(), u"");
  EXPECT_EQ(s->AsJson(), u"null");
}

// ---------------------------------------------------------------- settings

TEST(Encoder, LeavingOutNullsAndDefaults) {
  // One member for every kind of value, on both sides of the limit where there is one, so the two
  // settings can be told apart by what they drop.
  Doc d = NewDoc();
  d->Add(u"null")->SetDataType(jdtNull);
  // A member added with no value is written as null and dropped together with the explicit nulls.
  d->Add(u"unknown");
  d->Add(u"zero")->SetAsInteger(0);
  d->Add(u"empty")->SetAsString(u"");
  d->Add(u"false")->SetAsBoolean(false);
  d->Add(u"tiny")->SetAsFloat(1e-17L);
  d->Add(u"epoch")->SetAsDateTime(TDateTime(0.0));
  d->Add(u"list", jdtArray);
  d->Add(u"object", jdtObject);
  d->Add(u"bcd")->SetAsBcd(platform::StrToBcd(u"0"));
  d->Add(u"one")->SetAsInteger(1);
  d->Add(u"small")->SetAsFloat(1e-15L);
  d->Add(u"day")->SetAsDateTime(TDateTime(1.0));

  // What counts as a default: null, integer zero, empty string, false, a float as near zero as
  // 1e-17, day zero, and containers without children. A BCD zero is kept, and so are 1e-15 and day
  // 1.
  EXPECT_EQ(d->Encode({jesIgnoreDefault}),
            uR"({"bcd":0,"one":1,"small":1E-15,"day":"1899-12-31"})");
  // jesIgnoreNull is narrower: the two null members go, while zeros, empty strings and empty
  // containers stay.
  EXPECT_EQ(d->Encode({jesIgnoreNull}),
            uR"({"zero":0,"empty":"","false":false,"tiny":1E-17,"epoch":"1899-12-30","list":[],"object":{},)"
            uR"("bcd":0,"one":1,"small":1E-15,"day":"1899-12-31"})");
  // The prefix lengths are counted from the literals. Here it is 1 for the brace, 11 for
  // "null":null, 1 for the comma and 14 for "unknown":null, 27 in all.
  EXPECT_EQ(d->Encode({}).substr(0, 27), uR"({"null":null,"unknown":null)");
  EXPECT_EQ(d->Encode({jesNullAsString}).substr(0, 23), uR"({"null":"","unknown":"")");
  // When both settings are given, leaving out wins: the nulls are not written as empty strings.
  EXPECT_EQ(d->Encode({jesNullAsString, jesIgnoreNull}).substr(0, 9), uR"({"zero":0)");

  // The encoding root itself is never left out.
  EXPECT_EQ(d->Items(0)->Encode({jesIgnoreNull}), u"null");
  EXPECT_EQ(d->Items(2)->Encode({jesIgnoreDefault}), u"0");

  Doc nulls = NewDoc();
  nulls->SetDataType(jdtArray);
  nulls->Add()->SetDataType(jdtNull);
  nulls->Add()->SetDataType(jdtNull);
  EXPECT_EQ(nulls->Encode({}), u"[null,null]");
  EXPECT_EQ(nulls->Encode({jesIgnoreNull}), u"[]");
  // Omitted elements between written ones leave no stray comma.
  nulls->Insert(1, u"", jdtInteger)->SetAsInteger(7);
  EXPECT_EQ(nulls->Encode({jesIgnoreNull}), u"[7]");
}

// ---------------------------------------------------------------- escaping

TEST(Encoder, EscapingOfStrings) {
  struct Case {
    std::u16string text;
    Settings settings;
    std::u16string escaped;
  };
  const Case cases[] = {
      {u"plain text", {}, u"plain text"},
      {u"", {}, u""},
      {std::u16string(u"\a\b\t\n\v\f\r", 7), {}, uR"(\a\b\t\n\v\f\r)"},
      {std::u16string(u"\x01\x1f\x0e", 3), {}, uR"(\u0001\u001f\u000e)"},
      {u"say \"hi\" \\ ok", {}, uR"(say \"hi\" \\ ok)"},
      {u"a/b", {}, u"a/b"},
      {u"a/b", {jesEscapeSlashes}, uR"(a\/b)"},
      {u"€ é \x7f", {}, u"€ é \x7f"},
      {u"€ é \x7f", {jesDoEscape}, uR"(\u20ac \u00e9 \u007f)"},
      {u"x\U0001F600y", {}, u"x\U0001F600y"},
      {u"x\U0001F600y", {jesDoEscape}, uR"(x\ud83d\ude00y)"},
      {u"\xFFFF", {jesDoEscape}, uR"(\uffff)"},
      {std::u16string(u"ab\0cd", 5), {}, u"ab"},  // text ends at its first U+0000
      {std::u16string(u"\0", 1), {}, u""},
      {u"/\"\\\x7f/", {jesEscapeSlashes, jesDoEscape}, uR"(\/\"\\\u007f\/)"},
  };
  for (const Case& c : cases) {
    // The two functions must agree with each other, and with the value written by Encode below,
    // which adds just the quotes.
    EXPECT_EQ(TQJson::JsonCat(c.text, c.settings), c.escaped);
    EXPECT_EQ(TQJson::JsonEscape(c.text, c.settings), c.escaped);
    // In a string value, between quotes.
    Doc d = NewDoc();
    d->SetAsString(c.text);
    EXPECT_EQ(d->Encode(c.settings), u"\"" + c.escaped + u"\"");
  }
  TQJson n;
  // Escape takes no settings and acts like jesDoEscape alone: the euro sign is escaped and the
  // slash is left as it is.
  EXPECT_EQ(n.Escape(u"€/\n"), uR"(\u20ac/\n)");
}

// Long texts are scanned several units at a time: a unit needing an escape
// is found at every position of a block and of the tail, under every setting.
TEST(Encoder, EscapingFindsSpecialUnitsAtEveryPosition) {
  // Chosen around the limits of the scan: 0x1F and 0x20 at the end of the control range, 0x7E,
  // 0x7F and 0x80 at the end of ASCII, half a surrogate pair and the highest unit.
  const char16_t units[] = {u'"', u'\\', u'/', 0x01, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xD83D, 0xFFFF};
  const Settings settings[] = {{}, {jesDoEscape}, {jesEscapeSlashes}, {jesDoEscape, jesEscapeSlashes}};
  const std::u16string plain = u"abcdefghijklmnopqrstuvw";  // 23 units: two blocks and a tail
  for (Settings s : settings) {
    for (char16_t unit : units) {
      // The expected form comes from encoding the unit by itself, so this test shows that position
      // makes no difference. Whether the form is right is checked by the literals in the test
      // above.
      const std::u16string escaped = TQJson::JsonCat(std::u16string(1, unit), s);
      for (size_t at = 0; at < plain.size(); ++at) {
        std::u16string text = plain;
        text[at] = unit;
        EXPECT_EQ(TQJson::JsonCat(text, s), plain.substr(0, at) + escaped + plain.substr(at + 1))
            << int(unit) << " at " << at;
      }
      // Every length, the unit at the end and again some units before it, so
      // that the tail of a run overlaps units written before.
      for (size_t length = 1; length <= plain.size(); ++length) {
        std::u16string text = plain.substr(0, length);
        text.back() = unit;
        std::u16string expected = plain.substr(0, length - 1) + escaped;
        EXPECT_EQ(TQJson::JsonCat(text, s), expected) << int(unit) << " length " << length;
        // The index below is unsigned, so length - 4 would wrap around for shorter texts.
        if (length < 4) continue;
        text[length - 4] = unit;
        // For length 6 the text is "abcdef" with units 2 and 5 replaced. That gives "ab", the
        // escaped unit, "de" and the escaped unit again.
        expected = plain.substr(0, length - 4) + escaped + plain.substr(length - 3, 2) + escaped;
        EXPECT_EQ(TQJson::JsonCat(text, s), expected) << int(unit) << " twice, length " << length;
      }
    }
    std::u16string cut = plain;
    // A zero unit at index 11 ends the text there, and 11 units come out even though 11 more
    // follow it. It lies inside the text, where a scan of several units at a time could run past
    // it.
    cut[11] = 0;
    EXPECT_EQ(TQJson::JsonCat(cut, s), plain.substr(0, 11));
  }
}

TEST(Encoder, JsonCatAppendsToTheBuilder) {
  dadevar::TDAdevarCatHelperW builder;
  // Text already in the builder must survive both the appending and the growth.
  builder.Cat(u"start:");
  // Long enough to grow the builder several times, escapes among plain runs.
  std::u16string text, expected = u"start:";
  for (int i = 0; i < 5000; ++i) {
    text += u"ab\"\x01€";
    expected += uR"(ab\"\u0001\u20ac)";
  }
  TQJson::JsonCat(builder, text, {jesDoEscape});
  EXPECT_EQ(builder.Value(), expected);
}

TEST(Encoder, NamesAreEscapedLikeStrings) {
  Doc d = NewDoc();
  d->Add(u"q\"n")->SetAsInteger(1);
  // An empty name is still written as "", because a member of an object can't go without one.
  d->Add(u"")->SetAsInteger(2);
  d->Add(u"€/")->SetAsInteger(3);
  EXPECT_EQ(d->Encode({}), uR"({"q\"n":1,"":2,"€/":3})");
  EXPECT_EQ(d->Encode({jesDoEscape, jesEscapeSlashes}), uR"({"q\"n":1,"":2,"\u20ac\/":3})");
}

// ---------------------------------------------------------------- comments

TEST(Encoder, CommentStyles) {
  Doc d = NewDoc();
  TQJson* a = d->Add(u"a");
  a->SetAsInteger(1);
  a->SetComment(u"on a");
  TQJson* b = d->Add(u"b");
  b->SetAsInteger(2);
  b->SetComment(u"on b");
  // Comments are written on request; a style alone does nothing, as the first check shows with a
  // style already set.
  const Settings compact{jesWithComment};

  // Without the setting no comment is written.
  a->SetCommentStyle(jcsBeforeName);
  EXPECT_EQ(d->Encode({}), uR"({"a":1,"b":2})");

  struct Case {
    TQJsonCommentStyle root, a, b;
    std::u16string json;
  };
  // A // comment runs to the end of its line, so a break follows each one. With jcsAfterValue the
  // comma has to come after that break, or it would become part of the comment: "a":1//on a,
  // break, then the comma and "b".
  const Case cases[] = {
      {jcsIgnore, jcsBeforeName, jcsAfterValue, u"{//on a\r\n\"a\":1,\"b\":2//on b\r\n}"},
      {jcsIgnore, jcsIgnore, jcsIgnore, uR"({"a":1,"b":2})"},
      // Inherited styles follow the encoding root, when it names a place.
      {jcsBeforeName, jcsInherited, jcsAfterValue, u"{//on a\r\n\"a\":1,\"b\":2//on b\r\n}"},
      {jcsAfterValue, jcsInherited, jcsInherited, u"{\"a\":1//on a\r\n,\"b\":2//on b\r\n}"},
      {jcsInherited, jcsInherited, jcsInherited, uR"({"a":1,"b":2})"},
      {jcsIgnore, jcsInherited, jcsInherited, uR"({"a":1,"b":2})"},
  };
  for (const Case& c : cases) {
    // The three styles are set again for every case because the cases share one tree.
    d->SetCommentStyle(c.root);
    a->SetCommentStyle(c.a);
    b->SetCommentStyle(c.b);
    EXPECT_EQ(d->Encode(compact), c.json) << int(c.root) << int(c.a) << int(c.b);
  }

  // A member encoded alone is its own encoding root.
  d->SetCommentStyle(jcsBeforeName);
  a->SetCommentStyle(jcsInherited);
  // The inherited style has nothing to follow when the node is itself the root, so no comment is
  // written, although its parent names a place.
  EXPECT_EQ(a->Encode(compact), u"1");
  a->SetCommentStyle(jcsAfterValue);
  EXPECT_EQ(a->Encode(compact), u"1//on a\r\n");
}

TEST(Encoder, CommentsInTheFormattedForm) {
  Doc d = NewDoc();
  TQJson* a = d->Add(u"a");
  a->SetAsInteger(1);
  a->SetComment(u"after a");
  a->SetCommentStyle(jcsAfterValue);
  TQJson* b = d->Add(u"b", jdtArray);
  // The comment mixes CRLF and LF. Either one ends a line, and the output uses CRLF for every
  // line.
  b->SetComment(u"line 1\r\nline 2\nline 3");
  b->SetCommentStyle(jcsBeforeName);
  TQJson* e = b->Add();
  e->SetAsInteger(5);
  e->SetComment(u"five");
  e->SetCommentStyle(jcsAfterValue);
  b->Add()->SetAsInteger(6);
  // The break that ends this comment also serves as the break before the closing brace, so no
  // empty line stands between them.
  TQJson* c = d->Add(u"c");
  c->SetAsString(u"last");
  c->SetComment(u"end");
  c->SetCommentStyle(jcsAfterValue);

  // The comma after a commented value stands on the next line, after the
  // member's indent; comment lines themselves are not indented.
  EXPECT_EQ(Lines(d->Encode({jesDoFormat, jesWithComment}, u"  ")), (std::vector<std::u16string>{
                                                                        u"{",
                                                                        uR"(  "a":1//after a)",
                                                                        u"  ,",
                                                                        u"//line 1",
                                                                        u"//line 2",
                                                                        u"//line 3",
                                                                        uR"(  "b":[5//five)",
                                                                        u"    ,6],",
                                                                        uR"(  "c":"last"//end)",
                                                                        u"}",
                                                                    }));
  EXPECT_EQ(d->Encode({jesWithComment}),
            u"{\"a\":1//after a\r\n,//line 1\r\n//line 2\r\n//line 3\r\n\"b\":[5//five\r\n,6],\"c\":\"last\"//end\r\n}");
}

TEST(Encoder, CommentLinesThatAreEmpty) {
  Doc d = NewDoc();
  d->SetAsInteger(1);
  d->SetCommentStyle(jcsBeforeName);
  struct Case {
    std::u16string comment, json;
  };
  // A break ends a line and does not open another one at the end. "\nb\n\n" holds three breaks and
  // so gives three comment lines: empty, b, empty.
  const Case cases[] = {
      {u"a\r\n\r\nb", u"//a\r\n//\r\n//b\r\n1"},
      {u"\nb\n\n", u"//\r\n//b\r\n//\r\n1"},
      {u"a\rb\r\n", u"//a\rb\r\n1"},  // a lone CR does not end a line
  };
  for (const Case& c : cases) {
    d->SetComment(c.comment);
    EXPECT_EQ(d->Encode({jesWithComment}), c.json);
  }
}

// ---------------------------------------------------------------- dates

TEST(Encoder, DateTimeTextByThePatterns) {
  // A whole day is written as a date, a time on day zero as a time, and zero itself as a date. In
  // -1.25 the fraction counts forward from its day: day -1 is 1899-12-29, and a quarter of a day
  // makes it 06:00.
  EXPECT_EQ(TQJson::EncodeDateTime(Date(2021, 10, 22, 14, 5, 9, 123)), u"2021-10-22T14:05:09.123");
  EXPECT_EQ(TQJson::EncodeDateTime(Date(2021, 10, 22)), u"2021-10-22");
  EXPECT_EQ(TQJson::EncodeDateTime(TDateTime(0.5)), u"12:00:00.000");
  EXPECT_EQ(TQJson::EncodeDateTime(TDateTime(0.0)), u"1899-12-30");
  EXPECT_EQ(TQJson::EncodeDateTime(TDateTime(-1.25)), u"1899-12-29T06:00:00.000");

  // The pattern goes by the value as written to the millisecond: a time that
  // rounds up to midnight writes the day it moves to, and the last half
  // millisecond there is stays on the last day.
  struct Case {
    double value;
    std::u16string text;
  } rounded[] = {
      {0.9999999999, u"1899-12-31"},
      {-0.9999999999, u"1899-12-31"},
      {1.9999999999, u"1900-01-01"},
      {platform::EncodeDate(9999, 12, 31) + 0.999999995, u"9999-12-31T23:59:59.999"},
  };
  for (const Case& c : rounded) {
    // The same value is checked by three ways: the static function, the node's own text, and the
    // encoded document parsed again.
    EXPECT_EQ(TQJson::EncodeDateTime(TDateTime(c.value)), c.text) << c.value;
    Doc d = NewDoc();
    d->Add(u"t")->SetAsDateTime(TDateTime(c.value));
    EXPECT_EQ(d->Items(0)->Value(), c.text) << c.value;
    Doc back = NewDoc();
    back->Parse(d->Encode(false, false, u""));
    EXPECT_EQ(back->Items(0)->AsString(), c.text) << c.value;
  }

  ScopedEncoderGlobals restore;
  platform::FormatSettings.TimeSeparator = u'.';
  EXPECT_EQ(TQJson::EncodeDateTime(TDateTime(0.5)), u"12.00.00.000");
}

TEST(Encoder, JavaDateForm) {
  ScopedEncoderGlobals restore;
  Doc d = NewDoc();
  d->SetAsDateTime(Date(1970, 1, 2));
  const Settings java{jesJavaDateTime};
  struct Case {
    int8_t zone;
    uint8_t unit;
    std::u16string json;
  };
  // The date is one day after 1970-01-01, 86,400,000 ms. A zone is subtracted from the count and
  // then written after it: +8 takes off 28,800,000 and leaves 57,600,000, while -5 adds 18,000,000
  // and gives 104,400,000. Unit 1 turns 57,600,000 into 57,600 seconds. Zone values -128 and 13
  // write no zone.
  const Case cases[] = {
      {-128, 0, uR"("/DATE(86400000)/")"},
      {-128, 1, uR"("/DATE(86400000)/")"},  // no zone: milliseconds whatever the unit
      {13, 0, uR"("/DATE(86400000)/")"},
      {8, 0, uR"("/DATE(57600000+8)/")"},
      {0, 0, uR"("/DATE(86400000+0)/")"},
      {-5, 0, uR"("/DATE(104400000-5)/")"},
      {8, 1, uR"("/DATE(57600+8)/")"},
      {12, 0, uR"("/DATE(43200000+12)/")"},
      {-12, 0, uR"("/DATE(129600000-12)/")"},
  };
  for (const Case& c : cases) {
    JavaDateZoneHours = c.zone;
    JavaDateUnit = c.unit;
    EXPECT_EQ(d->Encode(java), c.json) << int(c.zone) << " " << int(c.unit);
  }
  JavaDateZoneHours = -128;
  JavaDateUnit = 0;
  // One millisecond before 1970 must give -1, so the count may not be cut towards zero.
  d->SetAsDateTime(Date(1969, 12, 31, 23, 59, 59, 999));
  EXPECT_EQ(d->Encode(java), uR"("/DATE(-1)/")");
}

TEST(Encoder, JavaDateKeepsTheMillisecondsItWasReadWith) {
  ScopedEncoderGlobals restore;
  JavaDateZoneHours = -128;
  Doc d = NewDoc();
  // The counts reach both ends of what a date can hold: 253402300799999 is the last millisecond of
  // year 9999, and -62135553600000 is noon on the first day of year 1. -2209165200000 is 23:00 on
  // 1899-12-29, below day zero, where the day is negative but its fraction still counts forward.
  for (const std::u16string count : {u"1634911509123", u"1", u"999", u"-86399999", u"253402300799999",
                                     u"-2209165200000", u"-62135553600000"}) {
    const std::u16string form = u"/DATE(" + count + u")/";
    // The type is set first so that SetValue reads the text as a date.
    d->SetDataType(jdtDateTime);
    d->SetValue(form);
    EXPECT_EQ(d->Encode({jesJavaDateTime}), u"\"" + form + u"\"");
  }
  d->SetAsDateTime(Date(2021, 10, 22, 14, 5, 9, 123));
  EXPECT_EQ(d->Encode({jesJavaDateTime}), uR"("/DATE(1634911509123)/")");
}

TEST(Encoder, ValueTextErrorsPassThrough) {
  Doc d = NewDoc();
  d->Add(u"ok")->SetAsInteger(1);
  d->Add(u"far")->SetAsDateTime(TDateTime(1e10));  // beyond year 9999
  // The error must reach the caller even though the member before it has been written already.
  EXPECT_THROW(d->Encode({}), platform::EConvertError);
  // So does the "/DATE(" form, whose reader takes no date beyond year 9999
  // (and whose count may not even fit 64 bits).
  for (const double far : {1e10, -1e20, std::numeric_limits<double>::quiet_NaN()}) {
    // The same member takes each value in turn. NaN needs its own case because every ordered
    // comparison with it is false, so a range check written the wrong way round would let it
    // through.
    d->ItemByName(u"far")->SetAsDateTime(TDateTime(far));
    EXPECT_THROW(d->Encode({jesJavaDateTime}), platform::EConvertError) << far;
  }
}
