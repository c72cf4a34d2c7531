#include "platform/barcode/TBarCanvas.h"

#include "platform/barcode/BarCairoPaint.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

// Text goes through pango's default font map, which lives as long as the process. Never tear
// the text libraries down before exit (pango_cairo_font_map_set_default(nullptr),
// cairo_debug_reset_static_data, FcFini): pango matches fonts on a thread of its own, which can
// hold the last reference to the font map and destroy its cairo fonts while the main thread
// resets cairo, and cairo then aborts on its font table now and then. The leak check of the
// tests passes over these caches instead.
struct TBarRasterCanvas::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  kadro::platform::barcode::BarTextLayout text;
};

TBarRasterCanvas::TBarRasterCanvas(int width, int height)
    : impl_(std::make_unique<Impl>()), width_(std::max(1, width)), height_(std::max(1, height)) {
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  impl_->cr = cairo_create(impl_->surface);
  Clear();
}

TBarRasterCanvas::~TBarRasterCanvas() {
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

void TBarRasterCanvas::Clear() {
  cairo_set_source_rgb(impl_->cr, 1, 1, 1);
  cairo_paint(impl_->cr);
}

void TBarRasterCanvas::FillRect(const RECT& r, COLORREF color) { kadro::platform::barcode::CairoFillRect(impl_->cr, r, color); }

void TBarRasterCanvas::FillPolygon(const std::vector<POINT>& points, COLORREF color) {
  kadro::platform::barcode::CairoFillPolygon(impl_->cr, points, color);
}

void TBarRasterCanvas::FillEllipse(const RECT& box, COLORREF color) { kadro::platform::barcode::CairoFillEllipse(impl_->cr, box, color); }

void TBarRasterCanvas::DrawText(const std::string& utf8, const RECT& box, int align, const TBarFont& font,
                                int pixelHeight, int quarterTurns, COLORREF color) {
  if (utf8.empty() || pixelHeight <= 0) return;
  impl_->text.Lay(impl_->cr, utf8, box, align, font, pixelHeight, quarterTurns);
  impl_->text.Draw(impl_->cr, color);
}

int TBarRasterCanvas::LinesFromKnownGlyphs() const { return impl_->text.LinesFromKnownGlyphs(); }

uint8_t TBarRasterCanvas::Gray(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  int stride = cairo_image_surface_get_stride(impl_->surface);
  return kadro::platform::barcode::CairoPixelGrey(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
}

std::vector<uint8_t> TBarRasterCanvas::GrayBytes() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    uint8_t* to = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < width_; ++x) to[x] = kadro::platform::barcode::CairoPixelGrey(row[x]);
  }
  return out;
}

bool TBarRasterCanvas::WritePng(const std::string& path) const {
  return cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}
