// Building, reading and destroying the window's 1001-record document, with
// the shared node pool and with plain allocation through the node hooks, so the
// pool's gain shows as a ratio between rows of one run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "json/vozaz.h"
#include "platform/format.h"

using namespace vozaz;

namespace {

const std::u16string kTestText = u"asfasd好像不是 BUG.fasd好像不是 BUG.好像不是 BUG.好像不是 BUG.好像不是 BUG.";
const char16_t* const kMembers[] = {u"test1", u"test2", u"test3", u"test4", u"test5",
                                    u"test6", u"test7", u"test8", u"test9", u"test0"};

std::unique_ptr<TQJson> BuildRecords() {
  auto d = std::make_unique<TQJson>();
  for (int i = 0; i <= 1000; ++i) {
    TQJson* r = d->Add(platform::IntToStr(i));
    for (const char16_t* name : kMembers) r->Add(name)->SetAsString(kTestText);
  }
  return d;
}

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
  state.SetItemsProcessed(state.iterations() * 11012);
}

void ReadRows(benchmark::State& state) {
  auto d = BuildRecords();
  for (auto _ : state) {
    for (int i = 0; i < d->Count(); ++i) {
      TQJson* n = d->Items(i);
      for (int k = 0; k < 8; ++k) benchmark::DoNotOptimize(n->ValueByName(kMembers[k], u""));
    }
  }
  state.SetItemsProcessed(state.iterations() * 1001);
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
