// The GS1-128 function: builds the data of a GS1-128 barcode (with FNC1) and its human-readable
// text (identifiers in brackets) from entries, each an application identifier with the variable
// that supplies its value; checks lengths, characters and check digits, computes a missing check
// digit and joins the sub-fields of a group under the group's identifier.
#pragma once

#include <string>
#include <vector>

#include "functions/TOperator.h"

class TAppID;

class TEan128Operator : public TOperator {
 public:
  static constexpr int kMaxEntries = 512;
  static constexpr char kFnc1 = static_cast<char>(0xBC);

  struct Entry {
    int32_t VariableID = 0;
    int32_t AppID = 0;
    int32_t Multiplier = 0;
    bool AutoCalcs = false;
    int32_t Position = 0;  // in InVars while links are saved
  };

  // For the wizard: with makeOutputs the data output (from "EAN", format 2006) and the text
  // output (from "TextEAN") join the list and the function's outputs.
  TEan128Operator(TLabelCore* label, int id, TVars* variables, bool makeOutputs);
  explicit TEan128Operator(const TOperator& common);

  std::unique_ptr<TOperator> Clone(TVars& variables) const override;
  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  int Evaluate() override;
  bool GetOutputText(int varId, TKadroContents& out) override;
  void CopyFrom(const TOperator& other) override;
  void UpdateOutputDefinition() override;
  void SaveLinksByName() override;
  void RestoreLinksByName() override;
  void RenameSavedLink(const std::string& from, const std::string& to) override;

  // Appends one element: identifier (and multiplier), the value with its check digit completed;
  // false when a full-length numeric value carries a wrong check digit.
  bool AppendElement(std::string& text, const TAppID& id, std::string value, int multiplier, bool human) const;
  // 0 when the value keeps the identifier's rules, else 1580 with the details pending.
  int ValidateAIValue(const TAppID& id, const std::string& value, const TVar* var, int multiplier) const;

  char LeftSeparator = '(';
  char RightSeparator = ')';
  std::vector<Entry> Entries;
  TVar* DataOutput = nullptr;
  TVar* TextOutput = nullptr;
  std::string DataOutputName, TextOutputName;

 private:
  void InitKind();
  // Whether a print run that sends the label to the printer is under way (not a simulation).
  bool PrintedByPrinter() const;
  // Steps 2 to 6 of a computation; `check` off composes the design view's texts without checks.
  int Compose(std::string& data, std::string& human, bool check);
};

// The GS1 check digit of a string of digits (weights 3, 1, 3, ... from the right).
char Gs1CheckDigit(const std::string& digits);
// For an identifier with a check digit and a fixed length: a value one character short gets its
// check digit ('*' when it holds a non-digit); false when a full-length numeric value carries a
// wrong one. Other identifiers and values pass unchanged.
bool CompleteCheckDigit(const TAppID& id, std::string& value);
