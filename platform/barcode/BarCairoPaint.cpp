#include "platform/barcode/BarCairoPaint.h"

#include "platform/core/CairoTextLock.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kadro::platform::barcode {

namespace {
void SetColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}
// Symbols are painted on the picture workers' threads side by side, while the job's thread draws
// its own texts: their lines of text are laid out and drawn under the process's one text lock
// (see CairoTextLock.h); the bars do not wait.
std::recursive_mutex& TextMutex() { return CairoTextMutex(); }
// The user-space turn of a quarter-turned line (counter-clockwise on the page).
void Turn(cairo_t* cr, int turns, double x, double y) {
  cairo_translate(cr, x, y);
  switch (turns) {
    case 1: cairo_rotate(cr, -M_PI / 2); break;
    case 2: cairo_rotate(cr, M_PI); break;
    case 3: cairo_rotate(cr, M_PI / 2); break;
    default: break;
  }
}
}  // namespace

void CairoFillRect(cairo_t* cr, const RECT& r, COLORREF color) {
  if (r.IsEmpty()) return;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColor(cr, color);
  cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
  cairo_fill(cr);
}

void CairoFillPolygon(cairo_t* cr, const std::vector<POINT>& points, COLORREF color) {
  if (points.size() < 3) return;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColor(cr, color);
  cairo_move_to(cr, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void CairoFillEllipse(cairo_t* cr, const RECT& box, COLORREF color) {
  const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
  if (rx <= 0 || ry <= 0) return;
  const double cx = box.left + rx, cy = box.top + ry;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColor(cr, color);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
}

BarTextLayout::~BarTextLayout() {
  const std::lock_guard lock(TextMutex());
  if (layout_) g_object_unref(layout_);
}

bool BarTextLayout::PlainContext() const {
  const PangoMatrix* m = pango_context_get_matrix(pango_layout_get_context(layout_));
  return !m || (m->xx == 1 && m->yy == 1 && m->xy == 0 && m->yx == 0);
}

RECT BarTextLayout::Lay(cairo_t* cr, const std::string& utf8, const RECT& box, int align, const TBarFont& font,
                        int pixelHeight, int quarterTurns) {
  turns_ = quarterTurns & 3;
  // An unturned line whose glyphs are all known is laid out here, without pango and without the
  // lock; what a turned context lays out is pango's alone.
  PangoRectangle ink{}, logical{};
  fast_ = turns_ == 0 && layout_ && PlainContext() && glyphs_.Lay(utf8, font, pixelHeight, line_);
  if (fast_) {
    ++linesFromGlyphs_;
    ink = line_.Ink, logical = line_.Logical;
  } else {
    const std::lock_guard lock(TextMutex());
    if (!layout_) layout_ = pango_cairo_create_layout(cr);
    if (pixelHeight_ != pixelHeight || !(font_ == font)) {
      PangoFontDescription* desc = pango_font_description_new();
      pango_font_description_set_family(desc, font.Face.c_str());
      pango_font_description_set_absolute_size(desc, pixelHeight * 0.8 * PANGO_SCALE);
      pango_font_description_set_weight(desc, static_cast<PangoWeight>(font.Weight > 0 ? font.Weight : 400));
      pango_font_description_set_style(desc, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
      pango_layout_set_font_description(layout_, desc);
      pango_font_description_free(desc);
      font_ = font;
      pixelHeight_ = pixelHeight;
    }
    pango_layout_set_text(layout_, utf8.c_str(), -1);
    pango_layout_get_extents(layout_, &ink, &logical);
    if (turns_ == 0 && PlainContext()) glyphs_.Learn(layout_, utf8, font, pixelHeight);
  }
  // What pango's pixel size and pixel extents give: the rectangles rounded outwards.
  pango_extents_to_pixels(&ink, nullptr);
  pango_extents_to_pixels(&logical, nullptr);
  const int tw = logical.width, th = logical.height;
  // The box is in device orientation; lay the text out along its long side.
  const bool sideways = turns_ % 2 == 1;
  const double lineLength = sideways ? box.Height() : box.Width();
  const double lineDepth = sideways ? box.Width() : box.Height();
  const double along = align == 0 ? 0 : (align == 1 ? (lineLength - tw) / 2 : lineLength - tw);
  const double across = (lineDepth - th) / 2;
  switch (turns_) {
    case 0: x_ = box.left + along, y_ = box.top + across; break;
    case 1: x_ = box.left + across, y_ = box.bottom - along; break;
    case 2: x_ = box.right - along, y_ = box.bottom - across; break;
    default: x_ = box.right - across, y_ = box.top + along; break;
  }
  // The letters' ink, turned and placed, with room to spare: glyphs placed in a turned space
  // may reach a dot or two past the ink the layout reports unturned.
  const int margin = 2 + th / 4;
  const double x0 = std::min(ink.x, logical.x) - margin, y0 = std::min(ink.y, logical.y) - margin;
  const double x1 = std::max(ink.x + ink.width, logical.x + logical.width) + margin;
  const double y1 = std::max(ink.y + ink.height, logical.y + logical.height) + margin;
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  cairo_matrix_translate(&m, x_, y_);
  if (turns_ != 0) cairo_matrix_rotate(&m, turns_ == 1 ? -M_PI / 2 : turns_ == 2 ? M_PI : M_PI / 2);
  double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
  for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
    double px = cx, py = cy;
    cairo_matrix_transform_point(&m, &px, &py);
    left = std::min(left, px), top = std::min(top, py), right = std::max(right, px), bottom = std::max(bottom, py);
  }
  return RECT{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)), static_cast<LONG>(std::ceil(right)),
              static_cast<LONG>(std::ceil(bottom))};
}

void BarTextLayout::Refresh(cairo_t* cr) {
  // Only a turned line leaves anything to take back: every surface the layout meets is an image
  // surface of one kind (the same font options), and pango takes no translation from cr. A
  // context without a turn is what cr would give it again, and the lock is not worth taking.
  if (!layout_ || PlainContext()) return;
  const std::lock_guard lock(TextMutex());
  pango_cairo_update_layout(cr, layout_);
}

bool BarTextLayout::PlaceGrey(const RECT& area, RECT& touched) {
  return layout_ && fast_ && turns_ == 0 && masks_.Place(line_, x_, y_, area, touched);
}

void BarTextLayout::PutGrey(uint8_t* grey, COLORREF color) { masks_.Put(color, grey); }

void BarTextLayout::Draw(cairo_t* cr, COLORREF color) {
  if (!layout_) return;
  const std::lock_guard lock(TextMutex());
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  SetColor(cr, color);
  Turn(cr, turns_, x_, y_);
  if (fast_) {
    // The calls pango's cairo renderer makes for a line of one run.
    cairo_save(cr);
    cairo_set_scaled_font(cr, line_.Font);
    cairo_show_glyphs(cr, line_.Glyphs.data(), static_cast<int>(line_.Glyphs.size()));
    cairo_restore(cr);
  } else {
    pango_cairo_update_layout(cr, layout_);  // the turned transformation
    pango_cairo_show_layout(cr, layout_);
  }
  cairo_restore(cr);
}

}  // namespace kadro::platform::barcode
