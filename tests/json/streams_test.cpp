#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "json/vozaz.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "node_test_support.h"
#include "platform/streams.h"
#include "platform/utf.h"
#include "../platform/trickle_stream.h"

using namespace vozaz;
using namespace vozaz::testing;
using dadevar::TTextEncoding;
using platform::TMemoryStream;

namespace {

// A document with every kind of scalar, nesting, and text that needs escapes
// and more than one byte in every encoding.
Doc SampleDocument() {
  Doc d = NewDoc();
  d->Parse(u"{\"name\":\"直接 \\\"quoted\\\" \\u00e9 😀\",\"n\":-12,\"f\":1.5e3,\"b\":true,\"z\":null,"
           u"\"list\":[1,[2,{\"deep\":\"x\"}],\"}{\"],\"empty\":{}}");
  return d;
}

std::vector<uint8_t> Bytes(TMemoryStream& s) { return {s.Memory(), s.Memory() + s.Size()}; }

std::u16string TempPath(const char* name) {
  auto path = std::filesystem::temp_directory_path() / name;
  return platform::Utf8ToUtf16(path.string());
}

}  // namespace

TEST(Streams, EveryEncodingWithAndWithoutMarkLoadsBackEqual) {
  Doc original = SampleDocument();
  const std::u16string expected = original->Encode(false, false, u"");
  for (TTextEncoding e : {dadevar::teUTF8, dadevar::teUnicode16LE, dadevar::teUnicode16BE, dadevar::teAnsi}) {
    for (bool bom : {false, true}) {
      TMemoryStream stream;
      original->SaveToStream(stream, e, bom, true);
      stream.SetPosition(0);
      Doc loaded = NewDoc();
      // Unmarked text is read as the encoding it was written in; a marked one
      // is detected whatever the caller says.
      loaded->LoadFromStream(stream, bom ? dadevar::teUnknown : e);
      if (e == dadevar::teAnsi) {
        EXPECT_EQ(loaded->ItemByName(u"n")->AsInt64(), -12);  // the code page cannot hold every character
      } else {
        EXPECT_EQ(loaded->Encode(false, false, u""), expected) << int(e) << bom;
      }
    }
  }
}

TEST(Streams, SavedBytesByKindAndEncoding) {
  Doc o = NewDoc();
  o->Add(u"a", 1);
  TMemoryStream utf8, ansi, unknown;
  o->SaveToStream(utf8, dadevar::teUTF8, true, false);
  EXPECT_EQ(Bytes(utf8), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, '{', '"', 'a', '"', ':', '1', '}'}));
  o->SaveToStream(ansi, dadevar::teAnsi, true, false);
  EXPECT_EQ(Bytes(ansi).front(), '{');
  o->SaveToStream(unknown, dadevar::teUnknown, false, false);
  EXPECT_EQ(Bytes(unknown).size(), 14u);
  EXPECT_EQ(Bytes(unknown)[0], 0);  // big endian
  EXPECT_EQ(Bytes(unknown)[1], '{');

  TMemoryStream nullOnly;
  TQJson unnamedNull;
  unnamedNull.SetDataType(jdtNull);
  unnamedNull.SaveToStream(nullOnly, dadevar::teUTF8, true, false);
  EXPECT_EQ(Bytes(nullOnly), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF}));

  TQJson unnamed;
  unnamed.SetAsString(u"x");
  EXPECT_EQ(MessageOf([&] { unnamed.SaveToStream(nullOnly); }), u"项目名称未找到。");
  TQJson named(u"a", u"x", jdtString);
  TMemoryStream one;
  named.SaveToStream(one, dadevar::teUTF8, false, false);
  EXPECT_EQ(Bytes(one), (std::vector<uint8_t>{'{', '"', 'a', '"', ':', '"', 'x', '"', '}'}));
}

