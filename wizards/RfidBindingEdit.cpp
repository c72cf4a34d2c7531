/*
 * Puts an object's RFID binding into a record for the tag's dialog and, only when that is
 * accepted, copies start, length and selection back and marks the label changed.
 */
#include "wizards/RfidBindingEdit.h"

#include "label/TLabel.h"
#include "objects/TObject.h"
#include "rfid/TRFIDTag.h"

bool EditRfidBinding(TObject& object, TWindow* parent) {
  TLabelCore* label = object.Label;
  if (label == nullptr) return false;
  DetailedReadRecord record{object.RfidStart, object.RfidLength, object.RfidExtra, object.RfidFieldType};
  if (!label->GetRFIDTag().ShowRFIDDialog(2, &record, parent)) return false;
  object.RfidStart = record.StartingByte;
  object.RfidLength = record.LengthInBytes;
  object.RfidExtra = record.ReadSelectionType;
  label->DocumentModified = true;
  label->SetDirty(true);
  return true;
}
