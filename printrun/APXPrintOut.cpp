#include "printrun/APXPrintOut.h"

#include "label/TLabel.h"
#include "objects/TObject.h"
#include "platform/core/SystemTime.h"
#include "platform/core/Terminal.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/TDC.h"
#include "platform/print/RecordBytes.h"
#include "platform/utility/DeviceScale.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinter.h"
#include "printrun/PrintJobRecords.h"
#include "services/TPrintOptions.h"
#include "rfid/RFIDPrintData.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/MessageIds.h"
#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "functions/TOperator.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <new>
#include <set>

namespace {

constexpr int kCancelledError = -16385;
constexpr int kOutOfMemory = 32761;

bool HasKind(const std::vector<uint8_t>& kinds, int count, int kind) {
  for (int i = 0; i < count; ++i)
    if (kadro::platform::GetI16(kinds, 3 * static_cast<size_t>(i)) == kind) return true;
  return false;
}

}  // namespace

void CancelPrintRun(TKadroPrinter* printer) {
  if (printer == nullptr) return;
  printer->ErrorCode = kCancelledError;
  printer->SetAborted();
}

APXPrintOut::APXPrintOut(TKadroPrinter* printer, std::string title, TWindow* window, TLabel* label, int runMode,
                         TPrintOptions* options)
    : TPrintout(std::move(title)),
      Window(window),
      Printer(printer),
      Options(options),
      Label(label),
      Production(window, printer, label, runMode, options, &ParamRecord) {
  ParamRecord.RfidObject = label->RfidExtraFlag ? 1 : 0;
}

APXPrintOut::~APXPrintOut() { RemovePrintObjects(); }

void APXPrintOut::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
  minPage = maxPage = selFrom = selTo = 0;
}

void APXPrintOut::BeginRender(RECT&) {}
void APXPrintOut::EndRender() {}

// The label's sides are its pages (front, back); its two colours print together on each side.
int APXPrintOut::Sides() const { return std::max(1, Label->GetSettings().PlaneCount); }

void APXPrintOut::SetPageSide(int page, int sides) {
  TLabelSettings& s = Label->GetSettings();
  s.CurrentPlane = SeparatorOption() ? 1 : (page - 1) % sides + 1;
  // The colour the design view shows is no side of the print: the sheet runs in its own order.
  s.CurrentSide = 0;
}
bool APXPrintOut::SeparatorOption() const { return Label->Batch.Leading || Label->Batch.Trailing; }

PrinterEscapeChannel* APXPrintOut::Channel() const {
  auto* dc = dynamic_cast<TKadroPrintDC*>(dc_);
  return dc != nullptr ? dc->Channel() : nullptr;
}

void APXPrintOut::AppendTimeLine(const char* what) const {
  if (DeskTop.PrintTimesFileLog.empty()) return;
  const SYSTEMTIME t = kadro::platform::GetSystemTime();
  char line[96];
  std::snprintf(line, sizeof line, "%s: %d:%02d:%02d:%04d\r\n", what, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  std::ofstream out(DeskTop.PrintTimesFileLog, std::ios::binary | std::ios::app);
  if (out) out << line;
}

// Progress of a long run: the run log, and standard error when a person watches a terminal;
// at most once a second, and once at the end of a run that took that long.
void APXPrintOut::ReportProgress(bool last) {
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - lastProgress_ < std::chrono::seconds(1)) return;
  if (last && now - started_ < std::chrono::seconds(1)) return;
  lastProgress_ = now;
  const int printed = Options->PrintedCount;
  char text[128];
  if (Options->ProdKind == 0)
    std::snprintf(text, sizeof text, "Printing %s: %d of %d labels", GetTitle().c_str(), printed, Options->Quantity);
  else
    std::snprintf(text, sizeof text, "Printing %s: %d labels", GetTitle().c_str(), printed);
  WriteRunLog("%s", text);
  Label->MessagePaneText = text;
  if (ShowProgress) ShowProgress(text);
  if (kadro::platform::StandardErrorIsTerminal()) std::fprintf(stderr, "%s%s", text, last ? "\n" : "\r");
}

