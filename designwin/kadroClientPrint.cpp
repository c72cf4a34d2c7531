// The print runs of the MDI client: a real print of a label's production through its printer,
// and the simulation of the same production without a printer.
#include "designwin/kadroClient.h"

#include "label/TLabel.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TXOwl.h"
#include "printer/TKadroPrinter.h"
#include "printrun/APXPrintOut.h"
#include "printrun/TPrintOptions.h"
#include "printrun/TProduction.h"
#include "services/ErrorReport.h"
#include "services/StartState.h"
#include "variables/TVar.h"

#include <memory>

int kadroClient::PrintRuns = 0;
std::string kadroClient::PrintJobName;
std::string kadroClient::LastPrintFileFolder;

namespace {

constexpr unsigned kRunAborted = 6515;
constexpr unsigned kPrintFailed = 32742;

std::string DocumentPath(const TLabel* label) {
  const TDocument* doc = label->GetDocument();
  return doc != nullptr ? doc->GetDocPath() : std::string();
}

// The print file of a run that asks for one. Without a display there is no one to ask: the file
// is the one the dialog would offer, the label's name with the extension of what the printer
// writes (the label driver's byte stream, or a plain printer's PDF), in the last print-file
// folder or beside the label.
std::string ChosenPrintFile(TLabel* label, const std::string& lastFolder) {
  std::string path = DocumentPath(label);
  if (path.empty()) return {};
  const size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  if (!lastFolder.empty()) folder = lastFolder;
  return folder + "/" + name + (label->GetVisor().HasDriverData() ? ".prn" : ".pdf");
}

}  // namespace

void kadroClient::RunPrintJob(kadroView*, TLabel* label, TPrintOptions* options, int runMode, const char* outputFile,
                              int) {
  TKadroPrinter& printer = label->GetPrinter();
  const std::string keptDriver = printer.GetDriver(), keptDevice = printer.GetDevice(), keptPort = printer.GetPort();
  std::optional<DEVMODE> jobDevMode = CopyPrinterDevMode(printer);
  // 3. The print file.
  std::string printFile;
  if (options->PrintToFile && (options->RunFlags & 1)) {
    printFile = ChosenPrintFile(label, LastPrintFileFolder);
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
  ++PrintRuns;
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
  const bool aborted = printer.IsAborted();
  printout.reset();
  // 17.
  if (runMode == 1 || runMode == 7) {
    if (aborted) throw TXOwl(kRunAborted);
    if (!ok) throw TXOwl(kPrintFailed);
  }
  // 18.
  for (TVar* v : *label->GetVars()) v->PrintJobMark = false;
}

void kadroClient::SimulatePrint(kadroView*, TLabel* label, TPrintOptions* options, int runMode, bool quiet) {
  TPrintParamRecord param;
  TProduction production(label->Window, &label->GetPrinter(), label, runMode, options, &param);
  const int side = label->GetSettings().CurrentSide;
  label->GetPrinter().ClearErrorCode();
  production.BeginRun();
  if (label->GetPrinter().GetErrorCode() < 0) {
    label->GetPrinter().ClearErrorCode();
    label->PropagateVariable();
    return;
  }
  bool stop = false;
  int r = 0;
  try {
    r = production.NextLabel(true, nullptr);
  } catch (const TXOwl&) {
    r = -2;
  }
  if (r < 0) {
    CancelPrintRun(&label->GetPrinter());
    stop = true;
  } else if (r > 0) {
    options->ProdKind = 0;
    options->Quantity = r;
    production.AddedLabels = r;
  }
  int total = 0;
  while (!stop && label->GetPrinter().GetErrorCode() >= 0) {
    int positions = production.LabelsPerPage;
    total += positions - options->SkipLabels;
    if (options->ProdKind == 0 && total > options->Quantity && total > production.AddedLabels) {
      positions -= total - production.AddedLabels;
      total = production.AddedLabels;
    }
    if (quiet) {
      for (int i = 0; i < positions; ++i)
        if (production.GetPositionState(i) != 0)
          if (const int id = production.PrepareLabel(i)) {
            ReportError(this, id);
            break;
          }
    }
    if (options->ProdKind == 0 && total >= options->Quantity && total >= production.AddedLabels &&
        production.Produced >= options->Quantity)
      break;
    try {
      r = production.NextLabel(false, nullptr);
    } catch (const TXOwl&) {
      r = -2;
    }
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
  production.ClearVariableValues();
  production.ClearStates();
  production.EndRun();
  label->GetSettings().CurrentSide = side;
  label->GetPrinter().ClearErrorCode();
  if (!quiet && stop && r != -10) throw TXOwl(kRunAborted);
}
