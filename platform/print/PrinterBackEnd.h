// What one kind of printer is to the system: the settings it starts with, its papers, bins and
// limits, and the escape channel of a device context made for it. Each kind is a back end,
// registered under the driver name that printers of that kind declare; a printer takes its back
// end once, by its driver, and every question about it goes there.
#pragma once

#include "platform/print/DevMode.h"
#include "platform/print/PrinterEscapeChannel.h"
#include "platform/print/Printers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kadro::platform {

class PrinterBackEnd {
 public:
  virtual ~PrinterBackEnd() = default;

  // The settings a printer of this kind starts with; nullopt (the reason in *error) when they
  // cannot be made.
  virtual std::optional<DEVMODE> DefaultDevMode(const PrinterInfo& printer, std::string* error) const = 0;
  // Whether stored settings were made by this kind of driver (a label printer's carry the
  // driver's signature in their private area; a plain printer's carry none).
  virtual bool OwnsDevMode(const DEVMODE& devMode) const = 0;
  virtual std::vector<PaperEntry> Papers(const PrinterInfo& printer) const = 0;
  virtual std::vector<std::pair<int16_t, std::string>> Bins(const PrinterInfo& printer) const = 0;
  // The smallest or largest paper (0.1 mm, x in the low and y in the high 16 bits); -1 when the
  // kind names no limit.
  virtual long PaperExtent(const PrinterInfo& printer, bool largest) const = 0;
  // The most copies one job can ask for; -1 when the printer cannot tell.
  virtual long MaxCopies(const PrinterInfo& printer) const = 0;
  // The escape channel of a device context made with these settings; null (the reason in
  // *error) when it cannot be made.
  virtual std::unique_ptr<PrinterEscapeChannel> CreateChannel(const PrinterInfo& printer, const DEVMODE& devMode,
                                                              std::string* error) const = 0;
};

// The back end registered under the printer's driver name; the plain printers' one (pages only,
// no private records) for any other driver.
const PrinterBackEnd& PrinterBackEndFor(const PrinterInfo& printer);
// Registers (or replaces) the back end of printers declaring this driver name. Our label driver's
// is registered from the start.
void RegisterPrinterBackEnd(const std::string& driverName, std::unique_ptr<PrinterBackEnd> backEnd);

}  // namespace kadro::platform
