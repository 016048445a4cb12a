// One adapter per library with the operations the suite times, each written
// the way that library is normally used: parse a file into a document, write
// a document compact and indented, build an object of named members and find
// them, build the 1001-record document. An operation a library lacks is not
// declared (or, for ours, not yet satisfied), and its cell of the table stays
// empty.
#pragma once

#include <boost/json.hpp>
#include <jsoncpp/json/json.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/records.h"
#include "json/vozaz.h"
#include "platform/streams.h"
#include "platform/utf.h"
#include "text/encodings.h"

namespace bench {

// The members of a lookup object: "member0" to "member<n-1>" holding 0 to
// n-1, and the order in which they are looked up (shuffled, the same in every
// run).
struct MemberNames {
  std::vector<std::string> utf8;
  std::vector<std::u16string> utf16;
  std::string json;  // the object as text, for simdjson, which builds only by parsing
  std::vector<size_t> order;
};

inline MemberNames MakeMemberNames(int count) {
  MemberNames m;
  m.json = "{";
  for (int i = 0; i < count; ++i) {
    m.utf8.push_back("member" + std::to_string(i));
    m.utf16.push_back(platform::Utf8ToUtf16(m.utf8.back()));
    m.json += (i ? ",\"" : "\"") + m.utf8.back() + "\":" + std::to_string(i);
    m.order.push_back(static_cast<size_t>(i));
  }
  m.json += "}";
  std::shuffle(m.order.begin(), m.order.end(), std::mt19937(20240601));
  return m;
}

// The texts of the record document in UTF-8, for the libraries that store it.
struct Utf8Records {
  std::string text = platform::Utf16ToUtf8(kRecordText);
  std::vector<std::string> members;
  Utf8Records() {
    for (const char16_t* name : kRecordMembers) members.push_back(platform::Utf16ToUtf8(name));
  }
};

inline const Utf8Records& RecordsUtf8() {
  static const Utf8Records records;
  return records;
}

class ParseFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What our TQJson offers so far; the suite picks up each operation as it lands.
template <class J>
concept ParsesUtf16 = requires(J& j, const char16_t* p, int l) { j.Parse(p, l); };
template <class J>
concept EncodesText = requires(J& j) {
  { j.Encode(true, false, u"  ") } -> std::convertible_to<std::u16string>;
};
template <class J>
concept LoadsStreams = requires(J& j, platform::TMemoryStream& s) { j.LoadFromStream(s, dadevar::teUTF8); };

template <class J>
struct OursOf {
  static constexpr const char* kId = "ours";
  static constexpr const char* kTitle = "ours";
  static constexpr bool kReadsUtf16 = true;
  using Doc = J;

  static void Parse(Doc& d, const TextFile& f)
    requires ParsesUtf16<J>
  {
    // The form that reads up to the text's terminator, as RapidJSON's Parse
    // does; the form with a length must copy a text that has no NUL within
    // the length, since nothing past the length may be read.
    d.Parse(f.utf16);
  }
  // UTF-8 bytes into a document, decoding included: through a memory stream,
  // which Load rewinds, or, until documents load from streams, by decoding
  // with dadevar and parsing the text.
  static void Load(Doc& d, platform::TMemoryStream& s)
    requires LoadsStreams<J>
  {
    s.SetPosition(0);
    d.LoadFromStream(s, dadevar::teUTF8);
  }
  static void Load(Doc& d, const TextFile& f)
    requires(ParsesUtf16<J> && !LoadsStreams<J>)
  {
    std::u16string text = dadevar::DecodeUtf8(reinterpret_cast<const uint8_t*>(f.utf8.data()),
                                              static_cast<int64_t>(f.utf8.size()));
    d.Parse(text.data(), static_cast<int64_t>(text.size()));
  }
  static std::u16string Compact(Doc& d)
    requires EncodesText<J>
  {
    return d.Encode(false, false, u"");
  }
  static std::u16string Indented(Doc& d)
    requires EncodesText<J>
  {
    return d.Encode(true, false, u"  ");
  }
  static void BuildObject(Doc& d, const MemberNames& m) {
    for (size_t i = 0; i < m.utf16.size(); ++i) d.Add(m.utf16[i], static_cast<int64_t>(i));
  }
  static bool Find(Doc& d, const MemberNames& m, size_t i) { return d.ItemByName(m.utf16[i]) != nullptr; }
  static auto BuildRecords() { return bench::BuildRecords(); }
};
using Ours = OursOf<vozaz::TQJson>;

// RapidJSON's document in UTF-16 with char16_t units, the closest peer
// (UTF16<> would use wchar_t, 32 bits wide here).
struct RapidJsonUtf16 {
  static constexpr const char* kId = "rapidjson16";
  static constexpr const char* kTitle = "RapidJSON UTF-16";
  static constexpr bool kReadsUtf16 = true;
  using Encoding = rapidjson::UTF16<char16_t>;
  using Doc = rapidjson::GenericDocument<Encoding>;
  using Value = rapidjson::GenericValue<Encoding>;
  using Buffer = rapidjson::GenericStringBuffer<Encoding>;

