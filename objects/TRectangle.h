// Shapes: rectangle (302), line (305), inverse box (306) and ellipse (313).
#pragma once

#include "objects/TObject.h"

class TRectangle : public TObject {
 public:
  TRectangle(TLabel* label, uint32_t id);
  TRectangle(TLabel* label, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
             bool line, bool inverse, bool ellipse);
  TRectangle(const TRectangle& other) = default;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TRectangle>(*this); }
  std::string GetDefaultsFileName() override;
  HGLOBAL GetDefaultsBlock(bool create) override;
  uint32_t GetPrintKind() override { return Kind; }
  bool IsPrinterNative() override { return true; }

  int32_t ThicknessX = 100;
  int32_t ThicknessY = 100;
  int32_t PenWidth = 100;
};
