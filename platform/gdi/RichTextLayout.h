// Lays a rich-text document out in a box on a reference device (the label printer), answers how
// much of it fits (the first character that does not), and records the drawing of the part that
// fits as a picture: positioned runs in the reference device's pixels, which play onto any device
// context scaled into a target rectangle, the way an enhanced metafile made on the printer plays
// onto the screen and the printer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/RichTextDocument.h"
#include "platform/gdi/WinGdi.h"

class TDC;

namespace kadro::platform {

// One drawn piece of text: its baseline origin, font and colour, in reference pixels.
struct RichDraw {
  int x = 0, y = 0;
  LOGFONT font{};
  COLORREF color = 0;
  std::u16string text;
  std::vector<int> dx;  // advance of each character
};

class RichPicture {
 public:
  RichPicture(int width, int height, int dpiX, int dpiY) : width_(width), height_(height), dpiX_(dpiX), dpiY_(dpiY) {}
  void Add(RichDraw d) { draws_.push_back(std::move(d)); }
  const std::vector<RichDraw>& Draws() const { return draws_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int DpiX() const { return dpiX_; }
  int DpiY() const { return dpiY_; }
  // Draws the picture with its frame stretched over target (device coordinates of dc).
  void Play(TDC& dc, const RECT& target) const { Play(dc, target, 0); }
  // The same turned counter-clockwise by quarter turns about the target's top-left corner (the
  // frame then extends up, left or down from it): the text runs in the turned direction.
  void Play(TDC& dc, const RECT& target, int quarterTurns) const;

 private:
  int width_, height_, dpiX_, dpiY_;
  std::vector<RichDraw> draws_;
};

struct RichLine {
  int top = 0, baseline = 0, height = 0;
  int firstChar = 0, endChar = 0;  // character positions of the document
  std::vector<RichDraw> draws;
};

class RichTextLayout {
 public:
  // Lays doc out in a box of width x height pixels of the reference device.
  RichTextLayout(const RichDocument& doc, TDC& reference, int width, int height);
  // The first character position that does not fit the box (the document's length when all fit).
  int FitCount() const { return fitCount_; }
  // Height in pixels the whole text takes.
  int TextHeight() const { return textHeight_; }
  const std::vector<RichLine>& Lines() const { return lines_; }
  // The drawing of the characters before `upTo`.
  std::shared_ptr<RichPicture> Render(int upTo) const;

 private:
  int width_, height_, dpiX_, dpiY_;
  int fitCount_ = 0, textHeight_ = 0;
  std::vector<RichLine> lines_;
};

// The LOGFONT of a run at a device's vertical resolution.
LOGFONT RichRunFont(const RichRun& run, int dpiY);

}  // namespace kadro::platform
