// Printing for programs: one print request with job options, print sessions that keep one job
// open over many prints, and the export of a label into its printer's store.
#include "printrun/TPrintRunner.h"
#include "label/PrinterChecks.h"

#include "functions/TSubsetOperator.h"
#include "label/LabelGoingAway.h"
#include "label/TLabel.h"
#include "services/TProfileIO.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/ConfinedFiles.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TXOwl.h"
#include "printer/TKadroPrinter.h"
#include "printrun/APXPrintOut.h"
#include "printrun/PrintTarget.h"
#include "printrun/TAutoPreviewData.h"
#include "printrun/TProduction.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "services/TIStockManagerProxy.h"
#include "services/TKadroProfile.h"
#include "variables/TVar.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace {

constexpr int kVariableFileNeedsName = 1197;

// Applies a request's quantity: -1 unlimited, -2 from a variable, n > 0 that many; false when
// nothing is to be printed.
bool ApplyQuantity(TPrintOptions& options, int quantity, bool setQuantity) {
  options.QuantityUnlimited = false;
  if (quantity == -1) {
    options.ProdKind = 1;
    options.QuantityUnlimited = true;
  } else if (quantity == -2) {
    options.ProdKind = 2;
  } else if (quantity > 0) {
    options.ProdKind = 0;
    if (setQuantity) options.Quantity = quantity;
  } else {
    return false;
  }
  return true;
}

// The print state of a request that every label set starts from again.
struct TRunBackup {
  explicit TRunBackup(const TPrintOptions& o)
      : ProdKind(o.ProdKind), Quantity(o.Quantity), PrintedCount(o.PrintedCount), LastLabelPage(o.LastLabelPage),
        PageStartCount(o.PageStartCount), SkipLabels(o.SkipLabels), PrintToFile(o.PrintToFile),
        SimulationState(o.SimulationState), StoreFlag(o.StoreFlag), RunFlags(o.RunFlags) {}
  void Restore(TPrintOptions& o) const {
    o.ProdKind = ProdKind, o.Quantity = Quantity, o.PrintedCount = PrintedCount, o.LastLabelPage = LastLabelPage;
    o.PageStartCount = PageStartCount, o.SkipLabels = SkipLabels, o.PrintToFile = PrintToFile;
    o.SimulationState = SimulationState, o.StoreFlag = StoreFlag, o.RunFlags = RunFlags;
  }
  int32_t ProdKind, Quantity, PrintedCount, LastLabelPage, PageStartCount, SkipLabels;
  bool PrintToFile;
  int32_t SimulationState;
  bool StoreFlag;
  uint32_t RunFlags;
};

// A session stopped over an error its run reported has failed, and was told.
void ThrowIfSessionBroke(TKadroPrinter& printer, bool ok, const TProduction& production) {
  if (printer.IsAborted() && production.ErrorReported) throw TXOwl(std::string("The print run stopped over the error reported."));
  if (printer.IsAborted()) throw TXOwl(kRunAbortedError);
  if (!ok) throw TXOwl(kRunFailedError);
}

// The store-and-recall state of a label, set back when a request ends however it ends.
class TStoreModesKept {
 public:
  explicit TStoreModesKept(TLabel& label)
      : label_(label), varMode_(label.CurrentStoreMode), printMode_(label.StoreRecallPhase) {}
  ~TStoreModesKept() {
    label_.CurrentStoreMode = varMode_;
    label_.StoreRecallPhase = printMode_;
  }
  TStoreModesKept(const TStoreModesKept&) = delete;
  TStoreModesKept& operator=(const TStoreModesKept&) = delete;

 private:
  TLabel& label_;
  int varMode_, printMode_;
};

