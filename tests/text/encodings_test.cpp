/*
 * Checks conversion between UTF-16 strings and byte text in UTF-8, ANSI and UTF-16, then encoding
 * detection, then loading and saving through streams and files. Small helpers adapt byte vectors
 * and streams to pointer-and-length calls, and turn a raised exception into its message so that it
 * can be compared like a value. The ANSI expectations depend on the active code page, which is
 * shared state: they assume Windows-1252, and the one test that switches to GBK switches back.
 * Loading starts at the stream's current position, so tests that write and then load must move the
 * position back in between.
 */
#include "text/encodings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/utf.h"

using namespace dadevar;

namespace {

using Bytes = std::vector<uint8_t>;

// A literal converts to the view by scanning for its terminator, so bytes that include a zero are
// written as initializer lists instead.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::u16string Decode(const Bytes& bytes, TTextEncoding encoding) {
  return DecodeTextBytes(bytes.data(), static_cast<int64_t>(bytes.size()), encoding);
}

TTextEncoding Guess(const Bytes& bytes) { return GuessTextEncoding(bytes.data(), static_cast<int64_t>(bytes.size())); }

// Copies from the start of the stream's memory whatever its position is, so no rewind is needed
// after saving.
Bytes Content(platform::TMemoryStream& stream) { return Bytes(stream.Memory(), stream.Memory() + stream.Size()); }

// The fixed text returned when nothing is raised matches no expected message, so a missing
// exception shows up as a plain comparison failure. Exceptions of other types pass through to the
// test framework.
std::u16string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}

// ---- byte text ----

TEST(ByteText, LayoutFlagAndLength) {
  DAdevarA empty;
  EXPECT_EQ(ByteTextLength(empty), 0);
  EXPECT_FALSE(IsUtf8Text(empty));

  DAdevarA text = StringToUtf8Text(u"hi");
  // FValue holds a flag byte (1 for UTF-8, 0 otherwise), the content, then a zero terminator.
  // These four bytes therefore count as length 2, and content index 1 is FValue[2].
  EXPECT_EQ(text.FValue, (Bytes{1, 'h', 'i', 0}));
  EXPECT_EQ(ByteTextToBytes(text), B("hi"));
  EXPECT_EQ(ByteAt(text, 1), 'i');

  ByteTextSetLength(text, 4);  // grows with zeros, keeps the flag
  EXPECT_EQ(text.FValue, (Bytes{1, 'h', 'i', 0, 0, 0}));
  // A negative length leaves the flag byte alone, without even a terminator. The length must still
  // come out as 0, where a plain size minus 2 would give -1.
  ByteTextSetLength(text, -1);
  EXPECT_EQ(text.FValue, Bytes{1});
  EXPECT_EQ(ByteTextLength(text), 0);

  DAdevarA fresh;
  ByteTextSetLength(fresh, -5);
  EXPECT_EQ(fresh.FValue, Bytes{0});

  // Encoding an empty string still records the flag, which sets it apart from a
  // default-constructed text.
  const DAdevarA emptyUtf8 = StringToUtf8Text(u"");
  EXPECT_TRUE(IsUtf8Text(emptyUtf8));
  EXPECT_EQ(ByteTextLength(emptyUtf8), 0);
}

TEST(ByteText, ByteAtOutsideTheContentRaises) {
  const DAdevarA text = StringToUtf8Text(u"hi");
  // The message names the rejected index and the valid range, whose upper end is the length minus
  // one; for an empty text that makes [0..-1].
  EXPECT_EQ(MessageOf([&] { ByteAt(text, 2); }), u"索引越界，值 2 不在[0..1]的范围内。");
  EXPECT_EQ(MessageOf([&] { ByteAt(text, -1); }), u"索引越界，值 -1 不在[0..1]的范围内。");
  EXPECT_EQ(MessageOf([&] { (void)text[5]; }), u"索引越界，值 5 不在[0..1]的范围内。");
  EXPECT_EQ(MessageOf([] { ByteAt(DAdevarA(), 0); }), u"索引越界，值 0 不在[0..-1]的范围内。");
}

