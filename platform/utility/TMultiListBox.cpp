/*
 * Keeps one selected flag per row in selected_, apart from the base list's current row. Add and
 * Clear keep the flags in step with the rows. PickRows and Toggle tell the parent with
 * LBN_SELCHANGE, while SetSel and SelectAll only report the change through Changed.
 */
#include "platform/utility/TMultiListBox.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TWindowBackend.h"

#include <algorithm>

TMultiListBox::TMultiListBox(TWindow* parent, int id, TModule* module) : TListBox(parent, id, module) {
  Attr.Style |= LBS_MULTIPLESEL;
}

int TMultiListBox::Add(const std::string& text) {
  const int row = AddString(text);
  // Earlier flags keep their values; the new row starts unselected.
  selected_.resize(static_cast<size_t>(GetCount()), false);
  return row;
}

void TMultiListBox::Clear() {
  ClearList();
  selected_.clear();
}

bool TMultiListBox::GetSel(int index) const {
  return index >= 0 && static_cast<size_t>(index) < selected_.size() && selected_[static_cast<size_t>(index)];
}

// Selecting also makes the row current; deselecting leaves the current row where it is.
void TMultiListBox::SetSel(int index, bool selected) {
  if (index < 0 || static_cast<size_t>(index) >= selected_.size()) return;
  selected_[static_cast<size_t>(index)] = selected;
  if (selected) SetSelIndex(index);
  Changed(static_cast<int>(TWindowChange::Selection));
}

void TMultiListBox::SelectAll(bool selected) {
  std::fill(selected_.begin(), selected_.end(), selected);
  Changed(static_cast<int>(TWindowChange::Selection));
}

// Builds the new flags beside the old ones to find the first difference: with rows 0 and 2
// selected, picking 0, 1 and 2 differs at row 1, which becomes current. The old flags must last
// until that search is done.
void TMultiListBox::PickRows(const std::vector<int>& rows) {
  std::vector<bool> now(selected_.size(), false);
  for (int row : rows)
    if (row >= 0 && static_cast<size_t>(row) < now.size()) now[static_cast<size_t>(row)] = true;
  // The row the click flipped becomes the current one.
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i] != selected_[i]) {
      SetSelIndex(static_cast<int>(i));
      break;
    }
  selected_ = std::move(now);
  Notify(LBN_SELCHANGE);
}

int TMultiListBox::GetSelCount() const { return static_cast<int>(std::count(selected_.begin(), selected_.end(), true)); }

std::vector<int> TMultiListBox::GetSelIndexes() const {
  std::vector<int> out;
  for (size_t i = 0; i < selected_.size(); ++i)
    if (selected_[i]) out.push_back(static_cast<int>(i));
  return out;
}

// Goes through SetSel, then adds the notice to the parent that SetSel does not send.
void TMultiListBox::Toggle(int index) {
  if (index < 0 || static_cast<size_t>(index) >= selected_.size()) return;
  SetSel(index, !selected_[static_cast<size_t>(index)]);
  Notify(LBN_SELCHANGE);
}
