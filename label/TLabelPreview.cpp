// The label's preview pictures as the label file keeps them: the page drawn white and every
// object painted over it in z-order, fitted into a square of pixels, as a packed DIB.
#include <algorithm>
#include <cmath>

#include "label/TLabel.h"
#include "labelfile/TIO.h"
#include "objects/TObject.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"

namespace {
constexpr int kPreviewSide = 100;
constexpr int kLargePreviewSide = 300;
}  // namespace

std::optional<TDib> TLabel::RenderPreview(int side) {
  const long width = std::max(1L, Settings.LabelSizeX);
  const long height = std::max(1L, Settings.LabelSizeY);
  if (side <= 0 || Settings.LabelSizeX <= 0 || Settings.LabelSizeY <= 0) return std::nullopt;
  const double scale = std::min(static_cast<double>(side) / width, static_cast<double>(side) / height);
  const int w = std::clamp(static_cast<int>(std::lround(width * scale)), 1, side);
  const int h = std::clamp(static_cast<int>(std::lround(height * scale)), 1, side);
  TMemoryDC dc;
  TBitmap bitmap(w, h);
  dc.SelectObject(bitmap);
  const RECT pixels{0, 0, w, h};
  dc.FillRect(pixels, TBrush(RGB(255, 255, 255)));
  // Objects paint in device units of the label's current scale: the preview scale, set so
  // that the label fills the bitmap, with the drawing origin at the bitmap's corner.
  const double ppm = scale * 100.0;  // pixels per millimetre (logical units are 0.01 mm)
  TXY* const previousScale = CurrentScale;
  const TXY previousPreview = PreviewScale;
  const POINT previousOrigin = DrawOrigin;
  const bool previous = RenderingPreview;
  PreviewScale.zoom = 100;
  PreviewScale.ppmX = PreviewScale.ppmY = ppm;
  PreviewScale.dpiX = PreviewScale.dpiY = static_cast<int>(std::lround(ppm * 25.4));
  CurrentScale = &PreviewScale;
  DrawOrigin = POINT{0, 0};
  RenderingPreview = true;
  const RECT clip{0, 0, w, h};
  for (TObject* o : ZOrder) o->Paint(dc, clip);
  RenderingPreview = previous;
  DrawOrigin = previousOrigin;
  PreviewScale = previousPreview;
  CurrentScale = previousScale;
  dc.RestoreBitmap();
  return TDib(bitmap, 24);
}

void TLabel::WritePreviewBlock(TIO& io, int side) {
  std::optional<TDib> dib = SavePreviews ? RenderPreview(side) : std::nullopt;
  if (!dib) {
    io.WriteULong(0);
    return;
  }
  const auto& bytes = dib->Packed();
  io.WriteULong(static_cast<unsigned long>(bytes.size()));
  io.WriteHugeBytes(bytes.data(), static_cast<long>(bytes.size()));
}

void TLabel::WritePreviewPicture(TIO& io) { WritePreviewBlock(io, kPreviewSide); }
void TLabel::WriteLargePreview(TIO& io) { WritePreviewBlock(io, kLargePreviewSide); }