TEST(ByteText, CopiesCaseAndAppending) {
  DAdevarA text("Hello, Wörld");  // from a NUL-terminated 8-bit text
  EXPECT_FALSE(text.IsUtf8());
  // Setting the flag relabels the bytes without converting them: the two bytes of the non-ASCII
  // letter come through unchanged in the comparisons below.
  text.SetIsUtf8(true);
  EXPECT_EQ(std::string(text.UpperCase()), "HELLO, WöRLD");  // only ASCII letters change
  EXPECT_EQ(std::string(text.LowerCase()), "hello, wörld");
  EXPECT_TRUE(text.UpperCase().IsUtf8());
  // The characters '[', '{', '@' and '`' sit directly beside the ASCII letter ranges, so a range
  // check that is off by one would alter them.
  EXPECT_EQ(std::string(DAdevarA::UpperCase("a[z]{")), "A[Z]{");
  EXPECT_EQ(std::string(DAdevarA::LowerCase("@AZ`")), "@az`");

  DAdevarA joined(std::string("ab"));
  // Cat returns the text itself, so calls chain. The zero inside the second operand survives
  // because that overload knows its length, and the last call takes one byte of three: 2 + 2 + 3 +
  // 1 = 8.
  joined.Cat("cd").Cat(DAdevarA(Bytes{'e', 0, 'f'})).Cat("xyz", 1);
  EXPECT_EQ(ByteTextToBytes(joined), (Bytes{'a', 'b', 'c', 'd', 'e', 0, 'f', 'x'}));
  // Growing the buffer can move it while it is also the source, so the bytes must not be read
  // through a stale pointer.
  joined.Cat(joined);  // appending itself
  EXPECT_EQ(ByteTextLength(joined), 16);
  EXPECT_EQ(joined.FValue.back(), 0);

  DAdevarA part = StringToUtf8Text(u"0123456789");
  // The source points into the buffer being replaced, so offset 2 and count 3 must be taken from
  // the old content before it is overwritten. The UTF-8 flag is kept.
  part.From(ByteTextData(part), 2, 3);  // from its own bytes
  EXPECT_EQ(std::string(part), "234");
  EXPECT_TRUE(part.IsUtf8());
}

// ---- UTF-8 ----

TEST(Utf8, EncodesStandardFormsAndReplacesLoneSurrogates) {
  // The four characters take one, two, three and four bytes, which covers each standard sequence
  // length.
  EXPECT_EQ(ByteTextToBytes(StringToUtf8Text(u"a\u00e9\u4e2d\U0001F600")),
            B("a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"));
  EXPECT_EQ(ByteTextToBytes(EncodeUtf8Chars(u"\xD800", 1)), B("\xef\xbf\xbd"));
  EXPECT_EQ(ByteTextToBytes(EncodeUtf8Chars(u"x\xDC00y", 0)), B("x\xef\xbf\xbdy"));  // 0: up to the NUL
  const char16_t withNul[] = {u'a', 0, u'b'};
  EXPECT_EQ(ByteTextToBytes(EncodeUtf8Chars(withNul, 3)), (Bytes{'a', 0, 'b'}));
}

TEST(Utf8, ByteCountAndItsSurrogateCheck) {
  const std::u16string text = u"a\u00e9\u4e2d\U0001F600";
  EXPECT_EQ(Utf8ByteCount(text.data(), static_cast<int64_t>(text.size())), 10);
  const char16_t lone[] = {0xD800, u'A'};
  // Counting raises on a lone surrogate where encoding replaces it. The message shows, in decimal,
  // the unit found after the high surrogate: 65 for 'A', or 0 when the count ends there, even
  // though the array goes on.
  EXPECT_EQ(MessageOf([&] { Utf8ByteCount(lone, 2); }), u"无效的Unicode字符:65");
  EXPECT_EQ(MessageOf([&] { Utf8ByteCount(lone, 1); }), u"无效的Unicode字符:0");
}

