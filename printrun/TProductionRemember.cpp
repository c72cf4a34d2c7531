// The values a run leaves for the next use of the label: prompted variables whose default
// follows the last answer take the value printed last, and the remembered-values file beside the
// label file carries them (and the roll-over points of clock counters) to the next opening.
#include "printrun/TProduction.h"
#include "services/PrintRunMode.h"

#include "label/TLabel.h"
#include "printer/TKadroPrinter.h"
#include "services/TPrintOptions.h"
#include "variables/TPromptVar.h"
#include "variables/VarValueFile.h"

namespace {

TPromptVar* RememberingPrompt(TVar* v) {
  if (v->InputType != VarPrompted) return nullptr;
  auto* p = dynamic_cast<TPromptVar*>(v);
  return p != nullptr && p->DefaultType != 0 && p->DynamicValue ? p : nullptr;
}

}  // namespace

void TProduction::RememberValues() {
  if (IsSimulation(RunMode) || Label->GetPrintMode() == 1) return;
  if (Printer != nullptr && Printer->Unattended) return;
  for (TVar* v : *Label->GetVars())
    if (TPromptVar* p = RememberingPrompt(v)) {
      p->DefaultValue = v->Value;
      ValuesRemembered = true;
    }
  if (Options->CurrentLabelSet == Options->NumberOfLabelSets) WriteRememberedValues();
}

void TProduction::WriteRememberedValues() {
  if (IsSimulation(RunMode) || Label->GetPrintMode() == 1) return;
  for (TVar* v : *Label->GetVars())
    if (TPromptVar* p = RememberingPrompt(v); p != nullptr && !v->ValueSlots.empty()) {
      // The spare slot holds the values the next label would have taken.
      v->LoadValueAt(LabelsPerPage);
      p->DefaultValue = v->Value;
      p->RememberedCounter = v->CountCounter;
    }
  const std::string path = Label->Registry.VariableValueFilePath();
  if (path.empty()) return;
  WriteVarValueFile(*Label->GetVars(), path);
  Label->PropagateVariable();
}
