// Any printer but ours: an office printer declared with a file port, or a queue of the print
// scheduler. Its device context knows the page escapes only, no private records; its pages are
// drawn as PDF by the device context's driver.
#pragma once

#include "platform/print/PrinterBackEnd.h"

namespace kadro::platform {

// The paper a plain printer prints on, in 0.1 mm (width, length, upright): the standard paper
// the DEVMODE's code names, as a driver takes it; the DEVMODE's own width and length for a paper
// of its own (code 256) or a code the printer does not list.
std::pair<long, long> PlainPaperOf(const DEVMODE& dm);

class PlainPrinterBackEnd : public PrinterBackEnd {
 public:
  // An A4 portrait page at 300 dpi in colour, without a private area.
  std::optional<DEVMODE> DefaultDevMode(const PrinterInfo& printer, std::string* error) const override;
  bool OwnsDevMode(const DEVMODE& devMode) const override;
  // The office sizes Letter, A4 and A5.
  std::vector<PaperEntry> Papers(const PrinterInfo& printer) const override;
  std::vector<std::pair<int16_t, std::string>> Bins(const PrinterInfo& printer) const override;
  long PaperExtent(const PrinterInfo& printer, bool largest) const override;
  long MaxCopies(const PrinterInfo& printer) const override;
  std::unique_ptr<PrinterEscapeChannel> CreateChannel(const PrinterInfo& printer, const DEVMODE& devMode,
                                                      std::string* error) const override;
};

}  // namespace kadro::platform
