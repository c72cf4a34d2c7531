// What the object model reads of variables and formats.
#include "objects/TObject.h"

#include "label/TLabel.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

bool VariablePrintsEmpty(const TVar* variable, bool printRun) {
  if (variable == nullptr) return false;
  TKadroContents value;
  TVar* v = const_cast<TVar*>(variable);
  if (printRun)
    v->GetPrintText(value, nullptr);
  else
    v->ComputeValue(value, 0, true);
  return value.IsEmpty();
}

std::string LinkedVariableName(const TVar* variable) { return variable ? variable->LongName : std::string(); }
int LinkedVariableKind(const TVar* variable) { return variable ? variable->InputType : 0; }
// The variable's own objection to the printer it goes to (0, 1353, 1607, 1608 or 1621); the
// export variant does not change it.
uint32_t LinkedVariableCheck(TVar* variable, int) {
  return variable ? static_cast<uint32_t>(variable->CheckPrinterSupport()) : 0;
}

TFormat* FindLabelFormat(TLabel* label, int id) {
  if (label != nullptr)
    if (TFormat* f = FindFormatByID(label->GetFormats(), id)) return f;
  return FindFormatByID(FormatList(), id);
}

TVar* FindLabelVariable(TLabel* label, int id) {
  if (label == nullptr) return nullptr;
  TVars* vars = label->GetVars();
  return vars ? FindVarByID(*vars, id) : nullptr;
}

int FormatIdOf(const TFormat* format) { return format ? format->ID : 0; }
int VariableIdOf(const TVar* variable) { return variable ? variable->ID : 0; }
