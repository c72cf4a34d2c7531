// A list box whose rows carry an id (their item data), found and selected by it. The Insert and
// Delete keys send the parent the commands InsertCommand and DeleteCommand, with which a wizard
// adds or removes a row. With LBS_EXTENDEDSEL or LBS_MULTIPLESEL in its style several rows can
// be selected at once; the current row (GetSelIndex) is always one of them.
#pragma once

#include "platform/framework/TControl.h"

#include <cstdint>
#include <vector>

class TIDListBox : public TListBox {
 public:
  static constexpr int InsertCommand = 100;
  static constexpr int DeleteCommand = 101;

  using TListBox::TListBox;

  // Adds a row with its id; answers the row.
  int AddItem(const std::string& text, uint32_t id);
  // The row of an id, -1 when none.
  int FindId(uint32_t id) const;
  // Selects the row of an id (none when there is no such row).
  void SelectId(uint32_t id);
  // The id of the selected row; def when none is selected.
  uint32_t GetSelId(uint32_t def = 0) const;

  // Several selected rows (a list of several-row style); a plain list answers its one row.
  bool AllowsSeveral() const { return SelectsSeveral(); }
  bool GetSel(int index) const;
  bool IsRowSelected(int index) const override { return GetSel(index); }
  // The user's choice of rows as a whole (the first becomes the current one); LBN_SELCHANGE.
  void PickRows(const std::vector<int>& rows) override;
  // Adds a row to the selection or takes it out, as a control-click does (the row becomes the
  // current one when it is added); the parent hears LBN_SELCHANGE.
  void SetSel(int index, bool selected);
  int GetSelCount() const { return static_cast<int>(GetSelIndexes().size()); }
  std::vector<int> GetSelIndexes() const;

  int AddString(const std::string& text) override;
  int InsertString(const std::string& text, int index) override;
  int DeleteString(int index) override;
  void ClearList() override;

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<bool> marked_;  // rows selected besides the current one
};
