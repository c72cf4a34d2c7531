// Printing for programs: one print request with job options, print sessions that keep one job
// open over many prints, and the export of a label into its printer's store.
#include "designwin/kadroClient.h"

#include "label/TLabel.h"
#include "labelfile/TProfileIO.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/ConfinedFiles.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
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
#include <system_error>

namespace {

constexpr unsigned kSessionAborted = 6515;
constexpr unsigned kSessionFailed = 32742;
constexpr int kVariableFileNeedsName = 1197;

// Appends source to target and deletes source. Files that cannot be opened are skipped.
// The target is opened where a job may write, with no link followed.
void AppendPrintFile(const std::string& source, const std::string& target) {
  {
    std::ifstream in(source, std::ios::binary);
    kadro::platform::TFile out(kadro::platform::OpenOutputFile(target, kadro::platform::OutputMode::Append));
    if (in && out.IsOpen()) {
      char buffer[1 << 16];
      while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        if (!out.Write(buffer, static_cast<size_t>(in.gcount()))) break;
    }
  }
  std::error_code ec;
  std::filesystem::remove(source, ec);
}

std::string NewPrintTempFile() { return kadro::platform::MakeTempFile(kadro::platform::TempDir(), "prn"); }

// Applies the quantity argument; false when nothing is to be printed.
bool ApplyQuantity(TPrintOptions& options, int quantity) {
  options.QuantityUnlimited = false;
  if (quantity == -1) {
    options.ProdKind = 1;
    options.QuantityUnlimited = true;
  } else if (quantity == -2) {
    options.ProdKind = 2;
  } else if (quantity > 0) {
    options.ProdKind = 0;
    options.Quantity = quantity;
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

void ThrowIfSessionBroke(TKadroPrinter& printer, bool ok) {
  if (printer.IsAborted()) throw TXOwl(kSessionAborted);
  if (!ok) throw TXOwl(kSessionFailed);
}

}  // namespace

kadroClient::kadroClient(TModule* module) : TMDIClient(module) { InitPrintOptions(SessionOptions); }

kadroClient::~kadroClient() = default;

void kadroClient::PrintWithOptions(int quantity, int skip, int copies, int labelSets, const char* output,
                                   int runMode, kadroDocument* doc, const std::string& jobOptions) {
  TLabel* label = doc != nullptr ? doc->GetLabel() : nullptr;
  if (label == nullptr) return;
  kadroView* view = label->View;
  // 2. Output.
  const TPrintTarget where = ParsePrintTarget(output);
  // 3. Options.
  const TKadroProfile profile(jobOptions);
  TPrintOptions options;
  InitPrintOptions(options);
  if (!ApplyQuantity(options, quantity)) return;
  // 4. Skipped positions: at most all but one of a sheet.
  const TLabelSettings& s = label->GetSettings();
  options.SkipLabels = skip <= s.WebX * s.WebY - 1 ? skip : 0;
  // 5. What the label's store-and-recall state was.
  const int keptVarMode = label->CurrentStoreMode;
  const int keptPrintMode = label->StoreRecallPhase;
  auto restoreModes = [&] {
    if (label->CurrentStoreMode != keptVarMode) label->CurrentStoreMode = keptVarMode;
    if (label->StoreRecallPhase != keptPrintMode) label->StoreRecallPhase = keptPrintMode;
  };
  // 6. Store and recall.
  if (profile.ReadString("RecallPrinting", "NO") == "YES") {
    if (!label->UsesNoAdvancedFeatures()) {
      label->ReportUnsupportedFeatures();
      return;
    }
    label->CurrentStoreMode = 1;
    label->StoreRecallPhase = 2;
    const std::string location = profile.ReadString("StoreLocation", "");
    if (!location.empty()) {
      const int index = label->FindStoreLocation(location);
      if (index >= 0) {
        label->SetCurrentStoreLocation(location.c_str());
        label->SetCurrentStoreLocationId(index);
      }
    }
  } else if (label->GetPrinterVarMode() == 1) {
    if (!label->UsesNoAdvancedFeatures()) {
      label->ReportUnsupportedFeatures();
      return;
    }
    label->StoreRecallPhase = 2;
  }
  // 7.
  if (profile.ReadString("NormalPrinting", "NO") == "YES") {
    label->CurrentStoreMode = 0;
    label->StoreRecallPhase = 0;
    label->SetCurrentStoreLocationId(-1);
    label->ClearStoreLocationOverride();
  }
  options.bUsesRFID = profile.ReadString("WriteRFID", "YES") != "NO";
  if (profile.ReadString("PurePrint", "NO") == "YES") options.StoreFlag = true;
  // 8. Copies and label sets.
  options.nCopies = copies;
  options.NumberOfLabelSets = labelSets;
  // Held to what the count holds: a huge copy count is the most labels, never a wrapped one.
  if (copies > 1 && options.Quantity > 0)
    options.Quantity = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(options.Quantity) * copies, INT32_MAX));
  // 9. A program that collects preview data gets the labels computed, never printed.
  if (!AutoPreviewDataFile.empty()) runMode = 7;
  std::optional<TXOwl> failure;
  if (runMode != 1 && runMode != 7) {
    try {
      SimulatePrint(view, label, &options, runMode, false);
    } catch (const TXOwl& e) {
      failure = e;
    }
  } else {
    // 10.
    for (TVar* v : *label->GetVars()) v->ClearValueList();
    const bool wasDirty = doc->IsDirty();
    label->RunningLabelCount = 0;
    const TRunBackup backup(options);
    // 11. Each label set prints the whole quantity again.
    try {
      for (options.CurrentLabelSet = 1; options.CurrentLabelSet <= options.NumberOfLabelSets;
           ++options.CurrentLabelSet) {
        backup.Restore(options);
        options.LabelSetPosition = options.NumberOfLabelSets <= 1 ? 0 : (options.CurrentLabelSet == 1 ? 1 : 2);
        // The print file is the named file; the option words behind it are no part of the name.
        const std::string target = where.Append ? NewPrintTempFile() : where.File;
        const char* file = target.empty() ? nullptr : target.c_str();
        try {
          if (runMode == 1) RunPrintJob(view, label, &options, 1, file, -1);
          else SimulatePrint(view, label, &options, 7, true);
        } catch (...) {
          if (where.Append) AppendPrintFile(target, where.File);
          throw;
        }
        if (where.Append) AppendPrintFile(target, where.File);
      }
    } catch (const TXOwl& e) {
      failure = e;
    }
    // 12. The stock server hears how many labels went out on a stock that asks for it; it warns
    // only where someone can see the warning.
    if (label->GetSettings().StockWarning) CheckStockAfterRun(*label);
    // The print leaves the document as unchanged as it found it.
    if (doc->IsDirty() && !wasDirty) doc->SetDirty(false);
  }
  // 13.
  restoreModes();
  label->PropagateVariable(nullptr, true, true);
  // A broken run is the caller's to report: it must never read as a print that happened.
  if (failure) throw *failure;
}

