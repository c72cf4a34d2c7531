/*
 * Looks keys up by exact text in list order; replacing a value keeps its place, and a new key goes
 * last.
 */
#include "platform/framework/TRegList.h"

std::optional<std::string> TRegList::Lookup(const std::string& key) const {
  for (const auto& [k, v] : items_)
    if (k == key) return v;
  return std::nullopt;
}

bool TRegList::Set(const std::string& key, const std::string& value) {
  for (auto& [k, v] : items_)
    if (k == key) {
      v = value;
      return true;
    }
  items_.emplace_back(key, value);
  return false;
}
