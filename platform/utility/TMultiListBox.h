// A list box in which any number of rows is selected at once. Rows come and go through its own
// Add and Clear; the user's click on a row (Toggle) flips that row and tells the parent
// (LBN_SELCHANGE). On a display every selected row shows as selected and a click flips the row
// under it; the row flipped last is the current one (GetSelIndex).
#pragma once

#include "platform/framework/TControl.h"

#include <string>
#include <vector>

class TMultiListBox : public TListBox {
 public:
  TMultiListBox(TWindow* parent, int id, TModule* module = nullptr);

  int Add(const std::string& text);
  void Clear();
  bool GetSel(int index) const;
  void SetSel(int index, bool selected);
  void SelectAll(bool selected);
  int GetSelCount() const;
  std::vector<int> GetSelIndexes() const;
  // The user clicks a row.
  void Toggle(int index);

  bool IsRowSelected(int index) const override { return GetSel(index); }
  // The rows the display shows selected after the user's click, as a whole.
  void PickRows(const std::vector<int>& rows) override;

 private:
  std::vector<bool> selected_;
};
