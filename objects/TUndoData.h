// One entry of a label's undo ring: the kind of step, owned copies of the objects the step
// concerns (taken before the change), owned copies of the variables and functions a deletion
// took with it, and the IDs of the objects selected before the step. Applying an entry exchanges
// its contents with the label's, so that it then describes the opposite step.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "functions/TOperator.h"
#include "objects/TObject.h"
#include "variables/TVars.h"

enum UndoKind : int {
  UndoSelection = 1,
  UndoInsert = 2,
  UndoDelete = 3,
  UndoChange = 4,
  UndoHandleResize = 5,
  UndoHandleResizeUndone = 6,
  // Older names still used by callers.
  UndoInserted = UndoInsert,
  UndoRemoved = UndoDelete,
  UndoChanged = UndoChange,
};

// A part of the label beside its objects and variables that a step changed (its RFID tag), kept
// whole: applying the step trades it with the label's own, so that the entry then holds what the
// opposite step puts back.
class TUndoLabelPart {
 public:
  virtual ~TUndoLabelPart() = default;
  virtual void Trade(TLabelCore& label) = 0;
};

class TUndoData {
 public:
  explicit TUndoData(TLabelCore* label, int kind = 0)
      : Kind(kind), Variables(label, true), Functions(label) {}
  ~TUndoData();
  TUndoData(const TUndoData&) = delete;
  TUndoData& operator=(const TUndoData&) = delete;

  int Kind;
  std::vector<std::unique_ptr<TObject>> Objects;
  TVars Variables;       // owned copies
  TOperators Functions;  // owned copies, bound to Variables
  std::vector<uint32_t> SelectedIds;
  // The ID of the second variable of each kept object that has one, by object ID: a copy keeps
  // one variable ID, which is that of its first variable when it has both.
  std::map<uint32_t, int32_t> SecondVariableIds;
  std::unique_ptr<TUndoLabelPart> LabelPart;
};
