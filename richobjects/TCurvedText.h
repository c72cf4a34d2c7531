// The text set along a curve (320): its kind, copy, defaults and print kind.
#pragma once

#include "objects/TText.h"

class TCurvedText : public TText {
 public:
  TCurvedText(TLabel* label, uint32_t id) : TText(label, id) { Kind = KindCurvedText; }
  TCurvedText(const TCurvedText& other) = default;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TCurvedText>(*this); }
  int GetStartAngle() const { return StartAngle; }
  void SetStartAngle(int angle) { StartAngle = angle; }
  int GetTextAngle() const { return TextAngle; }
  void SetTextAngle(int angle) { TextAngle = angle; }
  bool GetDirectionFlag() const { return DirectionFlag; }
  uint32_t GetPrintKind() override { return IsPrinterNative() ? KindCurvedText : KindPicture; }

  int StartAngle = 0;
  int TextAngle = 0;
  bool DirectionFlag = false;
};