void APXPrintOut::AddPrintObjects() {
  RemovePrintObjects();
  // Objects that print a part of themselves as objects of their own (a barcode whose readable
  // line the printer cannot print) add those for the run; the run takes them away at its end.
  std::vector<TObject*> owners;
  for (TObject* o : Label->GetObjects())
    if (o->IsEngineKind()) owners.push_back(o);
  for (TObject* o : owners) o->RefreshEngineData(PrintObjects);
  for (auto& o : PrintObjects) {
    o->ID = Label->NewObjectId();
    Label->AddObject(std::unique_ptr<TObject>(o.get()), false);
  }
}

void APXPrintOut::RemovePrintObjects() {
  for (auto& o : PrintObjects) {
    if (o->Variable != nullptr) --o->Variable->UseCount;
    Label->RemoveObject(o.get(), false).release();
  }
  PrintObjects.clear();
}

void APXPrintOut::BeginPrinting() {
  RECT local{};
  PagesPrinted = 0;
  started_ = lastProgress_ = std::chrono::steady_clock::now();
  BeginRender(local);
  const TLabelSettings& s = Label->GetSettings();
  Options->PrintedCount = 0;
  if (Options->SkipLabels >= s.WebX * s.WebY) Options->SkipLabels = 0;
  // An open-ended run of labels that are all the same would never end: it prints as many as
  // one job of the printer takes.
  if (Options->ProdKind == 1 && Label->AllLabelsIdentical()) {
    const int32_t largest = std::max<int32_t>(1, kadro::platform::GetI32(Label->GetVisor().GetDriverInfo(), 2));
    Options->ProdKind = 0;
    Options->QuantityUnlimited = false;
    Options->Quantity = static_cast<int>(std::min<long long>(
        static_cast<long long>(largest) * std::max(1L, static_cast<long>(s.WebX) * s.WebY), INT_MAX / 4));
  }
  EndRender();
  AddPrintObjects();
  TPrintout::BeginPrinting();
  // The store announcement.
  if (Label->GetVisor().HasDriverData()) {
    std::vector<uint8_t> store;
    if (Label->GetPrinterVarMode() == 1 && Label->GetPrintMode() != 1 && !DeskTop.LabelExportMode) {
      const int index = Label->CurrentStoreLocation;
      store = MakeStoreRecord(3, static_cast<uint16_t>(index < 0 ? 0 : index), PrintJobLabelName(*Label),
                              Options->StoreFlag);
    } else if (Options->StoreFlag) {
      store = MakeFlagOnlyStoreRecord(true);
    }
    if (!store.empty()) {
      int16_t reply = 0;
      Label->GetVisor().SendEscape(Channel(), DF_StoreRecord, store, &reply);
    }
  }
  Production.BeginRun();
  if (Printer->ErrorCode < 0) return;
  const int r = Production.NextLabel(true, dc_);
  if (r < 0) {
    CancelPrintRun(Printer);
  } else if (r > 0) {
    Options->ProdKind = 0;
    Options->Quantity = r;
    if (ParamRecord.Copies == 0) ParamRecord.Copies = 1;
  }
}

bool APXPrintOut::HasPage(int page) {
  if (SetHasPage(page - pageBase_)) return true;
  // The set's labels are out: the next set goes on in the same job.
  return page - pageBase_ > 0 && BeginNextLabelSet(page) && SetHasPage(page - pageBase_);
}

bool APXPrintOut::BeginNextLabelSet(int page) {
  if (!NextLabelSet || Options->CurrentLabelSet >= Options->NumberOfLabelSets || Printer->ErrorCode <= 0 ||
      Printer->IsAborted())
    return false;
  Production.EndRun();
  if (!NextLabelSet()) return false;
  pageBase_ = page - 1;
  BatchStarted = false;
  Options->PrintedCount = 0;
  const TLabelSettings& s = Label->GetSettings();
  if (Options->SkipLabels >= s.WebX * s.WebY) Options->SkipLabels = 0;
  Production.BeginRun();
  if (Printer->ErrorCode < 0) return false;
  const int r = Production.NextLabel(true, dc_);
  if (r < 0) {
    CancelPrintRun(Printer);
    return false;
  }
  if (r > 0) {
    Options->ProdKind = 0;
    Options->Quantity = r;
    if (ParamRecord.Copies == 0) ParamRecord.Copies = 1;
  }
  return true;
}

