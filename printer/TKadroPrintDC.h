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
  // The printer by its driver, device and output names, as a printer's set-up holds them; with
  // no DEVMODE (or one that is not valid) the printer's own. Not valid when nobody declared the
  // device, or its driver kind does not match the given driver name.
  TKadroPrintDC(const std::string& driver, const std::string& device, const std::string& output,
                const DEVMODE* devMode);

  // Starts a document: its name and, when not empty, the file to print into.
  // append: the document goes on the end of the output file.
  int StartDoc(const std::string& docName, const std::string& outputFile, bool append = false);
  using TPrintDC::StartDoc;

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
