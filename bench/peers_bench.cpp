// The suite against peer libraries. Every figure of the table is measured in
// this one run; the table goes to stdout in Markdown, Google Benchmark's own
// report to stderr. docs/BENCHMARKS.md says what each row measures.
//   bench_peers [--no-memory] [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <set>

#include "bench/libraries.h"
#include "bench/memory_probe.h"
#include "bench/results_table.h"

using namespace bench;

namespace {

using benchmark::State;

// ---- Timing loops. Each first runs its operation once untimed; a failure
// there skips the benchmark with the library's message.

// `step` on a fresh document per iteration, made and destroyed in the loop.
template <class L, class Step>
void TimeFreshDocuments(State& s, const TextFile& f, Step step) {
  try {
    typename L::Doc check;
    step(check);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
    return;
  }
  for (auto _ : s) {
    typename L::Doc d;
    step(d);
    benchmark::DoNotOptimize(&d);
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * f.utf8.size()));
}

template <class L>
void ParseFile(State& s, const TextFile& f) {
  if constexpr (requires { L::kReusesParser; }) {
    typename L::Doc d;
    try {
      L::Parse(d, f);
    } catch (const std::exception& e) {
      s.SkipWithError(e.what());
      return;
    }
    for (auto _ : s) {
      L::Parse(d, f);
      benchmark::ClobberMemory();
    }
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * f.utf8.size()));
  } else {
    TimeFreshDocuments<L>(s, f, [&](typename L::Doc& d) { L::Parse(d, f); });
  }
}

template <class L>
concept LoadsFromStream = requires(typename L::Doc& d, platform::TMemoryStream& m) { L::Load(d, m); };
template <class L>
concept Loads = LoadsFromStream<L> || requires(typename L::Doc& d, const TextFile& f) { L::Load(d, f); };

template <class L>
void LoadFile(State& s, const TextFile& f) {
  if constexpr (LoadsFromStream<L>) {
    platform::TMemoryStream stream;
    stream.WriteBuffer(f.utf8.data(), static_cast<int64_t>(f.utf8.size()));
    TimeFreshDocuments<L>(s, f, [&](typename L::Doc& d) { L::Load(d, stream); });
  } else {
    TimeFreshDocuments<L>(s, f, [&](typename L::Doc& d) { L::Load(d, f); });
  }
}

// Writes the parsed file each iteration; the text is freed in the loop.
template <class L, class Write>
void EncodeFile(State& s, const TextFile& f, Write write) {
  typename L::Doc d;
  try {
    L::Parse(d, f);
    write(d);
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
    return;
  }
  for (auto _ : s) {
    auto text = write(d);
    benchmark::DoNotOptimize(text);
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * f.utf8.size()));
}

// Looks every member up once per iteration, in shuffled order.
template <class L>
void FindMembers(State& s, const MemberNames& m) {
  typename L::Doc d;
  L::BuildObject(d, m);
  for (size_t i : m.order) {
    if (!L::Find(d, m, i)) {
      s.SkipWithError(("member not found: " + m.utf8[i]).c_str());
      return;
    }
  }
  for (auto _ : s)
    for (size_t i : m.order) benchmark::DoNotOptimize(L::Find(d, m, i));
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations() * m.order.size()));
}

template <class L>
void BuildAndDestroyRecords(State& s) {
  for (auto _ : s) {
    auto d = L::BuildRecords();
    benchmark::DoNotOptimize(&d);
  }
  s.SetItemsProcessed(s.iterations() * kRecordNodes);
}

// ---- Registration, row by row: without random interleaving, the libraries of
// a row run close together.

