// The print runs of the MDI client: a real print of a label's production through its printer,
// and the simulation of the same production without a printer.
#include "designwin/kadroClient.h"

#include "designwin/TPrintFileDialog.h"
#include "designwin/TSimulateDialog.h"
#include "designwin/kadroView.h"

#include "label/TLabel.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TXOwl.h"
#include "printer/TKadroPrinter.h"
#include "printrun/APXPrintOut.h"
#include "printrun/TPrintOptions.h"
#include "printrun/TProduction.h"
#include "services/ErrorReport.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "variables/TVar.h"

#include <algorithm>
#include <memory>
#include <vector>

int kadroClient::PrintRuns = 0;
std::string kadroClient::PrintJobName;
std::string kadroClient::LastPrintFileFolder;

namespace {

constexpr unsigned kRunAborted = 6515;
constexpr unsigned kPrintFailed = 32742;
constexpr int kFewerLabels = 6533;

// When a run of a fixed quantity printed fewer labels than it asked for: "Printed=<n>\r\nAsked=
// <m>", the details of the report that says so; empty when it printed them all or its quantity
// was open (unlimited, from a variable, by pages).
std::string MissingLabelsText(const TPrintOptions& options) {
  if (options.ProdKind != 0 || options.QuantityUnlimited || options.PagesSet || options.Quantity <= 0) return {};
  if (options.PrintedCount >= options.Quantity) return {};
  return "Printed=" + std::to_string(std::max(0, options.PrintedCount)) + "\r\nAsked=" + std::to_string(options.Quantity);
}

std::string DocumentPath(const TLabel* label) {
  const TDocument* doc = label->GetDocument();
  return doc != nullptr ? doc->GetDocPath() : std::string();
}

// The print file of a run that asks for one, chosen in the print-file dialog: the label's name
// with the extension of what the printer writes (the label driver's byte stream, or a plain
// printer's PDF), in the last print-file folder. Empty when the user cancelled.
std::string ChosenPrintFile(TWindow* parent, TLabel* label, const std::string& lastFolder) {
  const std::string path = DocumentPath(label);
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  const char* ext = label->GetVisor().HasDriverData() ? "prn" : "pdf";
  if (!name.empty()) name += std::string(".") + ext;
  std::string folder = lastFolder;
  if (folder.empty() && slash != std::string::npos) folder = path.substr(0, slash);
  TPrintFileDialog dialog(parent, folder, name, ext);
  return dialog.Execute() == IDOK ? dialog.GetPath() : std::string();
}

// The view's tool for the time of a run, the one it had kept to go back to.
void UseViewTool(kadroView* view, int tool) {
  if (view == nullptr) return;
  view->PreviousTool = view->Tool;
  view->Tool = tool;
}
void RestoreViewTool(kadroView* view) {
  if (view != nullptr) view->Tool = view->PreviousTool;
}
// After a run the view selects again: with the label's selection still there, as selected.
int ToolAfterRun(TLabel* label) { return label->GetSelectionRect(false).IsEmpty() ? ToolSelect : ToolSelected; }

}  // namespace

