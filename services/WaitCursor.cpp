#include "services/WaitCursor.h"

namespace {
TCursorShape currentCursor = TCursorShape::Arrow;
TCursorShape savedCursor = TCursorShape::Arrow;
}  // namespace

void BeginWaitCursor() {
  savedCursor = currentCursor;
  currentCursor = TCursorShape::Wait;
}
void EndWaitCursor() { currentCursor = savedCursor; }
TCursorShape CurrentCursor() { return currentCursor; }
