// The database wizard's working data: a copy of a lookup function's settings that the wizard
// edits, and that the connection set-up writes back into the label only on Finish.
#pragma once

#include "database/TKadroDatabase.h"
#include "database/TKadroField.h"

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
};
