// The runs of the print runner: a real print of a label's production through its printer, the
// simulation of the same production without a printer, and the program's one runner.
#include "printrun/TPrintRunner.h"

#include "label/SimulationPass.h"
#include "label/TLabel.h"
#include "labelfile/DocumentHooks.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TXOwl.h"
#include "printer/TKadroPrinter.h"
#include "printrun/APXPrintOut.h"
#include "printrun/TProduction.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "variables/TVar.h"

#include <algorithm>
#include <memory>
#include <string>
#include <optional>
#include <vector>

int TPrintRunner::PrintRuns = 0;
std::string TPrintRunner::PrintJobName;

namespace {

IPrintRunHost* InstalledHost = nullptr;

constexpr int kFewerLabels = 6533;
constexpr const char* kRunStoppedText = "The print run stopped over the error reported.";
constexpr int kSideNotPrinted = 6534;
constexpr int kPictureFileMissing = 15030;

// When a run of a fixed quantity printed fewer labels than it asked for: "Printed=<n>\r\nAsked=
// <m>", the details of the report that says so; empty when it printed them all or its quantity
// was open (unlimited, from a variable, by pages).
std::string MissingLabelsText(const TPrintOptions& options) {
  if (options.ProdKind != 0 || options.QuantityUnlimited || options.PagesSet || options.Quantity <= 0) return {};
  if (options.PrintedCount >= options.Quantity) return {};
  return "Printed=" + std::to_string(std::max(0, options.PrintedCount)) + "\r\nAsked=" + std::to_string(options.Quantity);
}

// The document manager holds its commands back while runs are under way.
[[maybe_unused]] const bool RunsShownToDocuments = [] {
  PrintRunsUnderWay = [] { return TPrintRunner::PrintRuns != 0; };
  return true;
}();

std::string DocumentPath(const TLabel& label) {
  const TDocument* doc = label.GetDocument();
  return doc != nullptr ? doc->GetDocPath() : std::string();
}

// The print file of a run that asks for one: the label's name with the extension of what the
// printer writes (the label driver's byte stream, or a plain printer's PDF), beside the label.
std::string AskedPrintFile(IPrintRunHost& host, TLabel& label) {
  const std::string path = DocumentPath(label);
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  const char* ext = label.GetVisor().HasDriverData() ? "prn" : "pdf";
  if (!name.empty()) name += std::string(".") + ext;
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  return host.AskPrintFile(label, folder, name, ext);
}

// The job's name: the one a program set for the next job (used once), else the label file's
// name, else the label's title.
std::string NextJobName(const TLabel& label) {
  if (!TPrintRunner::PrintJobName.empty()) return std::exchange(TPrintRunner::PrintJobName, std::string());
  const std::string path = DocumentPath(label);
  if (path.empty()) return label.Settings.Title;
  const size_t slash = path.find_last_of('/');
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// One sheet step of a shown simulation, to go back to.
struct TSimulationStepRecord {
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

bool SimulationPageIsLast(const TLabel& label) {
  const int sides = std::max(1, label.Settings.PlaneCount);
  const bool separators = label.Batch.Leading || label.Batch.Trailing;
  return !(label.Settings.CurrentPlane < sides && !separators);
}

// ---------------------------------------------------------------------------------------------
// The program's runner

TPrintRunner& TPrintRunner::Program() {
  static TPrintRunner runner;
  return runner;
}

void TPrintRunner::InstallHost(IPrintRunHost* host) { InstalledHost = host; }

void TPrintRunner::UninstallHost(IPrintRunHost* host) {
  if (InstalledHost == host) InstalledHost = nullptr;
}

IPrintRunHost& TPrintRunner::DefaultHost() {
  static IPrintRunHost unwatched;
  return InstalledHost != nullptr ? *InstalledHost : unwatched;
}

IPrintRunHost& TPrintRunner::HostOr(IPrintRunHost* host) const { return host != nullptr ? *host : DefaultHost(); }

// ---------------------------------------------------------------------------------------------
// The sides a run prints
//
// A run that would lose objects does not begin; the report names them after the details given
// ("Objects=Logo (...), #12 (...)"). Answers whether nothing is lost.
static bool ReportObjectsLost(TLabel& label, int messageId, const std::string& details,
                              const std::vector<std::string>& lost) {
  if (lost.empty()) return true;
  std::string names;
  for (const std::string& name : lost) names += (names.empty() ? "" : ", ") + name;
  ReportError(label.Window, messageId, nullptr, (details + "Objects=" + names).c_str());
  return false;
}

std::vector<std::string> TPrintRunner::ObjectsOnUnprintedSides(const TLabel& label) {
  const TLabelSettings& s = label.Settings;
  const bool separators = label.Batch.Leading || label.Batch.Trailing;
  const int sides = separators ? 1 : std::max(1, s.PlaneCount);
  auto printed = [&](int side) {
    return side <= sides || (side == 2 && s.Plane2) || (side == 3 && s.Plane3);
  };
  std::vector<std::string> lost;
  for (const TObject* o : label.Objects)
    if (!printed(o->PageNumber))
      lost.push_back((o->Name.empty() ? "#" + std::to_string(o->ID) : o->Name) + " (side " +
                     std::to_string(o->PageNumber) + ")");
  return lost;
}

bool TPrintRunner::EverySidePrints(TLabel& label) {
  return ReportObjectsLost(label, kSideNotPrinted, "Printer=" + label.GetPrinter().GetDevice() + "\r\n",
                           ObjectsOnUnprintedSides(label));
}

std::vector<std::string> TPrintRunner::PicturesNotThere(const TLabel& label) {
  std::vector<std::string> lost;
  for (const TObject* o : label.Objects) {
    const auto* picture = dynamic_cast<const TGraphics*>(o);
    if (picture == nullptr || !picture->Missing || o->Status == StatusHidden) continue;
    const std::string& file = picture->OriginalFileName.empty() ? picture->FileName : picture->OriginalFileName;
    lost.push_back((o->Name.empty() ? "#" + std::to_string(o->ID) : o->Name) + " (" + file + ")");
  }
  return lost;
}

bool TPrintRunner::EveryPictureIsThere(TLabel& label) {
  return ReportObjectsLost(label, kPictureFileMissing, "", PicturesNotThere(label));
}

// ---------------------------------------------------------------------------------------------
// A print job

bool TPrintRunner::RunPrintJob(TLabel& label, TPrintOptions& options, int runMode, const char* outputFile,
                               IPrintRunHost* hostOrNull, std::function<bool()> nextLabelSet, bool appendToFile) {
  IPrintRunHost& host = HostOr(hostOrNull);
  // Nothing prints when a side of the label would be left out.
  // Reported once: a program's caller only learns that the run failed.
  if (!EverySidePrints(label)) {
    if (runMode == RunPrint || runMode == RunComputeQuietly) throw TXOwl("A side of the label does not print.");
    return false;
  }
  // Nor when a picture's file is gone: the labels would come out without it.
  if (!EveryPictureIsThere(label)) {
    if (runMode == RunPrint || runMode == RunComputeQuietly) throw TXOwl("A picture file of the label does not exist.");
    return false;
  }
  TKadroPrinter& printer = label.GetPrinter();
  std::optional<DEVMODE> jobDevMode = CopyPrinterDevMode(printer);
  std::string printFile;
  if (options.PrintToFile && (options.RunFlags & 1)) {
    printFile = AskedPrintFile(host, label);
    if (printFile.empty()) return false;
  }
  // The print walks the label's sides and leaves its colours; the design view shows what it showed.
  const int keptSide = label.GetSettings().CurrentPlane, keptColour = label.GetSettings().CurrentSide;
  auto printout = std::make_unique<APXPrintOut>(&printer, NextJobName(label), label.Window, &label, runMode, &options);
  printout->SetBanding(label.GetVisor().HasDriverData());
  printout->SetJobRecord(jobDevMode ? &*jobDevMode : nullptr);
  printout->ShowProgress = [&host](const std::string& text) { host.ShowProgress(text); };
  printout->NextLabelSet = std::move(nextLabelSet);
  ++PrintRuns;
  // A plain printer's queue takes long jobs in parts when the preferences ask for it.
  printer.SetSplitJob(DeskTop.SplitJob && !label.GetVisor().HasDriverData() ? DeskTop.SplitCount : 0);
  // The file the user was just asked for; else the caller's file. "Print to file" is the dialog's
  // remembered choice: with nobody asked it must not take away a file a job or a caller named.
  printer.SetOutputFile(!printFile.empty() ? printFile.c_str() : outputFile, printFile.empty() && appendToFile);
  bool ok = false;
  try {
    if (printer.BeginSession(*printout, label.Window, !SilentSwitch)) {
      ok = printer.PrintPageBands();
      ok = printer.EndSession() && ok;
    }
  } catch (const TXOwl&) {
    if (printer.IsPrinting()) printer.EndSession();
    ok = false;
  }
  if (!printFile.empty()) printer.SetOutputFile(nullptr);
  else if (appendToFile) printer.SetOutputFile(outputFile);  // the next job replaces unless told
  --PrintRuns;
  // The window drew nothing while the run lasted: it shows the label again as it is now.
  if (PrintRuns == 0 && label.Window != nullptr && label.Window->IsWindow()) label.Window->Invalidate(true);
  label.GetSettings().CurrentPlane = keptSide;
  label.GetSettings().CurrentSide = keptColour;
  if (label.GetSettings().VariableSizing) label.UpdateObjects();
  host.RunEnded(label);
  host.SetLook(label, TRunLook::AfterRun);
  const bool aborted = printer.IsAborted();
  const bool told = printout->Production.ErrorReported;
  printout.reset();
  // A program learns that its print broke off; the print dialog's runs reported themselves. A
  // run stopped over an error it reported was cancelled by nobody: it failed, and was told.
  if (runMode == RunPrint || runMode == RunComputeQuietly) {
    if (aborted && told) throw TXOwl(std::string(kRunStoppedText));
    if (aborted) throw TXOwl(kRunAbortedError);
    if (!ok) throw TXOwl(kRunFailedError);
  }
  // A run that ended early without a word (a lookup that found no record, a value that could
  // not be made) printed fewer labels than asked: that is never a print that happened.
  bool whole = ok && !aborted;
  if (ok && !aborted && (runMode == RunFromDialog || runMode == RunPrint)) {
    if (const std::string missing = MissingLabelsText(options); !missing.empty()) {
      ReportError(label.Window, kFewerLabels, nullptr, missing.c_str());
      whole = false;
      // Reported once: the caller only learns that the run failed.
      if (runMode == RunPrint) throw TXOwl(missing);
    }
  }
  for (TVar* v : *label.GetVars()) v->PrintJobMark = false;
  return whole;
}

// ---------------------------------------------------------------------------------------------
// The simulation

void TPrintRunner::Simulate(TLabel& label, TPrintOptions& options, int runMode, bool quiet,
                            IPrintRunHost* hostOrNull) {
  IPrintRunHost& host = HostOr(hostOrNull);
  TKadroPrinter& printer = label.GetPrinter();
  TLabelSettings& settings = label.GetSettings();
  TWindow* window = label.Window;
  const auto repaint = [&] {
    if (quiet || window == nullptr) return;
    window->Invalidate();
    window->UpdateWindow();
  };
  // The production is the label's for the simulation, so that its window draws the sheet.
  TPrintParamRecord param;
  TProduction production(window, &printer, &label, runMode, &options, &param);
  // The colour the design view shows is no pass of the sheet: each side is simulated in its first
  // colour pass, as the print-out prints it, and the view gets its colour back at the end.
  const int side = settings.CurrentPlane, colour = settings.CurrentSide;
  host.ShowProduction(label, &production);
  printer.ClearErrorCode();
  production.BeginRun();
  // A run that cannot begin ends the simulation without a word.
  if (printer.GetErrorCode() < 0) {
    host.ShowProduction(label, nullptr);
    production.Detach();
    printer.ClearErrorCode();
    label.PropagationMode = 0;
    label.PropagateVariable(nullptr, true, true);
    repaint();
    return;
  }
  bool stop = false;
  int r = NextPage(production, true);
  if (r < 0) {
    CancelPrintRun(&printer);
    stop = true;
  } else if (r > 0) {
    // The data ended on the first sheet: the run has r labels.
    options.ProdKind = 0;
    options.Quantity = r;
    production.AddedLabels = r;
  }
  int total = 0, shown = 0, previousShown = 0, previousLast = -1;
  bool autoAdvance = false;
  POINT corner{0, 0};
  if (window != nullptr) {
    const RECT w = window->GetWindowRect();
    corner = POINT{w.right, w.bottom};
  }
  std::vector<TSimulationStepRecord> history;
  const bool separators = label.Batch.Leading || label.Batch.Trailing;
  const int sides = std::max(1, settings.PlaneCount);
  while (!stop && printer.GetErrorCode() >= 0) {
    // The positions of this sheet: the last sheet of a fixed quantity holds only the rest.
    int positions = production.LabelsPerPage;
    total += positions - options.SkipLabels;
    if (options.ProdKind == 0 && total > options.Quantity && total > production.AddedLabels) {
      positions -= total - production.AddedLabels;
      total = production.AddedLabels;
    }
    label.Painter.SimulationCount = positions;
    host.ShowSimulationCount(label, positions);
    host.SetLook(label, TRunLook::Simulating);
    label.Painter.SimulationPass = SimulationSheet;
    // A separator prints with a side of its own: the page shows one side.
    const int keptSides = settings.PlaneCount;
    if (separators) settings.PlaneCount = 1;
    const int pageSides = separators ? 1 : sides;
    if (settings.IsAcrossReversed()) settings.RestoreLabelOffset();
    for (int s = 1; s <= pageSides && !stop; ++s) {
      settings.CurrentPlane = s;
      settings.CurrentSide = 0;
      if (settings.IsAcrossReversed()) {
        settings.RestoreLabelOffset();
        settings.SaveLabelOffset();
        settings.MirrorLabelOffsetX();
      }
      if (quiet) {
        for (int i = 0; i < positions; ++i)
          if (const int id = production.PrepareLabel(i)) {
            ReportError(window, id);
            production.ErrorReported = true;
            // A label whose values could not be made is no label computed: the run ends there.
            if (runMode == RunComputeQuietly) stop = true;
            break;
          }
      } else {
        repaint();
      }
      if (label.Painter.SimulationPass == SimulationStopped) {
        host.SetLook(label, TRunLook::Resumed);
        stop = true;
        break;
      }
      // The labels of the sheet that are shown, counted on from the sheets before.
      for (int i = 0; i < positions; ++i)
        if (production.GetPositionState(i) == PositionLabel) ++shown;
      int last = shown + (positions == 1 && production.GetPositionState(0) == PositionLeadingSeparator ? 1 : 0);
      if (s == 2 && !separators) {
        // The back side shows the labels of the front.
        last = previousLast;
        shown = previousShown;
      }
      if (quiet) {
        if (options.ProdKind == 0) {
          if (SimulationPageIsLast(label) &&
              ((last == options.Quantity && production.SeparatorCounted >= production.AddedLabels) ||
               production.SeparatorCounted == production.AddedLabels))
            stop = true;
        } else if (production.DataEnded && options.ProdKind == 2) {
          stop = true;
        }
      } else {
        history.push_back({last, previousShown, s, 0, production.ValueIndex, positions, production.SeparatorCounted,
                           production.AddedLabels});
        production.SaveVariableValues();
        production.SaveStates();
        size_t back = 0;
        for (;;) {
          const TSimulationStepRecord& step = history[history.size() - 1 - back];
          TSimulationQuestion question{label,   step.Last,  step.PreviousShown, step.Positions, options,
                                       production, autoAdvance, corner,             runMode};
          const TSimulationStep answer = host.AskSimulationStep(question);
          if (answer == TSimulationStep::Previous) {
            if (back + 1 < history.size()) ++back;
          } else if (answer == TSimulationStep::Next) {
            if (back == 0) break;
            --back;
          } else {
            stop = true;
            break;
          }
          // An earlier sheet again, with the values it had.
          const size_t entry = history.size() - 1 - back;
          const TSimulationStepRecord& again = history[entry];
          settings.CurrentPlane = again.Side;
          // The side's own offset: a back that runs reversed is mirrored, its front is not.
          settings.RestoreLabelOffset();
          if (settings.IsAcrossReversed()) {
            settings.SaveLabelOffset();
            settings.MirrorLabelOffsetX();
          }
          production.SeparatorCounted = again.SeparatorCounted;
          production.AddedLabels = again.AddedLabels;
          label.Painter.SimulationCount = again.Positions;
          host.ShowSimulationCount(label, again.Positions);
          production.RestoreVariableValues(static_cast<int>(entry));
          production.RestoreStates(static_cast<int>(entry));
          repaint();
          if (label.Painter.SimulationPass == SimulationStopped) {
            stop = true;
            break;
          }
        }
      }
      previousShown = shown;
      previousLast = last;
    }
    if (settings.IsAcrossReversed()) settings.RestoreLabelOffset();
    settings.PlaneCount = keptSides;
    if (stop) break;
    // The natural end: the quantity is shown.
    host.SetLook(label, TRunLook::Resumed);
    label.Painter.SimulationPass = SimulationIdle;
    if (options.ProdKind == 0 && total >= options.Quantity && total >= production.AddedLabels &&
        production.Produced >= options.Quantity)
      break;
    host.SimulationAdvances(label);
    r = NextPage(production, false);
    if (r < 0) {
      stop = true;
      break;
    }
    if (r > 0) {
      options.ProdKind = 0;
      options.Quantity = total + r;
      production.AddedLabels = options.Quantity;
    }
  }
  production.ClearVariableValues();
  production.ClearStates();
  production.EndRun();
  settings.CurrentPlane = side;
  settings.CurrentSide = colour;
  if (settings.IsAcrossReversed()) settings.RestoreLabelOffset();
  if (!quiet && settings.VariableSizing) label.UpdateObjects();
  host.ShowProduction(label, nullptr);
  production.Detach();
  label.Painter.SimulationPass = SimulationIdle;
  host.SetLook(label, TRunLook::AfterRun);
  printer.ClearErrorCode();
  repaint();
  label.ShowPageStatus();
  // Leaving the shown simulation before the end is a cancelled run to the caller.
  if (!quiet && stop && r != NextLabelNothingPlanned) throw TXOwl(kRunAbortedError);
  // Computing for a program's preview data, a label that failed (the reason was reported) is a
  // run that failed, as its print would have: never a run that ended well with a label left out.
  if (runMode == RunComputeQuietly && production.ErrorReported) throw TXOwl(std::string(kRunStoppedText));
}