TEST(Utf8, StrictThenLenientDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string expected;
  };
  // A cut sequence yields one U+FFFD for all its bytes: E4 B8 before C3 gives a single
  // replacement, and C3 A9 then decodes normally. Values above 10FFFF still become a pair, with
  // the high half reduced to ten bits: 0x200000 - 0x10000 = 0x1F0000, shifted right by ten is
  // 0x7C0, masked is 0x3C0, giving DBC0 and DC00.
  const Case cases[] = {
      {"well-formed", "a\xc3\xa9\xe4\xb8\xad", u"a\u00e9\u4e2d"},
      {"outside the BMP", "\xf0\x9f\x98\x80", u"\U0001F600"},
      {"overlong NUL", std::string("\xc0\x80", 2), std::u16string(1, u'\0')},
      {"encoded surrogate", "\xed\xa0\x80", u"\xD800"},
      // A byte that is not a continuation byte ends the sequence and is read
      // on its own: the quotes and commas after a stray lead byte stay.
      {"cut short by an ASCII byte", "\xc3(", u"\uFFFD("},
      {"cut short inside a document", "[\"\xf0\",\"a\"]", u"[\"\uFFFD\",\"a\"]"},
      {"cut short by a lead byte", "\xe4\xb8\xc3\xa9", u"\uFFFD\u00e9"},
      {"lead bytes beyond F4", "\xf8\x88\x80\x80\x80", u"\xDBC0\xDC00"},  // 0x200000 as a pair
      {"six bytes", "\xfd\xbf\xbf\xbf\xbf\xbf", u"\xDBBF\xDFFF"},
      {"cut short at the end", "ab\xe4\xb8", u"ab\uFFFD"},
      {"lone lead at the end", "a\xf0", u"a\uFFFD"},
  };
  for (const Case& c : cases) {
    std::u16string out;
    const uint8_t* bad = nullptr;
    const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_TRUE(TryDecodeUtf8(p, static_cast<int64_t>(c.bytes.size()), out, bad)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(Utf8, StrayContinuationByteFails) {
  const std::string bytes = "ab\xe9\x80x\x80z";  // the lenient pass ends E9 80 at x, then meets 80
  std::u16string out;
  const uint8_t* bad = nullptr;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_FALSE(TryDecodeUtf8(p, static_cast<int64_t>(bytes.size()), out, bad));
  // Offsets 2 and 3 hold the cut sequence and offset 4 the x, so the reported pointer is the 80 at
  // offset 5, which has no lead byte before it.
  EXPECT_EQ(bad, p + 5);
  EXPECT_EQ(MessageOf([] { DecodeUtf8(reinterpret_cast<const uint8_t*>("\x80"), 1); }), u"无效的UTF8字符:128");
}

TEST(Utf8, CountZeroMeansUpToTheFirstZeroByte) {
  const auto* p = reinterpret_cast<const uint8_t*>("h\xc3\xa9\0tail");
  // Zero and negative counts both mean zero-terminated input, so a caller with an empty,
  // unterminated buffer cannot simply pass its size here.
  EXPECT_EQ(DecodeUtf8(p, 0), u"h\u00e9");
  EXPECT_EQ(DecodeUtf8(p, -3), u"h\u00e9");
  EXPECT_EQ(DecodeAnsi(reinterpret_cast<const uint8_t*>("caf\xe9\0x"), 0), u"caf\u00e9");
}

TEST(Utf8, SequenceLengthsAndPlausibleSequences) {
  // The pairs probe both ends of the lead byte ranges. A continuation byte such as BF counts as
  // length 1, so a scan that steps by this length still advances.
  const std::pair<uint8_t, int> lengths[] = {{0x00, 1}, {0x7F, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                                             {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6},
                                             {0xFF, 6}};
  for (auto [lead, length] : lengths) EXPECT_EQ(Utf8SequenceLength(lead), length) << int(lead);

  const Bytes bytes = B("\xe4\xb8\xad\xe4\xb8");
  int length = 0;
  EXPECT_TRUE(IsUtf8SequenceAt(bytes.data(), bytes.data() + bytes.size(), length));
  EXPECT_EQ(length, 3);
  // E4 announces three bytes but two remain before the end pointer.
  EXPECT_FALSE(IsUtf8SequenceAt(bytes.data() + 3, bytes.data() + bytes.size(), length));  // runs past the end
  EXPECT_FALSE(IsUtf8SequenceAt(bytes.data() + 1, bytes.data() + bytes.size(), length));  // not a lead
  // The literal is split because a hex escape takes in all the hex digits that follow, and 'a' is
  // one of them.
  const Bytes ascii = B("\xc3" "a");
  EXPECT_FALSE(IsUtf8SequenceAt(ascii.data(), ascii.data() + 2, length));
}

// ---- ANSI ----

TEST(Ansi, ConvertsWithTheActiveCodePage) {
  const DAdevarA text = StringToAnsiText(u"caf\u00e9 \u4e2d");
  EXPECT_FALSE(IsUtf8Text(text));
  // The Chinese character does not exist in Windows-1252 and becomes '?', so the loss is permanent
  // and shows again when the bytes are decoded.
  EXPECT_EQ(ByteTextToBytes(text), B("caf\xe9 ?"));
  EXPECT_EQ(ByteTextToString(text), u"caf\u00e9 ?");
  EXPECT_EQ(ByteTextToBytes(EncodeAnsiChars(u"\u00e9\u00e8", 1)), B("\xe9"));
  EXPECT_EQ(ByteTextToString(DAdevarA()), u"");
}

// ---- detection and reading ----

TEST(Detection, GuessesFromMarksAndBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    TTextEncoding expected;
  };
  // Marks need their full length: a single FF is ANSI. Without a mark, zeros in alternate bytes
  // reveal UTF-16 and its byte order. C1 AA CD A8 has the shape of two two-byte UTF-8 sequences
  // although it is GB2312 text, so those four bytes must not settle the matter; the C3 A9 in the
  // next case does.
  const Case cases[] = {
      {"empty", {}, teAnsi},
      {"one byte", {0xFF}, teAnsi},
      {"LE mark", {0xFF, 0xFE}, teUnicode16LE},
      {"BE mark", {0xFE, 0xFF}, teUnicode16BE},
      {"two ASCII bytes", B("ab"), teAnsi},
      {"UTF-8 mark", {0xEF, 0xBB, 0xBF}, teUTF8},
      {"7-bit text", B("abc"), teAnsi},
      {"UTF-16 LE", {'a', 0, 'b', 0}, teUnicode16LE},
      {"UTF-16 BE", {0, 'a', 0, 'b'}, teUnicode16BE},
      {"UTF-8", B("a\xc3\xa9"), teUTF8},
      {"Latin-1 letter", B("a\xe9" "b"), teAnsi},
      {"GB2312 lian tong", B("\xc1\xaa\xcd\xa8xy"), teAnsi},
      {"lian tong then UTF-8", B("\xc1\xaa\xcd\xa8\xc3\xa9z"), teUTF8},
      {"last byte never alone", B("ab\xc3"), teAnsi},
  };
  for (const Case& c : cases) EXPECT_EQ(Guess(c.bytes), c.expected) << c.name;
}

TEST(Detection, SwapByteOrderLeavesAnOddLastByte) {
  Bytes bytes = {1, 2, 3, 4, 5};
  // The count is in bytes: two pairs are swapped and the fifth byte has no partner.
  SwapByteOrder16(bytes.data(), 5);
  EXPECT_EQ(bytes, (Bytes{2, 1, 4, 3, 5}));
}

TEST(DecodeText, MarksWinAndShortInputs) {
  // A mark outranks the requested encoding and is not part of the result.
  EXPECT_EQ(Decode(B("\xef\xbb\xbfh\xc3\xa9llo"), teAnsi), u"h\u00e9llo");
  EXPECT_EQ(Decode({0xFF, 0xFE, 'h', 0, 'i', 0}, teUTF8), u"hi");
  EXPECT_EQ(Decode({0xFE, 0xFF, 0, 'h', 0, 'i'}, teAnsi), u"hi");
  EXPECT_EQ(Decode({0xE9}, teUTF8), u"\u00e9");  // one byte: its value, whatever is asked
  EXPECT_EQ(Decode({}, teUTF8), u"");
  EXPECT_EQ(Decode({0xEF, 0xBB, 0xBF}, teUnknown), u"");
  EXPECT_EQ(Decode({0xFF, 0xFE}, teUnknown), u"");
  EXPECT_EQ(Decode({0xFF, 0xFE, 'h', 0, 'i'}, teUnknown), u"h");  // odd last byte dropped
  EXPECT_EQ(Decode({0xEF, 0xBB}, teAnsi), u"\u00ef\u00bb");  // two bytes are no UTF-8 mark
}

TEST(DecodeText, ByRequestedOrGuessedEncoding) {
  EXPECT_EQ(Decode(B("caf\xe9"), teAnsi), u"caf\u00e9");
  EXPECT_EQ(Decode(B("caf\xc3\xa9"), teAuto), u"caf\u00e9");
  EXPECT_EQ(Decode({'h', 0, 'i', 0}, teUnknown), u"hi");
  EXPECT_EQ(Decode({0, 'h', 0, 'i'}, teUnicode16BE), u"hi");
  EXPECT_EQ(Decode({0x2D, 0x4E}, teUnicode16LE), u"\u4e2d");
  // Malformed UTF-8 that the lenient pass rejects falls back to ANSI.
  EXPECT_EQ(Decode(B("\x80" "abc"), teUTF8), u"\u20ac" "abc");
}

TEST(TextFiles, StreamsReadFromTheirPositionToTheEnd) {
  platform::TMemoryStream stream;
  EXPECT_EQ(LoadTextFromStream(stream), u"");
  stream.WriteBuffer("skip|caf\xc3\xa9", 10);
  // Writing left the position at 10, the end, so there is nothing to load until the position
  // moves. Offset 5 is just past the '|'.
  EXPECT_EQ(LoadTextFromStream(stream), u"");  // at its end
  stream.SetPosition(5);
  EXPECT_EQ(LoadTextFromStream(stream, teUnknown), u"caf\u00e9");
  EXPECT_EQ(stream.Position(), 10);

  platform::TMemoryStream markOnly;
  markOnly.WriteBuffer(Utf8Bom, 3);
  markOnly.SetPosition(0);
  EXPECT_EQ(LoadTextFromStream(markOnly), u"");

  platform::TMemoryStream malformed;
  malformed.WriteBuffer("\x80x", 2);
  malformed.SetPosition(0);
  // 80 cannot start a UTF-8 sequence, so the whole input is read again as ANSI, where 80 is the
  // euro sign.
  EXPECT_EQ(LoadTextFromStream(malformed, teUTF8), u"\u20acx");
}

TEST(TextFiles, SavingWritesMarksAndBytes) {
  platform::TMemoryStream be, le, utf8, ansi;
  SaveUtf16BeText(be, u"A", true);
  SaveUtf16LeText(le, u"A", true);
  SaveUtf8Text(utf8, StringToUtf8Text(u"\u00e9"), true);
  SaveAnsiText(ansi, StringToUtf8Text(u"\u00e9"));  // UTF-8 input is re-encoded
  EXPECT_EQ(Content(be), (Bytes{0xFE, 0xFF, 0x00, 0x41}));
  EXPECT_EQ(Content(le), (Bytes{0xFF, 0xFE, 0x41, 0x00}));
  EXPECT_EQ(Content(utf8), (Bytes{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}));
  EXPECT_EQ(Content(ansi), Bytes{0xE9});

  platform::TMemoryStream fromAnsi;
  // The reverse of the ANSI case above: the flag says the byte E9 is ANSI, so saving as UTF-8
  // converts it to C3 A9 rather than copying it.
  SaveUtf8Text(fromAnsi, StringToAnsiText(u"\u00e9"), false);
  EXPECT_EQ(Content(fromAnsi), (Bytes{0xC3, 0xA9}));
}

// Text written in every encoding, with and without a mark, reads back as it
// was: by the mark, by detection where the bytes allow it, or as requested.
TEST(TextFiles, EveryEncodingRoundTrips) {
  const std::u16string text = u"JSON {\"name\": \"Zoë €5 \U0001F600\"}\r\n";
  const std::u16string ansiText = u"JSON {\"name\": \"Zoë €5\"}\r\n";  // Windows-1252 has no emoji
  // Long enough that the big-endian writer swaps it in several slices.
  std::u16string longText;
  // Three units, 20000 times, make 120000 bytes.
  for (int i = 0; i < 20000; ++i) longText += u"ab\u4e2d";

  for (bool mark : {false, true}) {
    SCOPED_TRACE(mark ? "with mark" : "without mark");
    platform::TMemoryStream utf8, le, be, ansi, beLong;
    SaveUtf8Text(utf8, StringToUtf8Text(text), mark);
    SaveUtf16LeText(le, text, mark);
    SaveUtf16BeText(be, text, mark);
    SaveUtf16BeText(beLong, longText, mark);
    // ANSI has no mark, so this stream is the same in both passes and must be recognised from its
    // bytes.
    SaveAnsiText(ansi, StringToAnsiText(ansiText));
    for (platform::TMemoryStream* s : {&utf8, &le, &be, &ansi, &beLong}) s->SetPosition(0);
    EXPECT_EQ(LoadTextFromStream(utf8, teUnknown), text);
    EXPECT_EQ(LoadTextFromStream(le, teAuto), text);
    EXPECT_EQ(LoadTextFromStream(be, teUnknown), text);
    EXPECT_EQ(LoadTextFromStream(beLong, teUnicode16BE), longText);
    EXPECT_EQ(LoadTextFromStream(ansi, teUnknown), ansiText);
  }
}

TEST(TextFiles, GbkAsTheAnsiCodePage) {
  platform::SetAnsiCodePage("GBK");
  const std::u16string text = u"联通：中文 JSON 文本";
  platform::TMemoryStream stream;
  SaveAnsiText(stream, StringToAnsiText(text));
  stream.SetPosition(0);
  // ANSI is requested outright because the text starts with the two characters whose GBK bytes
  // resemble UTF-8.
  const std::u16string back = LoadTextFromStream(stream, teAnsi);
  // The page is restored before the comparison, since other tests expect Windows-1252.
  platform::SetAnsiCodePage("WINDOWS-1252");
  EXPECT_EQ(back, text);
}

TEST(TextFiles, LoadTextFromFile) {
  const std::u16string name = platform::Utf8ToUtf16(std::string(VOZAZ_TEST_OUTPUT_DIR) + "/encodings_test.txt");
  {
    // The enclosing block destroys the writer before the same file is opened for reading.
    platform::TFileStream file(name, platform::fmCreate);
    SaveUtf16LeText(file, u"file text \u4e2d", true);
  }
  EXPECT_EQ(LoadTextFromFile(name), u"file text \u4e2d");
  EXPECT_THROW(LoadTextFromFile(name + u".missing"), platform::EFOpenError);
}

}  // namespace
