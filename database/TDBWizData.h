// The database wizard's working data: a copy of a lookup function's settings that the wizard
// edits, and that the connection set-up writes back into the label only on Finish.
#pragma once

#include "database/TKadroDatabase.h"
#include "database/TKadroField.h"
#include "platform/core/TextConv.h"

#include <string>

class TLabelCore;

struct TDBWizData {
  explicit TDBWizData(TLabelCore* label) : Label(label), Database(label) {}

  TLabelCore* Label;
  std::string DatabasePath;
  std::string TableName;
  std::string FieldDefs;
  TFieldArray Fields = TFieldArray::ForFunction();
  // The function's fields before the wizard, each with its variable.
  TFieldArray OldFields = TFieldArray::ForFunction();
  bool CreateTextObjects = false;
  bool SelectRecords = false;
  bool QuantityFromField = false;
  bool QuantityPerRecord = false;
  std::string QuantityField;
  TKadroDatabase Database;
  bool Existing = false;
  bool ForObject = false;

  // The entry of a list that stands for the field of that name: the same bytes, else the first
  // of the same name in another case. The wizard shows and compares a table's names without
  // regard to case, so a column the engine now spells in another case is the same field, and
  // its variable and the objects that show it stay.
  static int FindSameField(const TFieldArray& list, const std::string& name) {
    const int exact = list.FindByName(name);
    if (exact >= 0) return exact;
    for (int i = 0; i < list.GetItemsInContainer(); ++i)
      if (kadro::platform::EqualsNoCase(list[i].Name, name)) return i;
    return -1;
  }
};
