/*
 * Copies pictures between device-independent bitmaps and cairo image surfaces, pixel by pixel
 * through GetPixel and SetPixel, so depth and palette stay the bitmap's concern. Both directions
 * flush the surface before touching its memory, and both return the new object unfilled when cairo
 * gives no data pointer.
 */
#include "platform/gdi/CairoDib.h"

#include <cairo.h>

namespace kadro::platform::gdi {

cairo_surface_t* DibToSurface(const TDib& dib) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, dib.Width(), dib.Height());
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  if (!data) return s;
  for (int y = 0; y < dib.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < dib.Width(); ++x) row[x] = ColorToPixel(dib.GetPixel(x, y));
  }
  // Cairo has to be told that its memory was written directly, or it may go on using what it
  // cached of the old pixels.
  cairo_surface_mark_dirty(s);
  return s;
}

void ReleaseSurface(cairo_surface_t* surface) {
  if (surface) cairo_surface_destroy(surface);
}

SIZE SurfaceSize(cairo_surface_t* surface) {
  return SIZE{cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
}

TDib SurfaceToDib(cairo_surface_t* surface, int bitsPerPixel, const std::vector<RGBQUAD>& colors) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  std::vector<RGBQUAD> table = colors;
  if (table.empty() && bitsPerPixel == 1) table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  TDib dib(w, h, bitsPerPixel, table);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  if (!data) return dib;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      if (alpha) {
        // Undo the premultiplication and lay the pixel over white.
        const uint32_t a = p >> 24;
        // Premultiplied channels are at most a, so adding white's share of 255 - a stays within
        // 255: half-transparent black 0x80000000 gives 0 + 127 in each channel, the grey 0x7F7F7F.
        auto ch = [&](int shift) { return uint32_t(((p >> shift) & 0xFF) + (255 - a)); };
        p = (ch(16) << 16) | (ch(8) << 8) | ch(0);
      }
      dib.SetPixel(x, y, PixelToColor(p));
    }
  }
  return dib;
}

}  // namespace kadro::platform::gdi
