// The page our label-printer driver prints, white when a page starts, drawn from the object
// records the program sends. It is what the printer would put on the label. A colour printer's
// page keeps one word per dot (0x00RRGGBB); a monochrome printer only ever has black and white
// dots, and its page keeps one bit a dot (1 white, 0 black, a row's first dot in its first
// byte's highest bit, as a bi-level picture stores it): a page as long as a sheet of labels is
// whitened, drawn and written many times a second, and a word a dot would be 32 times the memory
// to go through.
//
// The driver draws its native shapes itself, from the record fields alone, the way a printer's
// firmware would: the program's own drawing of the same shapes (through its device contexts) is
// a different path, and the two are held against each other by tests.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/WinTypes.h"

namespace kadro::platform {

class LabelPage {
 public:
  LabelPage() = default;
  LabelPage(int width, int height, bool colour);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsColour() const { return colour_; }
  // The dot at (x, y); white outside the page.
  uint32_t At(int x, int y) const;
  bool IsBlack(int x, int y) const { return At(x, y) == 0; }
  // Every dot as a word, rows top to bottom: a copy, made anew each time.
  std::vector<uint32_t> Dots() const;
  // A monochrome page's row y: (Width() + 7) / 8 bytes, one bit a dot, 1 white; the bits past
  // the last dot are 0.
  const uint8_t* MonoRow(int y) const { return bits_.data() + static_cast<size_t>(y) * stride_; }
  // Every dot white again.
  void Clear();

  // Puts a picture of w x h words at (x, y), clipped to `clip` and to the page.
  void Put(int x, int y, int w, int h, const uint32_t* pixels, const RECT& clip);
  // The same with a picture of one bit a dot (1 white, a row's first dot in its first byte's
  // highest bit, rows `bytesPerRow` apart): on a monochrome page its rows go in a byte at a time.
  void PutBits(int x, int y, int w, int h, const uint8_t* rows, size_t bytesPerRow, const RECT& clip);
  // Every dot of the pixels that is not white, in the ink; white dots leave the page as it is.
  void PutInk(int x, int y, int w, int h, const uint32_t* pixels, uint32_t ink, const RECT& clip);
  // Puts a grey picture of w x h bytes the same way: dots darker than half are `ink`, the others
  // white.
  void PutGray(int x, int y, int w, int h, const uint8_t* grey, uint32_t ink, const RECT& clip);
  // The native shapes, inside their announced rectangle r (device dots).
  // Box: edge thicknesses tx (top and bottom) and ty (left and right), corner size `radius`
  // (the corner ellipse's width and height; 0 square corners), outline and fill style codes.
  void Box(const RECT& r, int tx, int ty, int radius, uint32_t lineStyle, uint32_t fillStyle, uint32_t colour);
  // Ellipse in r with an outline of `pen` dots.
  void Ellipse(const RECT& r, int pen, uint32_t lineStyle, uint32_t fillStyle, uint32_t colour);
  // Every dot of r (clipped to the page) set to one dot.
  void Fill(const RECT& r, uint32_t dot);
  // Fill of each rectangle with its dot, in turn: the same dots, quicker for many rectangles
  // whose rows start and end alike (a symbol's bars).
  void FillEach(std::span<const std::pair<RECT, uint32_t>> rects);
  // A line fills its rectangle.
  void Line(const RECT& r, uint32_t lineStyle, uint32_t colour);
  // Inverts every dot of r, or clears them to white.
  void Inverse(const RECT& r, bool clear);

 private:
  // The dot a fill style gives at (x, y) (hatches are anchored at the page's corner), or none.
  bool FillDot(uint32_t fillStyle, uint32_t colour, int x, int y, uint32_t& dot) const;
  void Set(int x, int y, uint32_t dot);
  // Dots from..to-1 of row y (inside the page) set to one dot.
  void Run(int y, int from, int to, uint32_t dot);
  // A monochrome row's dots x0..x1-1 (inside the page), black where black(x) says so.
  template <class BlackAt>
  void MonoRowFrom(int y, int x0, int x1, BlackAt black);
  // A monochrome row's dots x0..x1-1 (inside the page) from grey levels, the first at x0:
  // black below half.
  void PutGreyRow(int y, int x0, int x1, const uint8_t* grey);
  // Fill of two rectangles over the same rows (a box's sides).
  void FillSides(const RECT& left, const RECT& right, uint32_t dot);
  void SquareBox(const RECT& r, const RECT& inner, bool outline, uint32_t edge, uint32_t fillStyle, uint32_t colour);
  uint32_t Device(uint32_t dot) const;

  int width_ = 0;
  int height_ = 0;
  bool colour_ = false;
  std::vector<uint32_t> dots_;   // a colour page's
  std::vector<uint8_t> bits_;    // a monochrome page's
  size_t stride_ = 0;            // bytes a row of bits_
};

}  // namespace kadro::platform
