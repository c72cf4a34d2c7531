// The MDI client's commands that put a label into its printer's store (147) and print one label
// with the variables' value lists emptied (706).
#include "designwin/kadroClient.h"

#include "label/PrinterChecks.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "labelsetup/TAdvancedExport.h"
#include "labelsetup/TExportDef.h"
#include "platform/framework/TXOwl.h"
#include "platform/print/RecordBytes.h"
#include "printer/TSVisor.h"
#include "printrun/TPrintOptions.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/JobState.h"
#include "services/TDeskTop.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

#include <filesystem>

namespace {

// The answers of the quick-print dialog that go on with the values asked for.
constexpr int kDialogPrinted = 3, kDialogStored = 4;

// A command run while F1 armed context help shows its help topic instead.
bool ShowsHelpOnly(UINT id) {
  if (!ContextHelpArmed) return false;
  ContextHelpArmed = false;
  ShowHelp(0, HELP_CONTEXT, id);
  return true;
}

}  // namespace


void kadroClient::CeExportToPrinter(TCommandEnabler& ce) {
  TLabel* label = ActiveLabel();
  // Bit 0 of the driver's flag word says the printer keeps labels.
  bool stores = false;
  if (label != nullptr) {
    const auto info = label->GetVisor().GetDriverInfo();
    stores = (kadro::platform::GetU16(std::span<const uint8_t>(info.data(), info.size()), 8) & 1) != 0;
  }
  ce.Enable(label != nullptr && PrintRuns == 0 && stores);
}

void kadroClient::CePrintClearedValues(TCommandEnabler& ce) { ce.Enable(ActiveLabel() != nullptr); }

void kadroClient::CmExportToPrinter() {
  TLabel* found = ActiveLabel();
  if (found == nullptr) return;
  TLabel& label = *found;
  // 1.
  if (const int id = label.CheckExportSupport(3); id != 0) {
    ReportError(this, id);
    return;
  }
  // 3. The values the printer cannot keep are asked for before the label goes into it.
  if (label.GetPrintMode() != 1) {
    const bool wasExporting = DeskTop.LabelExportMode;
    DeskTop.LabelExportMode = true;
    TVars prompts(&label, false);
    label.CollectPrintDialogVars(prompts);
    int answer = kDialogPrinted;
    if (prompts.Size() > 0) answer = label.QuickPrintDialog(prompts, 3, nullptr, false);
    prompts.Flush();
    DeskTop.LabelExportMode = wasExporting;
    if (answer != kDialogPrinted && answer != kDialogStored) return;
  }
  // 4. The store location.
  int storeNumber = 0;
  if (label.GetPrintMode() == 1) {
    // The location chosen for this print, else the one saved with the label.
    storeNumber = label.CurrentStoreLocation != -1 ? label.CurrentStoreLocation : label.GetStoreLocationIndex();
    if (storeNumber == -1) storeNumber = 1;
  } else if (label.GetExportDef().GetPrinterStoreValue(TExportDef::LimitPrinter) > 1) {
    TExportDef::StoreNames names{};
    label.GetExportDef().GetPrinterStoreLocations(TExportDef::LimitPrinter, names);
    TAdvancedExport dialog(this);
    dialog.SetChoices(reinterpret_cast<const TAdvancedExport::Choice*>(names.data()), TExportDef::MaxStoreLocations);
    if (dialog.Execute() != IDOK) return;
    storeNumber = dialog.GetSelection() == -1 ? 1 : dialog.GetSelection();
  }
  // 5.
  ExportVariableFile(label.View, &label, storeNumber, std::string(), false);
}

void kadroClient::CmPrintClearedValues() {
  // 1.
  if (ShowsHelpOnly(706)) return;
  // 2. A printer-list refresh that a settings change asked for runs first.
  if (PrinterRefreshPending) {
    KillTimer(PrinterRefreshTimer);
    EvTimer(PrinterRefreshTimer, 0);
  }
  // 3.
  TLabel* found = ActiveLabel();
  if (found == nullptr) return;
  TLabel& label = *found;
  TPrintOptions options;
  InitPrintOptions(options);
  const int printState = label.GetPrintMode();
  for (TVar* v : *label.GetVars()) v->ClearValueList();
  PrintingClearedValues = true;
  options.Quantity = 1;
  options.SimulationState = 3;
  try {
    RunPrintJob(label.View, &label, &options, 0, nullptr, -1);
  } catch (const TXOwl&) {
    // The run reported its own failure.
  }
  PrintingClearedValues = false;
  for (TVar* v : *label.GetVars())
    if (v->InputType == 6) {
      v->InputType = v->SavedKind;
      v->Lifetime = v->GetSavedValue();
    }
  label.PropagateVariable(nullptr, true, true);
  label.SetStoreRecallMode(printState);
  if (printState == 0) InvalidateChildren(false);
  if (label.Window != nullptr) label.Window->SetFocus();
}
