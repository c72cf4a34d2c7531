// The MDI client's command that prints one label with the variables' value lists emptied (706).
#include "designwin/kadroClient.h"
#include "designwin/TWindowRunHost.h"

#include "label/TLabel.h"
#include "platform/framework/TXOwl.h"
#include "services/TPrintOptions.h"
#include "printrun/TPrintRunner.h"
#include "services/Help.h"
#include "services/JobState.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

void kadroClient::CePrintClearedValues(TCommandEnabler& ce) { ce.Enable(ActiveLabel() != nullptr); }

void kadroClient::CmPrintClearedValues() {
  if (ShowContextHelpInstead(0, 706)) return;
  // A printer-list refresh that a settings change asked for runs first.
  if (PrinterRefreshPending) {
    KillTimer(PrinterRefreshTimer);
    EvTimer(PrinterRefreshTimer, 0);
  }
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
    TPrintRunner::Program().RunPrintJob(label, options, RunFromDialog, nullptr, &RunHost());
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
