/*
 * Lays out text with pango, draws it with cairo on a 1-bit raster of the measured size, and counts
 * the raster's bytes that are not zero. The layout is measured before the surface is made, because
 * the surface needs its size.
 */
#include "platform/gdi/PangoYardstick.h"

#include <pango/pangocairo.h>

#include <mutex>

#include "platform/core/CairoTextLock.h"

namespace kadro::platform::gdi {

int DrawWithPangoOnly(const std::string& utf8, const std::string& family, int pixelHeight) {
  const std::lock_guard fonts(CairoTextMutex());
  // Made once, on the first call, and kept, so later calls do not pay for building the font map
  // again.
  static PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  PangoContext* ctx = pango_font_map_create_context(map);
  PangoLayout* layout = pango_layout_new(ctx);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_absolute_size(desc, double(pixelHeight) * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, w > 0 ? w : 1, h > 0 ? h : 1);
  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_NONE);
  pango_cairo_context_set_font_options(ctx, fo);
  cairo_font_options_destroy(fo);
  // The layout was measured under the old font options and keeps its lines until it is told that
  // the context changed.
  pango_layout_context_changed(layout);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  int set = 0;
  for (int i = 0; i < stride * (h > 0 ? h : 1); ++i) set += data[i] != 0;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(layout);
  g_object_unref(ctx);
  return set;
}

}  // namespace kadro::platform::gdi
