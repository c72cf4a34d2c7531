/*
 * Splits a quoted list reply into items by asking for field 1, 2, 3 and so on, and composes the
 * text an item shows.
 */
#include "labelsetup/TStockListData.h"

#include "functions/TSubsetOperator.h"

std::string TStockListData::ItemText(bool allTypes) const {
  if (!allTypes || Type.empty()) return Name;
  return Name + " (" + Type + ")";
}

std::vector<std::string> TStockListData::SplitList(const std::string& reply) {
  std::vector<std::string> items;
  for (int n = 1;; ++n) {
    std::string item = ExtractDelimitedField(reply, n, '"', ',');
    if (item.empty()) break;
    items.push_back(std::move(item));
  }
  return items;
}