// A label printed only from what the printer keeps must use nothing the printer cannot keep;
// false (reported) when it does.
// A label whose features store and recall printing cannot print is refused: said once here, and
// thrown without a message id, so that the program that asked learns the run printed nothing
// without saying it again.
void CheckPrinterCanRecall(TLabel& label) {
  if (label.UsesNoAdvancedFeatures()) return;
  label.ReportUnsupportedFeatures();
  throw TXOwl("The label uses features that store and recall printing cannot print.");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The open print session: one job over many prints.

class TPrintRunner::TSession {
 public:
  TSession(TLabel& label, TPrintSessionState& state, const std::string& jobName, const char* output, int runMode)
      : Label(label), State(state) {
    State = TPrintSessionState{};
    InitPrintOptions(State.Options);
    TPrintOptions& o = State.Options;
    o.ProdKind = 0, o.Quantity = 1, o.PrintedCount = 0, o.LastLabelPage = -1, o.PageStartCount = 0;
    o.SkipLabels = 0, o.PrintToFile = false, o.SimulationState = 0, o.RunFlags = 0;
    TKadroPrinter& printer = label.GetPrinter();
    DevMode = CopyPrinterDevMode(printer);
    SavedSide = label.GetSettings().CurrentPlane;
    SavedColour = label.GetSettings().CurrentSide;
    PrintOut = std::make_unique<APXPrintOut>(&printer, jobName, label.Window, &label, runMode, &State.Options);
    PrintOut->SetBanding(label.GetVisor().HasDriverData());
    PrintOut->SetJobRecord(DevMode ? &*DevMode : nullptr);
    ++PrintRuns;
    // Appended, the job goes on the end of the file itself (the printer's driver keeps the file
    // whole pages long), its page pictures beside it like any other job's.
    const TPrintTarget where = ParsePrintTarget(output);
    State.TargetFile = where.File;
    State.Append = where.Append;
    printer.SetOutputFile(where.File.empty() ? nullptr : where.File.c_str(), where.Append);
  }
  // The job closes and the label is as it was.
  ~TSession() {
    TKadroPrinter& printer = Label.GetPrinter();
    try {
      printer.EndSession();
    } catch (const xmsg&) {
      // The job's whole pages are kept; what failed was told while it printed.
    }
    printer.SetOutputFile(nullptr);
    State.Append = false;
    State.TargetFile.clear();
    --PrintRuns;
    // The window drew nothing while the session lasted: it shows the label again as it is now.
    if (PrintRuns == 0 && Label.Window != nullptr && Label.Window->IsWindow()) Label.Window->Invalidate(true);
    Label.GetSettings().CurrentPlane = SavedSide;
    Label.GetSettings().CurrentSide = SavedColour;
    PrintOut.reset();
    try {
      Label.PropagateVariable(nullptr, true, true);
    } catch (const xmsg&) {
      // The values show again with the label's next change.
    }
  }
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  TLabel& Label;
  TPrintSessionState& State;
  int SavedSide = 0;
  int SavedColour = 0;  // the colour the design view shows
  std::unique_ptr<APXPrintOut> PrintOut;
  std::optional<DEVMODE> DevMode;
};

TPrintRunner::TPrintRunner() {
  LabelGoingAwayHook = [](TLabel& label) { Program().LabelGoingAway(label); };
}

TPrintRunner::~TPrintRunner() {
  // Labels that outlive the runner have no session to end.
  LabelGoingAwayHook = nullptr;
}

// ---------------------------------------------------------------------------------------------
// One request of a program

bool TPrintRunner::QuantityVariableMissing(TLabel& label, int quantity) {
  if (quantity != -2) return false;
  for (TVar* v : *label.GetVars())
    if (v->VarQuantity) return false;
  ReportError(nullptr, -2, nullptr,
              "The print quantity VARIABLE needs a quantity variable on the label, and this label has none.");
  return true;
}

void TPrintRunner::PrintWithOptions(int quantity, int skip, int copies, int labelSets, const char* output,
                                    int runMode, kadroDocument* doc, const std::string& jobOptions) {
  TLabel* label = doc != nullptr ? doc->GetLabel() : nullptr;
  if (label == nullptr) return;
  // A request that asked for no updates (STOPUPDATES) keeps variables from reaching the label's
  // objects from now until the next request.
  label->UpdatesStopped = label->StopUpdates;
  if (QuantityVariableMissing(*label, quantity)) throw TXOwl(kRunFailedError);
  const TPrintTarget where = ParsePrintTarget(output);
  const TKadroProfile profile(jobOptions);
  TPrintOptions options;
  InitPrintOptions(options);
  if (!ApplyQuantity(options, quantity, true)) return;
  // Skipped positions: at most all but one of a sheet.
  const TLabelSettings& s = label->GetSettings();
  options.SkipLabels = skip <= s.WebX * s.WebY - 1 ? skip : 0;
  std::optional<TXOwl> failure;
  {
    const TStoreModesKept keptModes(*label);
    if (profile.ReadString("RecallPrinting", "NO") == "YES") {
      CheckPrinterCanRecall(*label);
      label->CurrentStoreMode = 1;
      label->StoreRecallPhase = 2;
      const std::string location = profile.ReadString("StoreLocation", "");
      if (!location.empty()) {
        const int index = label->Binding.FindStoreLocation(location);
        if (index >= 0) {
          label->SetCurrentStoreLocation(location.c_str());
          label->SetCurrentStoreLocationId(index);
        }
      }
    } else if (label->GetPrinterVarMode() == 1) {
      CheckPrinterCanRecall(*label);
      label->StoreRecallPhase = 2;
    }
    if (profile.ReadString("NormalPrinting", "NO") == "YES") {
      label->CurrentStoreMode = 0;
      label->StoreRecallPhase = 0;
      label->SetCurrentStoreLocationId(-1);
      label->ClearStoreLocationOverride();
    }
    options.bUsesRFID = profile.ReadString("WriteRFID", "YES") != "NO";
    if (profile.ReadString("PurePrint", "NO") == "YES") options.StoreFlag = true;
    options.nCopies = copies;
    options.NumberOfLabelSets = labelSets;
    // Held to what the count holds: a huge copy count is the most labels, never a wrapped one.
    if (copies > 1 && options.Quantity > 0)
      options.Quantity = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(options.Quantity) * copies, INT32_MAX));
    // A program that collects preview data gets the labels computed, never printed.
    if (!AutoPreviewDataFile.empty()) runMode = RunComputeQuietly;
    if (runMode != RunPrint && runMode != RunComputeQuietly) {
      try {
        Simulate(*label, options, runMode, false);
      } catch (const TXOwl& e) {
        failure = e;
      }
    } else {
      for (TVar* v : *label->GetVars()) v->ClearValueList();
      const bool wasDirty = doc->IsDirty();
      label->RunningLabelCount = 0;
      const TRunBackup backup(options);
      // Each label set prints the whole quantity again, the later ones with the values of the
      // first; a print puts every set into one job, so that a file port holds them all.
      try {
        options.CurrentLabelSet = 1;
        options.LabelSetPosition = options.NumberOfLabelSets <= 1 ? 0 : 1;
        if (runMode == RunPrint) {
          // The print file is the named file; the option words behind it are no part of the name.
          const char* file = where.File.empty() ? nullptr : where.File.c_str();
          const auto nextSet = [&options, &backup] {
            if (options.CurrentLabelSet >= options.NumberOfLabelSets) return false;
            ++options.CurrentLabelSet;
            backup.Restore(options);
            options.LabelSetPosition = 2;
            return true;
          };
          RunPrintJob(*label, options, RunPrint, file, nullptr, nextSet, where.Append);
        } else {
          for (; options.CurrentLabelSet <= options.NumberOfLabelSets; ++options.CurrentLabelSet) {
            backup.Restore(options);
            options.LabelSetPosition = options.NumberOfLabelSets <= 1 ? 0 : (options.CurrentLabelSet == 1 ? 1 : 2);
            Simulate(*label, options, RunComputeQuietly, true);
          }
        }
      } catch (const TXOwl& e) {
        failure = e;
      }
      // The stock server hears how many labels went out on a stock that asks for it.
      if (label->GetSettings().StockWarning) CheckStockAfterRun(*label);
      // The print leaves the document as unchanged as it found it.
      if (doc->IsDirty() && !wasDirty) doc->SetDirty(false);
    }
  }
  label->PropagateVariable(nullptr, true, true);
  // A broken run is the caller's to report: it must never read as a print that happened.
  if (failure) throw *failure;
}