TEST(Streams, LoadingEmptyMarkOnlyAndOneUnitTexts) {
  Doc d = NewDoc();
  TMemoryStream empty;
  d->LoadFromStream(empty);
  EXPECT_EQ(d->DataType(), jdtNull);
  TMemoryStream markOnly;
  markOnly.WriteBuffer("\xEF\xBB\xBF", 3);
  markOnly.SetPosition(0);
  d->SetAsString(u"x");
  d->LoadFromStream(markOnly);
  EXPECT_EQ(d->DataType(), jdtNull);
  TMemoryStream one;
  one.WriteBuffer("1", 1);
  one.SetPosition(0);
  EXPECT_EQ(MessageOf([&] { d->LoadFromStream(one); }), u"当前内容不是有效的JSON字符串。");
  TMemoryStream marked;
  marked.WriteBuffer("\xEF\xBB\xBF[\"\xE7\x9B\xB4\"]", 10);
  marked.SetPosition(0);
  d->LoadFromStream(marked, dadevar::teAnsi);  // the mark wins
  EXPECT_EQ(d->Items(0)->AsString(), u"直");
}

TEST(Streams, ParseBlockReadsOneObjectAtATime) {
  TMemoryStream stream;
  for (int i = 0; i < 10000; ++i) {
    TQJson block;
    block.Add(u"i", i);
    block.Add(u"tricky")->SetAsString(i % 3 == 0 ? u"} { \" \\ }" : u"plain");
    block.SaveToStream(stream, dadevar::teUTF8, false, i % 2 == 0);
    if (i % 5 == 0) stream.WriteBuffer("\r\n ", 3);
  }
  stream.SetPosition(0);
  for (int i = 0; i < 10000; ++i) {
    TQJson block;
    block.ParseBlock(stream, dadevar::teUTF8);
    ASSERT_EQ(block.IntByName(u"i", -1), i);
    ASSERT_EQ(block.ValueByName(u"tricky", u""), i % 3 == 0 ? u"} { \" \\ }" : u"plain");
    // The stream stands right after the closing brace.
    const int64_t pos = stream.Position();
    ASSERT_EQ(stream.Memory()[pos - 1], '}');
  }
  TQJson extra;
  EXPECT_THROW(extra.ParseBlock(stream, dadevar::teUTF8), platform::EReadError);
}

// Read ahead from a file, blocks still leave the stream right after their
// closing brace, in whole units: what follows the last block reads back whole.
TEST(Streams, ParseBlockFromAFileLeavesTheRestUnread) {
  const std::u16string path = TempPath("vozaz_blocks_test.json");
  {
    platform::TFileStream file(path, platform::fmCreate);
    for (int i = 0; i < 3000; ++i) {
      const std::u16string block = u"{\"i\":" + platform::IntToStr(i) + u",\"s\":\"}\"}\n";
      file.WriteBuffer(block.data(), static_cast<int64_t>(block.size() * sizeof(char16_t)));
    }
    file.WriteBuffer(u"tail", 8);
    file.WriteBuffer("x", 1);  // half a unit at the end
  }
  platform::TFileStream file(path, platform::fmOpenRead);
  for (int i = 0; i < 3000; ++i) {
    TQJson block;
    block.ParseBlock(file, dadevar::teUnicode16LE);
    ASSERT_EQ(block.IntByName(u"i", -1), i);
    ASSERT_EQ(block.ValueByName(u"s", u""), u"}");
  }
  char16_t rest[6] = {};
  EXPECT_EQ(file.Read(rest, sizeof rest), 11);  // the line break, "tail" and the odd byte
  EXPECT_EQ(std::u16string(rest, 5), u"\ntail");
  file.SetPosition(file.Size() - 9);
  TQJson extra;
  EXPECT_THROW(extra.ParseBlock(file, dadevar::teUnicode16LE), platform::EReadError);
  std::filesystem::remove(platform::Utf16ToUtf8(path));
}

// Streams that cannot seek back (pipes, sockets) and that read a byte at a
// time: blocks come one after the other and nothing past a block is taken.
TEST(Streams, ParseBlockFromStreamsThatCannotSeek) {
  const std::u16string blocks = u"{\"a\":1}\n{\"b\":\"\u00e9\"} rest";
  const std::string utf8 = "{\"a\":1}\n{\"b\":\"\xc3\xa9\"} rest";
  const std::string utf16(reinterpret_cast<const char*>(blocks.data()), blocks.size() * 2);
  for (const int64_t perRead : {1, 3, 4096}) {
    for (const bool canSeek : {false, true}) {
      SCOPED_TRACE(std::to_string(perRead) + (canSeek ? " seekable" : " not seekable"));
      platform::testing::TrickleStream bytes(utf8, perRead, canSeek);
      platform::testing::TrickleStream units(utf16, perRead, canSeek);
      TQJson first, second;
      first.ParseBlock(bytes, dadevar::teUTF8);
      second.ParseBlock(bytes, dadevar::teUTF8);
      EXPECT_EQ(first.IntByName(u"a", 0), 1);
      EXPECT_EQ(second.ValueByName(u"b", u""), u"\u00e9");
      EXPECT_EQ(bytes.Rest(), " rest");
      first.ParseBlock(units, dadevar::teUnicode16LE);
      second.ParseBlock(units, dadevar::teUnicode16LE);
      EXPECT_EQ(first.IntByName(u"a", 0), 1);
      EXPECT_EQ(second.ValueByName(u"b", u""), u"\u00e9");
      EXPECT_EQ(units.Rest(), utf16.substr(utf16.size() - 10));
    }
  }
}

