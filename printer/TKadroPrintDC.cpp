/*
 * Builds a printer DC around a driver and passes documents and escapes on to it. Both public
 * constructors gather the driver and any error text in a Made, then delegate to the private one,
 * which gives the driver to TPrintDC and keeps the text for LoadError. A failed look-up leaves the
 * driver null, so callers check IsValid before they start a document.
 */
#include "printer/TKadroPrintDC.h"

#include "platform/print/PrinterDriverAdapter.h"

#include <climits>
#include <vector>

// Carries driver and error together, because the base class needs the driver before the member
// error_ exists to take the text.
struct TKadroPrintDC::Made {
  std::unique_ptr<TPrintDriver> driver;
  std::string error;
};

namespace {

// The DC's escape calls take int sizes; a larger size_t would not survive the cast.
bool FitsInt(size_t n) { return n <= static_cast<size_t>(INT_MAX); }

}  // namespace

TKadroPrintDC::TKadroPrintDC(const kadro::platform::PrinterInfo& printer, const DEVMODE& devMode)
    : TKadroPrintDC([&] {
        Made made;
        made.driver = kadro::platform::CreatePrintDriver(printer, devMode, &made.error);
        return made;
      }()) {}

TKadroPrintDC::TKadroPrintDC(const std::string& driver, const std::string& device, const std::string& output,
                             const DEVMODE* devMode)
    : TKadroPrintDC([&] {
        Made made;
        auto printer = kadro::platform::FindPrinter(device);
        if (!printer) {
          made.error = "no printer \"" + device + "\" is installed";
          return made;
        }
        // An empty driver name accepts whatever driver the device has.
        if (!driver.empty() && driver != printer->Driver) {
          made.error = "the printer \"" + device + "\" has the driver " + printer->Driver + ", not " + driver;
          return made;
        }
        // The output a set-up names replaces the declared port for this DC only.
        if (!output.empty() && !printer->IsCupsQueue) printer->Port = output;
        std::optional<DEVMODE> dm;
        // If the printer's own settings cannot be had either, dm stays empty and no driver is
        // made.
        if (devMode && devMode->IsValid()) dm = *devMode;
        else dm = kadro::platform::GetPrinterDevMode(*printer, &made.error);
        if (dm) made.driver = kadro::platform::CreatePrintDriver(*printer, *dm, &made.error);
        return made;
      }()) {}

int TKadroPrintDC::StartDoc(const std::string& docName, const std::string& outputFile, bool append) {
  DOCINFO info;
  info.lpszDocName = docName.c_str();
  info.lpszOutput = outputFile.empty() ? nullptr : outputFile.c_str();
  // Without a file name append is ignored, as there is no file to add to.
  if (append && !outputFile.empty()) info.fwType |= DI_APPENDOUTPUT;
  return TPrintDC::StartDoc(info);
}

TKadroPrintDC::TKadroPrintDC(Made made) : TPrintDC(std::move(made.driver)), error_(std::move(made.error)) {}

// An oversized input answers -1 without reaching the DC.
int TKadroPrintDC::DCChannel::Escape(int escape, std::span<uint8_t> input) {
  if (!FitsInt(input.size())) return -1;
  return dc_.Escape(escape, static_cast<int>(input.size()), input.data(), nullptr);
}

int TKadroPrintDC::DCChannel::ExtEscape(int escape, std::span<const uint8_t> input, std::span<uint8_t> output) {
  if (!FitsInt(input.size()) || !FitsInt(output.size())) return -1;
  if (output.empty()) {
    // Without room for a reply a driver may answer in the record itself; the caller's input is
    // read-only, so the driver gets a copy of it.
    std::vector<uint8_t> copy(input.begin(), input.end());
    return dc_.ExtEscape(escape, static_cast<int>(copy.size()), copy.data(), 0, nullptr);
  }
  return dc_.ExtEscape(escape, static_cast<int>(input.size()), input.data(), static_cast<int>(output.size()),
                       output.data());
}
