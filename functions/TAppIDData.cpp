#include "functions/TAppIDData.h"

#include "variables/TPromptVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"

TAppIDData::TAppIDData(TLabel* label, TVars* vars, bool makeVariable) : Label(label), Vars(vars) {
  if (!makeVariable) return;
  const TVars none;
  const TVars& wizardVars = vars ? *vars : none;
  const TVars* own = varlink::Vars(label);
  const TVars& labelVars = own ? *own : none;
  Variable = new TPromptVar(label, FindFreeVarID(wizardVars, labelVars, 0));
  // Fixed-value mode: the variable takes its default value and is never asked.
  Variable->DefaultType = 2;
  Variable->PromptType = 0;
  if (Vars) Vars->Add(Variable);
}

TAppIDData::~TAppIDData() {
  if (!Variable) return;
  if (Vars) Vars->Remove(Variable, false);
  delete Variable;
}