  static void Check(const Doc& d) {
    if (d.HasParseError()) throw ParseFailure("RapidJSON: parse error at offset " + std::to_string(d.GetErrorOffset()));
  }
  // The NUL-terminated form: the form with a length does not build for
  // UTF-16 sources in this RapidJSON.
  static void Parse(Doc& d, const TextFile& f) {
    d.Parse(f.utf16.c_str());
    Check(d);
  }
  // The UTF-8 bytes, transcoded while parsing.
  static void Load(Doc& d, const TextFile& f) {
    d.Parse<rapidjson::kParseDefaultFlags, rapidjson::UTF8<>>(f.utf8.data(), f.utf8.size());
    Check(d);
  }
  static Buffer Compact(Doc& d) {
    Buffer b;
    rapidjson::Writer<Buffer, Encoding, Encoding> w(b);
    d.Accept(w);
    return b;
  }
  static Buffer Indented(Doc& d) {
    Buffer b;
    rapidjson::PrettyWriter<Buffer, Encoding, Encoding> w(b);
    w.SetIndent(' ', 2);
    d.Accept(w);
    return b;
  }
  static void BuildObject(Doc& d, const MemberNames& m) {
    d.SetObject();
    auto& a = d.GetAllocator();
    for (size_t i = 0; i < m.utf16.size(); ++i)
      d.AddMember(Value(m.utf16[i].data(), static_cast<rapidjson::SizeType>(m.utf16[i].size()), a),
                  Value(static_cast<int64_t>(i)), a);
  }
  static bool Find(Doc& d, const MemberNames& m, size_t i) {
    const std::u16string& name = m.utf16[i];
    return d.FindMember(Value(rapidjson::StringRef(name.data(), name.size()))) != d.MemberEnd();
  }
  static std::unique_ptr<Doc> BuildRecords() {
    auto d = std::make_unique<Doc>();
    d->SetObject();
    auto& a = d->GetAllocator();
    const auto textLength = static_cast<rapidjson::SizeType>(kRecordText.size());
    for (int i = 0; i < kRecordCount; ++i) {
      std::u16string key = platform::IntToStr(i);
      Value record(rapidjson::kObjectType);
      for (const char16_t* name : kRecordMembers)
        record.AddMember(Value(name, a), Value(kRecordText.data(), textLength, a), a);
      d->AddMember(Value(key.data(), static_cast<rapidjson::SizeType>(key.size()), a), record, a);
    }
    return d;
  }
};

struct Nlohmann {
  static constexpr const char* kId = "nlohmann";
  static constexpr const char* kTitle = "nlohmann/json";
  static constexpr bool kReadsUtf16 = false;
  using Doc = nlohmann::json;

  static void Parse(Doc& d, const TextFile& f) { d = Doc::parse(f.utf8); }
  static std::string Compact(Doc& d) { return d.dump(); }
  static std::string Indented(Doc& d) { return d.dump(2); }
  static void BuildObject(Doc& d, const MemberNames& m) {
    d = Doc::object();
    for (size_t i = 0; i < m.utf8.size(); ++i) d[m.utf8[i]] = static_cast<int64_t>(i);
  }
  static bool Find(Doc& d, const MemberNames& m, size_t i) { return d.find(m.utf8[i]) != d.end(); }
  static Doc BuildRecords() {
    const Utf8Records& texts = RecordsUtf8();
    Doc d = Doc::object();
    for (int i = 0; i < kRecordCount; ++i) {
      Doc& record = d[std::to_string(i)];
      for (const std::string& name : texts.members) record[name] = texts.text;
    }
    return d;
  }
};

struct JsonCpp {
  static constexpr const char* kId = "jsoncpp";
  static constexpr const char* kTitle = "jsoncpp";
  static constexpr bool kReadsUtf16 = false;
  using Doc = Json::Value;

