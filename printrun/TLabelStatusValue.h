// A snapshot of the position states of one planned page, kept for the print simulation so that
// it can step back to a page planned before.
#pragma once

#include <vector>

class TLabelStatusValue {
 public:
  // count positions, all of them ordinary labels (1), and the spare entry behind them.
  explicit TLabelStatusValue(int count);

  int Count = 0;
  std::vector<int> States;
};
