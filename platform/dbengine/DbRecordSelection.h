// The engine's record selection and its selection text.
//
// The text lists the chosen records of a result in ascending order, separated by commas: each
// record by its 1-based position in the result, followed by "*" and the number of labels when
// that is not 1 ("1*2,3,5*4": records 1, 3 and 5; two labels of the first, four of the last).
// The client keeps the text with the lookup and hands it back on the next selection, which opens
// with those records checked. Items that do not read as such are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadro::platform::dbengine {

class DbRecordSelection {
 public:
  struct Item {
    int32_t Row = 0;       // 1-based position in the result
    int32_t Quantity = 1;  // labels of the record, 1 and up
  };
  static constexpr int32_t MaxQuantity = 999999;

  static DbRecordSelection Parse(const std::string& text);
  std::string Text() const;

  // Checks a record (or changes its quantity); quantities are kept within 1 to MaxQuantity.
  void Set(int32_t row, int32_t quantity = 1);
  void Remove(int32_t row);
  bool Has(int32_t row) const { return Find(row) != nullptr; }
  // The quantity of a checked record, 0 when it is not checked.
  int32_t QuantityOf(int32_t row) const;
  const std::vector<Item>& Items() const { return items_; }
  size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }

 private:
  const Item* Find(int32_t row) const;
  std::vector<Item> items_;  // ascending rows, each once
};

}  // namespace kadro::platform::dbengine
