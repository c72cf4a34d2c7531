// A label function: computes the values of its output variables from its input variables, all
// of them variables of the same label. TOperator is the common base of every function kind; it
// holds identity and name, the two variable lists (which do not own their variables), the
// bookkeeping that decides when the function is computed (level, computed-this-label, busy,
// lifetime count), the settings common to every record, and the operations through which the
// variables, the evaluation order, the print run, the label file and automation drive it.
//
// Kinds (OperatorKind): 1 concatenation, 2 subset, 3 linear, 4 database look-up, 5 GS1-128,
// 6 check digit, 7 date addition, 8 currency conversion, 9 outside provider; 0 a bare base.
#pragma once

#include <cstdint>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/utility/TKadroContents.h"
#include "variables/TVarFunction.h"
#include "variables/TVars.h"

// Message id every function kind answers when an input or output variable it needs is missing.
inline constexpr int kNoSource = 1065;
// Room for a function's description text.
inline constexpr int kDescriptionBuffer = 10240;

class TLabelCore;
class TIO;
class TVar;
class TAutoDispatch;

class TOperator : public TVarFunction {
 public:
  TOperator(TLabelCore* label, int32_t id);
  // The empty function the label reader builds a kind from: no ID yet.
  explicit TOperator(TLabelCore* label) : TOperator(label, -1) {}
  // Copies every field and both lists (the same variables in the same order). The kinds build
  // themselves from the common part the label reader made.
  TOperator(const TOperator& other);
  TOperator& operator=(const TOperator&) = delete;

  virtual void GetPrinterComposition(std::string& out);
  // Leaves the consumer lists of its inputs; the variables themselves belong to the label.
  virtual ~TOperator();
  // A plain function with the same ID and common settings but no variables.
  virtual std::unique_ptr<TOperator> Clone(TVars& variables) const;
  // The common record; inputs and outputs are looked up by ID in `variables`.
  virtual bool Load(TIO& io, TVars& variables);
  virtual bool SaveTagged(TIO& io);
  virtual bool Save(TIO& io);
  int Evaluate() override;
  int StartLifetime(int quantity, bool flag) override;
  virtual int AdvanceLifetime(int labels);
  int EndRun() override;
  // Computes at most once per label: a second call before IsChecked is cleared answers 0.
  virtual int EvaluateGuarded();
  virtual void ReplaceVariable(TVar* oldVar, TVar* newVar);
  bool InputsReady() override;
  bool GetOutputText(int varId, TKadroContents& out) override;
  virtual bool IsSame(const TOperator* other) const;
  virtual void CopyFrom(const TOperator& other);
  void UpdateOutputDefinition() override;
  virtual void SaveLinksByName();
  virtual void RestoreLinksByName();
  // While links are held by name, a linked variable renamed from `from` to `to` is recorded under
  // its new name, so that the links come back to it.
  virtual void RenameSavedLink(const std::string& from, const std::string& to);
  bool IsPrinterComputable() const override;
  // Appends "FuncName=<Name>\r\n" to the buffer's text (or starts a new one); answers 0 when it
  // fits into `size`, else the length needed, leaving the buffer alone.
  virtual int GetDescriptionText(char* buffer, int size, bool append) const;
  // The function's automation face (IFunction; IExtFunction for an external function), which
  // outside providers are handed; null while the program has no automation classes.
  virtual std::shared_ptr<TAutoDispatch> GetAutomationObject();
  using TAutomationObjectMaker = std::shared_ptr<TAutoDispatch> (*)(TOperator&);
  static void SetAutomationObjectMaker(TAutomationObjectMaker maker);

