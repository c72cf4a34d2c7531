// A label function and the label's function list. The function kinds and their evaluation come
// with the function engine; this holds the empty function the label's reader creates before it
// reads a record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLabel;

class TOperator {
 public:
  explicit TOperator(TLabel* owner) : Owner(owner) {}
  virtual ~TOperator() = default;

  int32_t ID = -1;
  int32_t SecondId = 0;
  char NameBuffer[1025] = {};
  std::string Text;
  TLabel* Owner;
  int32_t FurtherId = -1;
  bool Flag1 = false, Flag2 = false, Flag3 = false;
  int32_t Count = 10;
  char ShortText[18] = {};  // 16 characters and two further zero bytes
};

// The label's functions, owned.
class TOperators {
 public:
  explicit TOperators(TLabel* owner) : Owner(owner) {}
  void Add(std::unique_ptr<TOperator> op) { items_.push_back(std::move(op)); }
  void Flush() { items_.clear(); }
  std::size_t Size() const { return items_.size(); }
  TOperator* operator[](std::size_t i) const { return items_[i].get(); }
  TLabel* Owner;

 private:
  std::vector<std::unique_ptr<TOperator>> items_;
};
