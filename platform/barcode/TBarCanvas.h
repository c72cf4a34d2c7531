// What the engine paints on: a device context of the graphics layer (TBarDCCanvas), or a raster
// of its own. Coordinates are device pixels; shapes are filled without anti-aliasing so that
// every bar keeps its whole pixels.
#pragma once

#include "platform/barcode/TBarcodeData.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBarCanvas {
 public:
  virtual ~TBarCanvas() = default;
  virtual void FillRect(const RECT& r, COLORREF color) = 0;
  virtual void FillPolygon(const std::vector<POINT>& points, COLORREF color) = 0;
  // Fills the ellipse inscribed in box (its right and bottom edges are the ellipse's extremes).
  // Whole-pixel boxes keep round elements of a symbol alike on every canvas.
  virtual void FillEllipse(const RECT& box, COLORREF color) = 0;
  // Draws one line of text in box (device pixels) turned by quarterTurns counter-clockwise,
  // aligned 0 left, 1 centre, 2 right along its line. pixelHeight is the font's em height.
  virtual void DrawText(const std::string& utf8, const RECT& box, int align, const TBarFont& font,
                        int pixelHeight, int quarterTurns, COLORREF color) = 0;
};

// A white raster in memory: what previews, bitmap records for the label-printer driver, tests
// and benchmarks paint into.
class TBarRasterCanvas : public TBarCanvas {
 public:
  TBarRasterCanvas(int width, int height);
  ~TBarRasterCanvas() override;
  TBarRasterCanvas(const TBarRasterCanvas&) = delete;
  TBarRasterCanvas& operator=(const TBarRasterCanvas&) = delete;

  void FillRect(const RECT& r, COLORREF color) override;
  void FillPolygon(const std::vector<POINT>& points, COLORREF color) override;
  void FillEllipse(const RECT& box, COLORREF color) override;
  void DrawText(const std::string& utf8, const RECT& box, int align, const TBarFont& font, int pixelHeight,
                int quarterTurns, COLORREF color) override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Grey level 0 (black) to 255 (white) of a pixel; white outside the raster.
  uint8_t Gray(int x, int y) const;
  // The whole raster as one grey byte per pixel, rows top to bottom.
  std::vector<uint8_t> GrayBytes() const;
  // Back to white.
  void Clear();
  // The lines of text drawn from glyphs shaped before rather than laid out by pango afresh.
  int LinesFromKnownGlyphs() const;
  // Writes the raster as a PNG file (for looking at a symbol); false on failure.
  bool WritePng(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_;
  int height_;
};
