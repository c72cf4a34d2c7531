// What the object model reads of variables and formats.
#include "objects/TObject.h"

#include <algorithm>

#include "services/JobState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "variables/TLabelCore.h"
#include "variables/TFormat.h"
#include "functions/TOperator.h"
#include "variables/TPromptVar.h"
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

TFormat* FindLabelFormat(TLabelCore* label, int id) {
  if (label != nullptr)
    if (TFormat* f = FindFormatByID(label->GetFormats(), id)) return f;
  return FindFormatByID(FormatList(), id);
}

TVar* FindLabelVariable(TLabelCore* label, int id) {
  if (label == nullptr) return nullptr;
  TVars* vars = label->GetVars();
  return vars ? FindVarByID(*vars, id) : nullptr;
}

int FormatIdOf(const TFormat* format) { return format ? format->ID : 0; }
int VariableIdOf(const TVar* variable) { return variable ? variable->ID : 0; }

// --- linking and unlinking an object's variable -----------------------------------------------

namespace {

constexpr int VarPrinterClockKind = 3;
constexpr int VarExternalOutputKind = 8;

TKadroContents Detail(const std::string& text) { return TKadroContents(text); }

std::string FormatName(const TFormat* f) { return f ? f->Name.Narrow() : std::string(); }

// The outside-provider function of the label whose outputs hold the variable.
TOperator* FindProviderOf(TLabelCore* label, const TVar* variable) {
  for (TOperator* f : label->GetFunctions().All())
    if (f->OperatorKind == OpExternal && f->HasOutput(variable->ID)) return f;
  return nullptr;
}

}  // namespace

TOperator* TObject::FindExternalFunction() {
  if (Variable == nullptr || Label == nullptr) return nullptr;
  const int kind = Variable->InputType;
  if (kind != 8 && kind != 5 && kind != 6 && Variable->SavedKind != 8) return nullptr;
  return FindProviderOf(Label, Variable);
}

TOperator* TObject::FindProviderFunction() {
  if (Variable == nullptr || Label == nullptr) return nullptr;
  const int kind = Variable->InputType;
  if (kind != 8 && kind != 6 && Variable->SavedKind != 8) return nullptr;
  return FindProviderOf(Label, Variable);
}

bool TObject::LinkVariable(TVar* variable, bool checkContents) {
  TExtKadroError& pending = ExtKadroError();
  pending.Clear();
  if (variable == nullptr) return false;
  auto accept = [&] {
    // The use count tells a variable that an object shows it; an object shows one at a time.
    if (variable != Variable) {
      if (Variable != nullptr) --Variable->UseCount;
      ++variable->UseCount;
    }
    Variable = variable;
    VariableID = variable->ID;
    return true;
  };
  TKadroContents text;
  if (variable->InputType == VarPrinterClockKind) {
    if (Kind != KindText && Kind != KindBarcode) {
      pending.AddEntry(15038, Detail(""));
      return false;
    }
    if (Kind == KindText && !IsPrinterNative()) {
      pending.AddEntry(15021, Detail(""));
      return false;
    }
    if (Kind == KindBarcode) {
      if (variable->GetPrintText(text, this) != 0) return false;
      // A barcode drawn as a picture cannot show a value the printer keeps.
      if (GetPrintKind() == KindPicture) {
        pending.AddEntry(15039, Detail(""));
        return false;
      }
    }
  }
  // While the label goes into the printer's store (an export, or a print stored for recall) the
  // variables are the printer's to fill: their values are not the object's to judge.
  const bool printerFills = DeskTop.LabelExportMode || (Label != nullptr && Label->IsStoringForRecall());
  if ((!variable->StrictChecking && !checkContents) || printerFills) return accept();
  if (Format == nullptr) return accept();
  if (!checkContents) {
    if (variable->Format != nullptr && !variable->Format->IsSubsetOf(*Format)) {
      pending.AddEntry(15010, Detail("FormatName=" + FormatName(variable->Format) + "\r\n" +
                                     "CorrectFormatName=" + FormatName(Format)));
      return false;
    }
    return accept();
  }
  if (variable->GetPrintText(text, this) != 0) return false;
  // A variable stored as is takes its values unchecked.
  if (variable->InputType == VarStored || Format->IsValidValue(text, variable->GetOutputPicture())) return accept();
  if (PrintingClearedValues && Kind == KindBarcode) {
    // The print with emptied values: the barcode shows a sample in its own characters instead.
    TKadroContents sample;
    Format->MakeSampleText(sample, variable->Length, 1, false);
    variable->Value = sample;
    return accept();
  }
  pending.AddEntry(15011, Detail("FormatName=" + FormatName(Format) + "\r\n" + "Contents=" + text.Narrow()));
  return false;
}

void TObject::UnlinkVariable() {
  if (Variable == nullptr) return;
  int length = std::min(Variable->Length, 30);
  if (Kind == KindBarcode) {
    // A barcode of fixed length shows a sample of exactly its length.
    const int data = GetDataLength();
    if (HasFixedDataLength() || (data >= 1 && data < length)) length = data;
  }
  // The sample starts at the first letter the format counts through, or, when its characters
  // wrap before one, at its third character.
  const TFormat* format = Format ? Format : FindLabelFormat(Label, 0);
  std::string sample;
  if (format != nullptr && length > 0) {
    int carry = 0;
    const uint32_t first = format->GetFirstChar(true, false);
    uint32_t start = first;
    uint32_t ch = first;
    for (int guard = 0; guard < 512; ++guard) {
      if (ch == 'a' || ch == 'A') {
        start = ch;
        break;
      }
      const uint32_t next = format->StepChar(ch, 1, &carry);
      if (static_cast<int8_t>(next) < static_cast<int8_t>(ch)) {
        start = format->StepChar(first, 1, &carry);
        break;
      }
      ch = next;
    }
    uint32_t c = start;
    for (int i = 0; i < length && c != 0; ++i) {
      sample.push_back(static_cast<char>(c));
      c = format->StepChar(c, 1, &carry);
    }
  }
  ReleaseVariable();
  SetContents(TKadroContents(sample), -1, -1);
  NeedsLayout = true;
}

void TObject::ReleaseVariable() {
  if (Variable == nullptr) return;
  --Variable->UseCount;
  TVar* const unlinked = Variable;
  Variable = nullptr;
  if (unlinked->InputType == VarExternalOutputKind && Label != nullptr) {
    // The output of an outside provider goes with its function. Outputs that other objects
    // still show stay in the label's list, so that no object is left with a lost variable.
    if (TOperator* function = FindProviderOf(Label, unlinked)) {
      std::vector<TVar*> outputs(function->OutVars.begin(), function->OutVars.end());
      std::unique_ptr<TOperator> detached = Label->GetFunctions().Detach(function);
      detached.reset();  // leaves its inputs' lists of consuming functions
      for (TVar* out : outputs)
        if (out->UseCount <= 0) Label->GetVars()->Remove(out, true);
    }
  }
  VariableID = 0;
}

// The fixed-value test: a prompted variable that always gives its fixed value.
bool TObject::LinksFixedPrompt() const {
  const auto* prompted = dynamic_cast<const TPromptVar*>(Variable);
  return prompted != nullptr && prompted->IsFixedPrompt();
}
