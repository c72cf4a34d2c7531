// Blits: BitBlt, StretchBlt, PatBlt and StretchDIBits with their raster operations computed on
// the pixels (the code's bits are the truth table over pattern, source and destination).
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// The first cases are shortcuts for common codes. Any other code goes through the loop, where bit
// i of the code says whether the result is 1 for the inputs spelled by i: 4 for pattern, 2 for
// source, 1 for destination. For 0xC0 bits 6 and 7 are set, giving (p & s & ~d) | (p & s & d),
// which is p & s. The inversions also set the top byte, so the results are masked back to 24 bits.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0x66: return s ^ d;
    case 0xEE: return s | d;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x33: return ~s & 0xFFFFFF;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

// Ordered dither threshold for halftoning onto a monochrome device.
int Bayer(int x, int y) {
  // The table holds 0 to 63 once each, so the thresholds run from 2 to 254. Black at brightness 0
  // stays below all of them and white at 255 passes all of them, which keeps both free of dither
  // dots.
  static const int m[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  return m[y & 7][x & 7] * 4 + 2;
}

// The weights add up to 100, so white gives exactly 255 and the result can be compared directly
// with a Bayer threshold.
int Brightness(uint32_t p) { return int(((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100); }

}  // namespace

// The blit entry points above TDib and TDC all end here with device rectangles. A target without a
// raster gets the nearest cairo operation; a raster target is computed pixel by pixel, with a row
// copy for the plainest case. The source state is passed in as srcMono and srcBk because a TBitmap
// alone does not carry the source's background colour. An empty rectangle counts as success, and a
// missing source or cairo context as failure.
bool TDC::Blit(const RECT& dst, const TBitmap* src, const RECT& srcRect, DWORD rop, bool srcMono, COLORREF srcBk) {
  // dst and srcRect are device rectangles whose right/bottom may lie left of/above left/top: a
  // difference in sign between the two mirrors the image.
  const uint8_t code = uint8_t(rop >> 16);
  // The source matters if flipping its bit changes the result anywhere, so this compares the table
  // entries two apart. For 0xCC, 0x33 ^ 0xCC is 0xFF and the test is true; for 0xF0, 0x3C ^ 0xF0
  // is 0xCC, which masked with 0x33 gives 0.
  const bool usesSrc = ((code >> 2) ^ code) & 0x33;
  // The same test for the pattern, whose entries lie four apart: 0x5A gives 0x05 ^ 0x5A = 0x5F,
  // masked to 0x0F, so the brush is needed.
  const bool usesPat = ((code >> 4) ^ code) & 0x0F;
  if (usesSrc && !src) return false;
  const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  // Without a source the signed size of the destination stands in for it. PatBlt passes an empty
  // source rectangle, which the next check would otherwise take for nothing to draw, and equal
  // signs also rule out mirroring.
  if (!usesSrc) sw = dw, sh = dh;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return true;
  // Two negative sizes cancel out, so the image is mirrored just where the signs differ.
  const bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  const int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
  // A mirrored rectangle runs from its start pixel back to one past its end, as in Windows.
  const int dx0 = dw < 0 ? dst.right + 1 : dst.left, dy0 = dh < 0 ? dst.bottom + 1 : dst.top;
  // With left 3 and right -1 the size is -4 and the first pixel is 0, so columns 0 to 3 are read.
  // From here on positions count upwards and the direction lives in flipX and flipY alone.
  const int sx0 = sw < 0 ? srcRect.right + 1 : srcRect.left, sy0 = sh < 0 ? srcRect.bottom + 1 : srcRect.top;

  TBitmap* raster = Raster();
  cairo_t* cr = Cairo();
  if (!cr) return false;
  if (!raster) {
    // Vector devices: the source as an image, the raster operation as the nearest operator.
    cairo_save(cr);
    ApplyClip(cr);
    if (usesSrc) {
      cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, asw, ash);
      cairo_surface_flush(img);
      auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img));
      const int stride = cairo_image_surface_get_stride(img) / 4;
      for (int y = 0; y < ash; ++y)
        for (int x = 0; x < asw; ++x) {
          // Positions outside the source bitmap repeat its nearest edge pixel instead of reading
          // past the buffer.
          const int sx = std::clamp(sx0 + x, 0, src->Width() - 1), sy = std::clamp(sy0 + y, 0, src->Height() - 1);
          uint32_t p = src->Pixels()[size_t(sy) * src->Width() + sx] & 0xFFFFFF;
          if (srcMono) p = p ? ColorToPixel(st_.bkColor) : ColorToPixel(st_.textColor);
          data[y * stride + x] = p;
        }
      cairo_surface_mark_dirty(img);
      // A mirrored axis starts at the far edge and scales by a negative factor. With adw 100 and
      // asw 50 the factor is -2: source column 0 lands at dx0 + 100 and column 50 at dx0. The
      // rectangle filled below is therefore given in source pixels.
      cairo_translate(cr, dx0 + (flipX ? adw : 0), dy0 + (flipY ? adh : 0));
      cairo_scale(cr, double(adw) / asw * (flipX ? -1 : 1), double(adh) / ash * (flipY ? -1 : 1));
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), st_.stretchMode == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
      // Codes not named here are drawn as a plain copy. Multiply and lighten agree with AND and OR
      // where the channels are full or zero, and difference with white inverts; in between they
      // are approximations.
      if (code == 0x88) cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
      else if (code == 0x66) cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
      else if (code == 0xEE) cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN);
      if (code == 0x88 || code == 0x66 || code == 0xEE) ++blends_;
      cairo_rectangle(cr, 0, 0, asw, ash);
      cairo_fill(cr);
      cairo_surface_destroy(img);
    } else {
      // Difference with white yields one minus the destination, an inversion. Codes other than
      // 0x55, 0x00 and 0xFF are painted as the plain brush, even if they also depend on the
      // destination.
      if (code == 0x55) {
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        ++blends_;
        cairo_set_source_rgb(cr, 1, 1, 1);
      } else if (code == 0x00 || code == 0xFF) {
        cairo_set_source_rgb(cr, code ? 1 : 0, code ? 1 : 0, code ? 1 : 0);
      } else {
        cairo_pattern_t* pat = BrushPattern(st_.brush);
        cairo_set_source(cr, pat);
        // cairo_set_source holds its own reference, so ours can be dropped at once.
        cairo_pattern_destroy(pat);
      }
      cairo_rectangle(cr, dx0, dy0, adw, adh);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    return true;
  }

  // Drawing that cairo still holds back must reach the bitmap before its pixels are read or
  // written directly; the matching mark_dirty at each exit below tells cairo that they changed
  // behind its back.
  cairo_surface_flush(cairo_get_target(cr));
  const bool dstMono = IsMonochrome();
  // A plain copy of colour pixels at their own size from inside another bitmap (the design view
  // puts every repainted area of a drag on the window this way) goes row by row: the same pixels
  // as the general loop below, without its spans and raster-operation lookups a pixel.
  if (code == 0xCC && !srcMono && !dstMono && !flipX && !flipY && adw == asw && adh == ash && src != raster &&
      sx0 >= 0 && sy0 >= 0 && sx0 + asw <= src->Width() && sy0 + ash <= src->Height()) {
    // The source offsets are not clamped on this route, which is why the condition above demands a
    // source rectangle wholly inside its bitmap. The destination may still stick out and is cut
    // here.
    uint32_t* px = raster->Pixels();
    const uint32_t* sp = src->Pixels();
    const int W = raster->Width(), H = raster->Height(), SW = src->Width();
    // The columns are cut to the bitmap before the loop. With dx0 = -3, adw = 200 and W = 100, i
    // runs from 3 to 102, which is x from 0 to 99. The rows are cut the same way in the loop
    // header.
    const int i0 = std::max(0, -dx0), i1 = std::min(adw, W - dx0);
    for (int j = std::max(0, -dy0); j < std::min(adh, H - dy0) && i0 < i1; ++j) {
      const int y = dy0 + j;
      uint32_t* d = px + size_t(y) * W + dx0;
      const uint32_t* from = sp + size_t(sy0 + j) * SW + sx0;
      if (st_.clip) {
        for (int i = i0; i < i1; ++i)
          if (st_.clip->Contains(dx0 + i, y)) d[i] = from[i] & 0xFFFFFF;
      } else {
        for (int i = i0; i < i1; ++i) d[i] = from[i] & 0xFFFFFF;
      }
    }
    cairo_surface_mark_dirty(cairo_get_target(cr));
    raster->Touch();
    return true;
  }
  const uint32_t text = DevColor(st_.textColor), bk = DevColor(st_.bkColor);
  // Compared with raw source pixels further down, so it must not be reduced to monochrome as text
  // and bk are.
  const uint32_t srcBkPixel = ColorToPixel(srcBk);
  const int mode = st_.stretchMode;
  // One shrinking axis is enough: the spans of the other axis then hold a single pixel and add
  // nothing to the merging.
  const bool shrinking = asw > adw || ash > adh;
  // Source spans per destination column and row.
  auto spans = [](int dstLen, int srcLen, bool flip) {
    // Each entry is a half-open range of source pixels. Shrinking 10 to 4, column 1 takes 10 / 4 =
    // 2 up to 20 / 4 = 5, so pixels 2 to 4. The products are taken in 64 bits because two large
    // lengths would overflow an int.
    std::vector<std::pair<int, int>> out(static_cast<size_t>(dstLen));
    for (int i = 0; i < dstLen; ++i) {
      int a = int(int64_t(i) * srcLen / dstLen), b = int(int64_t(i + 1) * srcLen / dstLen);
      // When enlarging, a range can come out empty; it is then replaced by the one pixel under the
      // middle of the destination pixel. Stretching 2 to 5, column 3 gives 6 / 5 and 8 / 5, both
      // 1, and becomes 14 / 10 = 1, the range 1 to 2. No span is ever empty, and the averaging
      // below divides by its size.
      if (b <= a) a = std::min(int((int64_t(i) * 2 + 1) * srcLen / (2 * int64_t(dstLen))), srcLen - 1), b = a + 1;
      // Mirroring turns the range round within the source: 2 to 5 out of 10 becomes 5 to 8, still
      // in ascending order.
      if (flip) std::swap(a, b), a = srcLen - a, b = srcLen - b;
      out[size_t(i)] = {a, b};
    }
    return out;
  };
  const auto cols = spans(adw, asw, flipX), rows = spans(adh, ash, flipY);
  const BYTE* hatch = st_.brush.Get().style == BS_HATCHED ? HatchPattern(st_.brush.Get().hatch) : nullptr;
  const uint32_t brushColor = DevColor(st_.brush.Get().color);
  uint32_t* px = raster->Pixels();
  const int W = raster->Width(), H = raster->Height();
  auto srcAt = [&](int x, int y) -> uint32_t {
    // The edge pixel is repeated for positions outside the source. The lambda uses src unchecked,
    // so it may be called only where usesSrc holds.
    x = std::clamp(sx0 + x, 0, src->Width() - 1);
    y = std::clamp(sy0 + y, 0, src->Height() - 1);
    return src->Pixels()[size_t(y) * src->Width() + x] & 0xFFFFFF;
  };
  for (int j = 0; j < adh; ++j) {
    const int y = dy0 + j;
    if (y < 0 || y >= H) continue;
    for (int i = 0; i < adw; ++i) {
      const int x = dx0 + i;
      if (x < 0 || x >= W) continue;
      if (st_.clip && !st_.clip->Contains(x, y)) continue;
      uint32_t s = 0;
      if (usesSrc) {
        const auto [c0, c1] = cols[size_t(i)];
        const auto [r0, r1] = rows[size_t(j)];
        if (!shrinking || mode == COLORONCOLOR || (c1 - c0 == 1 && r1 - r0 == 1)) {
          // The middle of the span, so that dropped pixels fall evenly on both sides: the range 2
          // to 5 gives pixel 3.
          s = srcAt((c0 + c1 - 1) / 2, (r0 + r1 - 1) / 2);
        } else if (mode == HALFTONE) {
          uint64_t r = 0, g = 0, b = 0, n = 0;
          for (int yy = r0; yy < r1; ++yy)
            for (int xx = c0; xx < c1; ++xx) {
              const uint32_t p = srcAt(xx, yy);
              r += p >> 16 & 0xFF, g += p >> 8 & 0xFF, b += p & 0xFF, ++n;
            }
          s = uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n);
        } else {
          // The start value is the one that leaves the first pixel unchanged. OR lets white
          // survive the shrinking, AND lets black survive.
          s = mode == WHITEONBLACK ? 0 : 0xFFFFFF;
          for (int yy = r0; yy < r1; ++yy)
            for (int xx = c0; xx < c1; ++xx) s = mode == WHITEONBLACK ? (s | srcAt(xx, yy)) : (s & srcAt(xx, yy));
        }
        // A monochrome source takes the destination's colours: light pixels its background colour,
        // dark ones its text colour.
        if (srcMono && !dstMono) s = IsLightPixel(s) ? bk : text;
        else if (!srcMono && dstMono) {
          // The threshold depends on device coordinates and not on the position within the image,
          // so pieces blitted side by side continue one dither pattern.
          if (mode == HALFTONE) s = Brightness(s) >= Bayer(x, y) ? 0xFFFFFF : 0;
          else s = s == srcBkPixel ? 0xFFFFFF : 0;
        }
      }
      uint32_t p = 0;
      if (usesPat) {
        p = brushColor;
        // The tile is anchored to the brush origin, so neighbouring fills join up. Masking with 7
        // also wraps the negative differences left of or above the origin.
        if (hatch) p = (hatch[(y - st_.brushOrg.y) & 7] & (0x80 >> ((x - st_.brushOrg.x) & 7))) ? brushColor : bk;
      }
      uint32_t& d = px[size_t(y) * W + x];
      const uint32_t r = Rop3(code, p, s, d & 0xFFFFFF);
      d = dstMono ? MonoPixel(r) : r;
    }
  }
  cairo_surface_mark_dirty(cairo_get_target(cr));
  raster->Touch();
  return true;
}

