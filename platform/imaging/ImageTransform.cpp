// Turning, mirroring and brightening pictures.
#include "platform/imaging/ImageLibrary.h"

#include <algorithm>
#include <cmath>

namespace kadro::platform::imaging {

namespace {

// Copies one pixel keeping palette indices as they are.
void CopyPixel(const TDib& from, int fx, int fy, TDib& to, int tx, int ty) {
  // Indices mean the same colours only if both pictures have the same table, so `to` has to come
  // from SameKind.
  if (from.BitsPerPixel() <= 8) to.SetIndex(tx, ty, from.GetIndex(fx, fy));
  else to.SetPixel(tx, ty, from.GetPixel(fx, fy));
}

TDib SameKind(const TDib& dib, int width, int height) {
  TDib out(width, height, dib.BitsPerPixel(), dib.Colors());
  const BITMAPINFOHEADER h = dib.Header();
  out.SetResolution(h.biXPelsPerMeter, h.biYPelsPerMeter);
  return out;
}

}  // namespace

TDib Rotate(const TDib& dib, long degrees) {
  // The remainder keeps the sign of degrees, so it is lifted into 0 to 359: -90 becomes 270, and
  // 450 becomes 90.
  long a = degrees % 360;
  if (a < 0) a += 360;
  const int w = dib.Width(), h = dib.Height();
  if (a == 0) return dib;
  if (a == 90 || a == 270) {
    TDib out = SameKind(dib, h, w);
    const BITMAPINFOHEADER hd = dib.Header();
    // A quarter turn swaps the axes, so the resolutions SameKind has just copied are set again the
    // other way round.
    out.SetResolution(hd.biYPelsPerMeter, hd.biXPelsPerMeter);
    // In a picture 3 wide and 2 high, the top left pixel goes to (0, 2) at 90 degrees and to (1,
    // 0) at 270.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Counter-clockwise: the top row becomes the left column, read from the bottom up.
        if (a == 90) CopyPixel(dib, x, y, out, y, w - 1 - x);
        else CopyPixel(dib, x, y, out, h - 1 - y, x);
      }
    return out;
  }
  if (a == 180) {
    TDib out = SameKind(dib, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) CopyPixel(dib, x, y, out, w - 1 - x, h - 1 - y);
    return out;
  }
  const double r = double(a) * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
  // The small amount taken off keeps rounding noise from adding a row or column: 100.0000000001
  // stays 100. A square of 100 turned by 45 degrees measures 141.42 and gets 142.
  const int nw = int(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-9));
  const int nh = int(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-9));
  TDib out = SameKind(dib, nw, nh);
  const int white = dib.BitsPerPixel() <= 8 ? dib.NearestIndex(RGB(255, 255, 255)) : 0;
  const double cx = w / 2.0, cy = h / 2.0, ncx = nw / 2.0, ncy = nh / 2.0;
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      // Back from the turned picture into the source (y grows downwards, so the signs flip).
      const double dx = x + 0.5 - ncx, dy = y + 0.5 - ncy;
      // Each target pixel looks up its source from its centre, so none is left unset. It has to be
      // floor: a cast would turn -0.3 into 0 and smear the edge pixels outwards, while -1 fails
      // the range test and becomes white.
      const int sx = int(std::floor(cx + dx * c - dy * s)), sy = int(std::floor(cy + dx * s + dy * c));
      if (sx >= 0 && sy >= 0 && sx < w && sy < h) CopyPixel(dib, sx, sy, out, x, y);
      else if (dib.BitsPerPixel() <= 8) out.SetIndex(x, y, white);
      else out.SetPixel(x, y, RGB(255, 255, 255));
    }
  return out;
}

TDib Mirror(const TDib& dib, bool horizontal, bool vertical) {
  const int w = dib.Width(), h = dib.Height();
  TDib out = SameKind(dib, w, h);
  // With both flags set this equals a turn by 180 degrees; with neither it is a plain copy.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) CopyPixel(dib, x, y, out, horizontal ? w - 1 - x : x, vertical ? h - 1 - y : y);
  return out;
}

TDib AdjustBrightness(const TDib& dib, long amount) {
  amount = std::clamp(amount, -255L, 255L);
  // The sum is held to 0 to 255 before it is narrowed to a byte: 200 + 100 gives 255, where
  // narrowing alone would give 44.
  auto adjust = [&](int v) { return BYTE(std::clamp<long>(v + amount, 0, 255)); };
  TDib out = dib;
  if (dib.BitsPerPixel() <= 8) {
    // Palette pictures change their colour table only.
    for (int i = 0; i < dib.NumColors(); ++i) {
      RGBQUAD q = dib.GetColor(i);
      q.rgbRed = adjust(q.rgbRed), q.rgbGreen = adjust(q.rgbGreen), q.rgbBlue = adjust(q.rgbBlue);
      out.SetColor(i, q);
    }
    return out;
  }
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      const COLORREF c = dib.GetPixel(x, y);
      out.SetPixel(x, y, RGB(adjust(GetRValue(c)), adjust(GetGValue(c)), adjust(GetBValue(c))));
    }
  return out;
}

}  // namespace kadro::platform::imaging
