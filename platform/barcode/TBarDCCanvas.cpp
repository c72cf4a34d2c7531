#include "platform/barcode/TBarDCCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/TDC.h"

TBarDCCanvas::TBarDCCanvas(TDC& dc) : dc_(dc), saved_(dc.SaveDC()) {
  // Where the logical origin lies on the device, under whatever mapping the caller set up.
  POINT origin{0, 0};
  dc_.LPtoDP(&origin);
  dc_.SetGraphicsMode(GM_ADVANCED);
  dc_.ModifyWorldTransform(nullptr, MWT_IDENTITY);
  dc_.SetGraphicsMode(GM_COMPATIBLE);
  dc_.SetMapMode(MM_TEXT);
  dc_.SetWindowOrg(0, 0);
  dc_.SetViewportOrg(origin.x, origin.y);
  dc_.SetROP2(R2_COPYPEN);
  dc_.SetPolyFillMode(WINDING);
  dc_.SetBkMode(TRANSPARENT);
  dc_.SetTextAlign(TA_TOP | TA_LEFT | TA_NOUPDATECP);
  dc_.SetTextCharacterExtra(0);
  dc_.SetTextJustification(0, 0);
  dc_.SelectObject(TPen::Stock(NULL_PEN));
}

TBarDCCanvas::~TBarDCCanvas() {
  FlushBars();
  dc_.RestoreDC(saved_);
}

void TBarDCCanvas::FlushBars() {
  if (bars_.empty()) return;
  dc_.FillRects(bars_.data(), bars_.size(), UseBrush(barColor_));
  bars_.clear();
}

const TBrush& TBarDCCanvas::UseBrush(COLORREF color) {
  if (!brush_ || brushColor_ != color) {
    brush_.emplace(color);
    brushColor_ = color;
    dc_.SelectObject(*brush_);
  }
  return *brush_;
}

void TBarDCCanvas::FillRect(const RECT& r, COLORREF color) {
  if (r.IsEmpty()) return;
  if (!bars_.empty() && barColor_ != color) FlushBars();
  barColor_ = color;
  bars_.push_back(r);
}

void TBarDCCanvas::FillPolygon(const std::vector<POINT>& points, COLORREF color) {
  if (points.size() < 3) return;
  FlushBars();
  UseBrush(color);
  dc_.Polygon(points.data(), static_cast<int>(points.size()));
}

void TBarDCCanvas::FillEllipse(const RECT& box, COLORREF color) {
  if (box.IsEmpty()) return;
  FlushBars();
  UseBrush(color);
  // Without a pen an ellipse fills one pixel less to the right and below than its rectangle.
  dc_.Ellipse(box.left, box.top, box.right + 1, box.bottom + 1);
}

void TBarDCCanvas::DrawText(const std::string& utf8, const RECT& box, int align, const TBarFont& font, int pixelHeight,
                            int quarterTurns, COLORREF color) {
  if (utf8.empty() || pixelHeight <= 0) return;
  FlushBars();
  const int turns = quarterTurns & 3;
  LOGFONT lf{};
  // The line's height is its cell; the glyphs' em takes four fifths of it.
  lf.lfHeight = -std::max(1L, std::lround(pixelHeight * 0.8));
  lf.lfEscapement = lf.lfOrientation = turns * 900;
  lf.lfWeight = font.Weight > 0 ? font.Weight : FW_NORMAL;
  lf.lfItalic = font.Italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(lf.lfFaceName, font.Face.c_str(), LF_FACESIZE - 1);
  dc_.SelectObject(TFont(lf));
  dc_.SetTextColor(color);
  SIZE extent{};
  dc_.GetTextExtentPoint(utf8, extent);
  // The box is in device orientation; the line runs along its long side, centred across it.
  const bool sideways = turns % 2 == 1;
  const LONG lineLength = sideways ? box.Height() : box.Width();
  const LONG lineDepth = sideways ? box.Width() : box.Height();
  const LONG along = align == 0 ? 0 : (align == 1 ? (lineLength - extent.cx) / 2 : lineLength - extent.cx);
  const LONG across = (lineDepth - extent.cy) / 2;
  // The reference point is the top-left corner of the line in its own, turned direction.
  POINT at{};
  switch (turns) {
    case 0: at = {box.left + along, box.top + across}; break;
    case 1: at = {box.left + across, box.bottom - along}; break;
    case 2: at = {box.right - along, box.bottom - across}; break;
    case 3: at = {box.right - across, box.top + along}; break;
  }
  dc_.ExtTextOut(at.x, at.y, 0, nullptr, utf8);
}
