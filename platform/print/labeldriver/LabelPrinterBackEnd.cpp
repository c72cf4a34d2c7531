/*
 * Answers the print system's questions about a label printer by loading its model file again at
 * each call that needs it, so nothing is kept here between calls. The calls that cannot read the
 * model give back an empty result, null or -1 and leave it to the caller to go on. CreateChannel
 * hands the loaded model over to a new LabelDriver, which then serves the escapes.
 */
#include "platform/print/labeldriver/LabelPrinterBackEnd.h"

#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/LabelDriver.h"
#include "platform/print/labeldriver/LabelPrinterModel.h"

#include <algorithm>
#include <cstdlib>

namespace kadro::platform {

std::optional<DEVMODE> LabelPrinterBackEnd::DefaultDevMode(const PrinterInfo& printer, std::string* error) const {
  auto model = LoadLabelPrinterModel(printer.Model, error);
  if (!model) return std::nullopt;
  return LabelDriver::DefaultDevMode(*model, printer.Name);
}

bool LabelPrinterBackEnd::OwnsDevMode(const DEVMODE& devMode) const { return HasKadroDriverData(devMode); }

std::vector<PaperEntry> LabelPrinterBackEnd::Papers(const PrinterInfo& printer) const {
  const auto model = LoadLabelPrinterModel(printer.Model, nullptr);
  if (!model) return {};
  const auto w = static_cast<int16_t>(model->PaperWidth), l = static_cast<int16_t>(model->PaperLength);
  return {{256, "user defined size", w, l}, {300, model->Name + " label", w, l}};
}

std::vector<std::pair<int16_t, std::string>> LabelPrinterBackEnd::Bins(const PrinterInfo&) const {
  return {{15, "Roll"}, {4, "Manual Feed"}};
}

long LabelPrinterBackEnd::PaperExtent(const PrinterInfo& printer, bool largest) const {
  const auto model = LoadLabelPrinterModel(printer.Model, nullptr);
  if (!model || model->Resolution <= 0) return -1;
  // Dots become tenths of a millimetre: 832 dots at 203 dots an inch give 832 * 254 / 203 = 1041.
  // The upper bound 0x7FFF keeps both lengths positive 16-bit numbers, since x goes into the low
  // word of the result and y into the high one.
  const auto tenths = [&](int dots) { return std::clamp<long>(dots * 254L / model->Resolution, 100, 0x7FFF); };
  const long x = largest ? tenths(model->PrintWidth) : 100;
  const long y = largest ? tenths(model->MaxLength) : 100;
  return x | (y << 16);
}

long LabelPrinterBackEnd::MaxCopies(const PrinterInfo& printer) const {
  const auto model = LoadLabelPrinterModel(printer.Model, nullptr);
  if (!model) return -1;
  const auto* info = model->Block(6117);
  // A block left at zero sets no limit, and 9999 stands in for it.
  const int32_t copies = info ? GetI32(*info, 2) : 0;
  return copies > 0 ? copies : 9999;
}

std::unique_ptr<PrinterEscapeChannel> LabelPrinterBackEnd::CreateChannel(const PrinterInfo& printer,
                                                                         const DEVMODE& devMode,
                                                                         std::string* error) const {
  auto model = LoadLabelPrinterModel(printer.Model, error);
  if (!model) return nullptr;
  // Must come before the model is moved into the driver below.
  if (model->Faults.Crash) std::abort();
  auto driver = std::make_unique<LabelDriver>(std::move(*model), devMode);
  // A device port never takes pictures; the driver knows its port only when a job starts (a print
  // to a file goes elsewhere).
  driver->SetPictures(printer.Pictures.value_or(true));
  return driver;
}

}  // namespace kadro::platform
