// Documents through streams, files and resources: saving in four encodings,
// loading with detection, reading object blocks one at a time, splitting a
// text of several blocks, and binary content kept in a node.
#include <algorithm>
#include <vector>

#include "json/messages.h"
#include "json/parser_messages.h"
#include "json/vozaz.h"
#include "platform/format.h"
#include "text/dadevar.h"

namespace vozaz {

using namespace dadevar;
using platform::Exception;
using platform::TFileStream;
using platform::TMemoryStream;
using platform::TStream;

// ---------------------------------------------------------------- saving

// A container is its JSON text; a named scalar becomes a one-member object;
// an unnamed null is no text at all.
std::u16string TQJson::SaveText(TJsonEncodeSettings ASettings) const {
  if (IsContainerKind(FDataType)) return Encode(ASettings, u"  ");
  const bool isNull = FDataType == jdtNull || FDataType == jdtUnknown;
  if (FName.Empty()) {
    if (isNull) return std::u16string();
    throw Exception(kMsgNameUnterminated);
  }
  std::u16string text = u"{\"";
  text += Escape(FName.View());
  text += u"\":";
  text += isNull ? Value() : Encode(true, false, u"  ");
  text += u'}';
  return text;
}

void TQJson::SaveToStream(TStream& AStream, TJsonEncodeSettings ASettings, TTextEncoding AEncoding, bool AWriteBom) {
  const std::u16string text = SaveText(ASettings);
  switch (AEncoding) {
    case teUTF8:
      SaveUtf8Text(AStream, StringToUtf8Text(text), AWriteBom);
      break;
    case teAnsi:
      SaveAnsiText(AStream, StringToAnsiText(text));
      break;
    case teUnicode16LE:
      SaveUtf16LeText(AStream, text, AWriteBom);
      break;
    default:
      SaveUtf16BeText(AStream, text, AWriteBom);
      break;
  }
}

void TQJson::SaveToStream(TStream& AStream, TTextEncoding AEncoding, bool AWriteBom, bool ADoFormat) {
  SaveToStream(AStream, ADoFormat ? TJsonEncodeSettings{jesDoFormat} : TJsonEncodeSettings{}, AEncoding, AWriteBom);
}

// The text is complete in memory before the file is created, so a failure
// while building it leaves an existing file as it was.
void TQJson::SaveToFile(const std::u16string& AFileName, TJsonEncodeSettings ASettings, TTextEncoding AEncoding,
                        bool AWriteBom) {
  TMemoryStream buffer;
  SaveToStream(buffer, ASettings, AEncoding, AWriteBom);
  TFileStream file(AFileName, platform::fmCreate);
  file.WriteBuffer(buffer.Memory(), buffer.Size());
}

void TQJson::SaveToFile(const std::u16string& AFileName, TTextEncoding AEncoding, bool AWriteBom, bool ADoFormat) {
  SaveToFile(AFileName, ADoFormat ? TJsonEncodeSettings{jesDoFormat} : TJsonEncodeSettings{}, AEncoding, AWriteBom);
}

// ---------------------------------------------------------------- loading

namespace {

// Each thread keeps the storage of the text it last decoded for a load, so
// that loading document after document does not allocate and zero-fill the
// text's storage each time. Storage beyond kKeptTextUnits is let go after
// the load.
constexpr size_t kKeptTextUnits = size_t{4} << 20;  // 8 MB
struct KeptText {
  std::u16string text;
  bool inUse = false;
};
thread_local KeptText tKeptText;

// The loaded text into `AJson`: no text is null, one unit no value.
void LoadDecodedText(TQJson& AJson, const std::u16string& AText) {
  if (AText.empty()) {
    AJson.SetDataType(jdtNull);
  } else if (AText.size() == 1) {
    throw Exception(kMsgNoValue);
  } else {
    AJson.Parse(AText);
  }
}

}  // namespace

void TQJson::LoadFromStream(TStream& AStream, TTextEncoding AEncoding) {
  KeptText& kept = tKeptText;
  if (kept.inUse) {  // a load within a load (from a node hook) gets a text of its own
    LoadDecodedText(*this, LoadTextFromStream(AStream, AEncoding));
    return;
  }
  kept.inUse = true;
  struct Release {
    KeptText& kept;
    ~Release() {
      kept.inUse = false;
      if (kept.text.capacity() > kKeptTextUnits) std::u16string().swap(kept.text);
    }
  } release{kept};
  LoadTextFromStream(AStream, AEncoding, kept.text);
  LoadDecodedText(*this, kept.text);
}

void TQJson::LoadFromFile(const std::u16string& AFileName, TTextEncoding AEncoding) {
  TFileStream file(AFileName, platform::fmOpenRead | platform::fmShareDenyWrite);
  LoadFromStream(file, AEncoding);
}

void TQJson::LoadFromResource(platform::HMODULE AInstance, std::u16string_view AResourceName,
                              TTextEncoding AEncoding) {
  platform::TResourceStream resource(AInstance, AResourceName);
  LoadFromStream(resource, AEncoding);
}

namespace {

// Collects the units of one object from a stream, one unit at a time so that
// nothing after its closing brace is read. Braces inside string literals do
// not count: double-quoted ones (escapes honoured) and, as the tolerant
// parser reads them, ones in apostrophes that open a value or name (after a
// bracket, comma or colon; an apostrophe within a bare word is a letter).
template <class Unit>
std::vector<Unit> ReadObjectBlock(TStream& stream, bool swapBytes) {
  std::vector<Unit> units;
  int depth = 0;
  bool started = false, escaped = false;
  Unit quote = 0;              // the quote of the string being read, 0 outside strings
  Unit lastToken = Unit('{');  // the last unit outside strings, their quotes included, that is not a blank
  while (!started || depth > 0) {
    Unit u;
    stream.ReadBuffer(&u, sizeof u);
    if constexpr (sizeof(Unit) == 2) {
      if (swapBytes) u = static_cast<Unit>((u >> 8) | (u << 8));
    }
    units.push_back(u);
    if (quote != 0) {
      if (escaped) escaped = false;
      else if (u == Unit('\\')) escaped = true;
      else if (u == quote) quote = 0;
      continue;
    }
    if (started && (u == Unit('"') || (u == Unit('\'') && (lastToken == Unit('{') || lastToken == Unit('[') ||
                                                            lastToken == Unit(',') || lastToken == Unit(':'))))) {
      quote = u;  // a quote right after this string's end opens it again: a doubled quote
      continue;
    }
    if (u == Unit('{')) {
      started = true;
      ++depth;
    } else if (u == Unit('}') && started) {
      --depth;
    }
    if (u > Unit(' ')) lastToken = u;
  }
  return units;
}

}  // namespace

void TQJson::ParseBlock(TStream& AStream, TTextEncoding AEncoding) {
  switch (AEncoding) {
    case teAnsi: {
      const auto bytes = ReadObjectBlock<uint8_t>(AStream, false);
      Parse(DecodeAnsi(bytes.data(), static_cast<int64_t>(bytes.size())));
      break;
    }
    case teUTF8: {
      const auto bytes = ReadObjectBlock<uint8_t>(AStream, false);
      const std::u16string text = DecodeUtf8(bytes.data(), static_cast<int64_t>(bytes.size()));
      const char16_t* p = text.c_str();
      ParseNodeText(p);
      break;
    }
    case teUnicode16LE: {
      const auto units = ReadObjectBlock<char16_t>(AStream, false);
      Parse(std::u16string(units.begin(), units.end()));
      break;
    }
    case teUnicode16BE: {
      const auto units = ReadObjectBlock<char16_t>(AStream, true);
      const std::u16string text(units.begin(), units.end());
      const char16_t* p = text.c_str();
      ParseNodeText(p);
      break;
    }
    default:
      throw Exception(kMsgBadBlockEncoding);
  }
}

void TQJson::ParseMultiBlock(const std::u16string& S) {
  SetDataType(jdtArray);
  Clear();
  const char16_t* p = S.c_str();
  SkipWhitespace(p);
  while (*p != 0) {
    // Each block is read as a child of the array: arrays and objects follow
    // each other freely, any other value must be followed by a comma.
    Add()->ParseNodeText(p, true);
    SkipWhitespace(p);
    // A comma between blocks separates them; without this step it would be
    // read as an empty value again and again.
    if (*p == u',') {
      ++p;
      SkipWhitespace(p);
    }
  }
}

// ---------------------------------------------------------------- binary content

void TQJson::ValueFromStream(TStream& AStream, uint32_t ACount) {
  int64_t count;
  if (ACount == 0) {
    AStream.SetPosition(0);
    count = AStream.Size();
  } else {
    count = std::min<int64_t>(ACount, AStream.Size() - AStream.Position());
  }
  TBytes bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
  AStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  SetAsBytes(bytes);
}

void TQJson::StreamFromValue(TStream& AStream) const {
  const TBytes bytes = AsBytes();
  AStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TQJson::ValueFromFile(const std::u16string& AFileName) {
  TFileStream file(AFileName, platform::fmOpenRead | platform::fmShareDenyWrite);
  ValueFromStream(file, 0);
}

// The bytes are taken before the file is created, so a node that holds no
// bytes leaves an existing file as it was.
void TQJson::FileFromValue(const std::u16string& AFileName) const {
  const TBytes bytes = AsBytes();
  TFileStream file(AFileName, platform::fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace vozaz
