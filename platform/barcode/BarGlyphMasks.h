// A symbol's human-readable line put into grey levels straight from its glyphs' coverage, the
// dots cairo's image surfaces get for the line, without cairo and without the text lock.
//
// Cairo draws a glyph on an image surface as a mask of coverage placed at the glyph's position
// rounded to a dot, the source going over what lies there in proportion to the coverage, and the
// masks of glyphs that meet adding up first. The masks here are cairo's own: each glyph is drawn
// once, black on white, by cairo (under the text lock) at the same fraction of a dot it stands
// at in the line, and its coverage read back from the dots; the line is then those masks added
// and put over the grey levels with cairo's arithmetic. Only the learning touches cairo; a glyph
// whose dots come out other than one grey a dot (colour anti-aliasing) leaves its line to cairo.
#pragma once

#include "platform/barcode/BarGlyphCache.h"
#include "platform/core/WinTypes.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kadro::platform::barcode {

class BarGlyphMasks {
 public:
  BarGlyphMasks() = default;
  BarGlyphMasks(const BarGlyphMasks&) = delete;
  BarGlyphMasks& operator=(const BarGlyphMasks&) = delete;

  // Draws `line` in `colour`, its origin at device point (x, y), into the device rectangle
  // `area`, in two steps: Place finds the line's masks and answers, in `touched`, the part of
  // `area` they reach (empty for a line of blanks): no dot outside it changes. False when the line
  // must go through cairo. Put then draws the line over the grey levels of `touched` (rows of its
  // width): the grey levels cairo gives an RGB24 surface of those dots for cairo_show_glyphs of
  // the line through a matrix that moves it to (x, y).
  bool Place(const BarGlyphLine& line, double x, double y, const RECT& area, RECT& touched);
  void Put(COLORREF colour, uint8_t* grey);

 private:
  // A glyph's coverage, one byte a dot, as cairo puts it with the glyph at a given fraction of a
  // dot: its top-left dot at (Left, Top) from the dot the glyph's position falls in.
  struct Mask {
    bool Usable = true;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // Rows Stride bytes apart, a multiple of sixteen: the dots past Width cover nothing, so a
    // row adds to the line sixteen dots at a time whole.
    int Stride = 0;
    std::vector<uint8_t> Coverage;
  };
  struct Key {
    unsigned long Glyph;
    double Fx, Fy;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Font {
    cairo_scaled_font_t* Scaled = nullptr;  // the glyph cache's reference keeps it
    cairo_matrix_t Matrix{};                // the font's matrix, whose move cairo adds
    std::unordered_map<Key, Mask, KeyHash> Masks;
  };
  // The most masks kept for a font: a line of ever new places goes through cairo past them.
  static constexpr size_t MostMasks = 4096;

  Font& FontOf(cairo_scaled_font_t* scaled);
  // Draws the glyph alone and reads its coverage back. Calls cairo: the caller holds the lock.
  static Mask Learn(cairo_scaled_font_t* scaled, unsigned long glyph, double fx, double fy);

  std::vector<std::unique_ptr<Font>> fonts_;
  std::vector<uint8_t> coverage_;  // the line's masks added up over the area
  std::vector<const Mask*> masks_;
  std::vector<std::pair<long, long>> places_;  // of masks_, from the placed part's top left
  long placedWidth_ = 0, placedHeight_ = 0;     // the part Place answered
};

}  // namespace kadro::platform::barcode
