// Round trips of ErrorID reads (an Invoke of a property get) from clients to a "kadro
// -Automation" child over the socket: calls per second, and the median and 99th percentile of
// one call. Goal: at least 50,000 calls a second for one client, and 100,000 for four clients
// calling together (each on its own connection and thread).
#include "platform/core/Folders.h"
#include "platform/ole/TAutoClient.h"
#include "platform/print/Printers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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
  // The server's processor time so far (user and system), in seconds.
  double CpuSeconds() const {
    // utime and stime are fields 14 and 15 of /proc/<pid>/stat, in clock ticks.
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return 0.0;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    const char* p = std::strrchr(text, ')');
    unsigned long long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0.0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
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
  const double cpu0 = server.CpuSeconds();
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
  if (answered > 0) state.counters["server_cpu_us_per_call"] = 1e6 * (server.CpuSeconds() - cpu0) / static_cast<double>(answered);
  TAutoVal ignored;
  client.Invoke(app, 2, 1, {}, ignored);  // Quit
  server.Stop();
}
BENCHMARK(BM_ErrorIdRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

// Four clients, each with its connection and thread, reading ErrorID together from one program.
// One iteration is a round of calls by every client; the rate counts the answers of all four,
// and every answer is checked. server_cpu_us_per_call is the server's own processor time a call
// (from /proc), the figure to read on a shared machine.
void BM_FourClientsTogether(benchmark::State& state) {
  constexpr int kClients = 4;
  constexpr int kCallsEach = 5000;
  Server server;
  if (!server.Start()) {
    state.SkipWithError("kadro -Automation did not serve");
    server.Stop();
    return;
  }
  std::vector<std::unique_ptr<TAutoClient>> clients;
  std::vector<TAutoHandle> apps(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<TAutoClient>());
    std::string why;
    if (!clients.back()->Connect(why) || clients.back()->CreateObject(u"Tessaly2.Application", apps[i]) != S_OK_) {
      state.SkipWithError("a client got no application object");
      server.Stop();
      return;
    }
  }
  std::atomic<int64_t> answered{0};
  std::atomic<bool> failed{false};
  const double cpu0 = server.CpuSeconds();
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
      threads.emplace_back([&, i] {
        TAutoVal result;
        for (int call = 0; call < kCallsEach && !failed; ++call) {
          if (clients[i]->Invoke(apps[i], 19, 2, {}, result) != S_OK_ || !result.Is<int32_t>()) {
            failed = true;
            return;
          }
          answered.fetch_add(1, std::memory_order_relaxed);
        }
      });
    }
    for (auto& t : threads) t.join();
    if (failed) {
      state.SkipWithError("a call failed or answered no number");
      break;
    }
  }
  const double cpu = server.CpuSeconds() - cpu0;
  const int64_t calls = answered.load();
  if (!failed && calls != static_cast<int64_t>(state.iterations()) * kClients * kCallsEach) {
    state.SkipWithError("answers missing");
  } else if (!failed) {
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    if (calls > 0) state.counters["server_cpu_us_per_call"] = 1e6 * cpu / static_cast<double>(calls);
  }
  for (int i = 0; i < kClients; ++i) {
    clients[i]->Release(apps[i]);
  }
  clients.clear();
  server.Stop();
}
BENCHMARK(BM_FourClientsTogether)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
