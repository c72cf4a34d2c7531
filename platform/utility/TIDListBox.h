// A list box whose rows carry an id (their item data), found and selected by it. The Insert and
// Delete keys send the parent the commands InsertCommand and DeleteCommand, with which a wizard
// adds or removes a row.
#pragma once

#include "platform/framework/TControl.h"

#include <cstdint>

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

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
