#include "printer/TKadroPrinter.h"

#include "services/ErrorReport.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TPrintout.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/PrinterEscapes.h"
#include "platform/gdi/WinGdi.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinters.h"
#include "printer/PrinterDialogHooks.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <climits>
#include "platform/core/CallerWatch.h"
#include "platform/core/StopSignals.h"
#include "services/MessageIds.h"
#include "services/StringResources.h"

#include <map>

namespace {

// While a printer's session runs, SIGTERM and SIGINT end it after the page under way.
std::map<const TKadroPrinter*, std::unique_ptr<kadro::platform::TStopSignals>>& StopSignalsOfSessions() {
  static std::map<const TKadroPrinter*, std::unique_ptr<kadro::platform::TStopSignals>> sessions;
  return sessions;
}

std::unique_ptr<kadro::platform::TStopSignals>& SessionStopSignals(const TKadroPrinter* printer) {
  return StopSignalsOfSessions()[printer];
}

void EndSessionStopSignals(const TKadroPrinter* printer) { StopSignalsOfSessions().erase(printer); }

}  // namespace

TDC* TKadroPrinter::UserAbortDC = nullptr;

namespace {

// The standard sizes of the paper ids below 41, in 0.1 mm (id 0 is taken as Letter).
constexpr int16_t kPaperSizes[41][2] = {
    {2159, 2794}, {2159, 2794}, {2159, 2794}, {2794, 4318}, {4318, 2794}, {2159, 3556}, {1397, 2159},
    {1842, 2667}, {2970, 4200}, {2100, 2970}, {2100, 2970}, {1485, 2100}, {2500, 3540}, {1820, 2570},
    {2159, 3302}, {2150, 2750}, {2540, 3556}, {2794, 4318}, {2159, 2794}, {984, 2254},  {1048, 2413},
    {1143, 2635}, {1206, 2794}, {1270, 2921}, {4318, 5588}, {5588, 8636}, {8636, 11176}, {1100, 2200},
    {1620, 2290}, {3240, 4580}, {2290, 3240}, {1140, 1620}, {1140, 2290}, {2500, 3530}, {1760, 2500},
    {1760, 1250}, {1100, 2300}, {984, 1905},  {921, 1651},  {3778, 2794}, {2159, 3048}};

// The public fields a driver takes over from a DEVMODE handed to it, with their dmFields bits.
struct MergedField {
  uint32_t bit;
  size_t offset;
  size_t size;
};
constexpr MergedField kMerged[] = {
    {DM_ORIENTATION, DevModeOffset::Orientation, 2}, {DM_PAPERSIZE, DevModeOffset::PaperSize, 2},
    {DM_PAPERLENGTH, DevModeOffset::PaperLength, 2}, {DM_PAPERWIDTH, DevModeOffset::PaperWidth, 2},
    {DM_SCALE, DevModeOffset::Scale, 2},             {DM_COPIES, DevModeOffset::Copies, 2},
    {DM_DEFAULTSOURCE, DevModeOffset::DefaultSource, 2}, {DM_PRINTQUALITY, DevModeOffset::PrintQuality, 2},
    {DM_COLOR, DevModeOffset::Color, 2},             {DM_DUPLEX, DevModeOffset::Duplex, 2},
    {DM_YRESOLUTION, DevModeOffset::YResolution, 2}, {DM_TTOPTION, DevModeOffset::TTOption, 2},
    {DM_COLLATE, DevModeOffset::Collate, 2},         {DM_FORMNAME, DevModeOffset::FormName, CCHFORMNAME},
    {DM_MEDIATYPE, DevModeOffset::MediaType, 4},
};

}  // namespace

TKadroPrinter::TKadroPrinter(const std::string& device) {
  const auto info = kadro::platform::FindPrinter(device);
  if (!info) return;
  auto dm = kadro::platform::GetPrinterDevMode(*info);
  if (!dm) return;
  Select(*info, std::move(dm));
}

TKadroPrinter::TKadroPrinter(const kadro::platform::PrinterInfo& info, DEVMODE devMode)
    : info_(info), devMode_(std::move(devMode)), valid_(true) {}

TKadroPrinter::TKadroPrinter() = default;
TKadroPrinter::TKadroPrinter(TKadroPrinter&&) noexcept = default;
TKadroPrinter& TKadroPrinter::operator=(TKadroPrinter&&) noexcept = default;
// A running session is not ended here: the session's owner ends it.
TKadroPrinter::~TKadroPrinter() = default;

