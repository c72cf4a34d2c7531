// A printer device context made on a printer's driver, device, port and settings: the pages are
// drawn on it as on any printer DC, and the private driver records go through its escape channel
// to the printer's driver (our label driver for a label printer).
#pragma once

#include "platform/gdi/TPrintDC.h"
#include "platform/print/DevMode.h"
#include "platform/print/PrinterEscapeChannel.h"
#include "platform/print/Printers.h"

#include <memory>
#include <string>

class TKadroPrintDC : public TPrintDC {
 public:
  TKadroPrintDC(const kadro::platform::PrinterInfo& printer, const DEVMODE& devMode);

  // IsValid() is false when the printer's driver could not be loaded (its model is missing).
  // The escape channel of this DC: what is sent through it takes the DC's Escape and ExtEscape,
  // like any escape a program sends to a printer. Null when the DC is not valid.
  PrinterEscapeChannel* Channel() { return IsValid() ? &channel_ : nullptr; }
  const std::string& LoadError() const { return error_; }

 private:
  struct Made;
  explicit TKadroPrintDC(Made made);

  class DCChannel : public PrinterEscapeChannel {
   public:
    explicit DCChannel(TPrintDC& dc) : dc_(dc) {}
    int Escape(int escape, std::span<uint8_t> input) override;
    int ExtEscape(int escape, std::span<const uint8_t> input, std::span<uint8_t> output) override;

   private:
    TPrintDC& dc_;
  };

  DCChannel channel_{*this};
  std::string error_;
};
