// The prompted variable (kind 1): a value asked for at print time, with a prompt text, an
// optional default value, a fixed-value mode in which it is never asked, and the rule that the
// last answer may become the next default.
#pragma once

#include <functional>
#include <optional>

#include "variables/TVar.h"

class TVars;

class TPromptVar : public TVar {
 public:
  explicit TPromptVar(TLabelCore* label);
  TPromptVar(TLabelCore* label, int id);
  TPromptVar(const TPromptVar& other);
  std::unique_ptr<TVar> Clone() const override;
  bool Load(TIO& io) override;
  bool Save(TIO& io) override;

  void ComputeValue(TKadroContents& out, int display, bool sample) override;
  int PrepareForPrint(int mode) override;
  int ResetHook() override;
  int AdvanceLabels(int labels, int multiplier) override;
  std::string DescriptionText() const override;
  bool IsComputedByProgram() const override;
  std::string GetProperty(const std::string& key) const override;
  void GetDefinition(TVarDefinitionXfer& record) override;
  int SetDefinition(const TVarDefinitionXfer& record) override;
  bool IsValueRequired() const override { return ValueRequired; }
  bool PrintsDefaultWhenEmpty() const override { return InputType == VarPrompted && DefaultType == 2; }

  // A fixed value: kind 1, DefaultType 2 and no counting.
  bool IsFixedPrompt() const override;

  std::string Prompt;
  int32_t PromptType = 0;  // 0 once, 1 every Lifetime labels, 2 for the quantity, 3 fixed
  TKadroContents LastAnswer;
  int32_t DefaultType = 0;  // 0 none, 1 offered, 2 fixed value
  bool DynamicValue = false;
  bool ValueRequired = false;
  int32_t RememberedCounter = 0;

 private:
  // The value (default or current) converted, filled and framed for display.
  void Frame(const TKadroContents& value, TKadroContents& out, bool convert);
};

// Where the answers of prompted variables come from at print time. The print dialog installs a
// responder on a display; a job or an automation client gives its values before printing (the
// variable is then of kind 6 and is not asked). A responder that answers nothing leaves the
// variable its default; without a responder (an unattended run) every prompt takes its default
// at once, so a run without a display never waits for an answer.
using TPromptResponder = std::function<std::optional<TKadroContents>(const TPromptVar& var)>;
void SetPromptResponder(TPromptResponder responder);

// Asks every prompted variable of the list that takes an answer, in prompt order (then ID):
// not disabled, not fixed, not given from outside. The answer (the responder's, else the
// default value, else the value the variable holds) is set through SetValue and kept as the
// last answer; a default that follows the last answer takes it, with the counter. A required
// value left empty ends the questions with 1025 (details 1095 and 15006), a refused answer with
// the id of the refusal; 0 when every variable took its answer.
int AskPromptedValues(const TVars& vars);
