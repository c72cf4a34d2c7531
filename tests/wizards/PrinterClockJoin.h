// A join the printer computes, as the wizards' checks of fixed texts meet it: the hidden fixed
// value of `head` followed by a clock the printer keeps (shown by `clockText`), its output of 60
// characters shown by `joined`.
#pragma once

#include <memory>

#include "functions/TConcOperator.h"
#include "label/TLabel.h"
#include "variables/TClockVar.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "wizards/TextSourceHelpers.h"

inline TConcOperator* JoinFixedValueWithPrinterClock(TLabel& label, TObject& head, TObject& clockText,
                                                     TObject& joined) {
  head.SecondVariable = MakeFixedValueVariable(&label, head, NextFreeVarID(label.Vars, 0)).release();
  label.Vars.Add(head.SecondVariable);
  TClockVar* clock = MakeSampleClock(&label, true, "").release();
  clock->ID = NextFreeVarID(label.Vars, 0);
  clock->InputType = VarPrinterClock;
  label.Vars.Add(clock);
  clockText.Variable = clock;
  auto* out = new TVar(&label, NextFreeVarID(label.Vars, 0));
  out->InputType = VarFunctionOutput;
  out->Length = 60;
  label.Vars.Add(out);
  auto conc = std::make_unique<TConcOperator>(&label, NextFreeFunctionID(label.Functions), &label.Vars, 0);
  conc->AppendEntry(head.SecondVariable);
  conc->AppendEntry(clock);
  conc->AddOutput(out);
  TConcOperator* join = conc.get();
  label.Functions.Add(std::move(conc));
  joined.Variable = out;
  return join;
}
