#include "platform/utility/TMultiListBox.h"

#include "platform/framework/Messages.h"

#include <algorithm>

int TMultiListBox::Add(const std::string& text) {
  const int row = AddString(text);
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

void TMultiListBox::SetSel(int index, bool selected) {
  if (index < 0 || static_cast<size_t>(index) >= selected_.size()) return;
  selected_[static_cast<size_t>(index)] = selected;
  if (selected) SetSelIndex(index);
}

void TMultiListBox::SelectAll(bool selected) { std::fill(selected_.begin(), selected_.end(), selected); }

int TMultiListBox::GetSelCount() const { return static_cast<int>(std::count(selected_.begin(), selected_.end(), true)); }

std::vector<int> TMultiListBox::GetSelIndexes() const {
  std::vector<int> out;
  for (size_t i = 0; i < selected_.size(); ++i)
    if (selected_[i]) out.push_back(static_cast<int>(i));
  return out;
}

void TMultiListBox::Toggle(int index) {
  if (index < 0 || static_cast<size_t>(index) >= selected_.size()) return;
  SetSel(index, !selected_[static_cast<size_t>(index)]);
  Notify(LBN_SELCHANGE);
}
