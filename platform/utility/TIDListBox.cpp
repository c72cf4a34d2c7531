/*
 * Finds rows by the id in their item data and adds a selection of several rows on top of the base
 * list's single current row. A row counts as selected when it is the current one or, in a
 * several-row list, when its flag in marked_ is set. Adding, inserting, deleting and clearing
 * adjust marked_ after the base call, so that the flags stay with their rows.
 */
#include "platform/utility/TIDListBox.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TWindowBackend.h"

#include <algorithm>

int TIDListBox::AddItem(const std::string& text, uint32_t id) {
  const int row = AddString(text);
  SetItemData(row, id);
  return row;
}

// With duplicate ids the first row wins.
int TIDListBox::FindId(uint32_t id) const {
  for (int row = 0; row < GetCount(); ++row)
    if (GetItemData(row) == id) return row;
  return -1;
}

// Moves the current row only; flags in marked_ stay as they are.
void TIDListBox::SelectId(uint32_t id) { SetSelIndex(FindId(id)); }

// With the default def, a selected row of id 0 looks the same as no selection; pass another def
// where 0 is a valid id.
uint32_t TIDListBox::GetSelId(uint32_t def) const {
  const int row = GetSelIndex();
  return row < 0 ? def : GetItemData(row);
}

bool TIDListBox::GetSel(int index) const {
  if (index < 0 || index >= GetCount()) return false;
  if (index == GetSelIndex()) return true;
  return AllowsSeveral() && static_cast<size_t>(index) < marked_.size() && marked_[static_cast<size_t>(index)];
}

void TIDListBox::SetSel(int index, bool selected) {
  if (index < 0 || index >= GetCount()) return;
  if (!AllowsSeveral()) {
    // In a plain list, deselecting a row that is not the current one keeps the current selection.
    SetSelIndex(selected ? index : (index == GetSelIndex() ? -1 : GetSelIndex()));
  } else {
    // Gives every row a flag, so the indexing below stays in range.
    marked_.resize(static_cast<size_t>(GetCount()), false);
    // The current row stays selected when another one joins it.
    if (selected && GetSelIndex() >= 0) marked_[static_cast<size_t>(GetSelIndex())] = true;
    // With row 1 current, adding row 3 flags both and makes 3 current. Taking 3 out again clears
    // its flag, and the search below makes row 1 current.
    marked_[static_cast<size_t>(index)] = selected;
    if (selected) {
      SetSelIndex(index);
    } else if (index == GetSelIndex()) {
      // The current row moves to another selected one, if any.
      int next = -1;
      for (int i = 0; i < GetCount() && next < 0; ++i)
        if (marked_[static_cast<size_t>(i)]) next = i;
      SetSelIndex(next);
    }
    Changed(static_cast<int>(TWindowChange::Selection));
  }
  Notify(LBN_SELCHANGE);
}

// Replaces the whole selection. The current row stays current if it is among the picked ones;
// otherwise the first entry of rows takes over, or none when rows is empty. Rows out of range get
// no flag.
void TIDListBox::PickRows(const std::vector<int>& rows) {
  if (!AllowsSeveral()) {
    TListBox::PickRows(rows);
    return;
  }
  marked_.assign(static_cast<size_t>(GetCount()), false);
  for (int row : rows)
    if (row >= 0 && row < GetCount()) marked_[static_cast<size_t>(row)] = true;
  const int current = GetSelIndex();
  const bool kept = current >= 0 && current < GetCount() && marked_[static_cast<size_t>(current)];
  SetSelIndex(kept ? current : rows.empty() ? -1 : rows.front());
  // The current row did not move, but the flags around it may have, so the change is reported
  // here.
  if (current == GetSelIndex()) Changed(static_cast<int>(TWindowChange::Selection));
  Notify(LBN_SELCHANGE);
}

// Rows come in ascending order, whatever order they were selected in. Going through GetSel
// includes a current row that has no flag.
std::vector<int> TIDListBox::GetSelIndexes() const {
  std::vector<int> rows;
  for (int i = 0; i < GetCount(); ++i)
    if (GetSel(i)) rows.push_back(i);
  return rows;
}

int TIDListBox::AddString(const std::string& text) {
  const int row = TListBox::AddString(text);
  marked_.resize(static_cast<size_t>(GetCount()), false);
  return row;
}

int TIDListBox::InsertString(const std::string& text, int index) {
  const int row = TListBox::InsertString(text, index);
  // A cleared flag goes in at the new row and pushes the later ones along: with row 2 flagged, an
  // insert at 0 leaves row 3 flagged.
  if (row >= 0) marked_.insert(marked_.begin() + std::min<size_t>(static_cast<size_t>(row), marked_.size()), false);
  marked_.resize(static_cast<size_t>(GetCount()), false);
  return row;
}

int TIDListBox::DeleteString(int index) {
  const int left = TListBox::DeleteString(index);
  // Runs only after a successful deletion; later flags move down by one with their rows.
  if (left >= 0 && static_cast<size_t>(index) < marked_.size()) marked_.erase(marked_.begin() + index);
  marked_.resize(static_cast<size_t>(GetCount()), false);
  return left;
}

void TIDListBox::ClearList() {
  TListBox::ClearList();
  marked_.clear();
}

LRESULT TIDListBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both keys end here and never reach the base list, even without a parent. The command carries
  // no notification code and a zero lParam, as one from a menu does.
  if (msg == WM_KEYDOWN && (wParam == VK_INSERT || wParam == VK_DELETE)) {
    if (TWindow* parent = GetParent())
      parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(wParam == VK_INSERT ? InsertCommand : DeleteCommand), 0);
    return 0;
  }
  return TListBox::HandleMessage(msg, wParam, lParam);
}
