// What the benchmarks share: a private home for the run, and a label bound to one of our label
// printers declared in it.
#pragma once

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "label/TLabel.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "printer/TKadroPrintDC.h"

namespace kadro::bench {

// A fresh folder as KADRO_HOME, headless, with no print scheduler: a benchmark never touches the
// user's files or printers.
// The folder goes when the process ends (a million labels' job and pictures are gigabytes on a
// shared disk), unless KADRO_BENCH_KEEP is set for a look at the output.
inline std::string MakeBenchHome() {
  struct Homes {
    std::vector<std::string> Made;
    ~Homes() {
      if (std::getenv("KADRO_BENCH_KEEP")) return;
      std::error_code ec;
      for (const std::string& home : Made) std::filesystem::remove_all(home, ec);
    }
  };
  static Homes homes;
  std::string templ = (std::filesystem::temp_directory_path() / "kadro-bench-XXXXXX").string();
  const bool made = ::mkdtemp(templ.data()) != nullptr;
  const std::string home = made ? templ : std::filesystem::temp_directory_path().string();
  if (made) homes.Made.push_back(home);
  ::setenv("KADRO_HOME", home.c_str(), 1);
  ::setenv("KADRO_BACKEND", "headless", 1);
  ::setenv("CUPS_SERVER", (home + "/no-scheduler.sock").c_str(), 1);
  return home;
}

// Declares a printer of our label driver with the given model and port (writing the pages'
// pictures or not), binds the label to it
// (driver companion and printer scale) and makes a printer DC on it; answers the DC's driver.
inline kadro::platform::LabelDriver* BindLabelPrinter(TLabel& label, std::unique_ptr<TKadroPrintDC>& dc,
                                                      const std::string& name, const std::string& model,
                                                      const std::string& port, bool pictures = true) {
  kadro::platform::PrinterInfo p;
  p.Name = name;
  p.Driver = kadro::platform::LabelDriverName;
  p.Model = model;
  p.Port = port;
  p.Pictures = pictures;
  kadro::platform::AddPrinter(p);
  label.Printer = TKadroPrinter(p.Name);
  label.GetVisor().SetPrinter(&label.GetPrinter());
  dc = std::make_unique<TKadroPrintDC>(label.GetPrinter().GetInfo(), label.GetPrinter().GetDevMode());
  label.GetVisor().ReadDriverInfo(&label.GetPrinter(), dc->Channel(), true);
  InitDeviceScale(label.PrinterScale, *dc);
  label.PrinterScale.zoom = 100;
  auto* channel = dynamic_cast<kadro::platform::ChannelPrintDriver*>(dc->Driver());
  return channel ? dynamic_cast<kadro::platform::LabelDriver*>(channel->Channel()) : nullptr;
}

// What a command printed on its standard output ("" when it could not run).
inline std::string CommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return text;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  ::pclose(pipe);
  return text;
}

// The pages of a PDF as pdfinfo counts them; -1 when it cannot tell.
inline int PdfPages(const std::string& path) {
  const std::string info = CommandOutput("pdfinfo '" + path + "'");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// How many different numbers of exactly `digits` digits the PDF's text shows (pdftotext): the
// labels drawn, when each label prints its own counter. pdftotext's output is read through a pipe
// a block at a time and each number marked in a bit set, so the check adds little to the process
// it measures (pdftotext itself grows with the PDF's pages: its peak is reported apart).
inline size_t PdfDistinctNumbers(const std::string& path, size_t digits) {
  if (digits == 0 || digits > 9) return 0;
  FILE* pipe = ::popen(("pdftotext '" + path + "' - 2>/dev/null").c_str(), "r");
  if (!pipe) return 0;
  size_t limit = 1;
  for (size_t i = 0; i < digits; ++i) limit *= 10;
  std::vector<bool> seen(limit);
  size_t distinct = 0;
  size_t run = 0;  // digits in the number being read (more than `digits`: too long)
  size_t value = 0;
  auto finish = [&] {
    if (run == digits && !seen[value]) {
      seen[value] = true;
      ++distinct;
    }
    run = 0;
    value = 0;
  };
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
    for (size_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c >= '0' && c <= '9') {
        if (run < digits) value = value * 10 + static_cast<size_t>(c - '0');
        ++run;
      } else {
        finish();
      }
    }
  finish();
  ::pclose(pipe);
  return distinct;
}

// Peak resident memory of the children this process has waited for (the checks' pdftotext and
// pdfinfo), in MiB.
inline double ChildrenPeakMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The labels a label-printer job drew, read from the job's records as the printer would: each
// page begins with its print parameters (6098), and a label counts when some object was announced
// (6095) inside its place on the sheet (labelWidth x labelHeight dots a place). -1 when the job
// cannot be read.
inline long JobLabelsDrawn(const std::string& prn, double labelWidth, double labelHeight) {
  // Read a record at a time: a million labels' job is far larger than what the job itself kept.
  std::ifstream in(prn, std::ios::binary);
  if (!in) return -1;
  std::vector<uint8_t> record;
  long drawn = 0;
  std::set<std::pair<int, int>> places;
  uint8_t head[2];
  while (in.read(reinterpret_cast<char*>(head), 2)) {
    const size_t length = static_cast<size_t>(head[0] | head[1] << 8);
    if (length < 4 || length == 0xFFFF) return -1;
    record.resize(length);
    if (!in.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(length))) return -1;
    auto i16 = [&](size_t at) { return static_cast<int16_t>(record[at] | record[at + 1] << 8); };
    const int16_t code = i16(0);
    if (code == 6098) {
      drawn += static_cast<long>(places.size());
      places.clear();
    } else if (code == 6095 && length >= 4 + 16) {
      places.emplace(static_cast<int>(i16(4 + 8) / labelWidth), static_cast<int>(i16(4 + 10) / labelHeight));
    }
  }
  if (!in.eof() || in.gcount() != 0) return -1;  // a record cut short
  return drawn + static_cast<long>(places.size());
}

// Processor seconds this thread has run: what the machine's other work does not change.
inline double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor seconds of the whole process (every thread: a pool's work counts).
inline double ProcessCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The processor time (user and system, in seconds) of this process's threads of one name: the
// label driver's picture workers ("kadro-pictures"), to show what share of a run the pictures
// take. From /proc, in clock ticks.
inline double ThreadsCpuSeconds(const std::string& name) {
  double ticks = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || stat.compare(open + 1, close - open - 1, name) != 0) continue;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) == 2)
      ticks += static_cast<double>(utime + stime);
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Resident memory of this process now, and at its highest, in MiB (from /proc/self/status).
inline double ResidentMiB(bool peak) {
  std::ifstream status("/proc/self/status");
  const std::string key = peak ? "VmHWM:" : "VmRSS:";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
  return -1;
}

}  // namespace kadro::bench
