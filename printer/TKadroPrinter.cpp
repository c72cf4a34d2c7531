#include "printer/TKadroPrinter.h"

TKadroPrinter::TKadroPrinter(const std::string& device) {
  const auto info = kadro::platform::FindPrinter(device);
  if (!info) return;
  auto dm = kadro::platform::GetPrinterDevMode(*info);
  if (!dm) return;
  info_ = *info;
  devMode_ = std::move(*dm);
  valid_ = true;
}

TKadroPrinter::TKadroPrinter(const kadro::platform::PrinterInfo& info, DEVMODE devMode)
    : info_(info), devMode_(std::move(devMode)), valid_(true) {}

long TKadroPrinter::DeviceCapabilities(int capability) const {
  return valid_ ? kadro::platform::DeviceCapabilities(info_, capability) : -1;
}

bool TKadroPrinter::IsPrinterGood(const std::string& driver, const std::string& device, const std::string& port) {
  TKadroPrinter chosen(device);
  if (!chosen.IsValid() || chosen.GetDriver() != driver || chosen.GetPort() != port) return false;
  *this = std::move(chosen);
  return devMode_.IsValid();
}