void kadroClient::CheckStockAfterRun(TLabel& label) {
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

void kadroClient::BeginPrintSession(const char* output, int runMode, kadroDocument* doc) {
  TLabel* label = doc != nullptr ? doc->GetLabel() : nullptr;
  if (label == nullptr) return;
  // 1.
  SessionLabel = label;
  SessionFirstPrint = true;
  SessionPendingLabels = 0;
  SessionPendingSkip = 0;
  TPrintOptions& o = SessionOptions;
  o.ProdKind = 0, o.Quantity = 1, o.PrintedCount = 0, o.LastLabelPage = -1, o.PageStartCount = 0;
  o.SkipLabels = 0, o.PrintToFile = false, o.SimulationState = 0, o.RunFlags = 0;
  // 2.
  TKadroPrinter& printer = label->GetPrinter();
  SessionDevMode = CopyPrinterDevMode(printer);
  // 3. The job's name.
  std::string jobName;
  if (!PrintJobName.empty()) {
    jobName = std::exchange(PrintJobName, std::string());
  } else if (!doc->GetDocPath().empty()) {
    jobName = std::filesystem::path(doc->GetDocPath()).filename().string();
  } else {
    jobName = label->GetSettings().Title;
  }
  // 4.
  SessionSavedSide = label->GetSettings().CurrentSide;
  SessionPrintOut = std::make_unique<APXPrintOut>(&printer, jobName, label->Window, label, runMode, &SessionOptions);
  SessionPrintOut->SetBanding(label->GetVisor().HasDriverData());
  SessionPrintOut->SetJobRecord(SessionDevMode ? &*SessionDevMode : nullptr);
  ++PrintRuns;
  // 5. Output.
  const TPrintTarget where = ParsePrintTarget(output);
  SessionTargetFile = where.File;
  SessionAppend = where.Append;
  if (SessionAppend) {
    SessionTempFile = NewPrintTempFile();
    printer.SetOutputFile(SessionTempFile.c_str());
  } else {
    printer.SetOutputFile(where.File.empty() ? nullptr : where.File.c_str());
  }
  // 6.
  printer.BeginSession(*SessionPrintOut, label->Window, !SilentSwitch);
  // 7.
  const int perPage = SessionPrintOut->Production.LabelsPerPage;
  for (TVar* v : *label->GetVars()) v->AllocateQueue(perPage);
}

void kadroClient::QueueSessionQuantity(TVar* variable, int quantity) {
  if (variable->InputType != VarGiven) return;
  TProduction* production = SessionLabel != nullptr ? SessionLabel->GetProduction() : nullptr;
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

void kadroClient::SessionPrint(int quantity, int skip) {
  // 1.
  if (!SessionOpen()) return;
  TProduction& production = SessionPrintOut->Production;
  const int n = production.LabelsPerPage;
  TPrintOptions& o = SessionOptions;
  // 2.
  const bool firstPrint = SessionFirstPrint;
  if (SessionFirstPrint) {
    SessionPendingSkip = skip;
    o.Quantity = 0;
    SessionFirstPrint = false;
    SessionPendingLabels = skip;
  }
  // 3.
  for (TVar* v : *SessionLabel->GetVars()) QueueSessionQuantity(v, quantity);
  // Every label asked for so far is printed: the values given since then belong to the next
  // label, so the head of each queue becomes the value now (the production takes later ones
  // as the labels of a sheet use theirs up).
  if (!firstPrint && SessionPendingLabels == 0 && quantity > 0)
    for (TVar* v : *SessionLabel->GetVars())
      if (v->InputType == VarGiven && v->QueueCount > 0) v->TakeQueuedValue();
  // 4.
  o.QuantityUnlimited = false;
  if (quantity == -1) {
    o.ProdKind = 1;
    o.QuantityUnlimited = true;
  } else if (quantity == -2) {
    o.ProdKind = 2;
  } else if (quantity > 0) {
    o.ProdKind = 0;
  } else {
    return;
  }
  if (quantity > 0) {
    // 5. No sheet is full yet.
    if (SessionPendingLabels + quantity < n) {
      SessionPendingLabels += quantity;
      return;
    }
    // 6. Whole sheets now; the rest waits.
    const int t = SessionPendingLabels + quantity;
    o.Quantity += t - SessionPendingSkip - t % n;
    SessionPendingLabels = t % n;
    o.SkipLabels = SessionPendingSkip;
    SessionPendingSkip = 0;
  }
  // 7.
  production.RequestedQuantity = o.Quantity;
  // 8.
  const int keptPrintMode = SessionLabel->StoreRecallPhase;
  if (SessionLabel->GetPrinterVarMode() == 1) {
    if (!SessionLabel->UsesNoAdvancedFeatures()) {
      SessionLabel->ReportUnsupportedFeatures();
      return;
    }
    SessionLabel->StoreRecallPhase = 2;
  }
  // 9, 10.
  TKadroPrinter& printer = SessionLabel->GetPrinter();
  const bool ok = printer.PrintPageBands();
  SessionLabel->StoreRecallPhase = keptPrintMode;
  ThrowIfSessionBroke(printer, ok);
}

void kadroClient::EndPrintSession(int) {
  // 1.
  if (!SessionOpen()) return;
  TKadroPrinter& printer = SessionLabel->GetPrinter();
  TPrintOptions& o = SessionOptions;
  // 2. The labels that did not fill a sheet.
  if (SessionPendingLabels > 0) {
    o.Quantity += SessionPendingLabels - SessionPendingSkip;
    o.SkipLabels = SessionPendingSkip;
    SessionPendingLabels = 0;
    SessionPrintOut->Production.RequestedQuantity = o.Quantity;
    ThrowIfSessionBroke(printer, printer.PrintPageBands());
  }
  // 3.
  printer.EndSession();
  printer.SetOutputFile(nullptr);
  // 4.
  if (SessionAppend) {
    SessionAppend = false;
    AppendPrintFile(SessionTempFile, SessionTargetFile);
    SessionTempFile.clear();
    SessionTargetFile.clear();
  }
  // 5.
  --PrintRuns;
  SessionDevMode.reset();
  SessionLabel->GetSettings().CurrentSide = SessionSavedSide;
  SessionPrintOut.reset();
  SessionLabel->PropagateVariable(nullptr, true, true);
  SessionLabel = nullptr;
}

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
      ok = label.WriteVariables(*label.GetVars(), io, false);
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

void kadroClient::ExportVariableFile(kadroView* view, TLabel* label, int storeNumber, const std::string& exportFile,
                                     bool createVariableFile) {
  TPrintOptions options;
  InitPrintOptions(options);
  options.Quantity = 1;
  if (createVariableFile) {
    // The variable file is named after the export file (after the label when the export goes
    // to the printer itself), so a label never saved has none.
    const TDocument* doc = label->GetDocument();
    if (doc == nullptr || doc->GetDocPath().empty()) {
      ReportError(nullptr, kVariableFileNeedsName);
      return;
    }
    std::filesystem::path lvr(exportFile.empty() ? doc->GetDocPath() : exportFile);
    lvr.replace_extension(".lvr");
    WriteVariableOnlyFile(*label, lvr.string());
  }
  DeskTop.LabelExportMode = true;
  ExportStoreNumber = storeNumber;
  try {
    RunPrintJob(view, label, &options, 0, exportFile.empty() ? nullptr : exportFile.c_str(), -1);
  } catch (const TXOwl&) {
    // A failed export job reported itself; the export ends quietly.
  }
  DeskTop.LabelExportMode = false;
  label->PropagateVariable(nullptr, true, true);
}
