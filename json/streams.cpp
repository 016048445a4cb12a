// Documents through streams, files and resources: saving in four encodings,
// loading with detection, reading object blocks one at a time, splitting a
// text of several blocks, and binary content kept in a node.
#include <vector>

#include "json/messages.h"
#include "json/parser_messages.h"
#include "json/vozaz.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/thread_store.h"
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

// The text is complete in memory before the file is touched, and the file
// is replaced only once all of it is written, so a failure while building
// or writing it leaves an existing file as it was.
void TQJson::SaveToFile(const std::u16string& AFileName, TJsonEncodeSettings ASettings, TTextEncoding AEncoding,
                        bool AWriteBom) {
  TMemoryStream buffer;
  SaveToStream(buffer, ASettings, AEncoding, AWriteBom);
  buffer.SaveToFile(AFileName);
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
  KeptText* const keptText = platform::ThreadStore<KeptText>::Get();
  // A load within a load (from a node hook), or one after the thread let its
  // text go, gets a text of its own.
  if (keptText == nullptr || keptText->inUse) {
    LoadDecodedText(*this, LoadTextFromStream(AStream, AEncoding));
    return;
  }
  KeptText& kept = *keptText;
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

// Hands a stream out unit by unit. A stream that can seek is read ahead in
// chunks, and GiveBack seeks back over the units not taken, so that the
// stream ends up just after the last unit taken (a file stream read one
// unit at a time made a system call per byte). Any other stream (a pipe, a
// socket) is read one unit at a time, so that nothing past the block is
// taken from it. Reads that give fewer bytes than asked, even half a unit,
// are carried on.
template <class Unit>
class UnitReader {
 public:
  explicit UnitReader(TStream& AStream) : FStream(AStream), FReadAhead(AStream.CanSeek()) {}
  Unit Next() {
    if (FAt == FEnd) Refill();
    return FUnits[FAt++];
  }
  void GiveBack() {
    const size_t bytes = (FEnd - FAt) * sizeof(Unit) + FHalf;
    if (bytes != 0) FStream.Seek(-static_cast<int64_t>(bytes), platform::soCurrent);
    FAt = FEnd;
    FHalf = 0;
  }

 private:
  void Refill() {
    auto* bytes = reinterpret_cast<char*>(FUnits);
    const int64_t wanted = FReadAhead ? int64_t{sizeof FUnits} : int64_t{sizeof(Unit)};
    int64_t got = 0;
    while (got < wanted) {
      const int64_t n = FStream.Read(bytes + got, wanted - got);
      if (n <= 0) break;
      got += n;
      if (got % static_cast<int64_t>(sizeof(Unit)) == 0) break;
    }
    FAt = 0;
    FEnd = static_cast<size_t>(got) / sizeof(Unit);
    FHalf = static_cast<size_t>(got) % sizeof(Unit);  // the stream ended inside a unit
    if (FEnd == 0) throw platform::EReadError();     // the stream ended inside the block
  }

  TStream& FStream;
  const bool FReadAhead;
  Unit FUnits[4096 / sizeof(Unit)];
  size_t FAt = 0, FEnd = 0, FHalf = 0;
};

// Collects the units of one object from a stream, leaving the stream right
// after its closing brace. Braces count only where the
// tolerant parser would read them as brackets: not inside string literals
// (quotation marks or apostrophes that open a value or name, after a
// bracket, comma or colon, escapes honoured; a quote within a bare word is a
// letter) and not inside comments ("//" to the end of the line, "/*" to
// "*/"), so that a quote or brace in a comment cannot cut the block short or
// run it into the next one. In a code page with characters of several
// bytes, the byte after a lead byte (`isLeadByte`) is part of its
// character, so that a trail byte of 0x5C is not taken for a backslash.
template <class Unit, class LeadByte>
std::vector<Unit> ReadObjectBlock(TStream& stream, bool swapBytes, LeadByte isLeadByte) {
  enum class Inside { kCode, kString, kLineComment, kBlockComment };
  std::vector<Unit> units;
  int depth = 0;
  bool started = false, escaped = false;
  Inside inside = Inside::kCode;
  Unit quote = 0;              // the quote of the string being read
  Unit lastToken = Unit('{');  // the last unit of code, not a blank, a quote or a comment's
  Unit previous = 0;           // the unit before this one
  bool trailByte = false;      // this unit ends a character of several bytes
  UnitReader<Unit> reader(stream);
  while (!started || depth > 0) {
    Unit u = reader.Next();
    if constexpr (sizeof(Unit) == 2) {
      if (swapBytes) u = static_cast<Unit>((u >> 8) | (u << 8));
    }
    units.push_back(u);
    const Unit before = previous;
    previous = u;
    if (trailByte) {
      trailByte = false;
      previous = 0;
      escaped = false;
      continue;
    }
    if (isLeadByte(u)) {
      trailByte = true;
      escaped = false;                        // a backslash before a character escapes it whole
      if (inside == Inside::kCode) lastToken = u;  // a letter of a bare word
      continue;
    }
    switch (inside) {
      case Inside::kString:
        if (escaped) escaped = false;
        else if (u == Unit('\\')) escaped = true;
        else if (u == quote) inside = Inside::kCode;
        continue;
      case Inside::kLineComment:
        if (u == Unit('\n') || u == Unit('\r')) inside = Inside::kCode;
        continue;
      case Inside::kBlockComment:
        if (u == Unit('/') && before == Unit('*')) {
          inside = Inside::kCode;
          previous = 0;  // the solidus closes the comment and opens no other
        }
        continue;
      case Inside::kCode:
        break;
    }
    if (before == Unit('/') && (u == Unit('/') || u == Unit('*'))) {
      inside = u == Unit('/') ? Inside::kLineComment : Inside::kBlockComment;
      previous = 0;  // "/*/" does not close the comment it opens
      continue;
    }
    if (!started) {  // blanks and comments before the block
      if (u == Unit('{')) started = true, depth = 1;
      continue;
    }
    const bool atTokenStart =
        lastToken == Unit('{') || lastToken == Unit('[') || lastToken == Unit(',') || lastToken == Unit(':');
    if ((u == Unit('"') || u == Unit('\'')) && atTokenStart) {
      quote = u;  // a quote right after this string's end opens it again: a doubled quote
      inside = Inside::kString;
      continue;
    }
    if (u == Unit('{')) ++depth;
    else if (u == Unit('}')) --depth;
    if (u > Unit(' ') && u != Unit('/')) lastToken = u;
  }
  reader.GiveBack();
  return units;
}

// UTF-8 and UTF-16 units: no byte that could be read for ASCII is part of
// another character.
constexpr bool NoLeadBytes(char16_t) { return false; }

}  // namespace

