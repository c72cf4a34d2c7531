// The word-wrapped paragraph text (309): its kind, copy, defaults and print kind.
#pragma once

#include "objects/TText.h"

class TParagraph : public TText {
 public:
  TParagraph(TLabel* label, uint32_t id) : TText(label, id) { Kind = KindParagraph; }
  TParagraph(const TParagraph& other) = default;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TParagraph>(*this); }
  uint32_t GetPrintKind() override { return IsPrinterNative() ? KindText : KindPicture; }
};
