// The rich text (312): its kind, copy, defaults and print kind.
#pragma once

#include "objects/TText.h"

class TRTFText : public TText {
 public:
  TRTFText(TLabel* label, uint32_t id) : TText(label, id) { Kind = KindRichText; }
  TRTFText(const TRTFText& other) = default;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TRTFText>(*this); }
  uint32_t GetPrintKind() override { return KindPicture; }
  bool IsVariableHeight() const { return VariableHeight; }

  bool VariableHeight = false;
};
