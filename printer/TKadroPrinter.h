// The printer of a label: a declared printer with the settings (DEVMODE) the label prints
// with. The label's driver companion (TSVisor) reads and rewrites the DEVMODE in place and
// tells the printer whether its driver is our label-printer driver.
#pragma once

#include "platform/print/DevMode.h"
#include "platform/print/Printers.h"

#include <string>

class TKadroPrinter {
 public:
  TKadroPrinter() = default;
  // Binds to a declared printer with its current settings; IsValid() tells whether it exists.
  explicit TKadroPrinter(const std::string& device);
  // A printer with given settings (a stored label's, or a test's).
  TKadroPrinter(const kadro::platform::PrinterInfo& info, DEVMODE devMode);

  bool IsValid() const { return valid_; }
  const std::string& GetDevice() const { return info_.Name; }
  const std::string& GetDriver() const { return info_.Driver; }
  const std::string& GetPort() const { return info_.Port; }
  const kadro::platform::PrinterInfo& GetInfo() const { return info_; }

  // The settings the printer object holds; changed in place.
  DEVMODE& GetDevMode() { return devMode_; }
  const DEVMODE& GetDevMode() const { return devMode_; }
  void SetDevMode(DEVMODE devMode) { devMode_ = std::move(devMode); }

  // Whether the printer's driver is our label-printer driver with the protocol in use.
  void SetKadroDriver(bool on) { kadroDriver_ = on; }
  bool IsKadroDriver() const { return kadroDriver_; }

  long DeviceCapabilities(int capability) const;

  // Selects the printer by its driver, device and port; whether it then has settings.
  bool IsPrinterGood(const std::string& driver, const std::string& device, const std::string& port);

  // The last error of the printer object; the print runs read it and the label clears it.
  void ClearErrorCode() { ErrorCode = 0; }
  // Raised around every print that automation, jobs or sessions start.
  void SetUnattended(bool flag) { Unattended = flag; }

  int ErrorCode = 0;
  bool Unattended = false;

 private:
  kadro::platform::PrinterInfo info_;
  DEVMODE devMode_;
  bool valid_ = false;
  bool kadroDriver_ = false;
};
