// The text set along a curve (320): a single line whose characters stand one by one on an arc of
// the ellipse inscribed in the box, from a start angle over a text angle, outside the arc (standing
// on it, drawn clockwise) or inside (hanging from it, counter-clockwise). Measured on the label
// printer; printed as a bitmap.
#pragma once

#include <vector>

#include "objects/TText.h"

class TCurvedText : public TText {
 public:
  TCurvedText(TLabelCore* label, uint32_t id);
  TCurvedText(TLabelCore* label, uint32_t id, int32_t x, int32_t y);
  TCurvedText(const TCurvedText& other) = default;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TCurvedText>(*this); }
  bool IsPrinterNative() override { return false; }
  uint32_t GetPrintKind() override { return KindPicture; }
  void RecalcSize() override { TObject::RecalcSize(); }
  void Paint(TDC& dc, const RECT& clip) override;
  void PaintOutline(TDC& dc, const RECT& clip) override;
  void GetStatusText(std::string& text) override;
  void MoveBy(POINT offset) override;
  void AdjustDrag(POINT& delta) override;
  void Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  // Binds the font as the text object does; the box's smallest size becomes three heights of "A"
  // at the printer's resolution on both axes.
  void RecalcContents() override;
  void RecalcLayout() override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  void Save(TIO& io, bool defaultsOnly) override;
  bool UpdateHint() override;
  bool SetContents(const TKadroContents& text, int valueNumber, int slot) override;
  std::string GetDefaultsFileName() override { return "CURT.DOB"; }

  int GetStartAngle() const { return StartAngle; }
  void SetStartAngle(int angle) { StartAngle = angle; }
  int GetTextAngle() const { return TextAngle; }
  void SetTextAngle(int angle) { TextAngle = angle; }
  bool GetDirectionFlag() const { return Direction; }

  // Flattens the arc of the ellipse into PathPoints (label units); answers the point count.
  int BuildArcPath(TDC& dc, const RECT& ellipse, int startAngle);

  // Where one character stands: its reference point (label units), its angle and character.
  struct Placement {
    POINT at{0, 0};
    double angle = 0;  // radians, counter-clockwise from the x axis
    int escapement = 0;  // tenths of a degree as drawn
    char16_t ch = 0;
  };
  // The characters along the current path, for a text of the given height (label units).
  std::vector<Placement> PlaceCharacters(int32_t textHeight) const;

  // --- fields, in declaration order ------------------------------------------------------------
  int32_t PathCount = 0;
  std::vector<POINT> PathPoints;
  int32_t StartAngle = 0;
  int32_t TextAngle = 360;
  std::vector<int32_t> CharExtents;
  bool Direction = false;
  TKadroContents CurveText;
  bool PathMode = false;

 private:
  void InitCurved();
  void MeasureExtents();
  LOGFONT FontAt(const TXY& scale) const;
  void DrawTextOnPath(TDC& dc, const TXY& scale, POINT origin);
};