bool APXPrintOut::SetHasPage(int page) {
  int band = 1;
  const TLabelSettings& s = Label->GetSettings();
  if (s.IsMultiband && s.NumberOfBands > 0) {
    band = (page - 1) % s.NumberOfBands + 1;
    page = (page + s.NumberOfBands - 1) / s.NumberOfBands;
  }
  const int sides = SeparatorOption() ? 1 : Sides();
  if (page <= 0) return false;
  if (Options->PrintedCount >= Options->Quantity && Options->ProdKind == 0 && !Production.TrailerPending && band < 2)
    return false;
  if (BatchStarted && Label->GetCurrentPage() >= sides && sides > 1) return false;
  if (static_cast<long long>(sides) * Options->Quantity < page && Production.AddedLabels < page && Options->ProdKind == 0)
    return false;
  return true;
}

POINT APXPrintOut::LabelOrigin(int outer, int inner, int band) const {
  const TLabelSettings& s = Label->GetSettings();
  long x = s.LabelOffsetX - s.PageOffsetX + Label->PrintOffset.x, y = s.LabelOffsetY - s.PageOffsetY + Label->PrintOffset.y;
  const long across = s.GapX + s.LabelSizeX, down = s.GapY + s.LabelSizeY;
  if (s.LabelProcessingOrder % 2 == 1) {
    y += inner * down;
    x += outer * across;
  } else {
    x += inner * across;
    y += outer * down;
  }
  if (s.IsMultiband && s.NumberOfBands > 1) {
    for (int b = 1; b < band; ++b) {
      if (Label->GetOrientation() == 2) y -= s.PaperSizeY - s.Overlap;
      else x -= s.PaperSizeX - s.Overlap;
    }
  }
  return ToDevicePoint(Label->PrinterScale, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void APXPrintOut::PrintPage(int jobPage, const RECT& rect, unsigned flags) {
  const bool bookkeeping = rect.left == -2 && rect.top == -2;
  int page = jobPage - pageBase_;
  const TLabelSettings& s = Label->GetSettings();
  int band = 1;
  if (s.IsMultiband && s.NumberOfBands > 0) {
    band = (page - 1) % s.NumberOfBands + 1;
    page = (page + s.NumberOfBands - 1) / s.NumberOfBands;
  }
  const int sides = Sides();
  const int labelPage = SeparatorOption() ? page : (page - 1) / sides + 1;
  const bool driver = Label->GetVisor().HasDriverData();
  auto copiesPerPage = [&] {
    CopiesPerPage = ParamRecord.Copies;
    const int lpp = Production.LabelsPerPage;
    if (CopiesPerPage > 1 && lpp > 1) CopiesPerPage = CopiesPerPage < lpp ? 1 : CopiesPerPage / lpp;
    CopiesPerPage = std::max(1, CopiesPerPage);
  };
  if (Options->LastLabelPage == -1) {
    Options->LastLabelPage = labelPage;
    Options->PageStartCount = Options->PrintedCount;
    copiesPerPage();
    if (!driver) Printer->SetPageCopies(CopiesPerPage);
  } else if (Options->LastLabelPage == labelPage) {
    Options->PrintedCount = Options->PageStartCount;
  } else {
    Options->LastLabelPage = labelPage;
    Options->PageStartCount = Options->PrintedCount;
    const int r = Production.NextLabel(false, dc_);
    if (r != 0) BatchStarted = true;
    if (r == -1 || r == -2) {
      CancelPrintRun(Printer);
      return;
    }
    if (r == -10 || r == -3) {
      // The data of this set ended: the next set begins on this page.
      if (bookkeeping && BeginNextLabelSet(jobPage)) {
        PrintPage(jobPage, rect, flags);
        return;
      }
      if (bookkeeping) {
        Printer->SetPageCopies(0);
        PageCount = 0;
      }
      return;
    }
    if (r > 0) {
      Options->ProdKind = 0;
      Options->Quantity = Options->PrintedCount + r;
      if (ParamRecord.Copies == 0) ParamRecord.Copies = 1;
    }
    copiesPerPage();
    if (!driver) Printer->SetPageCopies(CopiesPerPage);
  }
  if (!FitPaperToLabel()) return;
  if (bookkeeping) return;

  // Print geometry until the page ends.
  TXY* const viewScale = Label->CurrentScale;
  const POINT viewOrigin = Label->PrintOrigin;
  Label->CurrentScale = &Label->PrinterScale;
  Label->RunningLabelCount += CopiesPerPage;
  if (driver) PrintDriverPage(page, band);
  else PrintGdiPage(page, band);
  Label->CurrentScale = viewScale;
  Label->PrintOrigin = viewOrigin;

  ++PagesPrinted;
  if (PagesPrinted == 1) AppendTimeLine("After First Print");
  ReportProgress(false);
}

// A label whose length follows its contents prints on paper of its own length: the page's first
// label is made and fitted, and when its length changed the printer takes the new paper before
// the page begins. False when the label could not be made (the run is cancelled, and told).
bool APXPrintOut::FitPaperToLabel() {
  TLabelSettings& s = Label->GetSettings();
  if (!s.VariableSizing) return true;
  s.LengthChanged = false;
  if (const int id = Production.PrepareLabel(0)) {
    Production.RewindToPosition(Production.FirstPlannedPosition());
    CancelPrintRun(Printer);
    ReportError(Window, id);
    Production.ErrorReported = true;
    return false;
  }
  // The first page takes the label's paper too: the printer's own paper (A4 on a plain printer)
  // is no label's length.
  if (!s.LengthChanged && PagesPrinted > 0) return true;
  const DEVMODE& paper = Printer->GetDevMode();
  DEVMODE fallback;
  DEVMODE& job = DevMode != nullptr ? *DevMode : (fallback = paper);
  job.SetPaperWidth(paper.dmPaperWidth());
  job.SetPaperLength(paper.dmPaperLength());
  // A named paper (A4, Letter) would keep its own size whatever the lengths say.
  if (!Label->GetVisor().HasDriverData()) job.SetPaperSize(DMPAPER_USER);
  ParamRecord.MoreLabels = 1;
  Printer->ResetDC(job);
  return true;
}

bool APXPrintOut::PrintDriverPage(int page, int band) {
  TSVisor& visor = Label->GetVisor();
  PrinterEscapeChannel* channel = Channel();
  ParamRecord.Size = 22;
  if (DeskTop.LabelExportMode) {
    // The printer keeps the label under the store location the export chose.
    std::vector<uint8_t> job =
        MakeJobRecord(PrintJobLabelName(*Label), static_cast<uint16_t>(std::clamp(ExportStoreNumber, 0, 0xFFFF)));
    int16_t reply = 0;
    visor.SendEscape(channel, DF_JobRecord, job, &reply);
  }
  const int sides = Sides();
  SetPageSide(page, sides);
  // The print-parameter record with this page's copies.
  const int32_t keptCopies = ParamRecord.Copies;
  ParamRecord.Copies = CopiesPerPage;
  ParamRecord.MoreLabels =
      Production.PreparedCount < Production.LabelsPerPage || Options->PreviousSkip != Options->SkipLabels ||
              Production.StatesChanged
          ? 1
          : 0;
  if (Label->GetSettings().IsMultiband && band > 0 && Label->GetSettings().NumberOfBands > 1) ParamRecord.MoreLabels = 1;
  ParamRecord.RfidObject = Label->RfidExtraFlag ? 1 : 0;
  ParamRecord.OutputMode = visor.IsObjectOutputModeOption() ? 3 : 0;
  std::vector<uint8_t> param = MakeParamRecord(ParamRecord);
  int16_t reply = 0;
  visor.SendEscape(channel, DF_PrintParameters, param, &reply);
  ParamRecord.Copies = keptCopies;

  // The tag's settings and data go before the labels they belong to.
  // A refused settings record leaves the printer's own tag settings in force; the data records
  // below are the ones whose refusal ends the run.
  SendPageRFIDSettings(*Label, channel, Options->CanSendRFIDDataToPrinter);
  if (Options->CanSendRFIDDataToPrinter && Label->RfidUseTag) {
    if (const int id = CheckRFIDData(*Label, DeskTop.LabelExportMode)) {
      Production.RewindToPosition(Production.FirstPlannedPosition());
      CancelPrintRun(Printer);
      ReportError(Window, id);
      Production.ErrorReported = true;
      return false;
    }
    // A refused record would leave the tags blank: the run ends as on any driver failure.
    if (!SendRFIDData(*Label, channel, DeskTop.LabelExportMode)) {
      Production.RewindToPosition(Production.FirstPlannedPosition());
      CancelPrintRun(Printer);
      return false;
    }
  }

  // The driver dialogue: it says what it needs until it answers 0.
  Production.PrinterComposed.clear();
  const int pageStart = Options->PrintedCount;
  int walked = pageStart;
  bool rendered = false;
  int16_t n = 0;
  if (visor.SendEscape(channel, DF_Dialogue, 0, nullptr, &n) < 0 || n < 0) {
    Production.RewindToPosition(Production.FirstPlannedPosition());
    CancelPrintRun(Printer);
    return false;
  }
  while (n != 0) {
    std::vector<uint8_t> kinds;
    try {
      kinds.assign(3 * static_cast<size_t>(n), 0);
    } catch (const std::bad_alloc&) {
      throw TXOwl(kOutOfMemory);
    }
    int16_t m = 0;
    if (visor.SendEscape(channel, DF_Dialogue, kinds, &m) < 0) {
      Production.RewindToPosition(Production.FirstPlannedPosition());
      CancelPrintRun(Printer);
      return false;
    }
    const int count = std::clamp<int>(m, 0, n);
    bool failed = false;
    if (HasKind(kinds, count, 310) || HasKind(kinds, count, 316) || HasKind(kinds, count, 321))
      SendVariableRecords(kinds, count, failed);
    if (failed) {
      Production.RewindToPosition(Production.FirstPlannedPosition());
      CancelPrintRun(Printer);
      return false;
    }
    if (HasKind(kinds, count, 317)) SendPrinterKeptRecords(failed);
    if (failed) {
      Production.RewindToPosition(Production.FirstPlannedPosition());
      CancelPrintRun(Printer);
      return false;
    }
    if (!HasKind(kinds, count, 317)) {
      if (const int id = CheckStoredValues()) {
        Production.RewindToPosition(Production.FirstPlannedPosition());
        CancelPrintRun(Printer);
        ReportError(Window, id);
        Production.ErrorReported = true;
        return false;
      }
      Options->PrintedCount = pageStart;
      if (!RenderPositions(&kinds, count)) return false;
      walked = Options->PrintedCount;
      rendered = true;
    }
    n = 0;
    if (visor.SendEscape(channel, DF_Dialogue, 0, nullptr, &n) < 0 || n < 0) {
      Production.RewindToPosition(Production.FirstPlannedPosition());
      CancelPrintRun(Printer);
      return false;
    }
  }
  Production.ForceNextPage = false;
  Options->PrintedCount = walked;
  if (!rendered || walked == pageStart) {
    if (!SeparatorOption()) Options->PrintedCount = pageStart + 1;
  }
  if (Label->GetCurrentPage() < sides && sides > 1 && !SeparatorOption()) Options->PrintedCount = pageStart;
  return true;
}

void APXPrintOut::PrintGdiPage(int page, int) {
  const int sides = Sides();
  SetPageSide(page, sides);
  const int pageStart = Options->PrintedCount;
  RECT local{};
  BeginRender(local);
  RenderPositions(nullptr, 0);
  EndRender();
  if (Label->GetCurrentPage() < sides && sides > 1 && !SeparatorOption()) Options->PrintedCount = pageStart;
}

// The positions of the page in the label's processing order: each one's values made current and
// the label rendered at its place.
bool APXPrintOut::RenderPositions(const std::vector<uint8_t>* kinds, int count) {
  TLabelSettings& s = Label->GetSettings();
  int start[2] = {0, 0}, end[2] = {s.WebX, s.WebY}, step[2] = {1, 1};
  s.GetSheetOrder(start, end, step);
  int j = 0;
  int previousState = 0;
  const int sideBefore = s.CurrentPlane;
  for (int outer = start[1]; outer != end[1]; outer += step[1]) {
    for (int inner = start[0]; inner != end[0]; inner += step[0]) {
      ++j;
      if (!(Options->PrintedCount < Options->Quantity || Options->ProdKind != 0 || previousState == 3 ||
            Production.ForceNextPage))
        break;
      if (kinds == nullptr) Production.ForceNextPage = false;
      if (j <= Options->SkipLabels) continue;
      const int state = Production.GetPositionState(j - 1);
      if (state == 0) {
        previousState = 0;
        continue;
      }
      if (const int id = Production.PrepareLabel(j - 1)) {
        // The labels not printed come first in the next run.
        Production.RewindToPosition(j - 1);
        CancelPrintRun(Printer);
        ReportError(Window, id);
        Production.ErrorReported = true;
        return false;
      }
      const POINT origin = LabelOrigin(outer, inner, 1);
      Label->PrintOrigin = origin;
      // The second colour prints on the same label.
      Label->SecondPrintOrigin = origin;
      if (SeparatorOption()) {
        // A separator prints its own page of the label; without one it prints the label itself.
        int plane = state >= 1 && state <= 3 ? state : -1;
        if ((plane == 2 && !s.Plane2) || (plane == 3 && !s.Plane3)) plane = 1;
        s.CurrentPlane = plane;
      }
      if (kinds != nullptr) {
        if (Label->RenderPrintRaster(*dc_, *kinds, count, s.WebX * outer + inner) != 0) {
          Production.RewindToPosition(j - 1);
          CancelPrintRun(Printer);
          return false;
        }
      } else {
        // The page in the device's own pixels: the print parameters' page size is the paper's
        // in tenths of a millimetre, which at more than 254 dots an inch cuts the lower rows off.
        // The whole sheet, margins and all: the device's origin is the corner of its printable
        // area, and an object that lies wholly in the margin before it would otherwise be left
        // out while one that reaches past the margin prints whole, so that a value printed or
        // not would hang on its width. What the device cannot print it cuts off itself.
        const LONG offsetX = dc_->GetDeviceCaps(PHYSICALOFFSETX), offsetY = dc_->GetDeviceCaps(PHYSICALOFFSETY);
        const RECT page{-offsetX, -offsetY,
                        std::max<LONG>({pageSize_.cx, dc_->GetDeviceCaps(HORZRES), dc_->GetDeviceCaps(PHYSICALWIDTH) - offsetX}),
                        std::max<LONG>({pageSize_.cy, dc_->GetDeviceCaps(VERTRES), dc_->GetDeviceCaps(PHYSICALHEIGHT) - offsetY})};
        Label->Painter.Paint(*dc_, page);
      }
      // With separators only the ordinary labels count.
      if (!SeparatorOption() || state == 1) Options->PrintedCount += CopiesPerPage;
      s.CurrentPlane = sideBefore;
      previousState = state;
    }
  }
  return true;
}

namespace {

// The inputs of a concatenation are values the printer has for a label kept in its store: its
// clock, the values asked when the label is recalled (sent as the label's values), fixed texts
// (the definition carries them), and the joins of those.
bool PrinterHasInputs(const TVarFunction* join, int depth = 0) {
  if (join == nullptr || join->OperatorKind != 1 || depth > 8) return false;
  for (const TVar* v : join->InVars) {
    if (v->InputType == VarPrinterClock || v->CountsAsPrompted() || v->IsFixedPromptVar()) continue;
    if (v->InputType == VarFunctionOutput && PrinterHasInputs(v->GetSourceFunction(), depth + 1)) continue;
    return false;
  }
  return true;
}

// The output of a concatenation the printer computes itself needs no value from the program: one
// the label leaves to the printer, where the printer asked for such joins (321) and has every
// value the join takes.
bool NeedsValuePerLabel(TLabel* label, TVar* v, bool printerJoins) {
  TVarFunction* source = v->InputType == VarFunctionOutput ? v->GetSourceFunction() : nullptr;
  return !(printerJoins && source != nullptr && source->OperatorKind == 1 && varlink::UsePrinterSideVariables(label) &&
           source->IsPrinterComputable() && PrinterHasInputs(source));
}

// A value the program computes from a clock the printer keeps. A label that goes into the
// printer's store would keep it as it is now, the clock's picture in place of its date or time.
bool ComputedFromPrinterClock(TVar* v, std::set<const TVar*>& seen) {
  if (!seen.insert(v).second || v->HasPrinterCommands) return false;
  TVarFunction* source = v->GetSourceFunction();
  if (source == nullptr) return false;
  for (TVar* input : source->InVars)
    if (input->InputType == VarPrinterClock || ComputedFromPrinterClock(input, seen)) return true;
  return false;
}

}  // namespace

// Value records for the variables the driver asked for: the prompted values of an ordinary
// print that the printer counts on (316), the values a label stored in the printer needs label by
// label (318), and the outputs of concatenations the printer computes itself (321, with the
// function's definition).
void APXPrintOut::SendVariableRecords(const std::vector<uint8_t>& kinds, int count, bool& failed) {
  TSVisor& visor = Label->GetVisor();
  const bool utf8 = DriverTakesUtf8Texts(visor.GetDriverInfo());
  const bool exportPrint = DeskTop.LabelExportMode;
  const bool storePrint = exportPrint || Label->IsStoreRecallPrint();
  const bool asks310 = HasKind(kinds, count, 310), asks316 = HasKind(kinds, count, 316);
  const bool concatenations = HasKind(kinds, count, 321) && varlink::UsePrinterSideVariables(Label);
  // The values of the page's first label: the printer counts on from there.
  const int first = Production.FirstPlannedPosition();
  const auto send = [&](VariableRecordSet set) {
    int16_t reply = 0;
    if (visor.SendEscape(Channel(), DF_VariableRecord, set.Record, &reply) < 0) {
      failed = true;
      return;
    }
    for (auto& c : set.Continuations) visor.SendEscape(Channel(), DF_Continuation, c, &reply);
  };
  for (TVar* v : *Label->GetVars()) {
    if (failed) return;
    if (!v->IsUsed(false)) continue;
    // A prompted value a job or a program gave for the print is still the user's prompted value.
    const bool prompted = v->CountsAsPrompted();
    const bool perLabel = NeedsValuePerLabel(Label, v, concatenations);
    const bool candidate = (prompted && !storePrint) || (storePrint && Label->ShowsInPrinterFont(v)) ||
                           (!perLabel && Label->ShowsAsPicture(v)) || v->IsPromptInConcat();
    if (!candidate) continue;
    TVarFunction* function = nullptr;
    if (prompted || (storePrint && perLabel && !v->CanPrinterCompute(function))) {
      const bool marked = v->AreAllObjectsMarked(Label);
      const bool wanted =
          (exportPrint && ((asks310 && !marked) || (asks316 && marked))) || marked || (storePrint && perLabel);
      if (!wanted) continue;
      TKadroContents holder;
      const bool held = !v->ValueSlots.empty();
      if (held) v->GetValueAt(first, holder);
      send(MakeVariableRecord(*v, marked ? 316 : 318, utf8, nullptr, held ? &holder : nullptr));
      continue;
    }
    // The printer joins the output itself from the definition; the texts in its fonts name it.
    if (concatenations && !perLabel) {
      send(MakeVariableRecord(*v, 321, utf8, AsOperator(v->GetSourceFunction())));
      Production.PrinterComposed.insert(v->ID);
    }
  }
}

int APXPrintOut::CheckStoredValues() {
  if (!DeskTop.LabelExportMode) return 0;
  for (TObject* o : Label->GetObjects()) {
    TVar* v = o->Variable;
    if (v == nullptr || !v->IsUsed(false) || Production.PrinterComposes(*o)) continue;
    std::set<const TVar*> seen;
    if (ComputedFromPrinterClock(v, seen)) {
      ExtKadroError().AddEntry(1095, TKadroContents(v->DescriptionText().substr(0, 10240)));
      return Msg::PrinterCannotJoinItsClock;
    }
  }
  return 0;
}

// The values the printer keeps itself: its clocks and the concatenations around them.
void APXPrintOut::SendPrinterKeptRecords(bool& failed) {
  TSVisor& visor = Label->GetVisor();
  for (TVar* v : *Label->GetVars()) {
    TVarFunction* function = nullptr;
    if (!v->IsUsed(false) || !v->CanPrinterCompute(function)) continue;
    int16_t reply = 0;
    std::vector<uint8_t> record = MakePrinterKeptRecord(*v, PrinterKeptTextsOf(*v));
    if (visor.SendEscape(Channel(), DF_VariableRecord, record, &reply) < 0) {
      failed = true;
      return;
    }
  }
}

void APXPrintOut::EndPrinting() {
  // A page the printer could not take (its end failed: a full disk, a lost port) was not
  // printed: the run counts up to the page before, and its counters go on from there.
  if (PagesPrinted > 0 && (Printer->ErrorCode <= 0 || Printer->IsAborted()) && !Production.WasRewound()) {
    Production.RewindToPosition(Production.FirstPlannedPosition());
    Options->PrintedCount = Options->PageStartCount;
  }
  Production.EndRun();
  AppendTimeLine("End Print");
  ReportProgress(true);
  RemovePrintObjects();
}
