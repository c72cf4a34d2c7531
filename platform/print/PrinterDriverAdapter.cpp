#include "platform/print/PrinterDriverAdapter.h"

#include "platform/print/CupsQueues.h"
#include "platform/print/PlainPrinterBackEnd.h"
#include "platform/print/labeldriver/LabelDriver.h"

#include <algorithm>
#include <cstring>

namespace kadro::platform {

namespace {

std::vector<TDeviceFont> FontsOf(const LabelPrinterModel& model) {
  std::vector<TDeviceFont> fonts;
  for (const LabelPrinterFont& f : model.Fonts) {
    if (f.Status < 0) continue;  // the driver refuses it
    TDeviceFont d;
    std::strncpy(d.logFont.lfFaceName, f.Face.c_str(), sizeof d.logFont.lfFaceName - 1);
    d.logFont.lfHeight = f.BaseHeight;
    d.logFont.lfWidth = f.BaseWidth;
    d.logFont.lfWeight = 400;
    d.tm.tmHeight = f.BaseHeight;
    d.tm.tmAscent = f.BaseHeight;
    d.tm.tmAveCharWidth = f.BaseWidth;
    d.tm.tmMaxCharWidth = f.BaseWidth;
    d.tm.tmWeight = 400;
    // A printer's bitmap fonts have one advance for every character; its scalable outlines do not.
    const bool fixed = f.Scalable == 0;
    d.logFont.lfPitchAndFamily = fixed ? BYTE(FIXED_PITCH | FF_MODERN) : BYTE(VARIABLE_PITCH | FF_SWISS);
    d.tm.tmPitchAndFamily = BYTE(TMPF_DEVICE | (fixed ? 0 : TMPF_FIXED_PITCH) | (fixed ? FF_MODERN : FF_SWISS));
    fonts.push_back(d);
  }
  return fonts;
}

TDeviceCaps LabelCaps(const LabelPrinterModel& model, const DEVMODE& dm) {
  const int dpi = model.Resolution;
  int width = model.PrintWidth;
  // The label's length from the settings, as the driver reports the physical page.
  int length = model.LengthInDots(dm.dmPaperLength());
  if (model.Faults.ZeroPage) return TDeviceCaps::Printer(0, 0, dpi, dpi, !model.Colour);
  if (dm.dmOrientation() == DMORIENT_LANDSCAPE) std::swap(width, length);
  return TDeviceCaps::Printer(width, length, dpi, dpi, !model.Colour);
}

TDeviceCaps PlainCaps(const DEVMODE& dm) {
  const int dpi = dm.dmPrintQuality() > 0 ? dm.dmPrintQuality() : 300;
  const auto [paperWidth, paperLength] = PlainPaperOf(dm);
  int width = static_cast<int>(paperWidth * dpi / 254), length = static_cast<int>(paperLength * dpi / 254);
  double widthPt = paperWidth * 72.0 / 254, lengthPt = paperLength * 72.0 / 254;
  if (dm.dmOrientation() == DMORIENT_LANDSCAPE) {
    std::swap(width, length);
    std::swap(widthPt, lengthPt);
  }
  TDeviceCaps caps = TDeviceCaps::Printer(width, length, dpi, dpi, false);
  caps.paperWidthPt = widthPt;
  caps.paperHeightPt = lengthPt;
  // A quarter inch of margin, as the escape channel reports it, on every edge: the printable
  // area is the paper less both margins, as on any printer. Reported as the whole paper, it
  // would reach a margin past the paper's far edges, and a label laid out on it would hang off
  // the page.
  caps.offsetX = caps.offsetY = dpi / 4;
  caps.width = std::max(1, width - 2 * caps.offsetX);
  caps.height = std::max(1, length - 2 * caps.offsetY);
  return caps;
}

}  // namespace

ChannelPrintDriver::ChannelPrintDriver(const PrinterInfo& printer, const DEVMODE& devMode,
                                       std::unique_ptr<PrinterEscapeChannel> channel)
    : channel_(std::move(channel)), printer_(printer) {
  // The printer's back end chose the channel: our label driver's takes the job's records itself.
  label_ = dynamic_cast<LabelDriver*>(channel_.get());
  if (label_) {
    caps_ = LabelCaps(label_->Model(), devMode);
    fonts_ = FontsOf(label_->Model());
  } else {
    caps_ = PlainCaps(devMode);
    if (printer.IsCupsQueue) pages_ = MakePageBufferDriver(TPageFormat::Pdf, &pdf_, caps_);
    else if (!printer.Port.empty() && printer.Port.front() == '/') pages_ = MakePageFileDriver(TPageFormat::Pdf, printer.Port, caps_);
  }
}

int ChannelPrintDriver::StartDoc(const std::string& docName, const std::string& output, bool append) {
  if (label_)
    return label_->BeginJob(output.empty() ? printer_.Port : output, append) ? 1 : -1;
  if (!pages_) return 1;
  title_ = docName;
  toFile_ = printer_.IsCupsQueue && !output.empty();
  if (!toFile_) return pages_->StartDoc(docName, output, append);
  // Printing a queue's document into a file: the same PDF, written there instead of sent.
  pages_ = MakePageFileDriver(TPageFormat::Pdf, output, caps_);
  return pages_->StartDoc(docName, output, append);
}

int ChannelPrintDriver::EndDoc() {
  if (label_)
    return label_->EndJob() ? 1 : -1;
  if (!pages_) return 1;
  const int r = pages_->EndDoc();
  if (toFile_) {
    pages_ = MakePageBufferDriver(TPageFormat::Pdf, &pdf_, caps_);
    toFile_ = false;
    return r;
  }
  if (r <= 0 || !printer_.IsCupsQueue) return r;
  lastJob_ = SubmitCupsPdf(printer_.Name, title_.empty() ? "kadro" : title_, pdf_, nullptr);
  pdf_.clear();
  return lastJob_ > 0 ? 1 : -1;
}

int ChannelPrintDriver::StartPage() {
  if (label_) {
    label_->BeginJobPage();
    return 1;
  }
  return pages_ ? pages_->StartPage() : 1;
}

int ChannelPrintDriver::EndPage(const TBitmap* page) {
  if (label_) {
    // A printer driven as any other (its records unused) prints the page the program drew.
    if (page && !label_->TakesRecords() && !label_->TakeDrawnPage(page->Width(), page->Height(), page->Pixels()))
      return -1;
    // What the program painted in the bands an older driver named is that driver's to print.
    if (page && label_->TakesRecords() && !label_->TakeDrawnBands(page->Width(), page->Height(), page->Pixels()))
      return -1;
    return label_->EndJobPage() ? 1 : -1;
  }
  return pages_ ? pages_->EndPage(page) : 1;
}

int ChannelPrintDriver::AbortDoc() {
  if (label_) {
    label_->AbortJob();
    return 1;
  }
  return pages_ ? pages_->AbortDoc() : 1;
}

bool ChannelPrintDriver::Reset(const std::vector<uint8_t>& devMode) {
  const DEVMODE dm = DEVMODE::FromBytes(devMode);
  if (!dm.IsValid()) return false;
  if (label_) {
    label_->TakePaper(dm);
    caps_ = LabelCaps(label_->Model(), label_->DevMode());
    return true;
  }
  caps_ = PlainCaps(dm);
  return !pages_ || pages_->ResizePages(caps_);
}

int ChannelPrintDriver::ExtEscape(int escape, const uint8_t* in, int inSize, uint8_t* out, int outSize) {
  if (inSize < 0 || outSize < 0 || (inSize > 0 && !in) || (outSize > 0 && !out)) return -1;
  if (escape == PASSTHROUGH && outSize == 0) {
    // The caller's record is its own buffer; the device context only handed it on as const.
    return channel_->Escape(escape, std::span<uint8_t>(const_cast<uint8_t*>(in), static_cast<size_t>(inSize)));
  }
  return channel_->ExtEscape(escape, std::span<const uint8_t>(in, static_cast<size_t>(inSize)),
                             std::span<uint8_t>(out, static_cast<size_t>(outSize)));
}

std::unique_ptr<ChannelPrintDriver> CreatePrintDriver(const PrinterInfo& printer, const DEVMODE& devMode,
                                                      std::string* error) {
  auto channel = CreatePrinterChannel(printer, devMode, error);
  if (!channel) return nullptr;
  return std::make_unique<ChannelPrintDriver>(printer, devMode, std::move(channel));
}

std::unique_ptr<TPrintDriver> CreatePrintDriver(const std::string& device, const std::vector<uint8_t>& devMode,
                                                std::string* error) {
  const auto printer = FindPrinter(device);
  if (!printer) {
    if (error) *error = "no printer \"" + device + "\" is declared";
    return nullptr;
  }
  std::optional<DEVMODE> dm;
  if (!devMode.empty()) {
    DEVMODE given = DEVMODE::FromBytes(devMode);
    if (given.IsValid()) dm = std::move(given);
  }
  if (!dm) dm = GetPrinterDevMode(*printer, error);
  if (!dm) return nullptr;
  return CreatePrintDriver(*printer, *dm, error);
}

void InstallPrintDriverFactory() {
  SetPrintDriverFactory([](const std::string&, const std::string& device, const std::string&,
                           const std::vector<uint8_t>& devMode) { return CreatePrintDriver(device, devMode); });
}

}  // namespace kadro::platform