void TKadroPrinter::Select(const kadro::platform::PrinterInfo& info, std::optional<DEVMODE> devMode) {
  info_ = info;
  valid_ = true;
  devMode_ = devMode ? std::move(*devMode) : DEVMODE();
  kadroDriver_ = devMode_.IsValid() && HasKadroDriverData(devMode_);
}

void TKadroPrinter::SetPrinter(const std::string& driver, const std::string& device, const std::string& port) {
  auto info = kadro::platform::FindPrinter(device);
  if (!info || (!driver.empty() && info->Driver != driver)) {
    valid_ = false;
    return;
  }
  if (!port.empty() && !info->IsCupsQueue) info->Port = port;
  Select(*info, kadro::platform::GetPrinterDevMode(*info));
}

void TKadroPrinter::SetPrinterByName(const std::string& device) {
  std::string driver, port;
  if (!GetPrinterDriverAndPort(device, driver, port)) throw TXOwl(Msg::PrinterCannotBeSelected);
  const TCXPrinterInfo* entry = FindPrinterInfo(device);
  SetPrinter(driver, entry->Name, port);
  if (!valid_) throw TXOwl(Msg::PrinterCannotBeSelected);
  if (const DEVMODE* listed = GetPrinterDevMode(entry->Name)) {
    devMode_ = *listed;
    kadroDriver_ = HasKadroDriverData(devMode_);
  }
}

void TKadroPrinter::SelectDefaultPrinter() {
  std::string name;
  GetDefaultLabelPrinter(name);
  SetPrinterByName(name);
}

bool TKadroPrinter::IsPrinterGood(const std::string& driver, const std::string& device, const std::string& port) {
  SetPrinter(driver, device, port);
  return valid_ && devMode_.IsValid();
}

int TKadroPrinter::ExecPrintSetupDialog(TWindow* parent) {
  printSetupDialog_ = true;
  const int result = ExecPrintDialog(parent);
  printSetupDialog_ = false;
  return result;
}

int TKadroPrinter::ExecPrintDialog(TWindow* parent) {
  std::string name = GetDevice();
  const auto& select = PrinterDialogHooks().SelectPrinter;
  const int result = select ? select(parent, name, GetDriver()) : IDCANCEL;
  if (result == IDOK && name != GetDevice()) {
    try {
      SetPrinterByName(name);
    } catch (const xmsg&) {
      return IDCANCEL;
    }
  }
  return result;
}

// The driver's DEVMODE takes the public fields that D marks in its dmFields, and D's driver part
// when D was made by the same kind of driver with a driver part of the same size. Nothing of D is
// read outside its bytes: a D that lies about its sizes gives only what it really holds.
void TKadroPrinter::ApplyDevMode(const DEVMODE& given, bool force) {
  DEVMODE d = given;
  if (force && d.dmDriverVersion() != 0x400) d.WriteU16(DevModeOffset::DriverVersion, 0x400);
  epson_.EpsonSetLayoutSize(GetDevice(), d.dmPaperWidth(), d.dmPaperLength());
  const auto info = kadro::platform::FindPrinter(GetDevice());
  if (!valid_ || !info) throw TXOwl(Msg::PrinterCannotBeSelected);
  auto own = kadro::platform::GetPrinterDevMode(*info);
  if (!own || own->PrivateEnd() == 0) throw TXOwl(Msg::PrinterHasNoDriverSettings);
  // The version and signature at the end of the private area are the driver's own: settings
  // taken from a printer of another driver version must not make the label lay out its records
  // for that other version.
  const auto driverTail = ReadDriverTail(*own);
  DEVMODE merged = std::move(*own);
  if (devMode_.IsValid() && HasKadroDriverData(devMode_) == HasKadroDriverData(merged)) merged = devMode_;
  const uint32_t fields = d.dmFields();
  for (const MergedField& f : kMerged) {
    if (!(fields & f.bit) || f.offset + f.size > std::min<size_t>(d.dmSize(), d.ByteCount())) continue;
    uint8_t buf[CCHFORMNAME] = {};
    if (!d.ReadBytes(f.offset, buf, f.size) || !merged.WriteBytes(f.offset, buf, f.size)) continue;
    merged.WriteU32(DevModeOffset::Fields, merged.dmFields() | f.bit);
  }
  if (d.IsValid() && d.dmDriverExtra() == merged.dmDriverExtra() && HasKadroDriverData(d) == HasKadroDriverData(merged)) {
    std::vector<uint8_t> extra(d.dmDriverExtra());
    if (d.ReadBytes(d.PrivateBegin(), extra.data(), extra.size()))
      merged.WriteBytes(merged.PrivateBegin(), extra.data(), extra.size());
  }
  if (driverTail && HasKadroDriverData(merged)) {
    if (auto tail = ReadDriverTail(merged)) {
      tail->DataVersion = driverTail->DataVersion;
      std::memcpy(tail->Signature, driverTail->Signature, sizeof tail->Signature);
      WriteDriverTail(merged, *tail);
    }
  }
  if (const TCXPrinterInfo* entry = FindPrinterInfo(GetDevice()); entry && entry->IsEpson)
    epson_.EpsonGetPaperFromLayout(GetDevice(), merged);
  devMode_ = std::move(merged);
  kadroDriver_ = HasKadroDriverData(devMode_);
}

