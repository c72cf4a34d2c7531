// Lookup conditions: a column, a relation and the label variable that supplies the value.
#pragma once

#include "platform/ole/TAutoServed.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TIO;
class TLabelCore;
class TVar;
class TVars;

class TSeekParam : public TAutoServed {
 public:
  explicit TSeekParam(TLabelCore* label) : Label(label) {}
  // Reads Field, Relation and the variable's ID; the variable is looked up in the list.
  bool Load(TIO& io, const TVars& vars);
  // Writes Field, Relation and the variable's ID (-1 without a variable).
  void Save(TIO& io) const;
  // The relation's operator text with its blanks (" = " for any unknown relation).
  const char* OperatorText() const;
  static const char* OperatorText(int32_t relation);

  TLabelCore* Label;
  std::string Field;
  int32_t Relation = 0;
  TVar* Variable = nullptr;  // not owned
  std::string SavedVariableName;
};

class TSeekParams : public TAutoServed {
 public:
  explicit TSeekParams(TLabelCore* label) : Label(label) {}
  void Add(std::unique_ptr<TSeekParam> param) { items_.push_back(std::move(param)); }
  // Removes and deletes every condition (the list owns them).
  void Flush() { items_.clear(); }
  int GetItemsInContainer() const { return static_cast<int>(items_.size()); }
  TSeekParam* operator[](int i) const { return items_[static_cast<size_t>(i)].get(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  // Makes a new condition for the label on the field (automation's Create).
  TSeekParam* Create(const std::string& field);

  // The conditions of a lookup function in the label file: a count, then each condition (a
  // counter group of 3 values per condition in the profile form). Conditions whose variable is
  // not in the list are dropped.
  void Read(TIO& io, const TVars& vars);
  void Write(TIO& io) const;

  TLabelCore* Label;

 private:
  std::vector<std::unique_ptr<TSeekParam>> items_;
};
