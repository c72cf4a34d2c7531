#include "functions/TAppIDData.h"

#include "functions/TAppID.h"
#include "variables/TPromptVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"

TAppIDData::TAppIDData(TLabelCore* label, TVars* vars, bool makeVariable) : Label(label), Vars(vars) {
  if (!makeVariable) return;
  Variable = new TPromptVar(label, FreeID());
  // Fixed-value mode: the variable takes its default value and is never asked.
  Variable->DefaultType = 2;
  Variable->PromptType = 0;
  if (Vars) Vars->Add(Variable);
}

TAppIDData::~TAppIDData() { DropVariable(); }

int TAppIDData::FreeID() const {
  const TVars none;
  const TVars& wizardVars = Vars ? *Vars : none;
  const TVars* own = varlink::Vars(Label);
  const TVars& labelVars = own ? *own : none;
  return FindFreeVarID(wizardVars, labelVars, 0);
}

void TAppIDData::DropVariable() {
  if (!Variable) return;
  if (Vars) Vars->Remove(Variable, false);
  delete Variable;
  Variable = nullptr;
}

void TAppIDData::Assign(const TAppIDData& source) {
  if (&source == this) return;
  DropVariable();
  if (source.Variable) {
    Variable = new TPromptVar(*source.Variable);
    // The copy joins the same list as the original while both exist: it needs an ID of its own.
    Variable->ID = FreeID();
    if (Vars) Vars->Add(Variable);
  }
  Feed = source.Feed;
  AppID = source.AppID;
  Number = source.Number;
  Mode = source.Mode;
}

void TAppIDData::ApplyAppID(const TAppID& appId) {
  if (!Variable) return;
  if ((appId.Attributes & TAppID::MinLenApplies) != 0 &&
      (Variable->Length < appId.MinLen || Variable->Length > appId.MaxLen))
    Variable->Length = appId.MaxLen;
  if (appId.IsFixedLength()) Variable->FixedLength = true;
  Variable->SetFormatID(appId.IsNumeric() ? 1 : 2);
}
