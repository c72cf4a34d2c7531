// A list box in which any number of rows is selected at once. Rows come and go through its own
// Add and Clear; the user's click on a row (Toggle) flips that row and tells the parent
// (LBN_SELCHANGE).
#pragma once

#include "platform/framework/TControl.h"

#include <string>
#include <vector>

class TMultiListBox : public TListBox {
 public:
  using TListBox::TListBox;

  int Add(const std::string& text);
  void Clear();
  bool GetSel(int index) const;
  void SetSel(int index, bool selected);
  void SelectAll(bool selected);
  int GetSelCount() const;
  std::vector<int> GetSelIndexes() const;
  // The user clicks a row.
  void Toggle(int index);

 private:
  std::vector<bool> selected_;
};
