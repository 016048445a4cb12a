/*
 * Finds the benchmark files and reads them into memory, ending the process with status 2 when one
 * cannot be used. DataFolder picks the folder, RequireDataFiles can check it before any long work,
 * and LoadTextFile returns one file's bytes, decoded to UTF-16 on request.
 */
#include "bench/bench_data.h"

#include <cstdio>
#include <cstdlib>

#include "platform/utf.h"

namespace bench {

namespace {

constexpr size_t kPadding = 64;  // simdjson::SIMDJSON_PADDING

[[noreturn]] void FailOnFile(const std::string& path, const char* what) {
  std::fprintf(stderr,
               "bench: %s: %s\n"
               "The benchmark files (twitter.json, citm_catalog.json, canada.json) are looked for in\n"
               "../shared/bench-data/ beside the repository; set VOZAZ_BENCH_DATA to their folder.\n",
               path.c_str(), what);
  std::exit(2);
}

}  // namespace

std::string DataFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* folder = std::getenv("VOZAZ_BENCH_DATA"); folder && *folder) return folder;
  return VOZAZ_BENCH_DEFAULT_DATA;
}

void RequireDataFiles(const std::string& folder) {
  for (const char* name : kFileNames) {
    std::string path = folder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) FailOnFile(path, "missing");
    std::fclose(f);
  }
}

TextFile LoadTextFile(const std::string& folder, const std::string& name, bool withUtf16) {
  TextFile file;
  file.name = name;
  std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) FailOnFile(path, "missing");
  bool read = std::fseek(f, 0, SEEK_END) == 0;
  // A failed seek gives size -1, which skips the reading below, so the failure is reported once,
  // after the file is closed.
  long size = read ? std::ftell(f) : -1;
  read = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (read) {
    // A 1000-byte file gets 1064 zeroed bytes, is read over the first 1000 and then cut to 1000,
    // leaving the last 64 allocated.
    file.utf8.assign(static_cast<size_t>(size) + kPadding, '\0');
    read = std::fread(file.utf8.data(), 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    file.utf8.resize(static_cast<size_t>(size));  // keeps the zeroed padding in the capacity
  }
  std::fclose(f);
  if (!read) FailOnFile(path, "cannot be read");
  if (withUtf16 && !platform::TryUtf8ToUtf16(file.utf8, file.utf16)) FailOnFile(path, "is not UTF-8");
  return file;
}

}  // namespace bench
