/*
 * Stacks zoom states in a circular array, so that dropping the oldest entry moves first_ and no
 * other entry.
 */
#include "label/TZoomState.h"

void TZoomHistory::Push(const TZoomState& state) {
  if (count_ == Capacity) {
    first_ = (first_ + 1) % Capacity;
    --count_;
  }
  items_[(first_ + count_) % Capacity] = state;
  ++count_;
}

bool TZoomHistory::Pop(TZoomState& state) {
  if (count_ == 0) return false;
  --count_;
  state = items_[(first_ + count_) % Capacity];
  return true;
}