// Pipes and streams that read short load whole; a file the system gives no
// size for is read to its end, and a device can be saved to.
TEST(Streams, LoadingFromPipesAndShortReads) {
  platform::testing::TrickleStream trickle("{\"list\":[1,2,3],\"s\":\"" + std::string(5000, 'x') + "\"}", 5, false);
  TQJson doc;
  doc.LoadFromStream(trickle);
  EXPECT_EQ(doc.ItemByName(u"list")->Count(), 3);
  EXPECT_EQ(doc.ValueByName(u"s", u"").size(), 5000u);
  platform::testing::TrickleStream raw("\x01\x02\x03", 1, false);
  doc.ValueFromStream(raw, 0);
  EXPECT_EQ(doc.AsBytes(), (std::vector<uint8_t>{1, 2, 3}));

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "[1,2,3]", 7), 7);
  ::close(ends[1]);
  TQJson piped;
  piped.LoadFromFile(platform::Utf8ToUtf16("/dev/fd/" + std::to_string(ends[0])));
  ::close(ends[0]);
  EXPECT_EQ(piped.AsJson(), u"[1,2,3]");
  piped.SaveToFile(u"/dev/null");
}

// Braces in strings do not end a block, in apostrophes too where the
// tolerant parser reads those as strings; within a bare name an apostrophe
// is a letter.
TEST(Streams, ParseBlockSkipsBracesInStrings) {
  TMemoryStream stream;
  const std::string text = "{'a':'}{', b:[ 'x}' ], \"c\":\"'}\", it's:1} {e:'''}'}";
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  stream.SetPosition(0);
  TQJson first, second;
  first.ParseBlock(stream, dadevar::teUTF8);
  EXPECT_EQ(first.ValueByName(u"a", u""), u"}{");
  EXPECT_EQ(first.ItemByName(u"b")->Items(0)->AsString(), u"x}");
  EXPECT_EQ(first.ValueByName(u"c", u""), u"'}");
  EXPECT_EQ(first.IntByName(u"it's", 0), 1);
  second.ParseBlock(stream, dadevar::teUTF8);
  EXPECT_EQ(second.ValueByName(u"e", u""), u"'}");
  EXPECT_EQ(stream.Position(), stream.Size());
}

// Quotes and braces in comments neither open strings nor count, before the
// block or inside it; a quote within a bare word is a letter.
TEST(Streams, ParseBlockSkipsComments) {
  const std::string text =
      "// {\"\r\n{ // a \"quote\n \"a\":1 /* } it\"s */, \"b\"/**/:/*/*/2, c\"d:3}"
      " /* { */ {\"e\":4}";
  for (TTextEncoding e : {dadevar::teUTF8, dadevar::teUnicode16BE}) {
    TMemoryStream stream;
    if (e == dadevar::teUTF8) {
      stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    } else {
      for (char c : text) stream.WriteBuffer("\0", 1), stream.WriteBuffer(&c, 1);
    }
    stream.SetPosition(0);
    TQJson first, second;
    first.ParseBlock(stream, e);
    EXPECT_EQ(first.IntByName(u"a", 0), 1);
    EXPECT_EQ(first.IntByName(u"b", 0), 2);
    EXPECT_EQ(first.IntByName(u"c\"d", 0), 3);
    second.ParseBlock(stream, e);
    EXPECT_EQ(second.IntByName(u"e", 0), 4);
    EXPECT_EQ(stream.Position(), stream.Size());
  }
}

