// A registration list: key and value texts that describe the application or a document type
// ("progid", "description", "extension", "docflags", "format0", ...), in their order.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TRegList {
 public:
  TRegList() = default;
  TRegList(std::initializer_list<std::pair<std::string, std::string>> items) : items_(items) {}

  // The value of a key, or nullopt.
  std::optional<std::string> Lookup(const std::string& key) const;
  std::string Get(const std::string& key) const { return Lookup(key).value_or(std::string()); }
  // Replaces the value of a key (or adds the key at the end); answers whether it was there.
  bool Set(const std::string& key, const std::string& value);
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};