void TPrintRunner::CheckStockAfterRun(TLabel& label) {
  std::string definition;
  if (!label.FetchStockFiles(definition)) return;
  label.DeleteStockTempFiles();
  const TKadroProfile profile(definition);
  if (!(profile.GetInt("StockFlags", 0) & 0x10)) return;
  const TLabelSettings& s = label.GetSettings();
  if (StockManagerProxy->CheckStockLevel(s.StockType, s.StockName, label.RunningLabelCount) == 1 && !SilentMode)
    StockManagerProxy->ShowStockWarning(label.Window ? static_cast<long>(label.Window->GetHandle()) : 0, s.StockType,
                                        s.StockName);
}

// ---------------------------------------------------------------------------------------------
// The print session

bool TPrintRunner::SessionOpen() const { return session_ != nullptr; }

TLabel* TPrintRunner::SessionLabel() const { return session_ ? &session_->Label : nullptr; }

void TPrintRunner::BeginSession(const char* output, int runMode, kadroDocument* doc) {
  TLabel* label = doc != nullptr ? doc->GetLabel() : nullptr;
  if (label == nullptr) return;
  if (!EverySidePrints(*label)) throw TXOwl("A side of the label does not print.");
  // A session still open for another request ends before the new one begins.
  if (session_) {
    try {
      EndSession();
    } catch (const TXOwl&) {
      // The old session's failure was reported with its own requests.
    }
  }
  std::string jobName;
  if (!PrintJobName.empty()) jobName = std::exchange(PrintJobName, std::string());
  else if (!doc->GetDocPath().empty()) jobName = std::filesystem::path(doc->GetDocPath()).filename().string();
  else jobName = label->GetSettings().Title;
  auto session = std::make_unique<TSession>(*label, sessionState_, jobName, output, runMode);
  // A job that cannot begin leaves no session behind.
  label->GetPrinter().BeginSession(*session->PrintOut, label->Window, !SilentSwitch);
  session_ = std::move(session);
  const int perPage = session_->PrintOut->Production.LabelsPerPage;
  for (TVar* v : *label->GetVars()) v->AllocateQueue(perPage);
  // Until its next request the session waits: the end of the program is not held up for it.
  label->GetPrinter().SessionWaits();
}