  // True when any output variable is in use. A function met again while the same question
  // walks round a cycle of functions counts as unused there, so the question always ends.
  bool IsUsed(bool flag) const override;
  // Shows the variable's new text in every object of the label that shows it.
  void RefreshOutputObjects(TVar* variable);
  // The lifetime in labels: Lifetime x quantity, or Lifetime itself when negative.
  int GetLifetimeLabels(int quantity) const { return Lifetime < 0 ? Lifetime : Lifetime * quantity; }
  // Whether a function without inputs is due for recomputation on this label of a run.
  bool IsLifetimeDue(int quantity) const;
  bool HasInput(int varId) const override;
  bool HasOutput(int varId) const override;
  // Evaluate, as a print run computes it (a failure an outside engine raises becomes a message).
  int EvaluateNow() override;
  // Adds the variable to the input list and the function to the variable's consumers.
  void AddInput(TVar* var);
  void AddOutput(TVar* var);
  void RemoveInput(TVar* var);
  void SetName(const std::string& name);
  std::string GetName() const { return Name; }
  TLabelCore* GetLabel() const { return Label; }
  int32_t GetLifetimeCount() const { return LifetimeCount; }
  void SetLifetimeCount(int32_t count) { LifetimeCount = count; }
  bool IsBusy() const { return Busy; }
  bool LinksSaved() const { return LinksAreSaved; }

  std::string Description;
  bool IsChecked = false;
  bool Busy = false;
  int32_t Lifetime = -1;
  int32_t LifetimeCount = 0;
  bool bEnteredForEachRecord = false;
  int32_t CollectLimit = 10;
  char CollectSeparator[15] = {};
  bool Review = false;
  bool LinksAreSaved = false;

 protected:
  // The label's file version (29 without a label).
  int FileVersion() const;
  // Takes over the common settings (not the variables) of another function.
  void CopyCommon(const TOperator& other);
  // Gives an output its new value: a refusal adds the output's description (1095) to the pending
  // error and is the answer; otherwise the output is marked changed and the answer is 0.
  int GiveOutput(TVar* output, const TKadroContents& text);
  // Same for a value handed on as a number (the output's own picture reads it).
  int GiveOutputNumber(TVar* output, const TKadroContents& number);
  // Adds the variable's description text under 1095 to the pending error.
  static void AddOutputDescription(const TVar* output);
  // A list inside a record: a counted group in the text form, an element in XML, nothing in the
  // binary form.
  static void BeginList(TIO& io, int valuesPerItem, const char* tag);
  static void EndList(TIO& io);
  // The first input and output variables, or null.
  TVar* FirstInput() const;
  TVar* FirstOutput() const;

 private:
  mutable bool inUseQuery_ = false;
};

// A list of functions: the label's own list and the lists of pasted data own them.
// The function a variable names: every label function is a TOperator.
inline TOperator* AsOperator(TVarFunction* f) { return static_cast<TOperator*>(f); }
inline const TOperator* AsOperator(const TVarFunction* f) { return static_cast<const TOperator*>(f); }

class TOperators : public TAutoServed {
 public:
  explicit TOperators(TLabelCore* owner) : Owner(owner) {}
  void Add(std::unique_ptr<TOperator> op) { items_.push_back(std::move(op)); }
  // Puts a function at a place of the list (at the end when the place lies beyond it).
  void Insert(std::size_t at, std::unique_ptr<TOperator> op) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(at, items_.size())), std::move(op));
  }
  // Takes a function out of the list; answers it (null when it is not there).
  std::unique_ptr<TOperator> Detach(TOperator* op);
  // Deletes every function, the last first (a function leaves its inputs' consumer lists).
  void Flush();
  std::size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TOperator* operator[](std::size_t i) const { return items_[i].get(); }
  std::vector<TOperator*> All() const;
  TLabelCore* Owner;

 private:
  std::vector<std::unique_ptr<TOperator>> items_;
};

// --- list helpers
TOperator* FindFunctionByID(const TOperators& list, int id);
// Exact (case-sensitive) name; `except` is never found.
TOperator* FindFunctionByName(const TOperators& list, const std::string& name, const TOperator* except);
// The smallest ID from 1 upward that no function of the list has.
int NextFreeFunctionID(const TOperators& list);
// The smallest ID from 1 upward that neither list uses.
int FindFreeFunctionID(const TOperators& a, const TOperators& b);

// --- '#' escapes of short settings (separators): "##" is '#', '#' with one or two hexadecimal
// digits is that character code, a '#' before anything else (or at the end) stays as it is.
int EscapedTextLength(const char* text);
// Writes at most n decoded characters and a terminating zero; out holds n + 1 characters.
int DecodeEscapedText(const char* text, char* out, int n);
std::string DecodeEscapedText(const std::string& text, int n);
