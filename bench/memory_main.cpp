// bench_memory <library> <folder> <file>: the memory one library takes to
// parse one file, measured in a process of its own so that no other
// library's heap or peak is counted. Prints "peak=<bytes> heap=<bytes>":
// peak is the growth of the peak resident set (VmHWM) from just before the
// parse, with the document still alive; heap is the growth of the bytes
// allocated from the C heap, that is what the document keeps.
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "bench/libraries.h"

using namespace bench;

namespace {

struct MemoryState {
  long long rss = 0;   // VmRSS, bytes
  long long peak = 0;  // VmHWM, bytes
  long long heap = 0;  // bytes in use from malloc, in arenas and in mapped blocks
};

MemoryState ReadMemory() {
  MemoryState m;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long long kb;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "VmRSS: %lld kB", &kb) == 1) m.rss = kb * 1024;
      if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) m.peak = kb * 1024;
    }
    std::fclose(f);
  }
  struct mallinfo2 info = mallinfo2();
  m.heap = static_cast<long long>(info.uordblks + info.hblkhd);
  return m;
}

// Resets VmHWM to the current resident set, so that the peak after the parse
// is the parse's own; false on kernels that do not allow it.
bool ResetPeak() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  bool done = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && done;
}

template <class L>
int Measure(const std::string& folder, const std::string& name) {
  if constexpr (!Parses<L>) {
    std::fprintf(stderr, "bench_memory: %s does not parse documents\n", L::kTitle);
    return 3;
  } else {
    TextFile file = LoadTextFile(folder, name, L::kReadsUtf16);
    // Only the form the library reads stays in memory.
    if (L::kReadsUtf16) std::string().swap(file.utf8);
    typename L::Doc doc;
    // Free heap pages go back to the system first, so that the document's
    // pages show as growth instead of reusing pages already resident. Without
    // a reset of the peak the earlier peak is the baseline, which can hide
    // growth below it; the measure then errs on the small side.
    malloc_trim(0);
    MemoryState before = ReadMemory();
    long long baseline = ResetPeak() ? ReadMemory().rss : before.peak;
    try {
      L::Parse(doc, file);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_memory: %s on %s: %s\n", L::kTitle, name.c_str(), e.what());
      return 1;
    }
    MemoryState after = ReadMemory();
    std::printf("peak=%lld heap=%lld\n", after.peak - baseline, after.heap - before.heap);
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_memory <library> <folder> <file>\n");
    return 2;
  }
  int status = -1;
  Libraries::ForEach([&]<class L>() {
    if (std::strcmp(argv[1], L::kId) == 0) status = Measure<L>(argv[2], argv[3]);
  });
  if (status == -1) {
    std::fprintf(stderr, "bench_memory: unknown library %s\n", argv[1]);
    return 2;
  }
  return status;
}