// In a code page of two-byte characters, a trail byte that reads as a
// backslash or a brace belongs to its character.
TEST(Streams, ParseBlockInADoubleByteCodePage) {
  platform::SetAnsiCodePage("CP932");
  struct Restore {
    ~Restore() { platform::SetAnsiCodePage("WINDOWS-1252"); }
  } restore;
  EXPECT_TRUE(platform::IsAnsiLeadByte(0x83));
  EXPECT_FALSE(platform::IsAnsiLeadByte(0x5C));
  EXPECT_FALSE(platform::IsAnsiLeadByte(0xB1));  // a one-byte katakana
  TMemoryStream stream;
  const std::u16string texts[] = {u"\u30BD", u"\u8868}", u"a\u4E57\"b"};  // trail bytes 0x5C
  for (const std::u16string& text : texts) {
    TQJson block;
    block.Add(u"x")->SetAsString(text);
    block.SaveToStream(stream, dadevar::teAnsi, false, false);
  }
  stream.SetPosition(0);
  for (const std::u16string& text : texts) {
    TQJson block;
    block.ParseBlock(stream, dadevar::teAnsi);
    EXPECT_EQ(block.ValueByName(u"x", u""), text);
  }
  EXPECT_EQ(stream.Position(), stream.Size());
}

// Encoding and loading while a thread ends: in the destructor of a
// thread_local object, and in a thread key's destructor over three rounds,
// the last of which comes after the thread has let go of the buffers and
// converters it keeps (the work then uses its own).
std::u16string EncodeAndLoadAnsi() {
  TQJson d;
  d.Add(u"k", u"v\u00E9");
  TMemoryStream stream;
  d.SaveToStream(stream, dadevar::teAnsi, false, false);
  stream.SetPosition(0);
  TQJson back;
  back.LoadFromStream(stream, dadevar::teAnsi);
  return d.Encode(false, false, u"") + u"|" + back.Encode(false, false, u"");
}

TEST(Streams, EncodeAndLoadWhileAThreadEnds) {
  static std::vector<std::u16string> results;
  static pthread_key_t key;
  static int rounds;
  results.clear();
  rounds = 0;
  ASSERT_EQ(pthread_key_create(&key,
                               [](void*) {
                                 results.push_back(EncodeAndLoadAnsi());
                                 if (++rounds < 3) pthread_setspecific(key, &key);  // once more, next round
                               }),
            0);
  std::thread([] {
    struct AtThreadEnd {
      ~AtThreadEnd() { results.push_back(EncodeAndLoadAnsi()); }
    };
    thread_local AtThreadEnd atEnd;
    (void)&atEnd;
    pthread_setspecific(key, &key);
    results.push_back(EncodeAndLoadAnsi());  // the thread's stores come to be
  }).join();
  pthread_key_delete(key);
  const std::u16string expected = u"{\"k\":\"v\u00E9\"}|{\"k\":\"v\u00E9\"}";
  EXPECT_EQ(results, std::vector<std::u16string>(5, expected));
}

// Settings written as {} must not pick the form whose Boolean would take the
// encoding that follows.
template <class Stream>
concept SavesWithBracedSettings =
    requires(TQJson& n, Stream& s) { n.SaveToStream(s, {}, dadevar::teUTF8, false); };
static_assert(!SavesWithBracedSettings<TMemoryStream>);
static_assert(requires(TQJson& n, TMemoryStream& s) {
  n.SaveToStream(s, TJsonEncodeSettings{}, dadevar::teUTF8, false);
  n.SaveToStream(s, dadevar::teUTF8, false, true);
  n.SaveToStream(s);
});

TEST(Streams, ParseBlockInEachEncoding) {
  for (TTextEncoding e : {dadevar::teAnsi, dadevar::teUnicode16LE, dadevar::teUnicode16BE}) {
    TMemoryStream stream;
    Doc first = NewDoc();
    first->Add(u"k", u"v");
    first->SaveToStream(stream, e, false, false);
    first->SaveToStream(stream, e, false, true);
    stream.SetPosition(0);
    for (int round = 0; round < 2; ++round) {
      TQJson block;
      block.ParseBlock(stream, e);
      EXPECT_EQ(block.ValueByName(u"k", u""), u"v") << int(e);
    }
    EXPECT_EQ(stream.Position(), stream.Size());
  }
  TMemoryStream untouched;
  untouched.WriteBuffer("{}", 2);
  untouched.SetPosition(0);
  TQJson n;
  EXPECT_EQ(MessageOf([&] { n.ParseBlock(untouched, dadevar::teAuto); }),
            u"无效的编码，编码只能是UTF-8，ANSI，Unicode 16 LE，Unicode 16 BE。");
  EXPECT_EQ(untouched.Position(), 0);
}

