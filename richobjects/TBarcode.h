// A barcode (304): its kind, copy, defaults and print kind.
#pragma once

#include "objects/TObject.h"

class TBarcode : public TObject {
 public:
  TBarcode(TLabel* label, uint32_t id);
  // Takes the object part, the contents and the further value; the two other texts start empty.
  TBarcode(const TBarcode& other);

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TBarcode>(*this); }
  bool IsEngineKind() override { return true; }
  int GetDataLength() override { return FixedDataLength; }
  // 304 when the printer's own barcode command prints it, else as a bitmap.
  uint32_t GetPrintKind() override { return PrinterBarcode ? KindBarcode : KindPicture; }
  bool IsPrinterNative() override { return PrinterBarcode; }
  std::string GetDefaultsFileName() override { return "DB.DOB"; }
  HGLOBAL GetDefaultsBlock(bool create) override;

  TKadroContents Contents;
  TKadroContents SecondText;
  TKadroContents ThirdText;
  int FurtherValue = 0;
  int FixedDataLength = -1;
  bool PrinterBarcode = false;
};