void kadroClient::RunPrintJob(kadroView* view, TLabel* label, TPrintOptions* options, int runMode, const char* outputFile,
                              int) {
  TKadroPrinter& printer = label->GetPrinter();
  const std::string keptDriver = printer.GetDriver(), keptDevice = printer.GetDevice(), keptPort = printer.GetPort();
  std::optional<DEVMODE> jobDevMode = CopyPrinterDevMode(printer);
  // 3. The print file.
  std::string printFile;
  if (options->PrintToFile && (options->RunFlags & 1)) {
    printFile = ChosenPrintFile(this, label, LastPrintFileFolder);
    if (printFile.empty()) return;
    LastPrintFileFolder = printFile.substr(0, printFile.find_last_of('/'));
  }
  // 4. The job's name.
  std::string jobName;
  if (!PrintJobName.empty()) {
    jobName = std::exchange(PrintJobName, std::string());
  } else {
    std::string path = DocumentPath(label);
    const size_t slash = path.find_last_of('/');
    jobName = path.empty() ? label->GetSettings().Title : path.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  // 5. The print-out.
  auto printout = std::make_unique<APXPrintOut>(&printer, jobName, label->Window, label, runMode, options);
  printout->SetBanding(label->GetVisor().HasDriverData());
  printout->SetJobRecord(jobDevMode ? &*jobDevMode : nullptr);
  printout->ShowProgress = [this](const std::string& text) { ShowStatusText(text); };
  ++PrintRuns;
  // 6. Long jobs split for a plain printer's queue, when the preferences ask for it.
  printer.SetSplitJob(DeskTop.SplitJob && !label->GetVisor().HasDriverData() ? DeskTop.SplitCount : 0);
  // 7. Where the job goes.
  if (options->PrintToFile) printer.SetOutputFile(printFile.empty() ? nullptr : printFile.c_str());
  else printer.SetOutputFile(outputFile);
  // 8. The job.
  bool ok = false;
  try {
    if (printer.BeginSession(*printout, label->Window, !SilentSwitch)) {
      ok = printer.PrintPageBands();
      ok = printer.EndSession() && ok;
    }
  } catch (const TXOwl&) {
    if (printer.IsPrinting()) printer.EndSession();
    ok = false;
  }
  // 9-12.
  if (options->PrintToFile) printer.SetOutputFile(nullptr);
  --PrintRuns;
  (void)keptDriver, (void)keptDevice, (void)keptPort;
  label->GetSettings().CurrentSide = printout->Label->GetSettings().CurrentSide;
  if (label->GetSettings().VariableSizing) label->UpdateObjects();
  // 14. The label's window becomes the active one again; 15. its view selects again.
  if (TWindow* child = label->Window ? label->Window->GetParent() : nullptr; child != nullptr && child->GetParent() == this)
    SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
  UseViewTool(view, ToolAfterRun(label));
  const bool aborted = printer.IsAborted();
  printout.reset();
  // 17.
  if (runMode == 1 || runMode == 7) {
    if (aborted) throw TXOwl(kRunAborted);
    if (!ok) throw TXOwl(kPrintFailed);
  }
  // A run that ended early without a word (a lookup that found no record, a value that could
  // not be made) printed fewer labels than asked: that is never a print that happened.
  if (ok && !aborted && (runMode == 0 || runMode == 1)) {
    if (const std::string missing = MissingLabelsText(*options); !missing.empty()) {
      ReportError(label->Window, kFewerLabels, nullptr, missing.c_str());
      // Reported once: the caller only learns that the run failed.
      if (runMode == 1) throw TXOwl(missing);
    }
  }
  // 18.
  for (TVar* v : *label->GetVars()) v->PrintJobMark = false;
}

namespace {

// One page step shown in the simulation dialog, to go back to.
struct TSimulationStep {
  int Last, PreviousShown, Side, Pass, ValueIndex, Positions, SeparatorCounted, AddedLabels;
};

int NextPage(TProduction& production, bool start) {
  try {
    return production.NextLabel(start, nullptr);
  } catch (const TXOwl&) {
    return NextLabelValueError;
  }
}

}  // namespace

void kadroClient::SimulatePrint(kadroView* view, TLabel* label, TPrintOptions* options, int runMode, bool quiet) {
  TKadroPrinter& printer = label->GetPrinter();
  TLabelSettings& settings = label->GetSettings();
  TWindow* window = label->Window;
  const auto repaint = [&] {
    if (quiet || window == nullptr) return;
    window->Invalidate();
    window->UpdateWindow();
  };
  // 1. The production, attached to the label so that its window draws the simulated sheet.
  TPrintParamRecord param;
  TProduction production(window, &printer, label, runMode, options, &param);
  const int side = settings.CurrentSide;
  TProduction* const attached = label->Production;
  label->Production = &production;
  if (view != nullptr) view->SetProduction(&production);
  printer.ClearErrorCode();
  production.BeginRun();
  // 2. A run that cannot begin ends the simulation without a word.
  if (printer.GetErrorCode() < 0) {
    if (view != nullptr) view->SetProduction(nullptr);
    label->Production = attached;
    printer.ClearErrorCode();
    label->PropagationMode = 0;
    label->PropagateVariable(nullptr, true, true);
    repaint();
    return;
  }
  // 3.
  bool stop = false;
  int r = NextPage(production, true);
  if (r < 0) {
    CancelPrintRun(&printer);
    stop = true;
  } else if (r > 0) {
    options->ProdKind = 0;
    options->Quantity = r;
    production.AddedLabels = r;
  }
  // 4.
  int total = 0, shown = 0, previousShown = 0, previousLast = -1;
  bool autoAdvance = false;
  POINT corner{0, 0};
  if (window != nullptr) {
    const RECT w = window->GetWindowRect();
    corner = POINT{w.right, w.bottom};
  }
  std::vector<TSimulationStep> history;
  const bool separators = label->Batch.Leading || label->Batch.Trailing;
  const int sides = settings.TwoSided ? 2 : 1;
  // 5. Page by page.
  while (!stop && printer.GetErrorCode() >= 0) {
    // 5.1.
    int positions = production.LabelsPerPage;
    total += positions - options->SkipLabels;
    if (options->ProdKind == 0 && total > options->Quantity && total > production.AddedLabels) {
      positions -= total - production.AddedLabels;
      total = production.AddedLabels;
    }
    // 5.2. The view draws the sheet with this page's positions.
    label->SimulationCount = positions;
    if (view != nullptr) view->SimulationCount = positions;
    UseViewTool(view, ToolSimulation);
    label->SimulationPass = 1;
    // 5.3. A separator prints with a side of its own: the page shows one side.
    const bool twoSided = settings.TwoSided;
    if (separators) settings.TwoSided = false;
    const int pageSides = separators ? 1 : sides;
    if (settings.IsAcrossReversed()) settings.RestoreLabelOffset();
    // 5.4.
    for (int s = 1; s <= pageSides && !stop; ++s) {
      settings.CurrentSide = s;
      if (settings.IsAcrossReversed()) {
        settings.RestoreLabelOffset();
        settings.SaveLabelOffset();
        settings.MirrorLabelOffsetX();
      }
      if (quiet) {
        for (int i = 0; i < positions; ++i)
          if (const int id = production.PrepareLabel(i)) {
            ReportError(this, id);
            break;
          }
      } else {
        repaint();
      }
      if (label->SimulationPass == 3) {
        // The view could not draw the sheet.
        RestoreViewTool(view);
        stop = true;
        break;
      }
      // 5.4.4.
      for (int i = 0; i < positions; ++i)
        if (production.GetPositionState(i) == 1) ++shown;
      int last = shown + (positions == 1 && production.GetPositionState(0) == 2 ? 1 : 0);
      if (s == 2 && !separators) {
        // The back side shows the labels of the front.
        last = previousLast;
        shown = previousShown;
      }
      // 5.4.5. One pass: no colour pass of its own is mirrored here.
      if (quiet) {
        if (options->ProdKind == 0) {
          if (SimulationPageIsLast(*label) &&
              ((last == options->Quantity && production.SeparatorCounted >= production.AddedLabels) ||
               production.SeparatorCounted == production.AddedLabels))
            stop = true;
        } else if (production.DataEnded && options->ProdKind == 2) {
          stop = true;
        }
      } else {
        history.push_back({last, previousShown, s, 0, production.ValueIndex, positions, production.SeparatorCounted,
                           production.AddedLabels});
        production.SaveVariableValues();
        production.SaveStates();
        int back = 0;
        for (;;) {
          const TSimulationStep& step = history[history.size() - 1 - static_cast<size_t>(back)];
          TSimulateDialog dialog(window, label, step.Last, step.PreviousShown, step.Positions, options, &production,
                                 autoAdvance, corner, runMode);
          const int code = dialog.Execute();
          if (code == TSimulateDialog::IdPrevious) {
            ++back;
            if (static_cast<size_t>(back) >= history.size()) back = static_cast<int>(history.size()) - 1;
          } else if (code == TSimulateDialog::IdNext) {
            if (back == 0) break;
            --back;
          } else {
            stop = true;
            break;
          }
          // An earlier sheet again, with the values it had.
          const size_t entry = history.size() - 1 - static_cast<size_t>(back);
          const TSimulationStep& again = history[entry];
          settings.CurrentSide = again.Side;
          production.SeparatorCounted = again.SeparatorCounted;
          production.AddedLabels = again.AddedLabels;
          label->SimulationCount = again.Positions;
          if (view != nullptr) view->SimulationCount = again.Positions;
          production.RestoreVariableValues(static_cast<int>(entry));
          production.RestoreStates(static_cast<int>(entry));
          repaint();
          if (label->SimulationPass == 3) {
            stop = true;
            break;
          }
        }
      }
      previousShown = shown;
      previousLast = last;
    }
    // 5.5.
    if (settings.IsAcrossReversed()) settings.RestoreLabelOffset();
    settings.TwoSided = twoSided;
    if (stop) break;
    // 5.6. The natural end.
    RestoreViewTool(view);
    label->SimulationPass = 0;
    if (options->ProdKind == 0 && total >= options->Quantity && total >= production.AddedLabels &&
        production.Produced >= options->Quantity)
      break;
    // 5.7.
    if (view != nullptr) view->SimulationByte = true;
    r = NextPage(production, false);
    if (r < 0) {
      stop = true;
      break;
    }
    if (r > 0) {
      options->ProdKind = 0;
      options->Quantity = total + r;
      production.AddedLabels = options->Quantity;
    }
  }
  // 6.
  production.ClearVariableValues();
  production.ClearStates();
  production.EndRun();
  settings.CurrentSide = side;
  if (settings.IsAcrossReversed()) settings.RestoreLabelOffset();
  if (!quiet && settings.VariableSizing) label->UpdateObjects();
  // 7.
  if (view != nullptr) view->SetProduction(nullptr);
  label->Production = attached;
  label->SimulationPass = 0;
  UseViewTool(view, ToolAfterRun(label));
  printer.ClearErrorCode();
  repaint();
  label->ShowPageStatus();
  // 8. Leaving the dialog before the end is a cancelled run to the caller.
  if (!quiet && stop && r != NextLabelNothingPlanned) throw TXOwl(kRunAborted);
}
