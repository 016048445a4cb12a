// The three benchmark files and where they are found.
#pragma once

#include <string>

namespace bench {

inline const char* const kFileNames[] = {"twitter.json", "citm_catalog.json", "canada.json"};

// A benchmark file in the forms the libraries read. The UTF-8 bytes are
// followed by zeroed spare capacity, the padding simdjson reads past the end.
struct TextFile {
  std::string name;
  std::string utf8;
  std::u16string utf16;
};

// The folder holding the files: $VOZAZ_BENCH_DATA when set, else the
// shared/bench-data folder beside the source tree.
std::string DataFolder();

// Reads `name` from `folder`; with `withUtf16` also decodes it to UTF-16.
// Prints a message naming the path and exits with status 2 when it cannot.
TextFile LoadTextFile(const std::string& folder, const std::string& name, bool withUtf16);

// Exits with status 2 and a message when a file of kFileNames is missing.
void RequireDataFiles(const std::string& folder);

}  // namespace bench
