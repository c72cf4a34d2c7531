#include "platform/print/PrinterWatch.h"

#include "platform/print/Printers.h"

#include <algorithm>

namespace kadro::platform {

PrinterSnapshot TakePrinterSnapshot() {
  PrinterSnapshot s;
  const std::vector<PrinterInfo> printers = EnumPrinters();
  for (const PrinterInfo& p : printers) s.Names.push_back(p.Name);
  std::sort(s.Names.begin(), s.Names.end());
  s.Default = GetDefaultPrinter();
  return s;
}

std::vector<std::string> PrinterChangeSections(const PrinterSnapshot& before, const PrinterSnapshot& now) {
  std::vector<std::string> sections;
  if (before.Default != now.Default) sections.emplace_back("windows");
  if (before.Names != now.Names) sections.emplace_back("devices");
  return sections;
}

}  // namespace kadro::platform