// Each row also reports the fastest of its repetitions, the figure the table
// takes: on a shared machine a run is only ever slowed down by others, so
// the fastest one is the closest to the code's own cost.
template <class F>
void Register(const std::string& name, benchmark::TimeUnit unit, F&& body) {
  benchmark::RegisterBenchmark(name.c_str(), std::forward<F>(body))
      ->Unit(unit)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void RegisterAll(const std::vector<TextFile>& files, const MemberNames& few, const MemberNames& many) {
  for (const TextFile& f : files) {
    const std::string file = f.name + "/";
    Libraries::ForEach([&]<class L>() {
      if constexpr (Parses<L>)
        Register("parse/" + file + L::kId, benchmark::kMillisecond, [&f](State& s) { ParseFile<L>(s, f); });
    });
    Libraries::ForEach([&]<class L>() {
      if constexpr (Loads<L>)
        Register("load/" + file + L::kId, benchmark::kMillisecond, [&f](State& s) { LoadFile<L>(s, f); });
    });
    Libraries::ForEach([&]<class L>() {
      if constexpr (Parses<L> && WritesCompact<L>)
        Register("compact/" + file + L::kId, benchmark::kMillisecond,
                 [&f](State& s) { EncodeFile<L>(s, f, [](typename L::Doc& d) { return L::Compact(d); }); });
    });
    Libraries::ForEach([&]<class L>() {
      if constexpr (Parses<L> && WritesIndented<L>)
        Register("indented/" + file + L::kId, benchmark::kMillisecond,
                 [&f](State& s) { EncodeFile<L>(s, f, [](typename L::Doc& d) { return L::Indented(d); }); });
    });
  }
  for (const MemberNames* m : {&few, &many}) {
    Libraries::ForEach([&]<class L>() {
      Register("find/" + std::to_string(m->order.size()) + "/" + L::kId, benchmark::kNanosecond,
               [m](State& s) { FindMembers<L>(s, *m); });
    });
  }
  Libraries::ForEach([&]<class L>() {
    if constexpr (BuildsRecords<L>)
      Register(std::string("records/") + L::kId, benchmark::kMicrosecond,
               [](State& s) { BuildAndDestroyRecords<L>(s); });
  });
}

// Collects CPU seconds per iteration by benchmark name (the fastest run when
// runs are repeated) while the console reporter shows progress.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      std::string name = run.run_name.str();
      if (run.error_occurred) {
        failures[name] = run.error_message;
        continue;
      }
      const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      if (run.run_type == Run::RT_Aggregate && !fastest) continue;
      if (fastest || !fastest_.count(name))
        seconds[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (fastest) fastest_.insert(name);
    }
  }

  std::map<std::string, double> seconds;
  std::map<std::string, std::string> failures;

 private:
  std::set<std::string> fastest_;
};

size_t CountValues(const RapidJsonUtf16::Value& v) {
  size_t n = 1;
  if (v.IsObject())
    for (const auto& m : v.GetObject()) n += CountValues(m.value);
  else if (v.IsArray())
    for (const auto& e : v.GetArray()) n += CountValues(e);
  return n;
}

std::string CpuModel() {
  std::string model = "unknown CPU";
  if (std::FILE* f = std::fopen("/proc/cpuinfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "model name", 10) != 0) continue;
      const char* colon = std::strchr(line, ':');
      if (colon) model = std::string(colon + 2, std::strcspn(colon + 2, "\n"));
      break;
    }
    std::fclose(f);
  }
  return model;
}

// A library's memory on one file: nothing when not measured or failed.
struct MemoryCell {
  std::optional<MemoryFigures> figures;
  bool failed = false;
};

struct Column {
  std::string id;
  std::string title;
  bool readsUtf16;
};

// Builds the table's rows from the measurements.
class Rows {
 public:
  Rows(const std::vector<Column>& columns, const TableReporter& timings) : columns_(columns), timings_(timings) {}

  // A row from timed benchmarks named "<key>/<library id>"; `fallback`
  // names the benchmark to use for a library that reads UTF-8 and has no
  // benchmark of its own under `key`. `figure` turns seconds into the unit.
  template <class Figure>
  void Timed(const std::string& label, const std::string& unit, const std::string& key, Figure figure,
             const std::string& fallback = "") {
    TableRow row{label, unit, {}, {}};
    for (const Column& c : columns_) {
      std::string name = key + "/" + c.id;
      if (!timings_.seconds.count(name) && !fallback.empty() && !c.readsUtf16) name = fallback + "/" + c.id;
      auto it = timings_.seconds.find(name);
      row.values.push_back(it != timings_.seconds.end() ? std::optional<double>(figure(it->second)) : std::nullopt);
      row.notes.push_back(timings_.failures.count(name) ? "error" : "–");
    }
    Keep(std::move(row));
  }

  template <class Figure>
  void Memory(const std::string& label, const std::string& unit, const std::vector<MemoryCell>& memory,
              Figure figure) {
    TableRow row{label, unit, {}, {}};
    for (const MemoryCell& cell : memory) {
      row.values.push_back(cell.figures ? std::optional<double>(figure(*cell.figures)) : std::nullopt);
      row.notes.push_back(cell.failed ? "error" : "–");
    }
    Keep(std::move(row));
  }

  std::vector<TableRow> rows;

 private:
  // Rows left out by a filter show nothing and are dropped.
  void Keep(TableRow row) {
    bool shows = std::any_of(row.values.begin(), row.values.end(), [](const auto& v) { return v.has_value(); }) ||
                 std::count(row.notes.begin(), row.notes.end(), "error") > 0;
    if (shows) rows.push_back(std::move(row));
  }

  const std::vector<Column>& columns_;
  const TableReporter& timings_;
};

// One process per library and file; `failed` is set when one of them failed.
std::vector<std::vector<MemoryCell>> MeasureMemory(const std::string& folder, const std::vector<TextFile>& files,
                                                   bool& failed) {
  std::vector<std::vector<MemoryCell>> memory(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    Libraries::ForEach([&]<class L>() {
      MemoryCell cell;
      if constexpr (Parses<L>) {
        std::string failure;
        std::fprintf(stderr, "memory: %s, %s\n", files[i].name.c_str(), L::kTitle);
        cell.figures = ProbeMemory(L::kId, folder, files[i].name, failure);
        cell.failed = !cell.figures;
        if (cell.failed) std::fprintf(stderr, "memory: %s\n", failure.c_str());
        failed |= cell.failed;
      }
      memory[i].push_back(cell);
    });
  }
  return memory;
}

