// Runs bench_memory, one process per library and file, and reads its figures.
#pragma once

#include <optional>
#include <string>

namespace bench {

struct MemoryFigures {
  long long peak = 0;  // growth of the peak resident set while parsing, bytes
  long long heap = 0;  // heap bytes the parsed document keeps
};

// The figures, or nothing (with `failure` saying why) when the program could
// not run or did not report.
std::optional<MemoryFigures> ProbeMemory(const std::string& library, const std::string& folder,
                                         const std::string& file, std::string& failure);

}  // namespace bench