long TKadroPrinter::DeviceCapabilities(int capability) const {
  return valid_ ? kadro::platform::DeviceCapabilities(info_, capability) : -1;
}

void TKadroPrinter::SetExtraSettings(int32_t a, int32_t b, int16_t c, uint8_t d, uint8_t e, uint8_t f) {
  extraA_ = a, extraB_ = b, extraC_ = c, extraD_ = d, extraE_ = e, extraF_ = f;
}

void TKadroPrinter::ReportError(TWindow* parent, TPrintout*) {
  // The error is told once: an unattended print keeps it for its caller.
  const int code = ErrorCode;
  ErrorCode = -16385;
  if (std::exchange(bandStalled_, false)) {
    errorText_ = LoadResString(Msg::PrinterBandsDidNotAdvance);
    if (!Unattended) ::ReportError(parent, Msg::PrinterBandsDidNotAdvance);
    return;
  }
  errorText_ = "Printer error " + std::to_string(code & ~0x4000);
  if (!Unattended) ::ReportError(parent, Msg::PrinterReportedError, nullptr, errorText_.c_str());
}

bool TKadroPrinter::BeginSession(TPrintout& printout, TWindow* parent, bool showAbortWindow) {
  ErrorCode = 1;
  aborted_ = false;
  bandStalled_ = false;
  SessionStopSignals(this) = std::make_unique<kadro::platform::TStopSignals>();
  printDC_ = std::make_unique<TKadroPrintDC>(GetDriver(), GetDevice(), GetPort(), &devMode_);
  if (!printDC_->IsValid()) {
    const std::string why = printDC_->LoadError();
    printDC_.reset();
    SessionStopSignals(this).reset();
    ErrorCode = 0;
    throw TXOwl("Printer error: " + why);
  }
  printout_ = &printout;
  parent_ = parent;
  pageSize_ = {printDC_->GetDeviceCaps(HORZRES), printDC_->GetDeviceCaps(VERTRES)};
  const auto [w, h] = GetDevModePaperSize(*this);
  printout.SetPrintParams(printDC_.get(), SIZE{w, h});
  // The abort window: the user's way to stop the job. It belongs to no window, so that it stays
  // usable while the session's window is disabled.
  abortWindow_.reset();
  if (showAbortWindow && PrinterDialogHooks().AbortWindow)
    // It names where the job goes: the file the caller gave, else the printer's own port.
    abortWindow_ = PrinterDialogHooks().AbortWindow(printout.GetTitle(), GetDevice(),
                                                    outputFile_.empty() ? GetPort() : outputFile_, printDC_.get());
  if (parent_) parent_->EnableWindow(false);
  banding_ = printout.WantBanding() && (printDC_->GetDeviceCaps(RASTERCAPS) & RC_BANDING);
  if (banding_) {
    int asked = 24;  // BANDINFO
    bandInfo_ = printDC_->Escape(QUERYESCSUPPORT, sizeof asked, &asked, nullptr) > 0;
  } else {
    band_ = {0, 0, pageSize_.cx, pageSize_.cy};
  }
  int one = 1;
  printDC_->Escape(17 /* SETCOPYCOUNT */, sizeof one, &one, nullptr);
  pageNumber_ = 0;
  pagesInJob_ = 0;
  return true;
}