void TPrintRunner::QueueSessionQuantity(TVar* variable, int quantity) {
  if (variable->InputType != VarGiven) return;
  // The label's run is the production this session attached.
  auto* production = session_ ? static_cast<TProduction*>(session_->Label.GetProduction()) : nullptr;
  const int limit = production != nullptr ? production->LabelsPerPage : 9999;
  // A job file queues one value with each SET; a program's session queues the value of the
  // moment with each print.
  if (!JobFileRunning && variable->QueueCount < limit) variable->QueueValue(variable->Value);
  if (variable->QueueCount < 1) return;
  int32_t& last = variable->QueueLifetimes[static_cast<size_t>(variable->QueueCount) - 1];
  if (last < 0 || quantity <= 0) last = quantity <= 0 ? -1 : quantity;
  else last += quantity;
  variable->ReplaceLastQueued = false;
}

void TPrintRunner::SessionPrint(int quantity, int skip) {
  // A print into a session that never began (or broke off) printed nothing: a failure, never a
  // quiet success.
  if (!session_) throw TXOwl(kRunFailedError);
  TLabel& label = session_->Label;
  if (QuantityVariableMissing(label, quantity)) throw TXOwl(kRunFailedError);
  TPrintSessionState& session = sessionState_;
  TProduction& production = session_->PrintOut->Production;
  const int n = production.LabelsPerPage;
  TPrintOptions& o = session.Options;
  const bool firstPrint = session.FirstPrint;
  // As for one print: skipped positions are used only when they leave a label on the sheet.
  if (skip < 0 || skip >= n) skip = 0;
  // What the session prints in all is a count of one job: a request that would take it past
  // what the count holds fails, instead of wrapping it.
  if (quantity > 0 && static_cast<int64_t>(o.Quantity) + session.PendingLabels + quantity > INT32_MAX)
    throw TXOwl(kRunFailedError);
  if (session.FirstPrint) {
    session.PendingSkip = skip;
    o.Quantity = 0;
    session.FirstPrint = false;
    session.PendingLabels = skip;
  }
  for (TVar* v : *label.GetVars()) QueueSessionQuantity(v, quantity);
  // Every label asked for so far is printed: the values given since then belong to the next
  // label, so the head of each queue becomes the value now (the production takes later ones
  // as the labels of a sheet use theirs up).
  if (!firstPrint && session.PendingLabels == 0 && quantity > 0)
    for (TVar* v : *label.GetVars())
      if (v->InputType == VarGiven && v->QueueCount > 0) v->TakeQueuedValue();
  if (!ApplyQuantity(o, quantity, false)) return;
  if (quantity > 0) {
    // No sheet is full yet: the labels wait.
    if (session.PendingLabels + quantity < n) {
      session.PendingLabels += quantity;
      return;
    }
    // Whole sheets now; the rest waits.
    const int t = session.PendingLabels + quantity;
    o.Quantity += t - session.PendingSkip - t % n;
    session.PendingLabels = t % n;
    o.SkipLabels = session.PendingSkip;
    session.PendingSkip = 0;
  }
  production.RequestedQuantity = o.Quantity;
  const int keptPrintMode = label.StoreRecallPhase;
  if (label.GetPrinterVarMode() == 1) {
    CheckPrinterCanRecall(label);
    label.StoreRecallPhase = 2;
  }
  TKadroPrinter& printer = label.GetPrinter();
  const bool ok = printer.PrintPageBands();
  label.StoreRecallPhase = keptPrintMode;
  ThrowIfSessionBroke(printer, ok, production);
  printer.SessionWaits();
}

