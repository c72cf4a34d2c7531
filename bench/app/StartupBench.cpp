// A whole unattended start of the program on an existing settings folder: with a fresh home,
// with a user hive of about 1 MB, and with 100,000 values in one key of the program's own. Each
// run starts on a copy of the prepared home, so every start reads its hive from the file as a
// new process does. The counters give the hive reads and writes of one start.
#include "app/AppMain.h"
#include "app/ModuleRegistration.h"
#include "services/RunLog.h"
#include "app/StartFlags.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "platform/core/Folders.h"
#include "platform/framework/ModalResponder.h"
#include "platform/print/Printers.h"
#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void ResetStartState() {
  DeskTop = TDeskTop();
  ProgramPath.clear();
  RegistrationSwitch = false;
  AutomationStart = false;
  NoKadroDriver = false;
  CommandLineLanguage.clear();
  ProgramArguments.clear();
  SingleUse = false;
  ContextHelpArmed = false;
  AppRegInfo.Set("usage", "2");
  Registrar.reset();
  RunLogPath.clear();
}

std::string TempRoot() {
  static const std::string root = [] {
    std::string t = (fs::temp_directory_path() / "kadro-bench-XXXXXX").string();
    return std::string(::mkdtemp(t.data()));
  }();
  return root;
}

// A hive text with `values` values spread over keys of `perKey` values each, the first key being
// the program's desktop section.
std::string Hive(size_t values, size_t perKey) {
  std::string text = "Windows Registry Editor Version 5.00\n";
  for (size_t i = 0; i < values; ++i) {
    if (i % perKey == 0)
      text += "\n[HKEY_CURRENT_USER\\" + std::string(ProductRegistryKey) +
              (i == 0 ? std::string("\\DESKTOP") : "\\History\\List" + std::to_string(i / perKey)) + "]\n";
    text += "\"Entry" + std::to_string(i) + "\"=\"C:\\\\Labels\\\\Shelf\\\\label" + std::to_string(i) + ".lab\"\n";
  }
  return text;
}

// Prepares a home with a declared printer and the given user hive ("" for none).
std::string PrepareHome(const std::string& name, const std::string& hive) {
  const std::string home = TempRoot() + "/" + name;
  fs::remove_all(home);
  fs::create_directories(home);
  ::setenv("KADRO_HOME", home.c_str(), 1);
  kadro::platform::PrinterInfo printer;
  printer.Name = "Shelf Printer";
  printer.Driver = "Shelf Driver";
  printer.Port = "shelf.prn";
  kadro::platform::AddPrinter(printer);
  if (!hive.empty()) std::ofstream(kadro::platform::HivePath(HKEY_CURRENT_USER), std::ios::binary) << hive;
  return home;
}

void RunStarts(benchmark::State& state, const std::string& hive) {
  const std::string prepared = PrepareHome("prepared", hive);
  SetMessageBoxDisplay([](const TMessageBoxInfo&) {});
  size_t run = 0;
  double reads = 0, writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string home = TempRoot() + "/run" + std::to_string(run++);
    fs::copy(prepared, home, fs::copy_options::recursive);
    ::setenv("KADRO_HOME", home.c_str(), 1);
    ResetStartState();
    std::string program = home + "/bin/kadro";
    std::string silent = "-silent";
    char* argv[] = {program.data(), silent.data(), nullptr};
    state.ResumeTiming();
    const int rc = AppMain(2, argv);
    state.PauseTiming();
    if (rc != 0) state.SkipWithError("the start failed");
    const auto counts = kadro::platform::HiveFileActivity(HKEY_CURRENT_USER);
    reads += double(counts.reads);
    writes += double(counts.writes);
    fs::remove_all(home);
    state.ResumeTiming();
  }
  state.counters["hive reads"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
  state.counters["hive writes"] = benchmark::Counter(writes, benchmark::Counter::kAvgIterations);
  ResetStartState();
  SetMessageBoxDisplay(nullptr);
}

void BM_StartFreshHome(benchmark::State& state) { RunStarts(state, ""); }
// About 1 MB: 16,000 values of some 65 bytes, 500 to a key.
void BM_StartWithOneMegabyteHive(benchmark::State& state) { RunStarts(state, Hive(16000, 500)); }
void BM_StartWith100000ValuesInOneKey(benchmark::State& state) { RunStarts(state, Hive(100000, 100000)); }

BENCHMARK(BM_StartFreshHome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWithOneMegabyteHive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWith100000ValuesInOneKey)->Unit(benchmark::kMillisecond)->Iterations(3);

struct CleanUp {
  ~CleanUp() { fs::remove_all(TempRoot()); }
} cleanUp;

}  // namespace
