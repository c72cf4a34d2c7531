// The engine's canvas on a device context of the graphics layer: what label objects, previews
// and printing paint barcodes through.
//
// While it lives, the device context draws in plain device pixels: the mapping mode is MM_TEXT,
// the world transform the identity, and the canvas's (0, 0) is the device point where the
// context's logical origin lay, so that a caller that placed its drawing by moving the origins
// finds the barcode there. Bars, polygons and ellipses are filled with a null pen and a solid
// brush in the copy raster mode, which keeps every bar on whole device pixels. The caller's clip
// applies. The destructor gives the context back exactly as it was (mapping, transform, modes,
// selected objects).
#pragma once

#include <optional>
#include <vector>

#include "platform/barcode/TBarCanvas.h"
#include "platform/gdi/GdiObjects.h"

class TDC;

class TBarDCCanvas : public TBarCanvas {
 public:
  explicit TBarDCCanvas(TDC& dc);
  ~TBarDCCanvas() override;
  TBarDCCanvas(const TBarDCCanvas&) = delete;
  TBarDCCanvas& operator=(const TBarDCCanvas&) = delete;

  void FillRect(const RECT& r, COLORREF color) override;
  void FillPolygon(const std::vector<POINT>& points, COLORREF color) override;
  void FillEllipse(const RECT& box, COLORREF color) override;
  // Through the context's fonts (LOGFONT and ExtTextOut), so a printer's own fonts print the line.
  void DrawText(const std::string& utf8, const RECT& box, int align, const TBarFont& font, int pixelHeight,
                int quarterTurns, COLORREF color) override;

  TDC& DC() const { return dc_; }

 private:
  // A solid brush of color, selected into the context; made again only when the colour changes.
  const TBrush& UseBrush(COLORREF color);
  // The bars wait and go out together, one figure per run of one colour: a document printer
  // then writes one fill for a symbol instead of one for each bar.
  void FlushBars();

  TDC& dc_;
  int saved_;
  std::optional<TBrush> brush_;
  COLORREF brushColor_ = 0;
  std::vector<RECT> bars_;
  COLORREF barColor_ = 0;
};
