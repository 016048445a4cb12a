// Strict and tolerant parsing of well-formed RFC 8259 texts give the values a
// standard parser reads: each data/rfc/<name>.json is compared with the
// <name>.expected dump written by data/rfc/make_expected.py.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "json/vozaz.h"
#include "parser_test_support.h"
#include "platform/bcd.h"
#include "platform/format.h"
#include "platform/utf.h"

namespace vozaz::testing {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// UTF-16 code units, printable ASCII (but the backslash) as they are.
std::string Escaped(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

// A decimal text without trailing fraction zeros; zero has no sign.
std::string PlainDecimal(std::string t) {
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  return t == "-0" ? "0" : t;
}

struct Line {
  std::string path, kind, value;
  const TQJson* node;
};

void Dump(const TQJson* n, const std::string& path, std::vector<Line>& out) {
  switch (n->DataType()) {
    case jdtNull:
      out.push_back({path, "null", "", n});
      break;
    case jdtBoolean:
      out.push_back({path, n->AsBoolean() ? "true" : "false", "", n});
      break;
    case jdtString:
      out.push_back({path, "string", Escaped(n->AsString()), n});
      break;
    case jdtInteger:
    case jdtBcd:
    case jdtFloat:
      out.push_back({path, "number", PlainDecimal(Utf8(n->Value())), n});
      break;
    case jdtArray:
    case jdtObject: {
      const bool isArray = n->DataType() == jdtArray;
      out.push_back({path, isArray ? "array" : "object", std::to_string(n->Count()), n});
      for (int i = 0; i < n->Count(); ++i) {
        const TQJson* c = n->Items(i);
        Dump(c, isArray ? path + "[" + std::to_string(i) + "]" : path + "." + Escaped(c->Name()), out);
      }
      break;
    }
    default:
      out.push_back({path, "unknown", "", n});
  }
}

std::vector<Line> ReadExpected(const std::filesystem::path& path) {
  std::vector<Line> lines;
  std::istringstream in(ReadFile(path));
  for (std::string text; std::getline(in, text);) {
    const size_t a = text.find('\t'), b = text.find('\t', a + 1);
    lines.push_back({text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1), nullptr});
  }
  return lines;
}

TEST(ParserRfc, ReadsWellFormedTextsAsAStandardParser) {
  const std::filesystem::path folder = std::filesystem::path(VOZAZ_TEST_DATA_DIR) / "rfc";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    const std::u16string text = platform::Utf8ToUtf16(ReadFile(entry.path()));
    const std::vector<Line> expected = ReadExpected(std::filesystem::path(entry.path()).replace_extension(".expected"));
    for (bool strict : {true, false}) {
      SCOPED_TRACE(entry.path().filename().string() + (strict ? " (strict)" : ""));
      ScopedStrict mode(strict);
      TQJson root;
      root.Parse(text);
      std::vector<Line> actual;
      Dump(&root, "$", actual);
      ASSERT_EQ(actual.size(), expected.size());
      for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(actual[i].path, expected[i].path);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        if (actual[i].node->DataType() == jdtFloat) {
          // A float is the value nearest to the exact number.
          EXPECT_EQ(actual[i].node->AsFloat(), std::strtold(expected[i].value.c_str(), nullptr));
        } else {
          EXPECT_EQ(actual[i].value, expected[i].value);
        }
      }
      TQJson other;
      EXPECT_TRUE(other.TryParse(text));
    }
  }
  EXPECT_GE(files, 10);
}

}  // namespace
}  // namespace vozaz::testing