  static void Parse(Doc& d, const TextFile& f) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(f.utf8.data(), f.utf8.data() + f.utf8.size(), &d, &errors))
      throw ParseFailure("jsoncpp: " + errors);
  }
  // Non-ASCII characters written as they are, as the other writers do.
  static const Json::StreamWriterBuilder& Writer(bool indented) {
    static const auto make = [](const char* indentation) {
      Json::StreamWriterBuilder b;
      b["indentation"] = indentation;
      b["emitUTF8"] = true;
      return b;
    };
    static const Json::StreamWriterBuilder compact = make(""), pretty = make("  ");
    return indented ? pretty : compact;
  }
  static std::string Compact(Doc& d) { return Json::writeString(Writer(false), d); }
  static std::string Indented(Doc& d) { return Json::writeString(Writer(true), d); }
  static void BuildObject(Doc& d, const MemberNames& m) {
    d = Doc(Json::objectValue);
    for (size_t i = 0; i < m.utf8.size(); ++i) d[m.utf8[i]] = static_cast<Json::Int64>(i);
  }
  static bool Find(Doc& d, const MemberNames& m, size_t i) {
    const std::string& name = m.utf8[i];
    return d.find(name.data(), name.data() + name.size()) != nullptr;
  }
  static Doc BuildRecords() {
    const Utf8Records& texts = RecordsUtf8();
    Doc d(Json::objectValue);
    for (int i = 0; i < kRecordCount; ++i) {
      Doc& record = d[std::to_string(i)];
      for (const std::string& name : texts.members) record[name] = texts.text;
    }
    return d;
  }
};

// Boost.JSON with its default memory resource; it has no indenting writer.
struct BoostJson {
  static constexpr const char* kId = "boost";
  static constexpr const char* kTitle = "Boost.JSON";
  static constexpr bool kReadsUtf16 = false;
  using Doc = boost::json::value;

  static void Parse(Doc& d, const TextFile& f) {
    boost::json::error_code error;
    d = boost::json::parse(boost::json::string_view(f.utf8.data(), f.utf8.size()), error);
    if (error) throw ParseFailure("Boost.JSON: " + error.message());
  }
  static std::string Compact(Doc& d) { return boost::json::serialize(d); }
  static void BuildObject(Doc& d, const MemberNames& m) {
    boost::json::object o;
    for (size_t i = 0; i < m.utf8.size(); ++i) o.emplace(m.utf8[i], static_cast<int64_t>(i));
    d = std::move(o);
  }
  static bool Find(Doc& d, const MemberNames& m, size_t i) { return d.get_object().if_contains(m.utf8[i]) != nullptr; }
  static Doc BuildRecords() {
    const Utf8Records& texts = RecordsUtf8();
    boost::json::object d;
    for (int i = 0; i < kRecordCount; ++i) {
      boost::json::object record;
      for (const std::string& name : texts.members) record.emplace(name, texts.text);
      d.emplace(std::to_string(i), std::move(record));
    }
    return d;
  }
};

// simdjson's DOM, the speed reference: read-only documents, so it builds
// objects only by parsing and has no record row; one parser is kept across
// documents, as simdjson is meant to be used.
struct Simdjson {
  static constexpr const char* kId = "simdjson";
  static constexpr const char* kTitle = "simdjson (reference)";
  static constexpr bool kReadsUtf16 = false;
  static constexpr bool kReusesParser = true;
  struct Doc {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
  };

  static void Take(Doc& d, simdjson::simdjson_result<simdjson::dom::element> result) {
    if (result.error()) throw ParseFailure(std::string("simdjson: ") + simdjson::error_message(result.error()));
    d.root = result.value_unsafe();
  }
  // The bytes are followed by padding in the string's capacity (see TextFile).
  static void Parse(Doc& d, const TextFile& f) { Take(d, d.parser.parse(f.utf8.data(), f.utf8.size(), false)); }
  static std::string Compact(Doc& d) { return simdjson::minify(d.root); }
  static void BuildObject(Doc& d, const MemberNames& m) { Take(d, d.parser.parse(m.json)); }
  static bool Find(Doc& d, const MemberNames& m, size_t i) {
    return d.root.get_object().at_key(m.utf8[i]).error() == simdjson::SUCCESS;
  }
};

// The operations a library offers.
template <class L>
concept Parses = requires(typename L::Doc& d, const TextFile& f) { L::Parse(d, f); };
template <class L>
concept WritesCompact = requires(typename L::Doc& d) { L::Compact(d); };
template <class L>
concept WritesIndented = requires(typename L::Doc& d) { L::Indented(d); };
template <class L>
concept BuildsRecords = requires { L::BuildRecords(); };

// The libraries in the order of the table's columns, ours first.
template <class... L>
struct LibraryList {
  template <class F>
  static void ForEach(F&& f) {
    (f.template operator()<L>(), ...);
  }
};
using Libraries = LibraryList<Ours, RapidJsonUtf16, Nlohmann, JsonCpp, BoostJson, Simdjson>;

}  // namespace bench
