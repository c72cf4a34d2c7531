#include "printer/TSharedDevMode.h"

#include "services/ErrorReport.h"
#include "platform/core/SharedMemory.h"
#include "printer/TKadroPrinter.h"
#include "services/MessageIds.h"

using kadro::platform::SharedMemory;

long TSharedDevMode::GetDevModeSize(const TKadroPrinter& printer) {
  const DEVMODE& dm = printer.GetDevMode();
  if (!dm.IsValid()) {
    ReportError(nullptr, Msg::LabelPrinterNoSettings);
    return 0;
  }
  return static_cast<long>(dm.PrivateEnd());
}

std::string TSharedDevMode::Open(const TKadroPrinter& printer) {
  const DEVMODE& dm = printer.GetDevMode();
  if (!dm.IsValid()) {
    ReportError(nullptr, Msg::LabelPrinterNoSettings);
    return "";
  }
  // A second publication replaces the first: one block per document at a time.
  Close();
  name_ = "DEVMODE_" + kadro::platform::NewUuidText();
  std::vector<uint8_t> bytes(dm.Bytes().begin(), dm.Bytes().begin() + static_cast<long>(dm.PrivateEnd()));
  if (!SharedMemory::Create(name_, bytes)) {
    ReportError(nullptr, Msg::SharedPrinterSettingsFailed);
    return "";
  }
  return name_;
}

bool TSharedDevMode::Update(TKadroPrinter& printer, bool* orientationChanged, bool forceVersion) {
  if (orientationChanged) *orientationChanged = false;
  if (name_.empty()) {
    ReportError(nullptr, Msg::PrinterSettingsNotShared);
    return false;
  }
  const DEVMODE& current = printer.GetDevMode();
  if (!current.IsValid()) {
    ReportError(nullptr, Msg::LabelPrinterNoSettings);
    return false;
  }
  // The block is read as long as the printer's DEVMODE, whatever the client wrote into its size
  // fields; the merge reads the fields only inside these bytes.
  std::vector<uint8_t> bytes;
  if (!SharedMemory::Read(name_, current.PrivateEnd(), &bytes)) {
    ReportError(nullptr, Msg::SharedPrinterSettingsFailed);
    return false;
  }
  DEVMODE mapped = DEVMODE::FromBytes(std::move(bytes));
  // The client may change the settings, never the layout: sizes that differ from the printer's
  // would make the merge read the driver's part at the wrong place.
  if (mapped.dmSize() != current.dmSize() || mapped.dmDriverExtra() != current.dmDriverExtra()) {
    ReportError(nullptr, Msg::SharedPrinterSettingsFailed);
    return false;
  }
  mapped.WriteI16(DevModeOffset::PaperSize, current.dmPaperSize());
  mapped.WriteI16(DevModeOffset::PaperLength, current.dmPaperLength());
  mapped.WriteI16(DevModeOffset::PaperWidth, current.dmPaperWidth());
  const int16_t before = current.dmOrientation();
  printer.ApplyDevMode(mapped, forceVersion);
  if (orientationChanged) *orientationChanged = before != mapped.dmOrientation();
  return true;
}

bool TSharedDevMode::Close() {
  if (name_.empty() || !SharedMemory::Exists(name_)) return false;
  SharedMemory::Remove(name_);
  name_.clear();
  return true;
}
