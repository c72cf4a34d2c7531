// A column of a table or query result as the database engine reports it, with the label's use
// of it (selected, linked variable); and the arrays that hold such records by value.
#pragma once

#include "platform/ole/TAutoServed.h"

#include <cstdint>
#include <string>
#include <vector>

class TLabelCore;
class TVar;

class TKadroField : public TAutoServed {
 public:
  TKadroField() = default;
  // Copies every member but SavedVariableName, which starts empty in a copy and stays as it was
  // in an assignment's target.
  TKadroField(const TKadroField& other);
  TKadroField& operator=(const TKadroField& other);
  // Records are equal when their names are the same bytes ("Code" and "CODE" are two columns).
  bool operator==(const TKadroField& other) const;

  // The name for automation: UTF-8 names decoded into at most 511 wide characters.
  std::u16string GetAutoName() const;

  int32_t Number = -1;
  std::string Name;
  int32_t Length = 10;
  int32_t Offset = -1;
  bool bSelected = false;
  TVar* Variable = nullptr;  // not owned: the label's variable list owns it
  int32_t VariableID = -1;
  std::string SavedVariableName;
  uint16_t Type = 0;
  bool Utf8Name = false;
};

class TFieldArray : public TAutoServed {
 public:
  // growBy 0: the array holds at most initialSize records.
  explicit TFieldArray(int initialSize = 10, int growBy = 10);
  // The two shapes in use: a lookup function's (512, fixed) and a cursor's (10, growing by 10).
  static TFieldArray ForFunction() { return TFieldArray(512, 0); }

  // Appends a copy; false (nothing added) when the array is full and cannot grow.
  bool Add(const TKadroField& field);
  int GetItemsInContainer() const { return static_cast<int>(items_.size()); }
  TKadroField& operator[](int index) { return items_[static_cast<size_t>(index)]; }
  const TKadroField& operator[](int index) const { return items_[static_cast<size_t>(index)]; }
  void Flush() { items_.clear(); }
  void Destroy(int index);
  // Index of the first record equal to the field (the same name bytes), or -1.
  int Find(const TKadroField& field) const;
  // Index of the first record whose name is exactly these bytes, or -1.
  int FindByName(const std::string& name) const;
  // The label whose variables the fields feed (a lookup function's array only; else null).
  TLabelCore* Label = nullptr;

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TKadroField> items_;
  int limit_;
  int growBy_;
};
