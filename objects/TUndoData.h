// One entry of a label's undo ring: the kind of step and owned copies of the objects the step
// concerns, taken before the change, with the IDs of the objects selected before it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/TObject.h"

enum UndoKind : int { UndoSelection = 1, UndoInserted = 2, UndoRemoved = 3, UndoChanged = 4 };

class TUndoData {
 public:
  explicit TUndoData(int kind) : Kind(kind) {}
  int Kind;
  std::vector<std::unique_ptr<TObject>> Objects;
  std::vector<uint32_t> SelectedIds;
};
