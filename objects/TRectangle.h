// Shapes: rectangle (302), line (305), inverse box (306) and ellipse (313), one class whose kind
// is fixed when it is made. A line is a rectangle its outline fills: horizontal when its quarter
// turns are even, vertical when odd; a free-angle line is a thick straight line corner to corner
// through its bounding rectangle, its angle in degrees in Rotation.
//
// On a printer that runs our label-printer driver a shape prints as the driver's own box, line,
// ellipse or inverse-box record when the driver's capability blocks take it, else as a bitmap.
#pragma once

#include <span>

#include "objects/TObject.h"
#include "platform/gdi/TColor.h"

// The driver's capability blocks of shapes, by offset.
struct DriverShapeCaps {
  static constexpr size_t Level = 2, MinWidth = 4, MaxWidth = 6, MinHeight = 8, MaxHeight = 10;
  static constexpr size_t BoxMaxThicknessX = 12, BoxMaxThicknessY = 14, BoxLineStyles = 16, BoxEqualThickness = 22,
                          BoxMinRadius = 24, BoxMaxRadius = 26, BoxFillStyles = 28;
  static constexpr size_t LineMaxThickness = 12, LineLineStyles = 14;
  static constexpr size_t EllipseMaxPen = 12, EllipseLineStyles = 14, EllipseFillStyles = 20;
};

class TRectangle : public TObject {
 public:
  TRectangle(TLabelCore* label, uint32_t id);
  TRectangle(TLabelCore* label, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
             bool line, bool inverse, bool ellipse);
  TRectangle(const TRectangle& other);

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TRectangle>(*this); }
  void SetupUnits() override;
  void ConvertUnits(int unit) override;
  void ResetUnitResolution() override;
  void ChangeUnitResolution() override;
  void RecalcSize() override {}
  void Paint(TDC& dc, const RECT& clip) override;
  void GetStatusText(std::string& text) override;
  bool IsPrinterNative() override;
  void PaintOutline(TDC& dc, const RECT& clip) override;
  bool AcceptsHit(POINT point) override;
  void AdjustDrag(POINT& delta) override;
  void ForgetDragTurn() override { TurnedOnDrag = false; }
  void Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void RecalcContents() override;
  void RecalcLayout() override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  void Save(TIO& io, bool defaultsOnly) override;
  bool UpdateHint() override;
  bool IsPrintable(const TPrintPass* passTable, int count) override;
  uint32_t GetPrintKind() override;
  int Print(TDC& dc, const RECT& rect, int plane) override;
  std::string GetDefaultsFileName() override;
  HGLOBAL GetDefaultsBlock(bool create) override;
  // Refreshes the cached print bitmap: always when forced, else only for shapes whose bitmap
  // takes long (lines without free angle, filled rectangles and ellipses).
  void PrepareRendering(TDC& dc, const RECT& rect, bool force, bool option);

  void SetFreeAngle(bool on);
  // Client changes: each records an undo entry for the shape alone, stores, repaints.
  int32_t GetThicknessX() const { return IsRounded || IsEllipseKind() ? PenWidth : ThicknessX; }
  void SetThicknessX(int32_t value);
  void SetThicknessY(int32_t value);
  // A rounded shape's radius never exceeds its smaller side.
  void SetRadius(int32_t value);
  void SetLineStyle(uint32_t style);
  void SetFillStyle(uint32_t style);
  void SetRounded(bool flag);
  void SetPrintAsGraphics(bool flag);
  // No undo entry: a colour is repainted at once.
  void SetFillColor(int32_t value);
  COLORREF GetFillColor() const;
  bool IsFreeAngle() const { return FreeAngle; }
  // The angle in radians of a free-angle line in the rectangle; -1 when it cannot be solved.
  long double FreeLineAngle(const RECT& r) const;
  // The length of a free-angle line in the rectangle; the angle in whole degrees goes to
  // `degrees`. ThicknessX unchanged for an empty rectangle, -1 when the angle cannot be solved.
  int32_t FreeLineLength(const RECT& r, int32_t& degrees) const;
  void DrawFreeLine(TDC& dc, const RECT& clip, bool outline);
  // Whether the driver's capability block of the kind takes the shape as it is.
  bool PassesNativeTest();
  // The quarter turns: Rotation, or the quadrant of a free-angle line.
  int Quarter() const { return RotateFlag != 255 ? Rotation : RotationTarget; }
  bool IsRectangleKind() const { return Kind == KindRectangle; }
  bool IsLineKind() const { return Kind == KindLine; }
  bool IsEllipseKind() const { return Kind == KindEllipse; }
  bool IsInverseKind() const { return Kind == KindInverseBox; }

  bool FreeAngle = false;
  int32_t ThicknessX = 100;
  int32_t ThicknessY = 100;
  int32_t PenWidth = 100;
  int32_t Radius = 0;
  TUnit ThicknessXUnit;
  TUnit ThicknessYUnit;
  TUnit PenWidthUnit;
  TUnit RadiusUnit;
  RECT TurnOriginRect{};
  RECT LastFreeLineRect{};
  bool TurnedOnDrag = false;
  uint32_t LineStyle = 1;
  uint32_t FillStyle = 0;
  bool IsRounded = false;
  TColor FillColor{RGB(0, 0, 0)};
  bool ClearArea = false;
  bool PrintAsGraphics = false;

 private:
  void InitShape();
  // The capability block of the kind as the driver answered it.
  std::span<const uint8_t> Caps() const;
  bool NativeTestOf(bool withPrintAsGraphics);
  void TurnLineByShape();
  void SetQuadrantFromDegrees();
  bool InverseUnsupported() const;
  RECT ToDevice(const RECT& logical) const;
  int DeviceLength(int32_t logical, bool horizontal = true) const;
  void PaintMarker(TDC& dc, int state);
};
