// What a variable knows of the label functions that read it and write it: their identity and
// kind, their input and output lists, their place in the evaluation order and the questions a
// variable asks them. Every label function (functions/TOperator) is one; the variables hold
// their functions as this, so that they need nothing of the function engine above them.
#pragma once

#include <cstdint>

#include "platform/ole/TAutoServed.h"
#include "platform/utility/TKadroContents.h"
#include "variables/TVars.h"

class TLabelCore;
class TObject;
class TVar;

// The kinds of label function.
enum OperatorKindCode : int32_t {
  OpConcatenation = 1,
  OpSubset = 2,
  OpLinear = 3,
  OpDatabaseLookup = 4,
  OpGs1128 = 5,
  OpCheckDigit = 6,
  OpDateAdd = 7,
  OpCurrency = 8,
  OpExternal = 9,
};

class TVarFunction : public TAutoServed {
 public:
  TVarFunction(TLabelCore* label, int32_t id) : ID(id), Label(label), InVars(label, false), OutVars(label, false) {}
  // The same identity, kind, settings and evaluation level; the lists start empty (the function
  // fills them with the same variables).
  TVarFunction(const TVarFunction& other);
  TVarFunction& operator=(const TVarFunction&) = delete;
  ~TVarFunction() override = default;

  // True when any output variable is in use.
  virtual bool IsUsed(bool flag) const = 0;
  // Whether the printer computes the function itself (a concatenation of printer values).
  virtual bool IsPrinterComputable() const = 0;
  virtual bool HasInput(int varId) const = 0;
  virtual bool HasOutput(int varId) const = 0;
  // Whether every input has a value the function can work with.
  virtual bool InputsReady() = 0;
  // The text the function gives the output variable; false when it has none.
  virtual bool GetOutputText(int varId, TKadroContents& out) = 0;
  // Brings the output variables' definitions (length, pictures) in line with the inputs.
  virtual void UpdateOutputDefinition() = 0;
  virtual int StartLifetime(int quantity, bool flag) = 0;
  virtual int EndRun() = 0;
  // Computes the outputs from the inputs; the message id of a failure, or 0.
  virtual int Evaluate() = 0;
  // The same, as a print run computes it: a failure an outside engine raises becomes a message.
  virtual int EvaluateNow() = 0;
  // Lets an outside provider prepare a variable's contents for an object; the built-in kinds
  // have nothing to prepare.
  virtual bool PrepareContents(TLabelCore* /*label*/, TObject* /*object*/, TVar* /*variable*/, bool /*flag*/) {
    return false;
  }

  // Database look-ups that read a selection of records rather than one record: true for such a
  // look-up. It is not evaluated again when an input changes while designing.
  virtual bool SelectsRecords() const { return false; }
  // Asked when an input changed while designing: true when the look-up keeps the records it has
  // selected (open and not empty) because its filter does not use the inputs or their printed
  // texts are the ones it selected by. A changed key is taken as the new one, and the selection
  // is let go with the function's run.
  virtual bool KeepsSelectionOnInputChange() { return false; }
  // Database look-ups that search by their inputs (a filtered look-up): true. A look-up that
  // only reads on through its records does not make its inputs used.
  virtual bool FiltersByInputs() const { return false; }

  int32_t ID = 0;
  int32_t OperatorKind = 0;
  char Name[1025] = {};
  TLabelCore* Label = nullptr;
  TVars InVars;
  TVars OutVars;
  // The function's place in the evaluation order (-1 not placed).
  int32_t Level = -1;
  bool BasedOnQuantity = false;
  bool bCollect = false;
};
