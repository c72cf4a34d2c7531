/*
 * Serves printers that have only page escapes, working out from the DEVMODE alone what page they
 * print on. PlainPaperOf turns the settings into an upright paper size, which the escape channel
 * converts to dots and turns for landscape. The default settings, the paper list and that lookup
 * must agree on the paper codes, since a code missing from the table falls back to the DEVMODE's
 * own width and length.
 */
#include "platform/print/PlainPrinterBackEnd.h"

#include "platform/print/RecordBytes.h"

#include <iterator>
#include <utility>

namespace kadro::platform {

namespace {

// The office sizes Letter, A4 and A5.
const PaperEntry kPlainPapers[] = {{1, "Letter", 2159, 2794}, {9, "A4", 2100, 2970}, {11, "A5", 1485, 2100}};

// The page escapes of a plain printer: its physical page and a quarter inch of margin.
class PlainPrinterChannel : public PrinterEscapeChannel {
 public:
  explicit PlainPrinterChannel(const DEVMODE& dm) : devMode_(dm) {}

  // The return value is the whole answer: 1 for an escape ExtEscape handles, 0 for anything else.
  // A new case there has to be added to this list too, or callers that ask first will not use it.
  int Escape(int escape, std::span<uint8_t> input) override {
    if (escape != QUERYESCSUPPORT) return 0;
    const int32_t asked = GetI32(input, 0);
    return asked == QUERYESCSUPPORT || asked == GETPHYSPAGESIZE || asked == GETPRINTINGOFFSET ? 1 : 0;
  }

  int ExtEscape(int escape, std::span<const uint8_t> input, std::span<uint8_t> output) override {
    switch (escape) {
      case QUERYESCSUPPORT: {
        // Escape wants writable bytes and the input is const, so it gets a copy.
        std::vector<uint8_t> copy(input.begin(), input.end());
        return Escape(escape, copy);
      }
      case GETPHYSPAGESIZE: {
        const long dpi = devMode_.dmPrintQuality() > 0 ? devMode_.dmPrintQuality() : 300;
        const auto [paperW, paperH] = PlainPaperOf(devMode_);
        // Sizes are in 0.1 mm, 254 to the inch, and the division rounds down: A4 at 300 dpi gives
        // 2100 * 300 / 254 = 2480 by 3507 dots.
        long w = paperW * dpi / 254;
        long h = paperH * dpi / 254;
        // The paper size is always upright, so landscape is applied here, once.
        if (devMode_.dmOrientation() == DMORIENT_LANDSCAPE) std::swap(w, h);
        PutI32(output, 0, static_cast<int32_t>(w));
        PutI32(output, 4, static_cast<int32_t>(h));
        return output.size() >= 8 ? 1 : -1;
      }
      case GETPRINTINGOFFSET: {
        // A quarter inch of margin, as office printers have.
        const long dpi = devMode_.dmPrintQuality() > 0 ? devMode_.dmPrintQuality() : 300;
        // At 300 dpi this is 75 dots on both axes, so orientation does not matter.
        PutI32(output, 0, static_cast<int32_t>(dpi / 4));
        PutI32(output, 4, static_cast<int32_t>(dpi / 4));
        return output.size() >= 8 ? 1 : -1;
      }
      default: return 0;
    }
  }

 private:
  // Held by value, so the channel does not depend on the caller's settings staying alive.
  DEVMODE devMode_;
};

}  // namespace

std::pair<long, long> PlainPaperOf(const DEVMODE& dm) {
  for (const PaperEntry& paper : kPlainPapers)
    if (paper.Id == dm.dmPaperSize()) return {paper.Width, paper.Length};
  return {dm.dmPaperWidth(), dm.dmPaperLength()};
}

std::optional<DEVMODE> PlainPrinterBackEnd::DefaultDevMode(const PrinterInfo& printer, std::string*) const {
  DEVMODE dm = DEVMODE::Make(printer.Name, 0);
  dm.SetOrientation(DMORIENT_PORTRAIT);
  // While this code is in the table, PlainPaperOf ignores the width and length set below.
  dm.SetPaperSize(9);  // A4
  dm.SetPaperWidth(2100);
  dm.SetPaperLength(2970);
  dm.SetScale(100);
  dm.SetCopies(1);
  dm.SetPrintQuality(300);
  dm.SetYResolution(300);
  dm.SetColor(DMCOLOR_COLOR);
  return dm;
}

bool PlainPrinterBackEnd::OwnsDevMode(const DEVMODE& devMode) const { return !HasKadroDriverData(devMode); }

std::vector<PaperEntry> PlainPrinterBackEnd::Papers(const PrinterInfo&) const {
  return {std::begin(kPlainPapers), std::end(kPlainPapers)};
}

std::vector<std::pair<int16_t, std::string>> PlainPrinterBackEnd::Bins(const PrinterInfo&) const {
  return {{7, "Automatically Select"}, {1, "Upper Tray"}, {2, "Lower Tray"}};
}

long PlainPrinterBackEnd::PaperExtent(const PrinterInfo&, bool) const { return -1; }

long PlainPrinterBackEnd::MaxCopies(const PrinterInfo&) const { return 999; }

std::unique_ptr<PrinterEscapeChannel> PlainPrinterBackEnd::CreateChannel(const PrinterInfo&, const DEVMODE& devMode,
                                                                         std::string*) const {
  return std::make_unique<PlainPrinterChannel>(devMode);
}

}  // namespace kadro::platform
