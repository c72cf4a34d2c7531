/*
 * Adds a prompt, a default value and the fixed-value mode to the base variable. PrepareForPrint
 * runs before a job: it puts the default into Value and sets Prepared where nothing has to be
 * asked. AdvanceLabels then restores a fixed value as labels are counted. For display,
 * ComputeValue chooses between default, current value and the base class's answer, and Frame turns
 * the choice into the finished text.
 */
#include "variables/TPromptVar.h"

#include "services/ErrorReport.h"
#include "services/TExtKadroError.h"
#include "variables/TVarLabelLink.h"
#include "variables/VarText.h"

TPromptVar::TPromptVar(TLabelCore* label) : TVar(label) { InputType = VarPrompted; }

TPromptVar::TPromptVar(TLabelCore* label, int id) : TVar(label, id) { InputType = VarPrompted; }

TPromptVar::TPromptVar(const TPromptVar& o)
    : TVar(o),
      Prompt(o.Prompt),
      PromptType(o.PromptType),
      DefaultType(o.DefaultType),
      DynamicValue(o.DynamicValue),
      ValueRequired(o.ValueRequired) {
  // The copy starts as prompted even if its source holds a value given from outside. The base copy
  // leaves the default value out, so it is copied here; LastAnswer and RememberedCounter start
  // afresh.
  InputType = VarPrompted;
  DefaultValue = o.DefaultValue;
}

std::unique_ptr<TVar> TPromptVar::Clone() const { return std::make_unique<TPromptVar>(*this); }

bool TPromptVar::IsFixedPrompt() const {
  // A value given from outside changes InputType, so the variable is no longer fixed until
  // Undefine puts its kind back.
  return InputType == VarPrompted && DefaultType == 2 && VarIncrement.IncrementType == 0;
}

int TPromptVar::ResetHook() {
  if (DefaultType != 0) LastAnswer = TKadroContents(std::string());
  return 0;
}

int TPromptVar::AdvanceLabels(int labels, int multiplier) {
  const int r = TVar::AdvanceLabels(labels, multiplier);
  // The base has to advance the counters first. A value given from outside is left alone, or the
  // default would overwrite it.
  if (r == 0 && !DynamicValue && DefaultType == 2 && LifetimeCounter == 0 && Lifetime != -1 && InputType != VarGiven)
    SetValue(DefaultValue);
  return r;
}

std::string TPromptVar::DescriptionText() const { return TVar::DescriptionText() + "VarPrompt=" + Prompt + "\r\n"; }

bool TPromptVar::IsComputedByProgram() const { return TVar::IsComputedByProgram() && DefaultType != 2; }

std::string TPromptVar::GetProperty(const std::string& key) const {
  if (key == "Prompt") return Prompt;
  if (key == "PromptType") return std::to_string(PromptType);
  if (key == "DefValue") return DefaultValue.Narrow();
  if (key == "DefType") return std::to_string(DefaultType);
  if (key == "IsDynamic") return DynamicValue ? "TRUE" : "FALSE";
  if (key == "IsRequired") return ValueRequired ? "TRUE" : "FALSE";
  return TVar::GetProperty(key);
}

int TPromptVar::PrepareForPrint(int mode) {
  // Read before the base call, so the branch below goes by the kind held on entry.
  const bool wasLocal = InputType == VarGivenLocal;
  if (const int r = TVar::PrepareForPrint(mode)) return r;
  if (mode == 4) return 0;
  if (InputType == VarGiven) {
    Prepared = true;
    return 0;
  }
  if (wasLocal) {
    if (DefaultType != 0 && DynamicValue) CountCounter = RememberedCounter;
    Prepared = true;
    return 0;
  }
  if (mode == 1 || mode == 3 || mode == 7) {
    if (!ValueRequired) {
      // A value that is not required starts out empty and counts as ready; a default, if there is
      // one, replaces the empty text below.
      Prepared = true;
      Value = TKadroContents(std::string());
    } else if (SilentMode && DefaultType != 2) {
      ExtKadroError().AddEntry(1095, TKadroContents(DescriptionText()));
      ExtKadroError().AddEntry(15006, TKadroContents(std::string()));
      return 1025;
    }
  }
  if (DefaultType != 0) {
    // SetValue applies the variable's rules, so a default that breaks them ends the preparation
    // with its error.
    if (const int id = SetValue(DefaultValue)) return id;
    if (DefaultType == 2) Prepared = true;
    if (DynamicValue) CountCounter = RememberedCounter;
    // A value that starts again by the clock (a new day, week, month ...).
    if (RollOver && DataChange) RollOverByClock(VarIncrement.IncrementType == 1);
  }
  return 0;
}

void TPromptVar::Frame(const TKadroContents& value, TKadroContents& out, bool convert) {
  std::string text = value.Narrow();
  if (convert) {
    TKadroContents converted;
    OutputPicture->Convert(value, converted, InputPicture.get());
    text = converted.Narrow();
    ResetPictures();
  }
  if (Justification && vartext::Length(text) < Length) {
    // Several lines give up two characters for each break between them: Length 20 on 3 lines
    // leaves 20 - 6 + 2 = 16 to fill.
    const int width = MultiLine ? Length - 2 * nLines + 2 : Length;
    text = Justify(text, width);
  }
  // Prefix and suffix come after the padding and are not counted in it; lines are broken last,
  // over the whole text.
  out = TKadroContents(Prefix.Narrow() + text + Suffix.Narrow());
  BreakIntoLines(out);
}

void TPromptVar::ComputeValue(TKadroContents& out, int display, bool sample) {
  // A fixed value is shown as it was entered, without conversion, padding or line breaking.
  if (IsFixedPrompt() && !DefaultValue.IsEmpty()) {
    out = TKadroContents(Prefix.Narrow() + DefaultValue.Narrow() + Suffix.Narrow());
    return;
  }
  if (DefaultType == 2 && display) {
    Frame(DefaultValue, out, true);
    return;
  }
  const int sampleMode = varlink::SampleDisplayMode(Label);
  if ((sample || sampleMode == 1) && DefaultType != 0 && InputType != VarGiven && !IsInternal) {
    Frame(DefaultValue, out, true);
    return;
  }
  if (Value.IsEmpty() || (sampleMode != 1 && !sample)) {
    TVar::ComputeValue(out, display, false);
    return;
  }
  Frame(Value, out, true);
}