void TQJson::ParseBlock(TStream& AStream, TTextEncoding AEncoding) {
  switch (AEncoding) {
    case teAnsi: {
      const auto bytes = ReadObjectBlock<uint8_t>(AStream, false, platform::IsAnsiLeadByte);
      Parse(DecodeAnsi(bytes.data(), static_cast<int64_t>(bytes.size())));
      break;
    }
    case teUTF8: {
      const auto bytes = ReadObjectBlock<uint8_t>(AStream, false, NoLeadBytes);
      const std::u16string text = DecodeUtf8(bytes.data(), static_cast<int64_t>(bytes.size()));
      const char16_t* p = text.c_str();
      ParseNodeText(p);
      break;
    }
    case teUnicode16LE: {
      const auto units = ReadObjectBlock<char16_t>(AStream, false, NoLeadBytes);
      Parse(std::u16string(units.begin(), units.end()));
      break;
    }
    case teUnicode16BE: {
      const auto units = ReadObjectBlock<char16_t>(AStream, true, NoLeadBytes);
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
  if (ACount == 0) AStream.SetPosition(0);
  SetAsBytes(platform::ReadToEnd(AStream, ACount == 0 ? INT64_MAX : int64_t{ACount}));
}

void TQJson::StreamFromValue(TStream& AStream) const {
  const TBytes bytes = AsBytes();
  AStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TQJson::ValueFromFile(const std::u16string& AFileName) {
  TFileStream file(AFileName, platform::fmOpenRead | platform::fmShareDenyWrite);
  ValueFromStream(file, 0);
}

// The bytes are taken before the file is touched, so a node that holds no
// bytes leaves an existing file as it was, and so does a failed write.
void TQJson::FileFromValue(const std::u16string& AFileName) const {
  const TBytes bytes = AsBytes();
  platform::SaveBytesToFile(AFileName, bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace vozaz