void TPrintRunner::EndSession() {
  if (!session_) return;
  // The session is over whatever the last sheets do.
  const std::unique_ptr<TSession> session = std::move(session_);
  TKadroPrinter& printer = session->Label.GetPrinter();
  TPrintSessionState& state = sessionState_;
  TPrintOptions& o = state.Options;
  // The labels that did not fill a sheet.
  if (state.PendingLabels > 0) {
    o.Quantity += state.PendingLabels - state.PendingSkip;
    o.SkipLabels = state.PendingSkip;
    state.PendingLabels = 0;
    session->PrintOut->Production.RequestedQuantity = o.Quantity;
    ThrowIfSessionBroke(printer, printer.PrintPageBands(), session->PrintOut->Production);
  }
}

void TPrintRunner::LabelGoingAway(TLabel& label) {
  if (!session_ || &session_->Label != &label) return;
  // The owner left without ending the session: it ends as if asked, with what it was asked for.
  try {
    EndSession();
  } catch (const TXOwl&) {
    // Nobody is left to hear it; the job kept its whole pages.
  }
}

// ---------------------------------------------------------------------------------------------
// Export into the printer's store

namespace {

// The variable-only file: the label's variables part in its profile form, sections
// "GENERAL" / "varonly". False when it could not be written.
bool WriteVariableOnlyFile(TLabel& label, const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  const bool textForm = label.IsTextFormat();
  label.SetTextFormat(true);
  bool ok = false;
  try {
    TProfileIO io(path, TProfileIO::Fresh{});
    if (io.IsValid()) {
      io.SetSection("GENERAL", "varonly");
      ok = label.Registry.WriteVariables(*label.GetVars(), io, false);
      if (ok) io.Flush();
      else io.Discard();
    }
  } catch (const xmsg&) {
    ok = false;
  }
  label.SetTextFormat(textForm);
  return ok;
}

}  // namespace

bool TPrintRunner::ExportVariableFile(TLabel& label, int storeNumber, const std::string& exportFile,
                                      bool createVariableFile, IPrintRunHost* host) {
  TPrintOptions options;
  InitPrintOptions(options);
  options.Quantity = 1;
  if (createVariableFile) {
    // The variable file is named after the export file (after the label when the export goes
    // to the printer itself), so a label never saved has none.
    const TDocument* doc = label.GetDocument();
    if (doc == nullptr || doc->GetDocPath().empty()) {
      ReportError(nullptr, kVariableFileNeedsName);
      return false;
    }
    std::filesystem::path lvr(exportFile.empty() ? doc->GetDocPath() : exportFile);
    lvr.replace_extension(".lvr");
    WriteVariableOnlyFile(label, lvr.string());
  }
  DeskTop.LabelExportMode = true;
  ExportStoreNumber = storeNumber;
  // Which values the printer keeps with the stored label follows the label as it is now; a
  // printer that cannot keep one leaves it to the program, which stops nothing here.
  CheckLabelForPrinter(label.GetVisor(), false, false, false);
  bool taken = false;
  try {
    taken = RunPrintJob(label, options, RunFromDialog, exportFile.empty() ? nullptr : exportFile.c_str(), host);
  } catch (const TXOwl&) {
    // A failed export job reported itself; the caller learns only that it failed.
  }
  DeskTop.LabelExportMode = false;
  label.PropagateVariable(nullptr, true, true);
  return taken;
}
