// Building a label of 20,000 variables, each made with its ID, and reading them back from the
// label's variables part. A variable that is given its ID counts none of the others, so both grow
// linearly with the count; the goal is under 100 ms for each.
#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"

#include <memory>
#include <sstream>
#include <string>

#include "label/TLabel.h"
#include "services/TIO.h"
#include "variables/TVar.h"

namespace {

constexpr int kVariables = 20000;

void BM_BuildManyVariables(benchmark::State& state) {
  kadro::bench::MakeBenchHome();
  for (auto _ : state) {
    TLabel label(false);
    for (int id = 1; id <= kVariables; ++id) {
      auto* v = new TVar(&label, id);
      v->InputType = VarFunctionOutput;
      label.Vars.Add(v);
    }
    benchmark::DoNotOptimize(label.Vars);
  }
}
BENCHMARK(BM_BuildManyVariables)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadManyVariables(benchmark::State& state) {
  kadro::bench::MakeBenchHome();
  TLabel label(false);
  for (int id = 1; id <= kVariables; ++id) {
    auto* v = new TVar(&label, id);
    v->InputType = VarFunctionOutput;
    label.Vars.Add(v);
  }
  std::stringstream bytes;
  {
    TIO out;
    out.AttachOutStream(0, &bytes);
    label.Registry.WriteVariables(label.Vars, out, false);
  }
  const std::string stored = bytes.str();
  for (auto _ : state) {
    TLabel read(false);
    std::stringstream in(stored);
    TIO io;
    io.AttachInStream(0, &in);
    read.Registry.ReadVariables(read.Vars, io, false);
    benchmark::DoNotOptimize(read.Vars);
  }
}
BENCHMARK(BM_ReadManyVariables)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
