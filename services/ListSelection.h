// Selecting list entries by their text.
#pragma once

#include <string>

// Selects every entry of a list whose text equals text exactly (letter case counts) and returns
// the entry count. The list answers GetCount(), GetString(index) and SetSel(index, select).
template <class List>
int SelectItemByText(List& list, const std::string& text) {
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i)
    if (list.GetString(i) == text) list.SetSel(i, true);
  return count;
}
