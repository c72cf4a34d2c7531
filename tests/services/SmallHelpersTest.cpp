/*
 * Tests three independent helpers: parsing number lists into an array, mapping the system language
 * to an index, and selecting list items by text.
 */
#include "services/LanguageCodes.h"
#include "services/ListSelection.h"
#include "services/NumberList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// One call of ParseNumberList; result is the count of stored numbers, or -1 for refused text.
struct ListCase {
  const char* text;
  int size;
  int result;
  std::vector<int> values;  // the first values of the array afterwards
};

class ParseNumberListCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(ParseNumberListCases, StoresNumbersAndRanges) {
  const ListCase& c = GetParam();
  // The array starts as 77 and is longer than the size passed on, so both clearing and overrunning
  // show.
  std::vector<int> values(static_cast<size_t>(c.size) + 2, 77);
  EXPECT_EQ(ParseNumberList(c.text, values.data(), c.size), c.result);
  for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(values[i], c.values[i]) << i;
  // Every element of the array is cleared first; nothing is written beyond it.
  for (int i = c.result < 0 ? 0 : c.result; i < c.size; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], 0);
  EXPECT_EQ(values[static_cast<size_t>(c.size)], 77);
}

// A dot makes an inclusive range, so 5.7 adds 5, 6 and 7, while a backward range adds nothing and
// is no error. Surplus numbers are dropped: 1.100 fills 8 places and returns 8.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumberListCases,
    ::testing::Values(ListCase{"1,3,5", 10, 3, {1, 3, 5}}, ListCase{"65.70", 10, 6, {65, 66, 67, 68, 69, 70}},
                      ListCase{"70.65", 10, 0, {}}, ListCase{"1;2", 10, -1, {}}, ListCase{"1, 2", 10, 2, {1, 2}},
                      ListCase{"1.100", 8, 8, {1, 2, 3, 4, 5, 6, 7, 8}}, ListCase{"3 ,4", 5, 2, {3, 4}},
                      ListCase{"1,5.7,9", 10, 5, {1, 5, 6, 7, 9}}, ListCase{"", 4, 0, {}},
                      ListCase{"12345678901", 2, -1, {}}, ListCase{"9,8,7", 2, 2, {9, 8}}));

TEST(SystemLanguageIndex, FollowsTheSystemLanguage) {
  // Copied into a string because setenv may invalidate the pointer from getenv.
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(SystemLanguageIndex(), 21);
  setenv("LC_ALL", "de_AT.UTF-8", 1);
  EXPECT_EQ(SystemLanguageIndex(), 3);
  setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(SystemLanguageIndex(), 0);
  if (old) setenv("LC_ALL", saved.c_str(), 1); else unsetenv("LC_ALL");
  // 3082 and 1034 share the primary language in their low ten bits, 10 in both, and so the index.
  EXPECT_EQ(LanguageIndexOfLangId(3082), 6);
  EXPECT_EQ(LanguageIndexOfLangId(1034), 6);
  EXPECT_EQ(LanguageIndexOfLangId(2052), 15);
  EXPECT_EQ(LanguageIndexOfLangId(1033), 0);
}

// The selected vector must be as long as items, since SetSel writes by index and does not grow it.
struct FakeList {
  std::vector<std::string> items;
  std::vector<bool> selected;
  int GetCount() const { return static_cast<int>(items.size()); }
  std::string GetString(int i) const { return items[static_cast<size_t>(i)]; }
  void SetSel(int i, bool on) { selected[static_cast<size_t>(i)] = on; }
};

TEST(SelectItemByText, SelectsEveryExactMatch) {
  FakeList list{{"A4", "a4", "Letter", "A4"}, {false, false, false, false}};
  // Returns 4 although only two items match, so the result is not the number of selections.
  EXPECT_EQ(SelectItemByText(list, "A4"), 4);
  EXPECT_EQ(list.selected, (std::vector<bool>{true, false, false, true}));
}

}  // namespace
