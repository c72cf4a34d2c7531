/*
 * Turns the printer list into a snapshot and two snapshots into the names of the setting sections
 * that differ, keeping no state itself.
 */
#include "platform/print/PrinterWatch.h"

#include "platform/print/Printers.h"

#include <algorithm>

namespace kadro::platform {

PrinterSnapshot TakePrinterSnapshot() {
  PrinterSnapshot s;
  std::vector<PrinterInfo> printers = EnumPrinters();
  // EnumPrinters lists queues after the declared printers; sorting them together makes the order
  // depend on the name alone, so equal sets compare equal. Names and Bindings then share one index
  // per printer.
  std::sort(printers.begin(), printers.end(), [](const PrinterInfo& a, const PrinterInfo& b) { return a.Name < b.Name; });
  for (const PrinterInfo& p : printers) {
    s.Names.push_back(p.Name);
    // A label prints where its printer's port leads: a printer declared again elsewhere is a change.
    s.Bindings.push_back(p.Port + '\n' + p.Driver + '\n' + p.Model);
  }
  s.Default = GetDefaultPrinter();
  return s;
}

std::vector<std::string> PrinterChangeSections(const PrinterSnapshot& before, const PrinterSnapshot& now) {
  std::vector<std::string> sections;
  if (before.Default != now.Default) sections.emplace_back("windows");
  if (before.Names != now.Names || before.Bindings != now.Bindings) sections.emplace_back("devices");
  return sections;
}

}  // namespace kadro::platform
