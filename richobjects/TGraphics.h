// A picture (303): its kind, copy, defaults and print kind (always printed as a bitmap).
#pragma once

#include "objects/TObject.h"

class TGraphics : public TObject {
 public:
  TGraphics(TLabel* label, uint32_t id);
  TGraphics(const TGraphics& other) = default;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TGraphics>(*this); }
  uint32_t GetPrintKind() override { return KindPicture; }
  std::string GetDefaultsFileName() override;
  HGLOBAL GetDefaultsBlock(bool create) override;
  uint32_t CheckVariableLink(int exportVariant) override;

  std::string FileName;
};
