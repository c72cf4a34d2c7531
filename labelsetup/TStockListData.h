// One entry behind the stock-name list of the label set-up: the stock's type and name. In the
// all-types view the list shows stocks of every type, so each item needs its own type.
#pragma once

#include <string>
#include <vector>

struct TStockListData {
  std::string Type;
  std::string Name;

  // The item text: the name, and in the all-types view the type in brackets after it.
  std::string ItemText(bool allTypes) const;

  // The items of a list reply of the stock server: items in double quotes separated by commas
  // (two quotes inside stand for one, a CR outside quotes ends an item); the list ends at its
  // first empty item.
  static std::vector<std::string> SplitList(const std::string& reply);
};