TEST(Streams, ParseMultiBlockSplitsBlocks) {
  Doc d = NewDoc();
  d->ParseMultiBlock(u"{\"a\":1}\r\n[2,3]");
  ASSERT_EQ(d->DataType(), jdtArray);
  ASSERT_EQ(d->Count(), 2);
  EXPECT_EQ(d->Items(0)->IntByName(u"a", 0), 1);
  EXPECT_EQ(d->Items(1)->Count(), 2);
  d->ParseMultiBlock(u"{\"a\":1} , {\"b\":2}");  // a comma separates too, and ends
  EXPECT_EQ(d->Count(), 2);
  d->ParseMultiBlock(u"");
  EXPECT_EQ(d->Count(), 0);
  EXPECT_THROW(d->ParseMultiBlock(u"5 6"), EJsonError);
}

// A block is read as a child of the array: arrays and objects follow each
// other freely, but any other value must be followed by a comma, and the end
// of the text does not count as one.
TEST(Streams, ParseMultiBlockTakesOtherValuesOnlyBeforeACommaOrCloser) {
  const struct {
    const char16_t* text;
    int count;  // -1: fails with the message of a value not followed by a comma or closer
  } cases[] = {
      {u"5", -1}, {u"\"a\" \"b\"", -1}, {u"true false", -1}, {u"{} 5", -1}, {u"1,2", -1},
      {u"1, [2]", 2}, {u"{} []", 2}, {u"\"a\" , {}", 2},
  };
  for (const auto& c : cases) {
    Doc d = NewDoc();
    if (c.count >= 0) {
      d->ParseMultiBlock(c.text);
      EXPECT_EQ(d->Count(), c.count) << platform::Utf16ToUtf8(c.text);
    } else {
      const std::u16string message = MessageOf([&] { d->ParseMultiBlock(c.text); });
      EXPECT_NE(message.find(u"需要Json结束字符"), std::u16string::npos) << platform::Utf16ToUtf8(c.text) << " " << platform::Utf16ToUtf8(message);
    }
  }
}

TEST(Streams, BinaryContent) {
  TMemoryStream source;
  source.WriteBuffer("\x01\x02\x03\x04", 4);
  source.SetPosition(2);
  TQJson n;
  n.ValueFromStream(source, 10);  // only what remains
  EXPECT_EQ(n.AsString(), u"0304");
  source.SetPosition(3);
  n.ValueFromStream(source, 0);  // the whole stream, from its start
  EXPECT_EQ(n.AsString(), u"01020304");
  TMemoryStream out;
  n.StreamFromValue(out);
  EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{1, 2, 3, 4}));

  const std::u16string path = TempPath("vozaz_binary_test.bin");
  n.FileFromValue(path);
  TQJson back;
  back.ValueFromFile(path);
  EXPECT_EQ(back.AsString(), u"01020304");
  TQJson nothing;
  nothing.SetDataType(jdtNull);
  EXPECT_THROW(nothing.FileFromValue(path), platform::Exception);
  back.ValueFromFile(path);  // the failed write left the file as it was
  EXPECT_EQ(back.AsString(), u"01020304");
  std::filesystem::remove(platform::Utf16ToUtf8(path));
}

