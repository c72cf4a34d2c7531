// A printer device context made on a printer's driver, device, port and settings, as far as the
// driver protocol needs one: it carries the escape channel of that printer. (Drawing on a
// printer DC comes with the device contexts of the drawing layer.)
#pragma once

#include "platform/print/DevMode.h"
#include "platform/print/PrinterEscapeChannel.h"
#include "platform/print/Printers.h"

#include <memory>
#include <string>

class TKadroPrintDC {
 public:
  TKadroPrintDC(const kadro::platform::PrinterInfo& printer, const DEVMODE& devMode);

  // False when the printer's driver could not be loaded (its model is missing).
  bool IsValid() const { return channel_ != nullptr; }
  // The escape channel; null when not valid.
  PrinterEscapeChannel* Channel() const { return channel_.get(); }
  const std::string& LoadError() const { return error_; }

 private:
  std::unique_ptr<PrinterEscapeChannel> channel_;
  std::string error_;
};