bool TDC::BitBlt(int x, int y, int width, int height, const TDC& source, int xSrc, int ySrc, DWORD rop) {
  Record("BitBlt", std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," + std::to_string(height), rop);
  double a, b, c, d;
  // Both corners are mapped and rounded on their own instead of mapping the size, so that blits
  // sharing a logical edge also share the device edge.
  DevPoint(x, y, a, b);
  DevPoint(x + width, y + height, c, d);
  const RECT dst{LONG(std::lround(a)), LONG(std::lround(b)), LONG(std::lround(c)), LONG(std::lround(d))};
  // The source keeps the destination's size in device pixels.
  double sa, sb;
  source.DevPoint(xSrc, ySrc, sa, sb);
  // A blit of 100 units at a scale of two covers 200 device pixels and so reads 200 source pixels.
  // With the destination put in ascending order below, the two sizes agree and Blit neither
  // stretches nor mirrors.
  const RECT srcRect{LONG(std::lround(sa)), LONG(std::lround(sb)), LONG(std::lround(sa)) + std::abs(dst.right - dst.left),
                     LONG(std::lround(sb)) + std::abs(dst.bottom - dst.top)};
  RECT normDst = dst;
  if (normDst.right < normDst.left) std::swap(normDst.left, normDst.right);
  if (normDst.bottom < normDst.top) std::swap(normDst.top, normDst.bottom);
  if (source.cr_) cairo_surface_flush(cairo_get_target(source.cr_));
  return Blit(normDst, source.Raster(), srcRect, rop, source.IsMonochrome(), source.st_.bkColor);
}

bool TDC::StretchBlt(int x, int y, int width, int height, const TDC& source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
  Record("StretchBlt", std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," + std::to_string(height) +
                           " from " + std::to_string(xSrc) + "," + std::to_string(ySrc) + "," + std::to_string(srcWidth) + "," +
                           std::to_string(srcHeight) + " mode " + std::to_string(st_.stretchMode), rop);
  double a, b, c, d;
  DevPoint(x, y, a, b);
  DevPoint(x + width, y + height, c, d);
  const RECT dst{LONG(std::lround(a)), LONG(std::lround(b)), LONG(std::lround(c)), LONG(std::lround(d))};
  // The source corners go through the source's own mapping. Neither rectangle is put in ascending
  // order, because Blit reads mirroring from their signs.
  source.DevPoint(xSrc, ySrc, a, b);
  source.DevPoint(xSrc + srcWidth, ySrc + srcHeight, c, d);
  const RECT srcRect{LONG(std::lround(a)), LONG(std::lround(b)), LONG(std::lround(c)), LONG(std::lround(d))};
  if (source.cr_) cairo_surface_flush(cairo_get_target(source.cr_));
  return Blit(dst, source.Raster(), srcRect, rop, source.IsMonochrome(), source.st_.bkColor);
}

bool TDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  Record("PatBlt", std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," + std::to_string(height), rop);
  double a, b, c, d;
  DevPoint(x, y, a, b);
  DevPoint(x + width, y + height, c, d);
  // Without a source there is nothing to mirror, so the corners are simply sorted.
  RECT dst{LONG(std::lround(std::min(a, c))), LONG(std::lround(std::min(b, d))), LONG(std::lround(std::max(a, c))),
           LONG(std::lround(std::max(b, d)))};
  const uint8_t code = uint8_t(rop >> 16);
  if (((code >> 2) ^ code) & 0x33) return false;  // a raster operation that needs a source
  return Blit(dst, nullptr, RECT{}, rop, false, 0);
}

// Cuts the wanted part out of the DIB as a 32-bit bitmap with its top row first, then lets Blit
// stretch it. The result is the number of source rows, or 0 on failure or for an empty source.
int TDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                       const TDib& dib, DWORD rop) {
  Record("StretchDIBits", std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," + std::to_string(height) +
                              " from " + std::to_string(xSrc) + "," + std::to_string(ySrc) + "," + std::to_string(srcWidth) +
                              "," + std::to_string(srcHeight) + " mode " + std::to_string(st_.stretchMode), rop);
  if (srcWidth == 0 || srcHeight == 0) return 0;
  // The source rectangle of a bottom-up DIB is counted from its lower-left corner.
  const int sx0 = std::min(xSrc, xSrc + srcWidth), asw = std::abs(srcWidth), ash = std::abs(srcHeight);
  const int syBottom = std::min(ySrc, ySrc + srcHeight);
  // Converts to rows counted from the top. In a DIB 100 rows high, ySrc 0 with 30 rows gives 70,
  // the lowest thirty.
  const int top = dib.Height() - syBottom - ash;
  TBitmap part(asw, ash, 1, 32);
  // Decode the rows of the part once; indices through a ready table of pixel words.
  std::vector<uint32_t> table(size_t(dib.NumColors()));
  for (int i = 0; i < dib.NumColors(); ++i) {
    const RGBQUAD q = dib.GetColor(i);
    table[size_t(i)] = uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
  }
  const int bpp = dib.BitsPerPixel();
  for (int yy = 0; yy < ash; ++yy) {
    const int sy = top + yy;
    uint32_t* out = part.Pixels() + size_t(yy) * asw;
    if (sy < 0 || sy >= dib.Height()) continue;
    // Rows are stored bottom up, so the top row of the picture is the last one in memory.
    const uint8_t* row = dib.Bits() + size_t(dib.RowBytes()) * size_t(dib.Height() - 1 - sy);
    for (int xx = 0; xx < asw; ++xx) {
      const int sx = sx0 + xx;
      if (sx < 0 || sx >= dib.Width()) continue;
      uint32_t v;
      // Packed pixels start at the high end of the byte: for one bit a pixel, column 10 is byte 1
      // shifted by 5. An index beyond the colour table gives black rather than a read past it.
      // Direct colours lie in memory as blue, green, red.
      switch (bpp) {
        case 1: { const int i = (row[sx >> 3] >> (7 - (sx & 7))) & 1; v = size_t(i) < table.size() ? table[size_t(i)] : 0; break; }
        case 4: { const int i = (row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0xF; v = size_t(i) < table.size() ? table[size_t(i)] : 0; break; }
        case 8: { const int i = row[sx]; v = size_t(i) < table.size() ? table[size_t(i)] : 0; break; }
        default: { const uint8_t* p = row + size_t(sx) * (bpp / 8); v = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
      }
      out[xx] = v;
    }
  }
  double a, b, c, d;
  DevPoint(x, y, a, b);
  DevPoint(x + width, y + height, c, d);
  RECT dst{LONG(std::lround(a)), LONG(std::lround(b)), LONG(std::lround(c)), LONG(std::lround(d))};
  // Negative source sizes mirror as negative destination sizes do.
  RECT srcRect{0, 0, asw, ash};
  // These bounds give Blit a negative size whose first pixel is still 0: with asw 4, left 3 and
  // right -1.
  if (srcWidth < 0) srcRect.left = asw - 1, srcRect.right = -1;
  if (srcHeight < 0) srcRect.top = ash - 1, srcRect.bottom = -1;
  // A DIB carries its own colours; onto a monochrome device they split by brightness.
  const int saved = st_.stretchMode;
  const bool ok = [&] {
    if (IsMonochrome() && st_.stretchMode != HALFTONE) {
      // Splitting the pixels first and passing the part as monochrome keeps Blit from comparing
      // them with a background colour. In halftone mode the colours are left alone, because Blit
      // needs them for its dithering.
      for (size_t i = 0, n = size_t(asw) * ash; i < n; ++i) part.Pixels()[i] = MonoPixel(part.Pixels()[i]);
      return Blit(dst, &part, srcRect, rop, true, RGB(255, 255, 255));
    }
    return Blit(dst, &part, srcRect, rop, false, RGB(255, 255, 255));
  }();
  st_.stretchMode = saved;
  return ok ? ash : 0;
}

int TDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                       const void* bits, const void* info, UINT, DWORD rop) {
  if (!bits || !info) return 0;
  // Rebuild a packed DIB from the header, its colour table and the separate bits.
  const auto* h = static_cast<const uint8_t*>(info);
  const uint32_t headerSize = ReadLE32(h);
  // The size is checked before the other fields are read, since they reach up to byte 36 of the
  // header.
  if (headerSize < 40 || headerSize > 124) return 0;
  const int bpp = ReadLE16(h + 14);
  uint32_t colors = ReadLE32(h + 32);
  // A count of zero means the full table, 256 entries at 8 bits. Above 8 bits the three channel
  // masks count as entries, as they take four bytes each too.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  if (bpp > 8) colors = ReadLE32(h + 16) == BI_BITFIELDS ? 3 : 0;
  // A negative height marks rows stored top down. It is widened before abs, because the smallest
  // 32-bit value has no positive counterpart.
  const int64_t w = int32_t(ReadLE32(h + 4)), hh = std::abs(int64_t(int32_t(ReadLE32(h + 8))));
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
  const uint64_t rowBytes = ((uint64_t(std::max<int64_t>(w, 0)) * uint64_t(bpp) + 31) / 32) * 4;
  const uint64_t bitsSize = rowBytes * uint64_t(hh);
  // Both limits must hold before anything is copied, as these numbers come straight from the
  // header. The caller's bits have to supply all bitsSize bytes.
  if (colors > 256 || bitsSize > (uint64_t(1) << 31)) return 0;
  std::vector<uint8_t> packed(h, h + headerSize + colors * 4);
  const auto* b = static_cast<const uint8_t*>(bits);
  packed.insert(packed.end(), b, b + bitsSize);
  auto dib = TDib::FromPacked(packed);
  if (!dib) return 0;
  return StretchDIBits(x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, *dib, rop);
}

int TDC::SetDIBitsToDevice(int x, int y, const TDib& dib) {
  // The DIB's size in pixels is passed as logical units, so the mapping in force applies to it.
  // The call is recorded as StretchDIBits.
  return StretchDIBits(x, y, dib.Width(), dib.Height(), 0, 0, dib.Width(), dib.Height(), dib, SRCCOPY);
}