bool TKadroPrinter::ResetDC(const DEVMODE& devMode) {
  if (!printDC_ || !printDC_->ResetDC(devMode.Bytes())) return false;
  pageSize_ = {printDC_->GetDeviceCaps(HORZRES), printDC_->GetDeviceCaps(VERTRES)};
  if (!banding_) band_ = {0, 0, pageSize_.cx, pageSize_.cy};
  return true;
}

void TKadroPrinter::ServiceAbortWindow() {
  if (!abortWindow_ || !abortWindow_->IsShown()) return;
  abortWindow_->SetPage(pageNumber_);
  TApplication* app = TApplication::Current();
  if (app == nullptr) return;
  // A display's events first (the user's click), then what waits in the program's queue for
  // the abort window itself: its input and its painting. Everything else (a job command, a
  // window's own work, an end of the program asked meanwhile) waits in its order for the loop
  // that runs after the job; outside requests are held until the pages are out.
  if (GetWindowBackend().HasDisplay()) GetWindowBackend().WaitForEvents(0);
  const TWindow* own = abortWindow_->Window();
  app->PumpWaitingMessagesFor([own](const TMsg& msg) {
    const UINT m = msg.message;
    const bool input = m == WM_PAINT || m == WM_COMMAND || m == WM_SYSCOMMAND || m == WM_CLOSE ||
                       (m >= WM_KEYDOWN && m <= WM_SYSCHAR) || (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL);
    if (!input || msg.hwnd == 0) return false;
    for (const TWindow* w = TWindow::FromHandle(msg.hwnd); w != nullptr; w = w->GetParent())
      if (w == own) return true;
    return false;
  });
}

void TKadroPrinter::SessionWaits() {
  // A stop that came during the pages and was not taken is raised again here.
  if (printDC_) SessionStopSignals(this).reset();
}

bool TKadroPrinter::PrintPageBands() {
  if (!printout_ || !printDC_) return false;
  if (!SessionStopSignals(this)) SessionStopSignals(this) = std::make_unique<kadro::platform::TStopSignals>();
  // No automation call runs in the middle of the pages: they are answered once these are out.
  struct OutsideHold {
    OutsideHold() { TApplication::HoldOutsideRequests(); }
    ~OutsideHold() { TApplication::ReleaseOutsideRequests(); }
  } hold;
  TPrintout& printout = *printout_;
  if (pageNumber_ == 0) {
    pageNumber_ = 1;
    printout.BeginPrinting();
    if (aborted_) {
      printout.EndPrinting();
      return false;
    }
    bandFlags_ = 3;  // graphics and text
    ErrorCode = printDC_->StartDoc(printout.GetTitle(), outputFile_, outputAppend_);
    documentResult_ = ErrorCode;
    printout.BeginDocument(1, INT_MAX, bandFlags_);
  }
  // A queue takes a long job as several: a new job begins once the last took its pages. Into a
  // file the parts would replace one another, so a file gets the whole job.
  const bool split = splitPages_ > 0 && outputFile_.empty() && info_.IsCupsQueue;
  while (ErrorCode > 0) {
    if (!printout.HasPage(pageNumber_)) break;
    // Asked to stop from outside, or the caller that asked for the print has gone: the pages
    // printed stay whole, as after the user's Cancel.
    if (kadro::platform::StopRequested() || kadro::platform::CallerGone()) {
      aborted_ = true;
      break;
    }
    if (split && pagesInJob_ >= splitPages_) {
      if (printDC_->EndDoc() <= 0) ErrorCode = 0x4000 | 1;
      if (ErrorCode > 0) ErrorCode = printDC_->StartDoc(printout.GetTitle(), outputFile_, outputAppend_);
      pagesInJob_ = 0;
      if (ErrorCode <= 0) break;
    }
    printout.PageCount = 1;
    pageCopies_ = 1;
    printout.PrintPage(pageNumber_, RECT{-2, -2, -2, -2}, bandFlags_);
    if (printout.PageCount == 0) break;
    ErrorCode = printDC_->StartPage();
    if (banding_) {
      RECT next{};
      if (printDC_->Escape(NEXTBAND, 0, nullptr, &next) > 0) band_ = next;
      else banding_ = false, band_ = {0, 0, pageSize_.cx, pageSize_.cy};
    }
    // A driver that hands out the band just printed, or more bands than a page has rows, does
    // not move on: the page fails with its own message rather than print it over and over.
    const long bandLimit = std::max<long>(pageSize_.cy, 1) + 16;
    long bands = 0;
    while (ErrorCode > 0 && band_.right > band_.left && band_.bottom > band_.top) {
      printout.PrintPage(pageNumber_, band_, bandFlags_);
      if (!banding_ || aborted_) break;
      RECT next{};
      if (printDC_->Escape(NEXTBAND, 0, nullptr, &next) <= 0) break;
      const bool empty = next.right <= next.left || next.bottom <= next.top;
      if (!empty && ((next.left == band_.left && next.top == band_.top && next.right == band_.right &&
                      next.bottom == band_.bottom) ||
                     ++bands > bandLimit)) {
        ErrorCode = 0x4000 | 1;
        bandStalled_ = true;
        break;
      }
      band_ = next;
    }
    // The job is dropped as after a Cancel (no half page goes out), and the failure is told.
    if (bandStalled_) {
      aborted_ = true;
      break;
    }
    if (!banding_) band_ = {0, 0, pageSize_.cx, pageSize_.cy};
    if (printout.PageCount > 1) pageNumber_ += printout.PageCount - 1;
    if (UserAbortDC == printDC_.get() || UserAbortDC == reinterpret_cast<TDC*>(-1)) {
      aborted_ = true;
      break;
    }
    if (ErrorCode > 0) ErrorCode = printDC_->EndPage();
    ++pageNumber_;
    ++pagesInJob_;
    // The printer took the page: the abort window shows the next one and hears its Cancel,
    // which stops the job at that page.
    ServiceAbortWindow();
  }
  return ErrorCode > 0 && !aborted_;
}

