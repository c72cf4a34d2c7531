// The start-up's printer list with many printers declared: listing them and the start-up check
// must grow with their number, not with its square (a site with some 1,750 printers waited over a
// minute at every start). Each run declares n label printers in a fresh home and times the list
// of the print layer and the program's check over them; the complexity fit reads the growth.
#include "printer/TKadroPrinters.h"

#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"
#include "platform/registry/Registry.h"

namespace {

void DeclarePrinters(int n) {
  kadro::bench::MakeBenchHome();
  const kadro::platform::RegistryBatch batch;
  for (int i = 0; i < n; ++i) {
    kadro::platform::PrinterInfo p;
    p.Name = "Dock " + std::to_string(i);
    p.Driver = kadro::platform::LabelDriverName;
    p.Model = i % 2 ? "kadro-tl203.model" : "kadro-tl300r.model";
    p.Port = "/dev/null";
    kadro::platform::AddPrinter(p);
  }
}

// The print layer's list alone: every declared printer, read from the settings.
void BM_EnumPrinters(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DeclarePrinters(n);
  for (auto _ : state) {
    const auto printers = kadro::platform::EnumPrinters();
    if (static_cast<int>(printers.size()) != n) state.SkipWithError("printers missing from the list");
    benchmark::DoNotOptimize(printers.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_EnumPrinters)->RangeMultiplier(2)->Range(250, 2000)->Complexity()->Unit(benchmark::kMillisecond);

// The start-up's list and check, as the program runs it without the check's records.
void BM_VerifyPrinters(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DeclarePrinters(n);
  for (auto _ : state) {
    if (VerifyPrinters(nullptr, false) != n) state.SkipWithError("printers missing from the check");
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_VerifyPrinters)->RangeMultiplier(2)->Range(250, 2000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
