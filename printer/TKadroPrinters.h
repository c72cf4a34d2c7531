// The installed-printer list of the program and the start-up printer check.
#pragma once

#include <string>
#include <vector>

class TStartupProgress;

class TKadroPrinters {
 public:
  struct TEntry {
    std::string Name;
    // The per-printer flag: the label painter draws outlines for this printer.
    bool Flagged = false;
  };

  // Reads the installed printers again.
  void Refresh();
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<TEntry>& Entries() const { return entries_; }
  const TEntry* Find(const std::string& name) const;

 private:
  std::vector<TEntry> entries_;
};

// The global list.
extern TKadroPrinters KadroPrinters;

// The names of the printers installed on this machine, as the print layer declares them (the
// user's and the machine's, sorted by name).
std::vector<std::string> EnumInstalledPrinterNames();

// Fills the installed-printer list, writing its progress into the splash's status field, and
// answers the number of usable printers (0 or less: none).
int VerifyPrinters(TStartupProgress* splash, bool watchdogRunning);
bool IsPrinterFlagged(const std::string& deviceName);