bool TKadroPrinter::EndSession() {
  if (printDC_ && pageNumber_ > 0 && (ErrorCode > 0 || aborted_)) {
    if (aborted_) printDC_->AbortDoc();
    else if (printDC_->EndDoc() <= 0 && ErrorCode > 0) ErrorCode = 0x4000 | 1;
  }
  if (printout_) {
    printout_->EndDocument();
    printout_->EndPrinting();
  }
  if (parent_) parent_->EnableWindow(true);
  abortWindow_.reset();
  if (UserAbortDC == printDC_.get()) UserAbortDC = nullptr;
  printDC_.reset();
  errorText_.clear();
  if (ErrorCode > 0 && (ErrorCode & 0x4000)) ReportError(parent_, printout_);
  printout_ = nullptr;
  parent_ = nullptr;
  const bool ok = ErrorCode > 0 && !(ErrorCode & 0x4000);
  // A stop nobody took over is the program's again (this may end it).
  EndSessionStopSignals(this);
  return ok;
}

std::pair<int, int> GetDevModePaperSize(const TKadroPrinter& printer) {
  const DEVMODE& dm = printer.GetDevMode();
  const int id = dm.dmPaperSize();
  int w, h;
  if (id >= 0 && id < 41) {
    w = kPaperSizes[id][0];
    h = kPaperSizes[id][1];
  } else {
    w = dm.dmPaperWidth();
    h = dm.dmPaperLength();
  }
  if (dm.dmOrientation() == DMORIENT_LANDSCAPE && !printer.IsPaperTurned()) std::swap(w, h);
  return {w, h};
}

std::optional<DEVMODE> CopyPrinterDevMode(const TKadroPrinter& printer) {
  const DEVMODE& dm = printer.GetDevMode();
  if (!dm.IsValid()) return std::nullopt;
  std::vector<uint8_t> bytes(dm.PrivateEnd(), 0);
  if (!dm.ReadBytes(0, bytes.data(), bytes.size())) return std::nullopt;
  return DEVMODE::FromBytes(std::move(bytes));
}

bool PaperSizeKnown(const TKadroPrinter& printer) {
  if (printer.GetDevMode().dmPaperSize() > 255) return true;
  if (!printer.IsValid()) return false;
  const auto papers = kadro::platform::PaperList(printer.GetInfo());
  return std::any_of(papers.begin(), papers.end(), [](const auto& p) { return p.Id > 255; });
}

bool HasNoUpperCase(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c); });
}
