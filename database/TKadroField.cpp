/*
 * Holds the column records of a table or query result and the arrays that carry them by value.
 * Copying and assigning list their members by hand, so a member added to the record must be
 * entered in both. The array is bounded or growing by its constructor arguments, and its lookups
 * compare name bytes exactly.
 */
#include "database/TKadroField.h"

#include "platform/core/TextConv.h"

TKadroField::TKadroField(const TKadroField& other)
    : TAutoServed(), Number(other.Number),
      Name(other.Name),
      Length(other.Length),
      Offset(other.Offset),
      bSelected(other.bSelected),
      Variable(other.Variable),
      VariableID(other.VariableID),
      Type(other.Type),
      Utf8Name(other.Utf8Name) {}

TKadroField& TKadroField::operator=(const TKadroField& other) {
  Number = other.Number;
  Name = other.Name;
  Length = other.Length;
  Offset = other.Offset;
  bSelected = other.bSelected;
  Variable = other.Variable;
  VariableID = other.VariableID;
  Type = other.Type;
  Utf8Name = other.Utf8Name;
  return *this;
}

// Two records are the same field when their names are the same bytes: a database may well
// hold "Code" and "CODE" as two columns.
bool TKadroField::operator==(const TKadroField& other) const { return Name == other.Name; }

std::u16string TKadroField::GetAutoName() const {
  std::u16string wide = kadro::platform::Utf8ToUtf16(Name);
  if (Utf8Name && wide.size() > 511) {
    // A limit in UTF-16 units: with 600 units and a leading surrogate at index 510, the cut falls
    // to 510 and the pair is dropped whole.
    size_t cut = 511;
    // Never leave half of a surrogate pair at the end.
    if (wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) --cut;
    wide.resize(cut);
  }
  return wide;
}

TFieldArray::TFieldArray(int initialSize, int growBy) : limit_(initialSize), growBy_(growBy) {
  items_.reserve(static_cast<size_t>(initialSize));
}

// Only a growBy of 0 makes the limit binding: the array from ForFunction refuses its 513th record.
bool TFieldArray::Add(const TKadroField& field) {
  if (growBy_ == 0 && static_cast<int>(items_.size()) >= limit_) return false;
  items_.push_back(field);
  return true;
}

// Later records move down one place, so indices and references behind the removed one no longer
// hold.
void TFieldArray::Destroy(int index) {
  if (index < 0 || index >= GetItemsInContainer()) return;
  for (size_t i = static_cast<size_t>(index); i + 1 < items_.size(); ++i) items_[i] = items_[i + 1];
  items_.pop_back();
}

int TFieldArray::Find(const TKadroField& field) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == field) return static_cast<int>(i);
  return -1;
}

int TFieldArray::FindByName(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Name == name) return static_cast<int>(i);
  return -1;
}
