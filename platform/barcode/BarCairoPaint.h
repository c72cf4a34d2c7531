// Painting a symbol's shapes and letters with cairo: shared by the canvases that paint with it,
// so that a symbol's dots are the same whichever of them paints it.
#pragma once

#include "platform/barcode/BarGlyphCache.h"
#include "platform/barcode/BarGlyphMasks.h"
#include "platform/barcode/TBarcodeData.h"
#include "platform/core/WinTypes.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kadro::platform::barcode {

void CairoFillRect(cairo_t* cr, const RECT& r, COLORREF color);
void CairoFillPolygon(cairo_t* cr, const std::vector<POINT>& points, COLORREF color);
void CairoFillEllipse(cairo_t* cr, const RECT& box, COLORREF color);

// The grey level (0 black to 255 white) of a pixel of an RGB24 surface.
inline uint8_t CairoPixelGrey(uint32_t px) {
  const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  // A symbol is black on white with grey edges to its letters: a grey dot is its own value
  // (the weights add up to 1000), with no division.
  return static_cast<uint8_t>(r == g && g == b ? b : (r * 299 + g * 587 + b * 114) / 1000);
}

// One line of text as a canvas places it: laid out in the line's font, then turned and moved
// into its box. One layout serves every text of a canvas; its font changes only when the text's
// does. Unturned lines of glyphs the layout has seen shaped before are laid out and drawn from
// those glyphs (see BarGlyphCache.h): the same dots, without pango.
class BarTextLayout {
 public:
  BarTextLayout() = default;
  ~BarTextLayout();
  BarTextLayout(const BarTextLayout&) = delete;
  BarTextLayout& operator=(const BarTextLayout&) = delete;

  // Lays the text out (the layout is made for `cr` the first time) and answers the device
  // rectangle its letters may touch once drawn by Draw on a surface like cr's target.
  RECT Lay(cairo_t* cr, const std::string& utf8, const RECT& box, int align, const TBarFont& font, int pixelHeight,
           int quarterTurns);
  // Takes cr's matrix and font options again, as a layout made for cr now would have them.
  void Refresh(cairo_t* cr);
  // Draws the text last laid, in `color`, turned and placed as Lay said.
  void Draw(cairo_t* cr, COLORREF color);
  // The same into grey levels, as Draw gives on an RGB24 surface of those dots, without cairo
  // (see BarGlyphMasks.h), for an unturned line laid out from known glyphs: PlaceGrey answers the
  // part of the device rectangle `area` the letters reach (`touched`; false for any other line,
  // which goes through Draw), PutGrey draws them over that part's grey levels (rows of its width).
  bool PlaceGrey(const RECT& area, RECT& touched);
  void PutGrey(uint8_t* grey, COLORREF color);
  // How many lines were laid out from known glyphs.
  int LinesFromKnownGlyphs() const { return linesFromGlyphs_; }

 private:
  // The layout's context has no turn (a turned line drawn last leaves its turn there).
  bool PlainContext() const;

  PangoLayout* layout_ = nullptr;
  BarGlyphCache glyphs_;
  BarGlyphMasks masks_;
  BarGlyphLine line_;
  bool fast_ = false;  // the last line was laid out from glyphs_
  int linesFromGlyphs_ = 0;
  TBarFont font_;
  int pixelHeight_ = -1;
  // Where the last laid text goes: its turn and the device point of its origin.
  int turns_ = 0;
  double x_ = 0, y_ = 0;
};

}  // namespace kadro::platform::barcode
