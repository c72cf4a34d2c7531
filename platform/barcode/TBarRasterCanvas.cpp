#include "platform/barcode/TBarCanvas.h"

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
  // One layout for every text of the canvas; its font changes only when the text's does.
  PangoLayout* layout = nullptr;
  TBarFont font;
  int pixelHeight = -1;
};

namespace {
void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}
}  // namespace

TBarRasterCanvas::TBarRasterCanvas(int width, int height)
    : impl_(std::make_unique<Impl>()), width_(std::max(1, width)), height_(std::max(1, height)) {
  impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  impl_->cr = cairo_create(impl_->surface);
  Clear();
}

TBarRasterCanvas::~TBarRasterCanvas() {
  if (impl_->layout) g_object_unref(impl_->layout);
  cairo_destroy(impl_->cr);
  cairo_surface_destroy(impl_->surface);
}

void TBarRasterCanvas::Clear() {
  cairo_set_source_rgb(impl_->cr, 1, 1, 1);
  cairo_paint(impl_->cr);
}

void TBarRasterCanvas::FillRect(const RECT& r, COLORREF color) {
  if (r.IsEmpty()) return;
  cairo_t* cr = impl_->cr;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColor(cr, color);
  cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
  cairo_fill(cr);
}

void TBarRasterCanvas::FillPolygon(const std::vector<POINT>& points, COLORREF color) {
  if (points.size() < 3) return;
  cairo_t* cr = impl_->cr;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColor(cr, color);
  cairo_move_to(cr, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void TBarRasterCanvas::FillEllipse(const RECT& box, COLORREF color) {
  const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
  if (rx <= 0 || ry <= 0) return;
  const double cx = box.left + rx, cy = box.top + ry;
  cairo_t* cr = impl_->cr;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColor(cr, color);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
}

void TBarRasterCanvas::DrawText(const std::string& utf8, const RECT& box, int align, const TBarFont& font,
                                int pixelHeight, int quarterTurns, COLORREF color) {
  if (utf8.empty() || pixelHeight <= 0) return;
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  SetColor(cr, color);
  if (!impl_->layout) impl_->layout = pango_cairo_create_layout(cr);
  PangoLayout* layout = impl_->layout;
  if (impl_->pixelHeight != pixelHeight || !(impl_->font == font)) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.Face.c_str());
    pango_font_description_set_absolute_size(desc, pixelHeight * 0.8 * PANGO_SCALE);
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(font.Weight > 0 ? font.Weight : 400));
    pango_font_description_set_style(desc, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    impl_->font = font;
    impl_->pixelHeight = pixelHeight;
  }
  pango_layout_set_text(layout, utf8.c_str(), -1);
  int tw = 0, th = 0;
  pango_layout_get_pixel_size(layout, &tw, &th);
  // The box is in device orientation; lay the text out along its long side.
  const int turns = quarterTurns & 3;
  const bool sideways = turns % 2 == 1;
  const double lineLength = sideways ? box.Height() : box.Width();
  const double lineDepth = sideways ? box.Width() : box.Height();
  double along = align == 0 ? 0 : (align == 1 ? (lineLength - tw) / 2 : lineLength - tw);
  double across = (lineDepth - th) / 2;
  switch (turns) {
    case 0: cairo_translate(cr, box.left + along, box.top + across); break;
    case 1: cairo_translate(cr, box.left + across, box.bottom - along); cairo_rotate(cr, -M_PI / 2); break;
    case 2: cairo_translate(cr, box.right - along, box.bottom - across); cairo_rotate(cr, M_PI); break;
    case 3: cairo_translate(cr, box.right - across, box.top + along); cairo_rotate(cr, M_PI / 2); break;
  }
  pango_cairo_update_layout(cr, layout);  // the turned transformation
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

uint8_t TBarRasterCanvas::Gray(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  int stride = cairo_image_surface_get_stride(impl_->surface);
  uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  return static_cast<uint8_t>((r * 299 + g * 587 + b * 114) / 1000);
}

std::vector<uint8_t> TBarRasterCanvas::GrayBytes() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  cairo_surface_flush(impl_->surface);
  const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
  const int stride = cairo_image_surface_get_stride(impl_->surface);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    uint8_t* to = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < width_; ++x) {
      const uint32_t px = row[x];
      const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      // A symbol is black on white with grey edges to its letters: a grey dot is its own value
      // (the weights add up to 1000), with no division.
      to[x] = static_cast<uint8_t>(r == g && g == b ? b : (r * 299 + g * 587 + b * 114) / 1000);
    }
  }
  return out;
}

bool TBarRasterCanvas::WritePng(const std::string& path) const {
  return cairo_surface_write_to_png(impl_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}