std::vector<TableRow> MakeRows(const std::vector<Column>& columns, const TableReporter& timings,
                               const std::vector<TextFile>& files, const std::vector<std::vector<MemoryCell>>& memory,
                               const std::vector<const MemberNames*>& lookups) {
  Rows table(columns, timings);
  for (size_t i = 0; i < files.size(); ++i) {
    const TextFile& f = files[i];
    const double megabytes = static_cast<double>(f.utf8.size()) / 1e6;
    auto throughput = [megabytes](double seconds) { return megabytes / seconds; };
    table.Timed("parse UTF-16 · " + f.name, "MB/s", "parse/" + f.name, throughput);
    table.Timed("load UTF-8 · " + f.name, "MB/s", "load/" + f.name, throughput, "parse/" + f.name);
    table.Timed("write compact · " + f.name, "MB/s", "compact/" + f.name, throughput);
    table.Timed("write indented · " + f.name, "MB/s", "indented/" + f.name, throughput);
    if (!memory.empty()) {
      RapidJsonUtf16::Doc d;
      RapidJsonUtf16::Parse(d, f);
      const size_t values = CountValues(d);
      table.Memory("peak memory · " + f.name, "MB", memory[i],
                   [](const MemoryFigures& m) { return static_cast<double>(m.peak) / 1e6; });
      table.Memory("heap per value · " + f.name + " (" + std::to_string(values) + " values)", "bytes", memory[i],
                   [values](const MemoryFigures& m) { return static_cast<double>(m.heap) / static_cast<double>(values); });
    }
  }
  for (const MemberNames* m : lookups) {
    const std::string count = std::to_string(m->order.size());
    table.Timed("find member · " + count + " members", "ns", "find/" + count,
                [m](double seconds) { return seconds * 1e9 / static_cast<double>(m->order.size()); });
  }
  table.Timed("build+destroy 1001 records", "µs", "records", [](double seconds) { return seconds * 1e6; });
  return table.rows;
}

void PrintHeader() {
  char date[32];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
#if defined(__clang__)
  const char* compiler = "clang " __clang_version__;
#else
  const char* compiler = "g++ " __VERSION__;
#endif
  std::printf("Measured %s on %s (%d CPUs), %s, %s build; CPU time per iteration.\n", date, CpuModel().c_str(),
              benchmark::CPUInfo::Get().num_cpus, compiler, VOZAZ_BENCH_BUILD_TYPE);
  using vozaz::TQJson;
  std::printf("Ours: parse %s, write %s, load UTF-8 %s.\n", ParsesUtf16<TQJson> ? "measured" : "not built yet",
              EncodesText<TQJson> ? "measured" : "not built yet",
              LoadsStreams<TQJson>   ? "through LoadFromStream"
              : ParsesUtf16<TQJson> ? "as dadevar::DecodeUtf8 then Parse (no LoadFromStream yet)"
                                    : "not built yet");
  std::printf("Parse rows: ours and RapidJSON UTF-16 read the UTF-16 text, the others the UTF-8 bytes (their load\n"
              "rows repeat those figures). MB/s are megabytes (10^6) of the UTF-8 file per second in every row.\n");
  std::printf("Ratio in brackets: ours ÷ that library, of the row's figure.\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool withMemory = true;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-memory") == 0)
      withMemory = false;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  // Freed memory stays in the process. Otherwise glibc's default thresholds,
  // raised only once some large block has been freed, make an early
  // benchmark pay page faults for memory returned to the system and fetched
  // again each iteration, and a row's figures depend on what ran before it.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const std::string folder = DataFolder();
  RequireDataFiles(folder);
  std::vector<TextFile> files;
  for (const char* name : kFileNames) files.push_back(LoadTextFile(folder, name, true));
  const MemberNames few = MakeMemberNames(10), many = MakeMemberNames(1000);
  std::vector<Column> columns;
  Libraries::ForEach([&]<class L>() { columns.push_back({L::kId, L::kTitle, L::kReadsUtf16}); });

  RegisterAll(files, few, many);
  TableReporter timings;
  timings.SetOutputStream(&std::cerr);
  timings.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&timings);

  bool memoryFailed = false;
  std::vector<std::vector<MemoryCell>> memory;
  if (withMemory) memory = MeasureMemory(folder, files, memoryFailed);

  PrintHeader();
  std::vector<std::string> titles;
  for (const Column& c : columns) titles.push_back(c.title);
  PrintTable(stdout, titles, MakeRows(columns, timings, files, memory, {&few, &many}));
  return timings.failures.empty() && !memoryFailed ? 0 : 1;
}
