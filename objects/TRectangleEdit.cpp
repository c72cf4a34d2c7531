// The shape values a client changes through the rectangle's automation face.
#include "objects/TRectangle.h"

#include "platform/framework/SysColors.h"

#include <algorithm>

// Writes the field that GetThicknessX reads, and records the undo entry before the value changes.
void TRectangle::SetThicknessX(int32_t value) {
  RecordUndo(false);
  (IsRounded || IsEllipseKind() ? PenWidth : ThicknessX) = value;
  Invalidate();
}

void TRectangle::SetThicknessY(int32_t value) {
  RecordUndo(false);
  ThicknessY = value;
  Invalidate();
}

void TRectangle::SetRadius(int32_t value) {
  RecordUndo(false);
  // A rounded shape 300 wide and 200 high that is asked for 250 gets 200. A value that fits, or
  // one for a shape that is not rounded, is stored as given.
  if (IsRounded && (value > Height() || value > Width())) value = std::min(Height(), Width());
  Radius = value;
  Invalidate();
}

void TRectangle::SetLineStyle(uint32_t style) {
  RecordUndo(false);
  LineStyle = style;
  Invalidate();
}

void TRectangle::SetFillStyle(uint32_t style) {
  RecordUndo(false);
  FillStyle = style;
  Invalidate();
}

// Also moves GetThicknessX and SetThicknessX between ThicknessX and PenWidth; neither value is
// copied to the other.
void TRectangle::SetRounded(bool flag) {
  RecordUndo(false);
  IsRounded = flag;
  Invalidate();
}

void TRectangle::SetPrintAsGraphics(bool flag) {
  RecordUndo(false);
  PrintAsGraphics = flag;
  Invalidate();
}

void TRectangle::SetFillColor(int32_t value) {
  FillColor = TColor(static_cast<COLORREF>(value));
  Invalidate();
}

COLORREF TRectangle::GetFillColor() const { return ResolveStoredColor(FillColor); }
