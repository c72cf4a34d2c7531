#include "objects/TUndoData.h"

// The object copies go first, then the functions (they leave their inputs' consumer lists, which
// are the entry's own variables), then the variables.
TUndoData::~TUndoData() {
  Objects.clear();
  SelectedIds.clear();
  Functions.Flush();
  Variables.DeleteAll();
}
