// One entry of a label's zoom history: the view centre on the view's canvas and the zoom percent.
#pragma once

#include <cstdint>

struct TZoomState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t zoom = 100;
};

// The zoom-to-rectangle history of a label: at most 20 entries. A push onto a full history drops
// the oldest entry, so the most recent steps can always be taken back.
class TZoomHistory {
 public:
  static constexpr int Capacity = 20;
  void Push(const TZoomState& state);
  // The last entry, taken off; false when the history is empty.
  bool Pop(TZoomState& state);
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

 private:
  TZoomState items_[Capacity];
  int first_ = 0;
  int count_ = 0;
};
