// Round trips of ErrorID reads (an Invoke of a property get) from clients to a "kadro
// -Automation" child over the socket: calls per second, and the median and 99th percentile of
// one call. Goal: at least 50,000 calls a second for one client (four clients together, 100,000,
// need a program that serves more than its first client).
#include "platform/core/Folders.h"
#include "platform/ole/TAutoClient.h"
#include "platform/print/Printers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Server {
  pid_t pid = -1;
  std::string home;

  bool Start() {
    home = (std::filesystem::temp_directory_path() / ("kadro-bench-auto-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    setenv("KADRO_HOME", home.c_str(), 1);
    kadro::platform::PrinterInfo printer;
    printer.Name = "Bench";
    printer.Driver = kadro::platform::LabelDriverName;
    printer.Model = "kadro-tl203.model";
    printer.Port = home + "/bench.prn";
    kadro::platform::AddPrinter(printer);
    kadro::platform::SetDefaultPrinter(printer.Name);
    const std::string program = kadro::platform::ProgramDir() + "/kadro";
    std::string automation = "-Automation";
    char* argv[] = {const_cast<char*>(program.c_str()), automation.data(), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    for (int i = 0; i < 1500 && !std::filesystem::exists(home + "/run/automation.sock"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::filesystem::exists(home + "/run/automation.sock");
  }
  void Stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(home);
  }
};

// One client reading the application's ErrorID (a property get by dispatch id) as fast as the
// round trips go. Every answer is checked (the call succeeded and gave the number) before the
// calls count; a call that fails ends the benchmark with an error.
void BM_ErrorIdRoundTrip(benchmark::State& state) {
  // A program started for automation serves its first client only, and ends when it leaves: each
  // run starts its own.
  Server server;
  if (!server.Start()) {
    state.SkipWithError("kadro -Automation did not serve");
    server.Stop();
    return;
  }
  TAutoClient client;
  std::string why;
  TAutoHandle app;
  if (!client.Connect(why) || client.CreateObject(u"Tessaly2.Application", app) != S_OK_) {
    state.SkipWithError("no application object");
    server.Stop();
    return;
  }
  std::vector<double> micros;
  micros.reserve(1 << 20);
  TAutoVal result;
  int64_t answered = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const HRESULT_T hr = client.Invoke(app, 19, 2, {}, result);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    if (hr != S_OK_ || !result.Is<int32_t>()) {
      state.SkipWithError("a call failed or answered no number");
      break;
    }
    ++answered;
  }
  if (answered != static_cast<int64_t>(state.iterations())) {
    server.Stop();
    return;
  }
  state.SetItemsProcessed(answered);
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = benchmark::Counter(micros[micros.size() / 2], benchmark::Counter::kAvgThreads);
    state.counters["p99_us"] = benchmark::Counter(micros[std::min(micros.size() - 1, micros.size() * 99 / 100)],
                                                  benchmark::Counter::kAvgThreads);
  }
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
  TAutoVal ignored;
  client.Invoke(app, 2, 1, {}, ignored);  // Quit
  server.Stop();
}
BENCHMARK(BM_ErrorIdRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

}  // namespace
