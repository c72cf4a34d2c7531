// Three small helpers: number lists with ranges ("1,3,5", "65.70"), the program's language
// index of the system language, and selecting list entries by their text.
#pragma once

#include <string>

// Reads numbers and ranges into values[0..size): "," separates, "." makes a range a..b (none
// when a > b); blanks before a separator are skipped and anything up to the next digit after
// it. Every element is cleared first. Returns the count stored, or -1 at a character that is
// not accepted (nothing stored then beyond what came before).
int ParseNumberList(const char* text, int* values, int size);

// The program's language index of the system's default language; 0 for languages it lacks.
int SystemLanguageIndex();
// The same for a given Windows language id.
int LanguageIndexOfLangId(unsigned langId);

// Selects every entry of a list whose text equals text exactly (letter case counts) and returns
// the entry count. The list answers GetCount(), GetString(index) and SetSel(index, select).
template <class List>
int SelectItemByText(List& list, const std::string& text) {
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i)
    if (list.GetString(i) == text) list.SetSel(i, true);
  return count;
}
