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
