// The record list window's two ways of filling its list: "直接" adds all 1001
// rows with ten texts each, while "OwnerData" sets a count and answers only
// the rows the view paints. Each is measured up to the first screen painted
// (argument 1) and, to show the list's own share, with the window hidden so
// nothing is painted (argument 0). The ratio of the two fills in one run is
// the gain of owner-data mode.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/Unit1.h"

using namespace Unit1;

namespace {

// The real form, shown offscreen (so that Update paints) or left hidden.
class BenchForm {
 public:
  explicit BenchForm(bool AShown) : FForm(ui::Create<TForm1>(nullptr)) {
    if (AShown) {
      FForm->Handle()->setAttribute(Qt::WA_DontShowOnScreen);
      FForm->Show();
      QApplication::processEvents();
    }
  }
  ~BenchForm() { FForm->Free(); }
  TForm1* operator->() const { return FForm; }

 private:
  TForm1* FForm;
};

void BM_FillDirect(benchmark::State& state) {
  BenchForm form(state.range(0) != 0);
  for (auto _ : state) {
    form->BitBtn2Click(form->BitBtn2);
    form->ListView1->Update();
    state.PauseTiming();
    form->ListView1->SetOwnerData(true);  // empties the list for the next round
    form->ListView1->SetOwnerData(false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1001);
}

void BM_EnterOwnerData(benchmark::State& state) {
  BenchForm form(state.range(0) != 0);
  for (auto _ : state) {
    form->BitBtn1Click(form->BitBtn1);  // ends with Update, which paints
    state.PauseTiming();
    form->ListView1->SetOwnerData(false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1001);
}

BENCHMARK(BM_FillDirect)->ArgName("painted")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnterOwnerData)->ArgName("painted")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Painting needs no display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::TApplication application(argc, argv);
  application.Initialize();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
