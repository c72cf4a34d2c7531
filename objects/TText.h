// Single-line text (301) and the base of the paragraph, rich-text and curved-text objects.
// It holds what the object model decides by: whether the text uses a font resident in the label
// printer.
#pragma once

#include "objects/TObject.h"

class TText : public TObject {
 public:
  TText(TLabel* label, uint32_t id);
  TText(TLabel* label, uint32_t id, int32_t x, int32_t y);
  TText(const TText& other) = default;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TText>(*this); }
  bool IsPrinterNative() override { return UsesPrinterFont; }
  uint32_t GetPrintKind() override { return IsPrinterNative() ? KindText : KindPicture; }
  std::string GetDefaultsFileName() override;
  HGLOBAL GetDefaultsBlock(bool create) override;
  uint32_t CheckVariableLink(int exportVariant) override;

  // The text's option stored in its sub-stream 56.
  bool GetOptionFlag56() const { return OptionFlag56; }

  TKadroContents Contents;
  bool OptionFlag56 = false;
  bool UsesPrinterFont = false;
};
