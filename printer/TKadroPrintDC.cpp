#include "printer/TKadroPrintDC.h"

#include "platform/print/PrinterDriverAdapter.h"

#include <climits>
#include <vector>

struct TKadroPrintDC::Made {
  std::unique_ptr<TPrintDriver> driver;
  std::string error;
};

namespace {

bool FitsInt(size_t n) { return n <= static_cast<size_t>(INT_MAX); }

}  // namespace

TKadroPrintDC::TKadroPrintDC(const kadro::platform::PrinterInfo& printer, const DEVMODE& devMode)
    : TKadroPrintDC([&] {
        Made made;
        made.driver = kadro::platform::CreatePrintDriver(printer, devMode, &made.error);
        return made;
      }()) {}

TKadroPrintDC::TKadroPrintDC(Made made) : TPrintDC(std::move(made.driver)), error_(std::move(made.error)) {}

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
