#include "richobjects/TBarcode.h"

#include "objects/TObjectDefaults.h"

TBarcode::TBarcode(TLabel* label, uint32_t id) : TObject(label, id) { Kind = KindBarcode; }

TBarcode::TBarcode(const TBarcode& other)
    : TObject(other),
      Contents(other.Contents),
      FurtherValue(other.FurtherValue),
      FixedDataLength(other.FixedDataLength),
      PrinterBarcode(other.PrinterBarcode) {}

HGLOBAL TBarcode::GetDefaultsBlock(bool create) {
  return GetKindDefaultsBlock(KindBarcode, create);
}
