// The print commands of the MDI client: the quick-print dialog of the active label, opened again
// after every print, simulation or store until the user closes it.
#include "designwin/TKadroFrame.h"
#include "designwin/TKadroStatusBar.h"
#include "designwin/kadroChild.h"
#include "designwin/TWindowRunHost.h"
#include "designwin/kadroClient.h"

#include "label/PrinterChecks.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "labelfile/TStockDocument.h"
#include "platform/core/SystemTime.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TXOwl.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "printrun/TPrintRunner.h"
#include "services/PrintOptionsText.h"
#include "services/TPrintOptions.h"
#include "services/ErrorReport.h"
#include "services/QuickPrintReply.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TIStockManagerProxy.h"
#include "variables/EvaluationOrder.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "services/MessageIds.h"

#include <cstdio>
#include <fstream>

namespace {

// Dialog codes the print command acts on.
constexpr int kCodePrint = 1, kCodeSimulate = 2, kCodeKeep = 3, kCodeStore = 5;
// A value asked for at print time that the printer keeps itself cannot be asked for once stored.
constexpr int kPromptHeldByPrinter = 5515;

// Copies the dialog's choices of one record into another, the way the dialog's reply is read.
void TakeChoices(TPrintOptions& to, const TPrintOptions& from) { ReadQuickPrintReply(to, PrintOptionsToText(from)); }

// "Begin Print: h:mm:ss:mmmm" in the print-times file, when one is named; failures are of no
// concern to the print.
void AppendBeginPrintLine() {
  if (DeskTop.PrintTimesFileLog.empty()) return;
  const SYSTEMTIME t = kadro::platform::GetSystemTime();
  char line[64];
  std::snprintf(line, sizeof line, "Begin Print: %d:%02d:%02d:%04d\r\n", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  std::ofstream out(DeskTop.PrintTimesFileLog, std::ios::binary | std::ios::app);
  if (out) out << line;
}

// What the backup of a run keeps of the options: the run's own fields.
struct TRunFields {
  int32_t ProdKind, Quantity, PrintedCount, LastLabelPage, PageStartCount, SkipLabels;
  bool PrintToFile;
  int32_t SimulationState;
  uint32_t RunFlags;
  explicit TRunFields(const TPrintOptions& o)
      : ProdKind(o.ProdKind), Quantity(o.Quantity), PrintedCount(o.PrintedCount), LastLabelPage(o.LastLabelPage),
        PageStartCount(o.PageStartCount), SkipLabels(o.SkipLabels), PrintToFile(o.PrintToFile),
        SimulationState(o.SimulationState), RunFlags(o.RunFlags) {}
  void Restore(TPrintOptions& o, bool simulationState) const {
    o.ProdKind = ProdKind;
    o.Quantity = Quantity;
    o.PrintedCount = PrintedCount;
    o.LastLabelPage = LastLabelPage;
    o.PageStartCount = PageStartCount;
    o.SkipLabels = SkipLabels;
    o.PrintToFile = PrintToFile;
    if (simulationState) o.SimulationState = SimulationState;
    o.RunFlags = RunFlags;
  }
};

// After a print: the stock server warns when the label's stock runs low.
void CheckStock(TLabel& label, TWindow* mainWindow) {
  static const std::string noStock = LoadResString(Msg::NoStock);
  const TLabelSettings& s = label.GetSettings();
  // The stock's definition asks for the check (its "StockFlags" bit 16).
  if (!s.StockWarning || s.StockName.empty() || s.StockName == noStock) return;
  if (InitStockManager() != 0) {
    if (StockManagerProxy) {
      ReportStockManagerFailure(*StockManagerProxy);
      StockManagerProxy->Unbind();
      StockManagerProxy.reset();
    }
    return;
  }
  if (StockManagerProxy->CheckStockLevel(s.StockType, s.StockName, label.RunningLabelCount) == 1)
    StockManagerProxy->ShowStockWarning(mainWindow ? static_cast<long>(mainWindow->GetHandle()) : 0, s.StockType,
                                        s.StockName);
}

}  // namespace

TLabel* kadroClient::ActiveLabel() const {
  // A label window knows its view's label; any other child is matched through the documents by
  // the window that shows their label.
  if (kadroChild* labelChild = ActiveLabelChild()) return labelChild->ViewData()->GetLabel(false);
  TMDIChild* child = GetActiveMDIChild();
  TApplication* app = TApplication::Current();
  if (child == nullptr || app == nullptr || app->GetDocManager() == nullptr) return nullptr;
  const TWindow* window = child->GetClientWindow();
  if (window == nullptr) return nullptr;
  for (const auto& doc : app->GetDocManager()->GetDocuments())
    if (auto* d = dynamic_cast<kadroDocument*>(doc.get()))
      if (TLabel* label = d->GetLabel(); label != nullptr && label->Window == window) return label;
  return nullptr;
}

TLabel* kadroClient::PrinterLabel() const {
  if (TLabel* label = ActiveLabel()) return label;
  TMDIChild* child = GetActiveMDIChild();
  TApplication* app = TApplication::Current();
  const TWindow* window = child != nullptr ? child->GetClientWindow() : nullptr;
  if (window == nullptr || app == nullptr || app->GetDocManager() == nullptr) return nullptr;
  for (const auto& doc : app->GetDocManager()->GetDocuments())
    if (auto* stock = dynamic_cast<TStockDocument*>(doc.get()))
      if (TLabel* label = stock->GetLabel(); label != nullptr && label->Window == window) return label;
  return nullptr;
}

void kadroClient::RefreshStockFlags() {
  TApplication* app = TApplication::Current();
  if (app == nullptr || app->GetDocManager() == nullptr) return;
  for (const auto& doc : app->GetDocManager()->GetDocuments()) {
    auto* d = dynamic_cast<kadroDocument*>(doc.get());
    TLabel* label = d != nullptr ? d->GetLabel() : nullptr;
    if (label == nullptr || label->Window == nullptr) continue;
    // A label of no stock has nothing to ask the server: asking would report an unknown stock
    // once for every such label.
    if (label->GetSettings().StockName.empty()) {
      label->GetSettings().StockWarning = false;
      continue;
    }
    label->RefreshStockFlags();
  }
}

void kadroClient::ShowStatusText(const std::string& text) const {
  TApplication* app = TApplication::Current();
  auto* frame = app ? dynamic_cast<TKadroFrame*>(app->GetMainWindow()) : nullptr;
  if (frame != nullptr && frame->StatusBar != nullptr) frame->StatusBar->SetText(text);
}

void kadroClient::CmPrint() {
  // A printer-list refresh that a settings change asked for runs before the print.
  if (PrinterRefreshPending) {
    PrinterRefreshPending = false;
    VerifyPrinters(nullptr, false);
  }
  PrintLabel(1);
}

void kadroClient::CmPrintSimulate() {
  if (PrinterRefreshPending) {
    PrinterRefreshPending = false;
    VerifyPrinters(nullptr, false);
  }
  PrintLabel(2);
}

void kadroClient::CePrint(TCommandEnabler& ce) {
  TLabel* label = ActiveLabel();
  ce.Enable(label != nullptr && TPrintRunner::PrintRuns == 0 && !label->GetPrinter().SetupError());
}

void kadroClient::CePrinterSetup(TCommandEnabler& ce) {
  TLabel* label = PrinterLabel();
  ce.Enable(label != nullptr && TPrintRunner::PrintRuns == 0 && !label->GetPrinter().SetupError() &&
            !label->GetSettings().UseDefaultPrinter);
}

void kadroClient::CePrinterProperties(TCommandEnabler& ce) {
  TLabel* label = ActiveLabel();
  // The printer's settings are the label's page set-up: an edit-locked label shows it unchanged.
  ce.Enable(label != nullptr && TPrintRunner::PrintRuns == 0 && !label->GetPrinter().SetupError() &&
            !label->GetSettings().Locked);
}

namespace {

// What the label's view does when its printer changed: the label binds to it anew.
void PrinterChanged(TLabel& label) { label.Binding.ChangePrinter(true, false, false); }

// The zoom and paper of a label before a printer command; the zoom comes back when the paper
// stayed the same.
struct TZoomKeeper {
  explicit TZoomKeeper(TLabel& l)
      : label(l), zoom(l.Zoom), centre(l.ViewCentre), paperX(l.GetSettings().PaperSizeX),
        paperY(l.GetSettings().PaperSizeY) {}
  void Restore() {
    if (label.GetSettings().PaperSizeX != paperX || label.GetSettings().PaperSizeY != paperY) return;
    label.ViewCentre = centre;
    label.SetZoom(zoom);
  }
  TLabel& label;
  int zoom;
  POINT centre;
  long paperX, paperY;
};

}  // namespace

void kadroClient::CmPrinterSetup() {
  TLabel* found = PrinterLabel();
  if (found == nullptr) return;
  TLabel& label = *found;
  TKadroPrinter& printer = label.GetPrinter();
  TZoomKeeper zoom(label);
  if (label.GetSettings().UseDefaultPrinter) return;
  label.PrintDC.reset();
  if (printer.GetDevice().empty()) return;
  const std::optional<DEVMODE> old = CopyPrinterDevMode(printer);
  const int16_t oldOrientation = printer.GetDevMode().dmOrientation();
  const int16_t oldPaper = printer.GetDevMode().dmPaperSize();
  const std::string oldDevice = printer.GetDevice();
  // Until a printer of the list is chosen; a cancelled dialog keeps the printer it had.
  for (;;) {
    if (printer.ExecPrintSetupDialog(this) != IDOK) return;
    std::string listed;
    if (FindPrinterByNameOrPort(printer.GetDevice(), listed)) break;
    kadro::platform::MessageBox(GetHandle(), LoadResString(Msg::ChosenPrinterNotInstalled), LoadResString(Msg::PrinterSetup), MB_OK);
  }
  // Another printer is a change of the label, kept when it is saved and asked about on close.
  if (printer.GetDevice() != oldDevice)
    if (TDocument* doc = label.GetDocument()) doc->SetDirty(true);
  const int16_t orientation = printer.GetDevMode().dmOrientation();
  if (orientation != oldOrientation) label.Binding.OrientationChanged = true;
  label.Orientation = orientation;
  // Leaving a paper of the label's own size the label keeps the printer's offset; coming to
  // one on sheets, the page fits the label. (The maker's custom layout does not exist here.)
  DEVMODE& dm = printer.GetDevMode();
  const bool wasCustom = oldPaper == DMPAPER_USER, isCustom = dm.dmPaperSize() == DMPAPER_USER;
  if (wasCustom && !isCustom) label.Binding.AdoptPrintingOffset = true;
  if (label.GetSettings().UsePrinterPaper && isCustom && !wasCustom) label.Binding.FitPageToLabel = true;
  // A paper the driver names takes the driver's size.
  for (const auto& paper : kadro::platform::PaperList(printer.GetInfo()))
    if (paper.Id == dm.dmPaperSize() && paper.Id < 256) {
      dm.SetPaperWidth(paper.Width);
      dm.SetPaperLength(paper.Length);
    }
  // The settings of the printer before that the new one can take.
  if (old) printer.ApplyDevMode(*old, DeskTop.DevModeDriverVersionCompatibiltyMerge);
  label.Binding.QueryDriverSettings(printer);
  label.SetZoomInitialised(false);
  PrinterChanged(label);
  zoom.Restore();
  if (label.Window != nullptr) label.Window->Invalidate();
  ShowLabelState(label);
}

void kadroClient::ShowLabelState(TLabel& label) {
  // The label window's status texts and modified mark follow at once.
  kadroChild* child = ActiveLabelChild();
  if (child == nullptr || child->Label != &label) return;
  child->ShowPrinterText(label.ShowPrinterName());
  child->ShowPageText(label.ShowPageStatus());
  const auto* doc = dynamic_cast<const kadroDocument*>(label.GetDocument());
  kadroChild::ShowModifiedMark(child, doc != nullptr && doc->IsDirty());
}

void kadroClient::CmPrinterProperties() {
  TLabel* found = ActiveLabel();
  if (found == nullptr || found->GetSettings().Locked) return;
  TLabel& label = *found;
  TKadroPrinter& printer = label.GetPrinter();
  TZoomKeeper zoom(label);
  label.PrintDC.reset();
  if (printer.GetDevice().empty()) return;
  std::optional<DEVMODE> copy = CopyPrinterDevMode(printer);
  if (!copy) return;
  const int16_t oldOrientation = copy->dmOrientation();
  if (GetPrinterDevModeCopy(this, *copy, printer.GetDevice())) {
    printer.SetDevMode(*copy);
    label.Orientation = copy->dmOrientation();
    if (label.Orientation != oldOrientation) label.Binding.OrientationChanged = true;
    label.Binding.QueryDriverSettings(printer);
  }
  // The document counts as changed whatever the dialog answered.
  if (auto* doc = dynamic_cast<kadroDocument*>(label.GetDocument())) doc->SetDirty(true);
  label.SetZoomInitialised(false);
  PrinterChanged(label);
  zoom.Restore();
  if (label.Window != nullptr) label.Window->Invalidate();
  ShowLabelState(label);
}

void kadroClient::PrintLabel(int startMode) {
  TLabel* found = ActiveLabel();
  if (found == nullptr) return;
  TLabel& label = *found;
  TLabelSettings& settings = label.GetSettings();
  const int zoom = label.Zoom;
  const POINT centre = label.ViewCentre;
  const long paperX = settings.PaperSizeX, paperY = settings.PaperSizeY;
  const auto samePaper = [&] { return settings.PaperSizeX == paperX && settings.PaperSizeY == paperY; };
  const auto restoreZoom = [&] {
    if (!samePaper()) return;
    label.ViewCentre = centre;
    label.SetZoom(zoom);
  };
  if (settings.IsAcrossReversed()) settings.RestoreLabelOffset();
  TPrintOptions options;
  InitPrintOptions(options);
  // The dialog offers the user's last choices while the label still offers what it did then.
  if (label.LastPrintOptions && label.LastDefaultOptions) {
    const std::string last = PrintOptionsToText(*label.LastPrintOptions);
    label.FindQuantityVar(options);
    if (label.MatchesLastDefaultOptions(options, *label.LastDefaultOptions)) {
      ReadQuickPrintReply(options, last);
    } else {
      TakeChoices(*label.LastDefaultOptions, options);
      label.LastDatabaseFunctionCount = label.CountDatabaseFunctions();
    }
  }
  bool defaultsTaken = label.LastPrintOptions && label.LastDefaultOptions;
  options.bUsesRFID = label.RfidUseTag || label.GetRFIDTag().HasEnabledData();
  if (label.LastPrintOptions) label.LastPrintOptions->bUsesRFID = options.bUsesRFID;
  // Variables fed from outside return to their own kind for the dialog.
  for (TVar* v : *label.GetVars())
    if (v->InputType == 6) {
      v->InputType = v->SavedKind;
      v->Lifetime = v->SavedLifetime;
    }
  ComputeEvaluationLevels(&label);
  // The variables the dialog asks for.
  TVars prompts(&label, false);
  label.CollectingPrompts = true;
  for (TVar* v : *label.GetVars()) {
    if (v->InputType == 5 || v->InputType == 7 || v->InputType == 8) continue;
    if (v->InputType != VarPrompted || !v->IsUsed(false)) continue;
    const auto* p = dynamic_cast<const TPromptVar*>(v);
    if (p != nullptr && p->DefaultType == 2) continue;
    prompts.Append(v);
  }
  label.CollectingPrompts = false;
  options.RunFlags |= 1;
  int result = 1;
  bool ended = false;
  // The dialog loop.
  while (result > 0 && !ended) {
    ExtKadroError().Clear();
    for (TVar* v : *label.GetVars()) v->ClearValueList();
    TMDIChild* child = GetActiveMDIChild();
    if (!defaultsTaken) {
      options.UseCurrProdInfo = true;
      label.FindQuantityVar(options);
      if (!label.LastDefaultOptions) label.LastDefaultOptions = std::make_unique<TPrintOptions>();
      TakeChoices(*label.LastDefaultOptions, options);
      label.LastDatabaseFunctionCount = label.CountDatabaseFunctions();
      defaultsTaken = true;
    } else if (label.LastPrintOptions && options.UseCurrProdInfo) {
      TakeChoices(options, *label.LastPrintOptions);
    }
    std::string text = BuildQuickPrintSettings(options);
    result = label.QuickPrintDialog(prompts, startMode, &text, false);
    if (child != nullptr && GetActiveMDIChild() != child) ActivateChild(child);
    if (result <= 0) break;
    restoreZoom();
    ReadQuickPrintReply(options, text);
    // What the user chose becomes the label's own.
    if (options.ProdKind == 0) {
      settings.PrintPages = options.PagesSet;
      const int perSheet = std::max(1, settings.WebX) * std::max(1, settings.WebY);
      settings.DefaultQuantity = options.PagesSet ? options.Quantity / perSheet : options.Quantity;
    }
    settings.QuantityOption = options.nCopies;
    const bool knownType = options.CurrentPrintType == 0 || options.CurrentPrintType == 1;
    if (knownType) label.CurrentStoreMode = options.CurrentPrintType;
    label.SetCurrentStoreLocation(options.CurrentPrintSlot.c_str());
    label.SetCurrentStoreLocationId(label.Binding.FindStoreLocation(options.CurrentPrintSlot));
    if (options.bSavePrintMode) {
      if (knownType) label.SetStoreMode(static_cast<unsigned>(options.CurrentPrintType));
      label.SetStoreLocation(options.CurrentPrintSlot.c_str());
      label.SetStoreLocationId(label.Binding.FindStoreLocation(options.CurrentPrintSlot));
      if (auto* doc = dynamic_cast<kadroDocument*>(label.GetDocument())) doc->SetDirty(true);
    }
    options.UseCurrProdInfo = true;
    if (!label.LastPrintOptions) label.LastPrintOptions = std::make_unique<TPrintOptions>();
    TakeChoices(*label.LastPrintOptions, options);
    if (result == kCodeKeep) break;
    if (result == kCodeSimulate) {
      label.Simulating = true;
      startMode = 2;
    } else if (result == kCodePrint) {
      AppendBeginPrintLine();
      startMode = 1;
    } else if (result == kCodeStore) {
      startMode = 3;
    }
    CheckLabelForPrinter(label.GetVisor(), false, false);
    label.RunningLabelCount = 0;
    bool fromSimulation = false;
    const TRunFields backup(options);
    // Storing the label in the printer: a label the printer cannot keep ends the command;
    // otherwise it goes into the printer's store and the dialog opens again.
    if (result == kCodeStore) {
      if (!label.UsesNoAdvancedFeatures()) {
        label.ReportUnsupportedFeatures();
        return;
      }
      label.SetStoreRecallMode(1);
      for (TVar* v : *label.GetVars())
        if (v->MustPromptAtPrint(&label) && v->IsPrinterKept(&label)) {
          ReportError(this, kPromptHeldByPrinter);
          break;
        }
      CmExportToPrinter();
      label.SetStoreRecallMode(0);
      continue;
    }
    // The simulation, repeated while its dialog asks to simulate once more.
    if (result == kCodeSimulate) {
      do {
        backup.Restore(options, false);
        if (options.SimulationState == 3) {
          result = kCodePrint;
          fromSimulation = true;
          break;
        }
        options.SimulationState = 0;
        try {
          TPrintRunner::Program().Simulate(label, options, RunSimulate, false, &RunHost());
        } catch (const TXOwl&) {
          // Leaving the simulation early is the user's choice, not a failure.
        }
      } while (options.SimulationState == 3);
      if (options.SimulationState == 3 && result == kCodeSimulate) {
        result = kCodePrint;
        fromSimulation = true;
      }
      if (result == kCodeSimulate && options.SimulationState == 2) continue;
    }
    if (result == kCodePrint) {
      bool recall = false;
      if (label.GetPrinterVarMode() == 1) {
        if (!label.UsesNoAdvancedFeatures()) {
          label.ReportUnsupportedFeatures();
          return;
        }
        recall = true;
      }
      if (recall) label.SetStoreRecallMode(2);
      // Every label set goes into the one job: a print file (asked once) holds them all.
      try {
        options.CurrentLabelSet = 1;
        backup.Restore(options, !fromSimulation);
        options.LabelSetPosition = options.NumberOfLabelSets <= 1 ? 0 : 1;
        const auto nextSet = [&] {
          if (options.CurrentLabelSet >= options.NumberOfLabelSets) return false;
          ++options.CurrentLabelSet;
          backup.Restore(options, !fromSimulation);
          options.LabelSetPosition = 2;
          return true;
        };
        TPrintRunner::Program().RunPrintJob(label, options, RunFromDialog, nullptr, &RunHost(), nextSet);
      } catch (const TXOwl&) {
        // A run that failed ends the label sets; the command goes on as after a run.
      }
      label.SetStoreRecallMode(0);
      options.LabelSetPosition = 0;
      if (fromSimulation) options.SimulationState = backup.SimulationState;
    }
    options.PrintedCount = 0;
    options.LastLabelPage = -1;
    options.PageStartCount = 0;
    if (result == kCodePrint) {
      TApplication* app = TApplication::Current();
      CheckStock(label, app ? app->GetMainWindow() : nullptr);
    }
    label.UpdateObjects();
    if (label.Window != nullptr) {
      label.Window->Invalidate();
      label.Window->UpdateWindow();
    }
    // The dialog opens again for the next print, unless it closes after printing or nobody is
    // there to close it (it answered from its request, and would answer the same again).
    if ((DeskTop.QuickPrintBits & 2) || NobodyWatches()) ended = true;
  }
  // The end of the command.
  for (TVar* v : *label.GetVars())
    if (v->InputType == VarGivenLocal) v->InputType = v->LocalKind;
  prompts.Flush();
  if (settings.IsAcrossReversed()) {
    settings.SaveLabelOffset();
    settings.MirrorLabelOffsetX();
  }
  restoreZoom();
  label.PropagationMode = 0;
  label.PropagateVariable(nullptr, true, true);
  // Every label window and its rulers show the values the label keeps after the runs.
  InvalidateChildren(false);
  label.Simulating = false;
  if (!AutomationStart && label.Window != nullptr) label.Window->SetFocus();
}