TEST(Streams, FilesAndResources) {
  const std::u16string path = TempPath("vozaz_document_test.json");
  Doc original = SampleDocument();
  original->SaveToFile(path, dadevar::teUnicode16LE, true, true);
  Doc loaded = NewDoc();
  loaded->LoadFromFile(path);
  EXPECT_EQ(loaded->Encode(false, false, u""), original->Encode(false, false, u""));

  TQJson unnamed;
  unnamed.SetAsInt64(1);
  EXPECT_THROW(unnamed.SaveToFile(path), platform::Exception);
  loaded->LoadFromFile(path);  // the failed save did not touch the file
  EXPECT_EQ(loaded->Count(), original->Count());
  std::filesystem::remove(platform::Utf16ToUtf8(path));

  const std::u16string missing = TempPath("vozaz_no_such_dir/none.json");
  try {
    loaded->LoadFromFile(missing);
    FAIL();
  } catch (const platform::EFOpenError& e) {
    EXPECT_NE(e.Message().find(missing), std::u16string::npos);
  }

  Doc fromResource = NewDoc();
  fromResource->LoadFromResource(platform::HInstance(), u"JSON_DOCUMENT");
  EXPECT_EQ(fromResource->ValueByName(u"name", u""), u"resource");
  EXPECT_EQ(fromResource->ItemByName(u"items")->Count(), 3);
  EXPECT_THROW(fromResource->LoadFromResource(platform::HInstance(), u"NO_SUCH_RESOURCE"), platform::EResNotFound);
}

TEST(Streams, ValuesThroughJsonText) {
  Doc d = NewDoc();
  EXPECT_EQ(d->Items(d->Add(u"x", u"123"))->DataType(), jdtInteger);
  EXPECT_EQ(d->Items(d->Add(u"y", u"123abc"))->AsString(), u"123abc");
  EXPECT_EQ(d->Items(d->Add(u"q", u"'a'"))->AsString(), u"a");
  StrictJson = true;
  EXPECT_EQ(d->Items(d->Add(u"s", u"'a'"))->AsString(), u"'a'");
  StrictJson = false;
  EXPECT_EQ(MessageOf([&] { d->Add(u"arr", u" [1]", jdtArray); }), u" [1] 不是一个有效的JSON数组定义。");
  EXPECT_EQ(d->Insert(0, u"first", u"[1,2]", jdtArray)->Count(), 2);

  Doc o = NewDoc();
  o->Parse(u"{\"a\":1}");
  EXPECT_EQ(o->Value(), u"{\r\n  \"a\":1\r\n}");
  EXPECT_EQ(o->AsObject(), o->Value());
  Doc a = NewDoc();
  a->Parse(u"[1]");
  EXPECT_EQ(MessageOf([&] { a->AsObject(); }), a->AsString() + u" 不是一个有效的 Object 类型的值。");
  o->SetValue(u"[1,2]");
  EXPECT_EQ(o->DataType(), jdtArray);
  EXPECT_EQ(o->Count(), 2);
  Doc n = NewDoc();
  n->SetDataType(jdtNull);
  n->SetValue(u"abc");
  EXPECT_EQ(n->AsString(), u"abc");
  a->SetAsArray(u"[3,4,5]");
  EXPECT_EQ(a->Count(), 3);
  a->SetAsObject(u"{\"k\":true}");
  EXPECT_EQ(a->DataType(), jdtObject);
}

// Each thread reuses the storage of the text it decoded for its last load: a
// shorter text after a longer one, and a load made from a node hook while
// another load is being parsed, must each see only their own text.
TEST(Streams, LoadsAfterAndWithinLoadsSeeTheirOwnText) {
  auto streamOf = [](const std::string& text) {
    auto s = std::make_unique<TMemoryStream>();
    s->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    s->SetPosition(0);
    return s;
  };
  Doc d = NewDoc();
  d->LoadFromStream(*streamOf("[\"" + std::string(5000, 'a') + "\", 1, 2, 3]"));
  EXPECT_EQ(d->Count(), 4);
  d->LoadFromStream(*streamOf("[7]"));
  EXPECT_EQ(d->Encode(false, false, u""), u"[7]");

  int hookLoads = 0;
  JsonNodeCreator = [&](TQJson*) {
    auto* node = new TQJson();
    if (hookLoads++ == 0) {
      TQJson inner;
      inner.LoadFromStream(*streamOf("{\"inner\": [true, false]}"));
      EXPECT_EQ(inner.Encode(false, false, u""), u"{\"inner\":[true,false]}");
    }
    return node;
  };
  try {
    d->LoadFromStream(*streamOf("{\"outer\": [\"x\", \"y\"]}"));
  } catch (...) {
    JsonNodeCreator = nullptr;
    throw;
  }
  JsonNodeCreator = nullptr;
  EXPECT_GT(hookLoads, 0);
  EXPECT_EQ(d->Encode(false, false, u""), u"{\"outer\":[\"x\",\"y\"]}");
}
