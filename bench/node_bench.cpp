// Building, reading and destroying the window's 1001-record document, with
// the shared node pool and with plain allocation through the node hooks, so the
// pool's gain shows as a ratio between rows of one run.
#include <benchmark/benchmark.h>

#include "bench/records.h"

using namespace vozaz;
using bench::BuildRecords;

namespace {

// Plain allocation: every node made with new and destroyed with delete.
struct PlainAllocation {
  PlainAllocation() {
    JsonNodeCreator = [](TQJson*) { return new TQJson(); };
    JsonNodeReleaser = [](TQJson* n) { delete n; };
  }
  ~PlainAllocation() {
    JsonNodeCreator = nullptr;
    JsonNodeReleaser = nullptr;
  }
};

void BuildAndDestroy(benchmark::State& state) {
  for (auto _ : state) {
    auto d = BuildRecords();
    benchmark::DoNotOptimize(d.get());
  }
  state.SetItemsProcessed(state.iterations() * bench::kRecordNodes);
}

void ReadRows(benchmark::State& state) {
  auto d = BuildRecords();
  for (auto _ : state) {
    for (int i = 0; i < d->Count(); ++i) {
      TQJson* n = d->Items(i);
      for (int k = 0; k < 8; ++k) benchmark::DoNotOptimize(n->ValueByName(bench::kRecordMembers[k], u""));
    }
  }
  state.SetItemsProcessed(state.iterations() * bench::kRecordCount);
}

void BM_Records_BuildDestroy_Pool(benchmark::State& state) { BuildAndDestroy(state); }
void BM_Records_BuildDestroy_Plain(benchmark::State& state) {
  PlainAllocation plain;
  BuildAndDestroy(state);
}
void BM_Records_ReadRows_Pool(benchmark::State& state) { ReadRows(state); }
void BM_Records_ReadRows_Plain(benchmark::State& state) {
  PlainAllocation plain;
  ReadRows(state);
}

}  // namespace

BENCHMARK(BM_Records_BuildDestroy_Pool)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Records_BuildDestroy_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Records_ReadRows_Pool)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Records_ReadRows_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
