#include "platform/utility/TIDListBox.h"

#include "platform/framework/Messages.h"

int TIDListBox::AddItem(const std::string& text, uint32_t id) {
  const int row = AddString(text);
  SetItemData(row, id);
  return row;
}

int TIDListBox::FindId(uint32_t id) const {
  for (int row = 0; row < GetCount(); ++row)
    if (GetItemData(row) == id) return row;
  return -1;
}

void TIDListBox::SelectId(uint32_t id) { SetSelIndex(FindId(id)); }

uint32_t TIDListBox::GetSelId(uint32_t def) const {
  const int row = GetSelIndex();
  return row < 0 ? def : GetItemData(row);
}

LRESULT TIDListBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN && (wParam == VK_INSERT || wParam == VK_DELETE)) {
    if (TWindow* parent = GetParent())
      parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(wParam == VK_INSERT ? InsertCommand : DeleteCommand), 0);
    return 0;
  }
  return TListBox::HandleMessage(msg, wParam, lParam);
}
