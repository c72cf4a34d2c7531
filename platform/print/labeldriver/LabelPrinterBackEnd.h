// The printers of our label-printer driver: everything they are follows from their model file
// (settings, the user-defined and the model's own paper, the head's width and longest label, the
// copy limit of the model's information block 6117), and their device context's escapes reach
// the driver itself.
#pragma once

#include "platform/print/PrinterBackEnd.h"

namespace kadro::platform {

class LabelPrinterBackEnd : public PrinterBackEnd {
 public:
  std::optional<DEVMODE> DefaultDevMode(const PrinterInfo& printer, std::string* error) const override;
  bool OwnsDevMode(const DEVMODE& devMode) const override;
  // The user's own size first (256, a name without capitals marks it as the driver's free size),
  // then the model's own label (300).
  std::vector<PaperEntry> Papers(const PrinterInfo& printer) const override;
  std::vector<std::pair<int16_t, std::string>> Bins(const PrinterInfo& printer) const override;
  // At least 10 mm each way; at most the print head's width and the longest label the model prints.
  long PaperExtent(const PrinterInfo& printer, bool largest) const override;
  long MaxCopies(const PrinterInfo& printer) const override;
  // Null when the model cannot be read.
  std::unique_ptr<PrinterEscapeChannel> CreateChannel(const PrinterInfo& printer, const DEVMODE& devMode,
                                                      std::string* error) const override;
};

}  // namespace kadro::platform
