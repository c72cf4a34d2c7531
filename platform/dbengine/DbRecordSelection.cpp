/*
 * Turns a selection text into a sorted list of rows with quantities, and back. Parse passes what
 * it can read to Set, and Text writes the list out, so a parsed text comes back in ascending order
 * with repeated rows merged. Set keeps the order that the binary search in Find depends on.
 */
#include "platform/dbengine/DbRecordSelection.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kadro::platform::dbengine {

namespace {

// A whole decimal number of at most nine digits; false for anything else.
bool ReadCount(const std::string& text, int32_t& out) {
  // Nine digits give at most 999999999, which fits int32_t, so the sum below cannot overflow.
  if (text.empty() || text.size() > 9) return false;
  int32_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

std::string Trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(" \t\r\n");
  if (from == std::string::npos) return {};
  size_t to = text.find_last_not_of(" \t\r\n");
  return text.substr(from, to - from + 1);
}

}  // namespace

DbRecordSelection DbRecordSelection::Parse(const std::string& text) {
  DbRecordSelection out;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = Trimmed(item);
    const size_t star = item.find('*');
    int32_t row = 0, quantity = 1;
    // Without a star, substr(0, npos) takes the whole item. An empty item, as in "1,,3", fails
    // here and is skipped.
    if (!ReadCount(item.substr(0, star), row) || row < 1) continue;
    if (star != std::string::npos && !ReadCount(Trimmed(item.substr(star + 1)), quantity)) continue;
    // Set clamps the quantity and lets a later item win: "2*3,2*0" ends as row 2 with quantity 1.
    out.Set(row, quantity);
  }
  return out;
}

std::string DbRecordSelection::Text() const {
  std::string out;
  for (const Item& i : items_) {
    if (!out.empty()) out += ',';
    out += std::to_string(i.Row);
    if (i.Quantity != 1) out += '*' + std::to_string(i.Quantity);
  }
  return out;
}

void DbRecordSelection::Set(int32_t row, int32_t quantity) {
  if (row < 1) return;
  quantity = std::clamp(quantity, int32_t{1}, MaxQuantity);
  // The first row not below the wanted one is the place to update, or to insert and stay sorted.
  auto at = std::lower_bound(items_.begin(), items_.end(), row, [](const Item& i, int32_t r) { return i.Row < r; });
  if (at != items_.end() && at->Row == row)
    at->Quantity = quantity;
  else
    items_.insert(at, Item{row, quantity});
}

void DbRecordSelection::Remove(int32_t row) {
  items_.erase(std::remove_if(items_.begin(), items_.end(), [row](const Item& i) { return i.Row == row; }),
               items_.end());
}

const DbRecordSelection::Item* DbRecordSelection::Find(int32_t row) const {
  auto at = std::lower_bound(items_.begin(), items_.end(), row, [](const Item& i, int32_t r) { return i.Row < r; });
  // The pointer leads into items_, so a later Set or Remove can invalidate it.
  return at != items_.end() && at->Row == row ? &*at : nullptr;
}

int32_t DbRecordSelection::QuantityOf(int32_t row) const {
  const Item* i = Find(row);
  return i ? i->Quantity : 0;
}

}  // namespace kadro::platform::dbengine
