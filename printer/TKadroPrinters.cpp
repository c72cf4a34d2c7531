#include "printer/TKadroPrinters.h"

#include "services/TStartupProgress.h"
#include "platform/print/Printers.h"

TKadroPrinters KadroPrinters;

std::vector<std::string> EnumInstalledPrinterNames() {
  std::vector<std::string> names;
  for (const auto& printer : kadro::platform::EnumPrinters()) names.push_back(printer.Name);
  return names;
}

void TKadroPrinters::Refresh() {
  entries_.clear();
  for (const std::string& name : EnumInstalledPrinterNames()) entries_.push_back({name, false});
}

const TKadroPrinters::TEntry* TKadroPrinters::Find(const std::string& name) const {
  for (const auto& e : entries_)
    if (e.Name == name) return &e;
  return nullptr;
}

bool IsPrinterFlagged(const std::string& deviceName) {
  const auto* e = KadroPrinters.Find(deviceName);
  return e && e->Flagged;
}

int VerifyPrinters(TStartupProgress* splash, bool) {
  if (splash) splash->ShowStatus("Checking printers", "...");
  KadroPrinters.Refresh();
  for (const auto& e : KadroPrinters.Entries())
    if (splash) splash->ShowStatus("Printer: ", e.Name);
  return KadroPrinters.Count();
}
