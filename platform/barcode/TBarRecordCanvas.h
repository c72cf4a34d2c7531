// A canvas that keeps what is painted for a page of dots to take later, in painting order:
// filled rectangles (a symbol's bars and modules, nearly all of it) as rectangles, and the rest
// (letters, round and slanted shapes) as grey patches that cairo paints exactly as on a
// TBarRasterCanvas. A page that whitens the symbol's area, fills the rectangles and puts the
// patches gets the dots the whole grey raster would have given it, without a raster, cairo or a
// grey copy of the whole symbol.
#pragma once

#include "platform/barcode/TBarCanvas.h"

#include <cstdint>
#include <memory>
#include <vector>

class TBarRecordCanvas : public TBarCanvas {
 public:
  // One painting step inside the canvas: a rectangle of one grey level (Patch < 0), or the grey
  // rows of patch number Patch over R.
  struct Step {
    RECT R{};
    uint8_t Grey = 255;
    int Patch = -1;
  };

  TBarRecordCanvas(int width, int height);
  ~TBarRecordCanvas() override;
  TBarRecordCanvas(const TBarRecordCanvas&) = delete;
  TBarRecordCanvas& operator=(const TBarRecordCanvas&) = delete;
  // Empty again, of a new size, as one made anew would be; keeps its memory for the next
  // symbol (a picture worker paints one symbol after another into the same canvas).
  void Reset(int width, int height);

  void FillRect(const RECT& r, COLORREF color) override;
  void FillPolygon(const std::vector<POINT>& points, COLORREF color) override;
  void FillEllipse(const RECT& box, COLORREF color) override;
  void DrawText(const std::string& utf8, const RECT& box, int align, const TBarFont& font, int pixelHeight,
                int quarterTurns, COLORREF color) override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<Step>& Steps() const { return steps_; }
  // Patch n's grey levels, rows of its rectangle's width.
  const uint8_t* PatchGrey(int n) const { return patches_[static_cast<size_t>(n)].data(); }
  // How many lines of text went into the canvas from their glyphs' coverage, without cairo.
  int LinesFromCoverage() const { return linesFromCoverage_; }
  // The whole raster the steps give, one grey byte per pixel, made from the steps as a page takes
  // them: what a TBarRasterCanvas gives for the same painting.
  std::vector<uint8_t> GrayBytes() const;

 private:
  // What the canvas holds so far over `area`: as grey levels (rows of the area's width), and as
  // cairo's pixels (rows `stride` bytes apart).
  void UnderGrey(const RECT& area, uint8_t* grey) const;
  void Under(const RECT& area, unsigned char* data, int stride) const;
  void AddRect(const RECT& r, uint8_t grey);
  // Paints `paint` with cairo over the canvas's dots in `area` and keeps the result as a patch.
  template <class Paint>
  void AddPatch(RECT area, Paint paint);

  bool textLaid_ = false;  // a text of this canvas was laid out
  int linesFromCoverage_ = 0;
  int width_;
  int height_;
  std::vector<Step> steps_;
  // The patches' grey levels: the first usedPatches_ are this painting's, the rest memory kept
  // from an earlier one.
  std::vector<std::vector<uint8_t>> patches_;
  size_t usedPatches_ = 0;
};
