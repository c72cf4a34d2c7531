// Tells when the system's printers changed, as the system tells its windows: a printer that came
// or went ("devices") or another default printer ("windows").
#pragma once

#include <string>
#include <vector>

namespace kadro::platform {

// The printers as they stand: the default printer and every printer, sorted by name, with what
// a label bound to it prints through (its port, driver and model).
struct PrinterSnapshot {
  std::string Default;
  std::vector<std::string> Names;
  std::vector<std::string> Bindings;
  friend bool operator==(const PrinterSnapshot&, const PrinterSnapshot&) = default;
};

PrinterSnapshot TakePrinterSnapshot();

// The setting sections a change from one snapshot to the next stands for: "windows" when the
// default printer is another, "devices" when the printers themselves changed (one came or went,
// or was declared again on another port, driver or model); none when equal.
std::vector<std::string> PrinterChangeSections(const PrinterSnapshot& before, const PrinterSnapshot& now);

// Compares each look with the last one (the first with the printers when it was made).
class PrinterWatch {
 public:
  PrinterWatch() : last_(TakePrinterSnapshot()) {}
  std::vector<std::string> Poll() {
    PrinterSnapshot now = TakePrinterSnapshot();
    std::vector<std::string> sections = PrinterChangeSections(last_, now);
    last_ = std::move(now);
    return sections;
  }

 private:
  PrinterSnapshot last_;
};

}  // namespace kadro::platform
