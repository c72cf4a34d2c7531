// Drawing primitives, paths and gradients. Shapes are built as cairo paths in device pixels and
// drawn without antialiasing; raster modes other than R2_COPYPEN are applied pixel by pixel from
// a coverage image, so that they are exact and reversible.
#include "platform/gdi/TDC.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

uint32_t Rop2(int rop, uint32_t p, uint32_t d) {
  // The code less one is the truth table over (pen, destination) bits.
  const unsigned t = unsigned(rop - 1);
  uint32_t r = 0;
  if (t & 8) r |= p & d;
  if (t & 4) r |= p & ~d;
  if (t & 2) r |= ~p & d;
  if (t & 1) r |= ~p & ~d;
  return r & 0xFFFFFF;
}

void SetSourcePixel(cairo_t* cr, uint32_t p) {
  cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
}

std::string Pts(const POINT* p, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
  return s;
}

std::string Nums(std::initializer_list<long> v) {
  std::string s;
  for (long x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}

}  // namespace

// Colours meant for the device's pixels pass through here, so that on a monochrome device pens,
// brushes and gaps are already reduced before they are drawn or combined.
uint32_t TDC::DevColor(COLORREF c) const {
  const uint32_t p = ColorToPixel(c);
  return IsMonochrome() ? MonoPixel(p) : p;
}

double TDC::PenDeviceWidth() const {
  const int w = st_.pen.Get().width;
  // Widths 0 and 1 stay one pixel at any scale. Wider pens are scaled and rounded but do not
  // vanish: 3 units at a scale of 0.1 still give 1. The result is a whole number, which
  // PenPixelOffset relies on.
  if (w <= 1) return 1;
  return std::max(1.0, std::round(w * ScaleX()));
}

// An odd width has to be centred on a pixel to cover whole pixels. One pixel at x = 10 is stroked
// along 10.5 and fills 10 to 11; a width of 2 along 10 fills 9 to 11 without a shift.
double TDC::PenPixelOffset() const { return std::fmod(PenDeviceWidth(), 2.0) == 1.0 ? 0.5 : 0.0; }

// Puts the current position in front of the points and hands all of them to a drawing method that
// does not move it. The position advances to the last point even if the drawing fails. There must
// be at least one point; the callers check that.
bool TDC::DrawFromCurrent(const POINT* pts, int n, bool (TDC::*draw)(const POINT*, int)) {
  std::vector<POINT> all{st_.current};
  all.insert(all.end(), pts, pts + n);
  const bool ok = (this->*draw)(all.data(), int(all.size()));
  st_.current = pts[n - 1];
  return ok;
}

// The caller owns the returned pattern and has to destroy it. dx and dy tell how far the target's
// origin lies from the device's, so that a hatch stays in step with the brush origin.
cairo_pattern_t* TDC::BrushPattern(const TBrush& brush, double dx, double dy) const {
  const auto& b = brush.Get();
  const uint32_t color = DevColor(b.color);
  if (b.style != BS_HATCHED) {
    return cairo_pattern_create_rgb(((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
  }
  // An 8 x 8 tile: hatch lines in the brush colour, the rest in the background colour when the
  // background mode is opaque, else left untouched.
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_surface_flush(tile);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tile));
  const int stride = cairo_image_surface_get_stride(tile) / 4;
  const BYTE* bits = HatchPattern(b.hatch);
  const uint32_t bk = DevColor(st_.bkColor);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool line = bits[y] & (0x80 >> x);
      // The pixels carry alpha, and a gap written as 0 is fully transparent. DrawFigure depends on
      // this: it takes alpha 0 in its coverage image as not drawn.
      data[y * stride + x] = line ? (0xFF000000u | color) : (st_.bkMode == OPAQUE ? (0xFF000000u | bk) : 0u);
    }
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
  // The pattern keeps the tile alive through its own reference.
  cairo_surface_destroy(tile);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  // A pattern matrix leads from the target to the tile, hence the minus sign. With a brush origin
  // of 3, target column 3 maps to tile column 0.
  cairo_matrix_init_translate(&m, -(st_.brushOrg.x - dx), -(st_.brushOrg.y - dy));
  cairo_pattern_set_matrix(pat, &m);
  return pat;
}

void TDC::SetPenSource(cairo_t* cr) const {
  const auto& p = st_.pen.Get();
  SetSourcePixel(cr, DevColor(p.color));
  const double w = PenDeviceWidth();
  cairo_set_line_width(cr, w);
  const DWORD cap = p.style & PS_ENDCAP_MASK, join = p.style & PS_JOIN_MASK;
  // One-pixel pens get flat ends whatever their style says, since caps would lengthen the line
  // beyond the ends LineTo works out.
  if (w <= 1) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  } else {
    cairo_set_line_cap(cr, cap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL : join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
  }
  // Styled lines: the lengths Windows uses for one-pixel pens, scaled for geometric ones.
  std::vector<double> dashes;
  // A pen wider than one pixel that is not geometric is drawn solid, whatever its dash style.
  const bool styled = w <= 1 || (p.style & PS_GEOMETRIC);
  switch (p.style & PS_STYLE_MASK) {
    case PS_DASH: dashes = {18, 6}; break;
    case PS_DOT: dashes = {3, 3}; break;
    case PS_DASHDOT: dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: dashes = {1, 1}; break;
    case PS_USERSTYLE: for (DWORD v : p.userStyle) dashes.push_back(double(v)); break;
    default: break;
  }
  if (!styled) dashes.clear();
  // Dash lengths count in pen widths here: PS_DASH at a width of 4 becomes 72 on and 24 off.
  if (w > 1) for (double& d : dashes) d *= w;
  // Set even when the list is empty, because an earlier pen's dashes would otherwise stay in force
  // on this context.
  cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), int(dashes.size()), 0);
}

// Brings a bitmap up to date after cairo has drawn on it, so that code reading its pixels directly
// sees the result. It does nothing on devices without a raster.
void TDC::AfterDraw() {
  if (TBitmap* b = Raster()) {
    if (cr_) cairo_surface_flush(cairo_get_target(cr_));
    b->Touch();
  }
}

// Lines, curves and shapes are all drawn through here. While a path is being recorded, build runs
// once for the path and nothing is painted. Otherwise it may run for the fill, the stroke and the
// bounds of each, or not at all if there is nothing to paint. It must therefore give the same path
// for the same kind each time and start from an empty one.
bool TDC::DrawFigure(const PathBuilder& build, bool fill, bool stroke) {
  if (pathCr_) {
    build(pathCr_, Build::Path);
    return true;
  }
  const bool doFill = fill && !st_.brush.IsNull();
  const bool doStroke = stroke && !st_.pen.IsNull();
  if (!doFill && !doStroke) return true;
  cairo_t* cr = Cairo();
  if (!cr) return false;
  const int rop = st_.rop2;
  // Comes after the path branch, so a figure still joins a recorded path when the raster mode
  // draws nothing.
  if (rop == R2_NOP) return true;
  const cairo_fill_rule_t rule = st_.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  TBitmap* raster = Raster();
  // The fill goes first so that the outline lies on top. Both routes below share this, one
  // painting on the device and the other on the coverage image.
  auto paint = [&](cairo_t* c, double ox, double oy) {
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(c, rule);
    if (doFill) {
      cairo_pattern_t* pat = BrushPattern(st_.brush, ox, oy);
      cairo_set_source(c, pat);
      cairo_pattern_destroy(pat);
      cairo_new_path(c);
      build(c, Build::Fill);
      cairo_fill(c);
    }
    if (doStroke) {
      SetPenSource(c);
      cairo_new_path(c);
      build(c, Build::Stroke);
      cairo_stroke(c);
    }
  };
  // A plain copy needs no look at the destination, so cairo can draw it directly.
  if (!raster || rop == R2_COPYPEN) {
    cairo_save(cr);
    ApplyClip(cr);
    if (!raster && rop != R2_COPYPEN) {
      // Vector devices have no pixels to combine; inverting modes come closest as a difference.
      if (rop == R2_NOT || rop == R2_XORPEN || rop == R2_NOTXORPEN) {
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        ++blends_;
      }
    }
    paint(cr, 0, 0);
    cairo_restore(cr);
    AfterDraw();
    return true;
  }

  // Other raster modes: paint the figure into a coverage image over its bounds, then combine.
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  cairo_save(cr);
  ApplyClip(cr);
  auto grow = [&](double a, double b, double c, double d) {
    x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
  };
  double a, b, c, d;
  if (doFill) {
    cairo_new_path(cr);
    build(cr, Build::Fill);
    cairo_fill_extents(cr, &a, &b, &c, &d);
    grow(a, b, c, d);
  }
  if (doStroke) {
    // The pen must be set before the extents are asked for, because they depend on line width,
    // caps and joins.
    SetPenSource(cr);
    cairo_new_path(cr);
    build(cr, Build::Stroke);
    cairo_stroke_extents(cr, &a, &b, &c, &d);
    grow(a, b, c, d);
  }
  cairo_new_path(cr);
  // Limits the work to the visible part, so a huge figure under a small clip needs only a small
  // coverage image.
  cairo_clip_extents(cr, &a, &b, &c, &d);
  cairo_restore(cr);
  // One pixel of margin on each side allows for rounding at the edges, and the bitmap's own bounds
  // cut it again. A figure from 10.5 to 20.5 gives 9 to 22.
  const int ix0 = std::max({0, int(std::floor(std::max(x0, a))) - 1});
  const int iy0 = std::max({0, int(std::floor(std::max(y0, b))) - 1});
  const int ix1 = std::min(raster->Width(), int(std::ceil(std::min(x1, c))) + 1);
  const int iy1 = std::min(raster->Height(), int(std::ceil(std::min(y1, d))) + 1);
  if (ix1 <= ix0 || iy1 <= iy0) return true;
  cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ix1 - ix0, iy1 - iy0);
  cairo_t* tc = cairo_create(tmp);
  // The figure keeps its device coordinates and the image is slid under it: device pixel (ix0,
  // iy0) becomes its first pixel. The clip and the hatch are set after this and so move along.
  cairo_translate(tc, -ix0, -iy0);
  ApplyClip(tc);
  // Source replaces instead of blending, so where the pen crosses the fill the pen's colour alone
  // remains. Each pixel is then combined with the destination just once, and drawing the same
  // figure twice in an XOR mode restores the picture.
  cairo_set_operator(tc, CAIRO_OPERATOR_SOURCE);
  paint(tc, 0, 0);
  cairo_destroy(tc);
  cairo_surface_flush(tmp);
  // The destination is about to be read directly, so earlier drawing has to be in the bitmap
  // first.
  cairo_surface_flush(cairo_get_target(cr));
  const auto* cov = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(tmp));
  const int covStride = cairo_image_surface_get_stride(tmp) / 4;
  uint32_t* px = raster->Pixels();
  const bool mono = IsMonochrome();
  for (int y = iy0; y < iy1; ++y) {
    const uint32_t* crow = cov + size_t(y - iy0) * covStride;
    uint32_t* drow = px + size_t(y) * raster->Width();
    for (int x = ix0; x < ix1; ++x) {
      const uint32_t s = crow[x - ix0];
      // Alpha 0 means that neither fill nor pen touched the pixel, or that it lies in a
      // transparent hatch gap.
      if ((s >> 24) == 0) continue;
      uint32_t r = Rop2(rop, s & 0xFFFFFF, drow[x] & 0xFFFFFF);
      drow[x] = mono ? MonoPixel(r) : r;
    }
  }
  cairo_surface_destroy(tmp);
  cairo_surface_mark_dirty(cairo_get_target(cr));
  raster->Touch();
  return true;
}

// Rectangle-like shapes: the fill covers [left, right) x [top, bottom) (one pixel less each way
// with a null pen, as Windows does), the outline runs along the pixel centres of the edge, and
// an inside-frame pen wider than one pixel is pulled inwards so that it stays inside the box.
bool TDC::ShapeInRect(int l, int t, int r, int b, const std::function<void(cairo_t*, double, double, double, double)>& shape) {
  const Matrix m = Transform();
  // Turning or shearing shows in xy or yx. Without them a device rectangle describes the shape and
  // its edges can be set exactly on pixels.
  const bool axisAligned = m.xy == 0 && m.yx == 0;
  const RECT d = DeviceRect(l, t, r, b);
  const bool nullPen = st_.pen.IsNull();
  const double w = PenDeviceWidth();
  const bool inside = st_.pen.Style() == PS_INSIDEFRAME && w > 1;
  return DrawFigure(
      [&](cairo_t* cr, Build kind) {
        if (!axisAligned) {
          // Turned by the world transform: build in logical units through the matrix.
          cairo_save(cr);
          // The matrix is undone again before anything is stroked. The path stays where it was
          // built, while the pen keeps its width in device pixels.
          cairo_matrix_t cm{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
          cairo_transform(cr, &cm);
          shape(cr, l, t, r, b);
          cairo_restore(cr);
          return;
        }
        switch (kind) {
          // A recorded path keeps the bare corners; the pen's half pixel is added when it is
          // stroked later.
          case Build::Path: shape(cr, d.left, d.top, d.right, d.bottom); break;
          case Build::Fill:
            // For a box from 0 to 10 the fill covers columns 0 to 9 with a pen and 0 to 8 without
            // one.
            if (nullPen) shape(cr, d.left, d.top, d.right - 1, d.bottom - 1);
            else shape(cr, d.left, d.top, d.right, d.bottom);
            break;
          case Build::Stroke:
            // With a width of 4 and a box from 0 to 20 the pen's centre runs from 2 to 18, so its
            // ink ends exactly at the box. Otherwise the centre runs from 0.5 to 19.5, and a
            // one-pixel pen inks columns 0 and 19.
            if (inside) shape(cr, d.left + w / 2, d.top + w / 2, d.right - w / 2, d.bottom - w / 2);
            else shape(cr, d.left + 0.5, d.top + 0.5, d.right - 0.5, d.bottom - 0.5);
            break;
        }
      },
      true, true);
}

bool TDC::Rectangle(int l, int t, int r, int b) {
  Record("Rectangle", Nums({l, t, r, b}));
  return ShapeInRect(l, t, r, b, [](cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_close_path(cr);
  });
}

namespace {
void EllipsePath(cairo_t* cr, double x0, double y0, double x1, double y1) {
  const double rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
  // A scale of zero would make the matrix impossible to invert and put the context into an error
  // state, so an empty box adds nothing.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x0 + rx, y0 + ry);
  cairo_scale(cr, rx, ry);
  // Keeps cairo from joining the arc to an earlier point with a straight line. The unit circle is
  // stretched to the ellipse by the scale alone, which is undone before the pen is applied.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}
}  // namespace

bool TDC::Ellipse(int l, int t, int r, int b) {
  Record("Ellipse", Nums({l, t, r, b}));
  return ShapeInRect(l, t, r, b, EllipsePath);
}

bool TDC::RoundRect(int l, int t, int r, int b, int cw, int ch) {
  Record("RoundRect", Nums({l, t, r, b, cw, ch}));
  // A quarter turn leaves nothing on the matrix diagonal; the general scale then takes its place
  // so that the corners do not collapse to zero.
  const double sx = std::fabs(Transform().xx) > 0 ? std::fabs(Transform().xx) : ScaleX();
  const double sy = std::fabs(Transform().yy) > 0 ? std::fabs(Transform().yy) : ScaleY();
  // cw and ch measure the whole corner ellipse, hence the halving: 20 units at a scale of 1.5 give
  // a radius of 15.
  const double rx = std::fabs(cw * sx) / 2, ry = std::fabs(ch * sy) / 2;
  return ShapeInRect(l, t, r, b, [rx, ry](cairo_t* cr, double x0, double y0, double x1, double y1) {
    // Radii larger than half a side are cut back, so opposite corners meet but do not overlap. No
    // radius at all leaves a plain rectangle.
    const double ax = std::min(rx, (x1 - x0) / 2), ay = std::min(ry, (y1 - y0) / 2);
    if (ax <= 0 || ay <= 0) {
      cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
      return;
    }
    cairo_new_sub_path(cr);
    // Adds a quarter ellipse round its centre. With y growing downwards -M_PI / 2 points up, so
    // the four calls run clockwise from the top right, and cairo joins each arc to the next with
    // the straight side.
    auto corner = [&](double cx, double cy, double a0) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, ax, ay);
      cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
      cairo_restore(cr);
    };
    corner(x1 - ax, y0 + ay, -M_PI / 2);
    corner(x1 - ax, y1 - ay, 0);
    corner(x0 + ax, y1 - ay, M_PI / 2);
    corner(x0 + ax, y0 + ay, M_PI);
    cairo_close_path(cr);
  });
}

// A line's path along pixel centres for odd widths, so that a one-pixel line covers the pixels of
// its coordinates.
bool TDC::LineTo(int x, int y) {
  Record("LineTo", Nums({st_.current.x, st_.current.y, x, y}));
  const POINT from = st_.current;
  // The position moves whether or not anything gets drawn; from keeps the old one for the figure.
  st_.current = {x, y};
  const double off = PenPixelOffset();
  double fx, fy, tx, ty;
  DevPoint(from.x, from.y, fx, fy);
  DevPoint(x, y, tx, ty);
  return DrawFigure(
      [&](cairo_t* cr, Build kind) {
        if (kind == Build::Path) {
          // Only the first line of a recorded path moves to its start. Later ones go on from the
          // current point, which keeps a chain of LineTo calls one connected figure that can be
          // closed and filled.
          if (!cairo_has_current_point(cr)) cairo_move_to(cr, fx, fy);
          cairo_line_to(cr, tx, ty);
          return;
        }
        // A line covers its first pixel and leaves out its last, whichever way it runs. Without
        // smoothing a pixel is inked when its centre lies inside the stroke, and a centre on the
        // stroke's edge counts on one side only: both ends move half a pixel back along the
        // line, so the first centre lies inside and the last one outside.
        const double len = std::hypot(tx - fx, ty - fy);
        // From (2,5) to (6,5) with a one-pixel pen the stroke runs from 2.0 to 6.0 and inks pixels
        // 2 to 5. A line without length has no direction and gets no shift, which also avoids
        // dividing by zero.
        const double ux = len > 0 ? (tx - fx) / len * 0.5 : 0, uy = len > 0 ? (ty - fy) / len * 0.5 : 0;
        cairo_move_to(cr, fx + off - ux, fy + off - uy);
        cairo_line_to(cr, tx + off - ux, ty + off - uy);
      },
      false, true);
}

bool TDC::Polyline(const POINT* pts, int n) {
  if (n < 2) return false;
  Record("Polyline", Pts(pts, n));
  const double off = PenPixelOffset();
  return DrawFigure(
      [&](cairo_t* cr, Build kind) {
        // Recorded points stay unshifted, because StrokeFillPath adds the pen's offset when it
        // strokes them.
        const double o = kind == Build::Path ? 0 : off;
        for (int i = 0; i < n; ++i) {
          double dx, dy;
          DevPoint(pts[i].x, pts[i].y, dx, dy);
          if (i == 0) cairo_move_to(cr, dx + o, dy + o);
          else cairo_line_to(cr, dx + o, dy + o);
        }
      },
      false, true);
}

// One point is enough, since the current position supplies the other. The drawing is recorded as a
// Polyline.
bool TDC::PolylineTo(const POINT* pts, int n) {
  if (n < 1) return false;
  return DrawFromCurrent(pts, n, &TDC::Polyline);
}

// pts holds the points of the polygons one after another, and counts says how many belong to each.
// They form one path, so the fill mode decides over all of them together: in alternate mode a
// polygon inside another cuts a hole.
bool TDC::PolyPolygon(const POINT* pts, const INT* counts, int polygons) {
  Record("PolyPolygon", std::to_string(polygons));
  const double off = PenPixelOffset();
  return DrawFigure(
      [&](cairo_t* cr, Build kind) {
        const double o = kind == Build::Stroke ? off : 0;
        // Runs on across the polygons and is not reset, as the points are stored without gaps.
        int k = 0;
        for (int p = 0; p < polygons; ++p) {
          for (int i = 0; i < counts[p]; ++i, ++k) {
            double dx, dy;
            DevPoint(pts[k].x, pts[k].y, dx, dy);
            if (i == 0) cairo_move_to(cr, dx + o, dy + o);
            else cairo_line_to(cr, dx + o, dy + o);
          }
          cairo_close_path(cr);
        }
      },
      true, true);
}

bool TDC::Polygon(const POINT* pts, int n) {
  if (n < 2) return false;
  Record("Polygon", Pts(pts, n));
  const INT count = n;
  auto* rec = recorder_;
  // The recorder is set aside so that the call is noted once, as Polygon, and not again by
  // PolyPolygon.
  recorder_ = nullptr;
  const bool ok = PolyPolygon(pts, &count, 1);
  recorder_ = rec;
  return ok;
}

// closeKind: 0 open arc, 1 chord (closed), 2 pie (through the centre).
void TDC::ArcPath(cairo_t* cr, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int closeKind, bool lineToStart) {
  // The arc is built in logical units under the transform, so a turned or scaled ellipse needs no
  // case of its own. A box without width or height adds nothing to the path.
  const Matrix m = Transform();
  cairo_save(cr);
  cairo_matrix_t cm{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  cairo_transform(cr, &cm);
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = std::fabs(r - l) / 2.0, ry = std::fabs(b - t) / 2.0;
  if (rx > 0 && ry > 0) {
    // Dividing by the radii turns the ellipse into a circle, so the angle belongs to the point
    // where the ray through (xs, ys) meets the ellipse. With radii 100 and 50 and a start at (100,
    // 50) from the centre, that is 45 degrees, the point (70.7, 35.4) on the same ray.
    const double a0 = std::atan2((ys - cy) / ry, (xs - cx) / rx);
    const double a1 = std::atan2((ye - cy) / ry, (xe - cx) / rx);
    const double sx0 = cx + rx * std::cos(a0), sy0 = cy + ry * std::sin(a0);
    if (lineToStart) cairo_line_to(cr, sx0, sy0);
    else if (closeKind == 2) cairo_move_to(cr, cx, cy), cairo_line_to(cr, sx0, sy0);
    else cairo_move_to(cr, sx0, sy0);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // With y growing downwards, counter-clockwise on screen is the decreasing angle.
    double end = a1;
    if (st_.arcDirection == AD_COUNTERCLOCKWISE) {
      // Both angles lie within half a turn of zero, so one full turn is enough to put the end
      // behind the start in the drawing direction. Equal angles give a whole ellipse.
      if (end >= a0) end -= 2 * M_PI;
      cairo_arc_negative(cr, 0, 0, 1, a0, end);
    } else {
      if (end <= a0) end += 2 * M_PI;
      cairo_arc(cr, 0, 0, 1, a0, end);
    }
    cairo_restore(cr);
    // For a pie this leads back to the centre, where its figure began; for a chord, straight back
    // to the start of the arc.
    if (closeKind) cairo_close_path(cr);
  }
  cairo_restore(cr);
}

bool TDC::ArcFigure(const char* name, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int closeKind,
                    bool fill) {
  Record(name, Nums({l, t, r, b, xs, ys, xe, ye}));
  return DrawFigure(
      [&](cairo_t* cr, Build) {
        // Without a current point the new arc stays apart from whatever figure came before it in a
        // recorded path.
        cairo_new_sub_path(cr);
        ArcPath(cr, l, t, r, b, xs, ys, xe, ye, closeKind, false);
      },
      fill, true);
}

bool TDC::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcFigure("Arc", l, t, r, b, xs, ys, xe, ye, 0, false);
}

bool TDC::ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  Record("ArcTo", Nums({l, t, r, b, xs, ys, xe, ye}));
  double cx, cy;
  DevPoint(st_.current.x, st_.current.y, cx, cy);
  const bool ok = DrawFigure(
      [&](cairo_t* cr, Build kind) {
        // When a path is being recorded and already has a point, the arc goes on from there. In
        // all other cases the figure starts at the current position, and ArcPath draws the line
        // from it to the start of the arc.
        if (kind != Build::Path || !cairo_has_current_point(cr)) cairo_move_to(cr, cx, cy);
        ArcPath(cr, l, t, r, b, xs, ys, xe, ye, 0, true);
      },
      false, true);
  const double rx = std::fabs(r - l) / 2.0, ry = std::fabs(b - t) / 2.0, mx = (l + r) / 2.0, my = (t + b) / 2.0;
  if (rx > 0 && ry > 0) {
    // The position moves to where the arc really ends, which is on the ellipse and not at the
    // point (xe, ye) that only gives the direction. The same angle as in ArcPath is used, in
    // logical units. An empty box leaves the position alone.
    const double a1 = std::atan2((ye - my) / ry, (xe - mx) / rx);
    st_.current = {LONG(std::lround(mx + rx * std::cos(a1))), LONG(std::lround(my + ry * std::sin(a1)))};
  }
  return ok;
}

bool TDC::Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcFigure("Pie", l, t, r, b, xs, ys, xe, ye, 2, true);
}

bool TDC::Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcFigure("Chord", l, t, r, b, xs, ys, xe, ye, 1, true);
}

bool TDC::PolyBezier(const POINT* pts, int n) {
  // One starting point and three more for each curve: 4, 7, 10 and so on.
  if (n < 4 || (n - 1) % 3) return false;
  Record("PolyBezier", Pts(pts, n));
  const double off = PenPixelOffset();
  return DrawFigure(
      [&](cairo_t* cr, Build kind) {
        const double o = kind == Build::Path ? 0 : off;
        double p[8];
        DevPoint(pts[0].x, pts[0].y, p[0], p[1]);
        cairo_move_to(cr, p[0] + o, p[1] + o);
        // A curve starts at cairo's current point, the end of the one before, so just two control
        // points and the new end are read each time.
        for (int i = 1; i + 2 < n; i += 3) {
          DevPoint(pts[i].x, pts[i].y, p[2], p[3]);
          DevPoint(pts[i + 1].x, pts[i + 1].y, p[4], p[5]);
          DevPoint(pts[i + 2].x, pts[i + 2].y, p[6], p[7]);
          cairo_curve_to(cr, p[2] + o, p[3] + o, p[4] + o, p[5] + o, p[6] + o, p[7] + o);
        }
      },
      false, true);
}

bool TDC::PolyBezierTo(const POINT* pts, int n) {
  // The current position becomes the first point, which turns a multiple of three into the count
  // PolyBezier asks for.
  if (n < 3 || n % 3) return false;
  return DrawFromCurrent(pts, n, &TDC::PolyBezier);
}

// The whole list is checked before anything is recorded or drawn, so a bad type leaves no
// half-drawn figure. The drawing loop can then take three points for a curve without checking
// again.
bool TDC::PolyDraw(const POINT* pts, const BYTE* types, int n) {
  // Check the types first: a Bezier needs three points in a row.
  for (int i = 0; i < n; ++i) {
    const BYTE t = types[i] & ~PT_CLOSEFIGURE;
    if (t == PT_BEZIERTO) {
      if (i + 2 >= n || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO || (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO) return false;
      i += 2;
    } else if (t != PT_MOVETO && t != PT_LINETO) {
      return false;
    }
  }
  Record("PolyDraw", Pts(pts, n));
  const double off = PenPixelOffset();
  const POINT start = st_.current;
  POINT last = start;
  const bool ok = DrawFigure(
      [&](cairo_t* cr, Build kind) {
        const double o = kind == Build::Path ? 0 : off;
        double x, y;
        DevPoint(start.x, start.y, x, y);
        // In a recorded path the figure continues from the point already there; otherwise it
        // begins at the current position, even if the first entry moves away again.
        if (kind != Build::Path || !cairo_has_current_point(cr)) cairo_move_to(cr, x + o, y + o);
        for (int i = 0; i < n; ++i) {
          const BYTE t = types[i] & ~PT_CLOSEFIGURE;
          DevPoint(pts[i].x, pts[i].y, x, y);
          if (t == PT_MOVETO) {
            cairo_move_to(cr, x + o, y + o);
          } else if (t == PT_LINETO) {
            cairo_line_to(cr, x + o, y + o);
          } else {
            double x2, y2, x3, y3;
            DevPoint(pts[i + 1].x, pts[i + 1].y, x2, y2);
            DevPoint(pts[i + 2].x, pts[i + 2].y, x3, y3);
            cairo_curve_to(cr, x + o, y + o, x2 + o, y2 + o, x3 + o, y3 + o);
            // Now i stands at the end of the curve, so the closing flag and the last position
            // below are taken from its final point.
            i += 2;
          }
          if (types[i] & PT_CLOSEFIGURE) cairo_close_path(cr);
          last = pts[i];
        }
      },
      false, true);
  st_.current = last;
  return ok;
}

bool TDC::FillRect(const RECT& rect, const TBrush& brush) {
  Record("FillRect", Nums({rect.left, rect.top, rect.right, rect.bottom}));
  const RECT d = DeviceRect(rect.left, rect.top, rect.right, rect.bottom);
  return FillDeviceRects(&d, 1, brush);
}

// Records each rectangle as a FillRect of its own but fills all of them in one go, which sets up
// the clip and the brush once.
bool TDC::FillRects(const RECT* rects, size_t count, const TBrush& brush) {
  std::vector<RECT> device;
  device.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    Record("FillRect", Nums({r.left, r.top, r.right, r.bottom}));
    device.push_back(DeviceRect(r.left, r.top, r.right, r.bottom));
  }
  return FillDeviceRects(device.data(), device.size(), brush);
}

bool TDC::FrameRect(const RECT& rect, const TBrush& brush) {
  Record("FrameRect", Nums({rect.left, rect.top, rect.right, rect.bottom}));
  const RECT d = DeviceRect(rect.left, rect.top, rect.right, rect.bottom);
  if (d.IsEmpty()) return true;
  TRegion frame(d);
  // What remains is a border of one device pixel, whatever the scale, as the region is already in
  // device pixels.
  frame -= TRegion(RECT{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1});
  auto* rec = recorder_;
  // Keeps the inner FillRgn out of the record, where FrameRect already stands.
  recorder_ = nullptr;
  const bool ok = FillRgn(frame, brush);
  recorder_ = rec;
  return ok;
}

// The region's rectangles are taken as device pixels and are not mapped, unlike those of FillRect.
bool TDC::FillRgn(const TRegion& region, const TBrush& brush) {
  Record("FillRgn", std::to_string(region.Rects().size()));
  return FillDeviceRects(region.Rects().data(), region.Rects().size(), brush);
}

// The common end of the fills by rectangle. A null brush or an open path means nothing to draw and
// counts as success, so these fills do not become part of a recorded path.
bool TDC::FillDeviceRects(const RECT* rects, size_t count, const TBrush& brush) {
  if (brush.IsNull() || pathCr_) return true;
  cairo_t* cr = Cairo();
  if (!cr) return false;
  cairo_save(cr);
  ApplyClip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_pattern_t* pat = BrushPattern(brush);
  cairo_set_source(cr, pat);
  cairo_pattern_destroy(pat);
  // Bitmaps keep to the plain fill; strokes can replace it only on a device without a raster.
  if (!Raster() && SameRow(rects, count)) {
    StrokeRow(cr, rects, count);
  } else {
    for (size_t i = 0; i < count; ++i)
      cairo_rectangle(cr, rects[i].left, rects[i].top, rects[i].Width(), rects[i].Height());
    cairo_fill(cr);
  }
  cairo_restore(cr);
  AfterDraw();
  return true;
}

bool TDC::SameRow(const RECT* rects, size_t count) {
  // Below a handful a row saves too little to be worth the strokes' own set-up.
  if (count < 8) return false;
  // Bars of differing height or without width cannot be drawn as strokes of one line each, so a
  // single one sends the whole list back to the plain fill.
  for (size_t i = 0; i < count; ++i)
    if (rects[i].top != rects[0].top || rects[i].bottom != rects[0].bottom || rects[i].Width() <= 0) return false;
  return rects[0].bottom > rects[0].top;
}

void TDC::StrokeRow(cairo_t* cr, const RECT* rects, size_t count) {
  // A row of bars of one height (a barcode's) goes to a page file as a vertical line a bar,
  // stroked once for each width with square ends cut at the bars' top and bottom: the same area
  // as the bars' rectangles in half the coordinates, which is most of what a page of changing
  // barcodes costs to write and compress.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const double top = rects[0].top, bottom = rects[0].bottom;
  std::vector<bool> done(count);
  // The first bar not yet drawn sets the width, and the inner loop collects the others that share
  // it. Widths 2, 4, 2 give two strokes: bars 0 and 2 together, then bar 1.
  for (size_t i = 0; i < count; ++i) {
    if (done[i]) continue;
    const long width = rects[i].Width();
    for (size_t j = i; j < count; ++j) {
      if (done[j] || rects[j].Width() != width) continue;
      done[j] = true;
      // The line runs down the middle of the bar: left 10 and width 3 give 11.5, and the stroke
      // covers 10 to 13.
      const double x = rects[j].left + width / 2.0;
      cairo_move_to(cr, x, top);
      cairo_line_to(cr, x, bottom);
    }
    cairo_set_line_width(cr, static_cast<double>(width));
    cairo_stroke(cr);
  }
}

bool TDC::InvertRect(const RECT& rect) {
  Record("InvertRect", Nums({rect.left, rect.top, rect.right, rect.bottom}));
  auto* rec = recorder_;
  recorder_ = nullptr;
  // DSTINVERT needs neither brush nor source, so inverting the same rectangle twice brings the
  // pixels back.
  const bool ok = PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, DSTINVERT);
  recorder_ = rec;
  return ok;
}

COLORREF TDC::SetPixel(int x, int y, COLORREF color) {
  Record("SetPixel", Nums({x, y, long(color)}));
  TBitmap* b = Raster();
  double dx, dy;
  DevPoint(x, y, dx, dy);
  // A point belongs to the pixel it falls in, so it is rounded down, whereas the corners of blits
  // go to the nearest edge.
  const int px = int(std::floor(dx)), py = int(std::floor(dy));
  if (b) {
    if (px < 0 || py < 0 || px >= b->Width() || py >= b->Height()) return CLR_INVALID;
    if (st_.clip && !st_.clip->Contains(px, py)) return CLR_INVALID;
    // Pending drawing is written out before the pixel is set, as it could otherwise land on top of
    // it later.
    if (cr_) cairo_surface_flush(cairo_get_target(cr_));
    b->Pixels()[size_t(py) * b->Width() + px] = DevColor(color);
    if (cr_) cairo_surface_mark_dirty(cairo_get_target(cr_));
    b->Touch();
    // Returns the colour as stored, which on a monochrome device may differ from the one asked
    // for.
    return PixelToColor(DevColor(color));
  }
  cairo_t* cr = Cairo();
  if (!cr) return CLR_INVALID;
  cairo_save(cr);
  ApplyClip(cr);
  SetSourcePixel(cr, DevColor(color));
  // Without pixels to set, a square of one device unit takes their place.
  cairo_rectangle(cr, px, py, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
  return color;
}

// Gives CLR_INVALID where there is no bitmap to read from and for points outside the clip.
COLORREF TDC::GetPixel(int x, int y) const {
  TBitmap* b = Raster();
  if (!b) return CLR_INVALID;
  double dx, dy;
  DevPoint(x, y, dx, dy);
  const int px = int(std::floor(dx)), py = int(std::floor(dy));
  if (st_.clip && !st_.clip->Contains(px, py)) return CLR_INVALID;
  if (cr_) cairo_surface_flush(cairo_get_target(cr_));
  return b->GetPixel(px, py);
}

bool TDC::GradientFill(const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
  Record("GradientFill", Nums({long(nv), long(nm), long(mode)}));
  if (!v || !mesh || pathCr_) return false;
  cairo_t* cr = Cairo();
  if (!cr) return false;
  // Colours have 16 bits a channel, of which the high byte is used: 0xFF00 gives 1.0.
  auto channel = [](USHORT c) { return (c >> 8) / 255.0; };
  cairo_save(cr);
  ApplyClip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  bool ok = true;
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < nm; ++i) {
      // An index beyond the vertices skips this element. The others are still drawn, but the call
      // reports failure.
      if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) { ok = false; continue; }
      const TRIVERTEX& a = v[rects[i].UpperLeft];
      const TRIVERTEX& b = v[rects[i].LowerRight];
      const RECT d = DeviceRect(a.x, a.y, b.x, b.y);
      double ax, ay, bx, by;
      DevPoint(a.x, a.y, ax, ay);
      DevPoint(b.x, b.y, bx, by);
      // The colours run between the two mapped vertices along one axis only; the rectangle filled
      // below limits the other.
      cairo_pattern_t* pat = mode == GRADIENT_FILL_RECT_H ? cairo_pattern_create_linear(ax, 0, bx, 0)
                                                          : cairo_pattern_create_linear(0, ay, 0, by);
      cairo_pattern_add_color_stop_rgb(pat, 0, channel(a.Red), channel(a.Green), channel(a.Blue));
      cairo_pattern_add_color_stop_rgb(pat, 1, channel(b.Red), channel(b.Green), channel(b.Blue));
      cairo_set_source(cr, pat);
      cairo_pattern_destroy(pat);
      cairo_rectangle(cr, d.left, d.top, d.Width(), d.Height());
      cairo_fill(cr);
    }
  } else if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < nm; ++i) {
      const ULONG idx[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
      if (idx[0] >= nv || idx[1] >= nv || idx[2] >= nv) { ok = false; continue; }
      // A mesh patch with three corners blends the vertex colours across the triangle.
      cairo_pattern_t* pat = cairo_pattern_create_mesh();
      cairo_mesh_pattern_begin_patch(pat);
      for (int k = 0; k < 3; ++k) {
        double x, y;
        DevPoint(v[idx[k]].x, v[idx[k]].y, x, y);
        if (k == 0) cairo_mesh_pattern_move_to(pat, x, y);
        else cairo_mesh_pattern_line_to(pat, x, y);
      }
      // Corner k belongs to the k-th point added above, so both loops have to go through the
      // vertices in the same order.
      for (int k = 0; k < 3; ++k)
        cairo_mesh_pattern_set_corner_color_rgb(pat, unsigned(k), channel(v[idx[k]].Red), channel(v[idx[k]].Green), channel(v[idx[k]].Blue));
      cairo_mesh_pattern_end_patch(pat);
      cairo_set_source(cr, pat);
      cairo_pattern_destroy(pat);
      // Painting everything is enough, because a mesh pattern is transparent outside its patch.
      cairo_paint(cr);
    }
  } else {
    ok = false;
  }
  cairo_restore(cr);
  if (IsMonochrome()) {
    // A monochrome device shows a gradient as black and white, split by brightness.
    if (TBitmap* b = Raster()) {
      cairo_surface_flush(cairo_get_target(cr));
      // Runs over the whole bitmap and not just the area of the gradient.
      for (size_t i = 0, n = size_t(b->Width()) * b->Height(); i < n; ++i) b->Pixels()[i] = MonoPixel(b->Pixels()[i]);
      cairo_surface_mark_dirty(cairo_get_target(cr));
    }
  }
  AfterDraw();
  return ok;
}

// --- paths --------------------------------------------------------------------------------------

bool TDC::BeginPath() {
  // Starting again drops an unfinished path. As long as pathCr_ is set, DrawFigure adds figures to
  // it instead of drawing them.
  if (pathCr_) cairo_destroy(pathCr_);
  // An unbounded surface: on a bounded one cairo leaves out the glyphs that fall well outside
  // it, and a path of text would end a few letters into each line.
  cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  pathCr_ = cairo_create(s);
  cairo_surface_destroy(s);
  path_.clear();
  Record("BeginPath", "");
  return true;
}

bool TDC::CloseFigure() {
  if (!pathCr_) return false;
  cairo_close_path(pathCr_);
  return true;
}

// Gives up the path being recorded as well as a finished one, and succeeds if there is neither.
bool TDC::AbortPath() {
  if (pathCr_) cairo_destroy(pathCr_);
  pathCr_ = nullptr;
  path_.clear();
  return true;
}

namespace {
// Turns a cairo path into one entry for each point, typed as PolyDraw and GetPath use them: a
// curve takes three entries, and closing is a flag on the last point instead of an entry. A path
// in an error state gives an empty list.
std::vector<std::pair<BYTE, std::pair<double, double>>> ReadPath(cairo_path_t* path) {
  std::vector<std::pair<BYTE, std::pair<double, double>>> out;
  if (!path || path->status != CAIRO_STATUS_SUCCESS) return out;
  // An element's length counts its header too, so its points start at d[1] and the step leads to
  // the next header.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        // A move right after another (cairo adds one after each closed figure) replaces it.
        if (!out.empty() && out.back().first == PT_MOVETO) out.pop_back();
        out.push_back({PT_MOVETO, {d[1].point.x, d[1].point.y}});
        break;
      case CAIRO_PATH_LINE_TO: out.push_back({PT_LINETO, {d[1].point.x, d[1].point.y}}); break;
      case CAIRO_PATH_CURVE_TO:
        for (int k = 1; k <= 3; ++k) out.push_back({PT_BEZIERTO, {d[k].point.x, d[k].point.y}});
        break;
      case CAIRO_PATH_CLOSE_PATH:
        if (!out.empty()) out.back().first |= PT_CLOSEFIGURE;
        break;
    }
  }
  // A move at the end leads nowhere. It is often the one cairo adds after closing, and a path made
  // of a single move becomes empty this way.
  if (!out.empty() && out.back().first == PT_MOVETO) out.pop_back();
  return out;
}

// The reverse of ReadPath, with every coordinate shifted by o, the pen's half pixel when the path
// is stroked.
void ReplayPath(cairo_t* cr, const std::vector<std::pair<BYTE, std::pair<double, double>>>& path, double o) {
  for (size_t i = 0; i < path.size(); ++i) {
    const auto& [type, p] = path[i];
    const BYTE t = type & ~PT_CLOSEFIGURE;
    if (t == PT_MOVETO) cairo_move_to(cr, p.first + o, p.second + o);
    else if (t == PT_LINETO) cairo_line_to(cr, p.first + o, p.second + o);
    else if (i + 2 < path.size()) {
      cairo_curve_to(cr, p.first + o, p.second + o, path[i + 1].second.first + o, path[i + 1].second.second + o,
                     path[i + 2].second.first + o, path[i + 2].second.second + o);
      i += 2;
    }
    // Reads the entry at i again and not the type from above, because a curve has moved i on to
    // its last point, where the flag is kept.
    if (path[i].first & PT_CLOSEFIGURE) cairo_close_path(cr);
  }
}
}  // namespace

bool TDC::EndPath() {
  if (!pathCr_) return false;
  // The points have to be copied out before the context that holds them is destroyed. Clearing
  // pathCr_ afterwards lets figures go to the device again.
  cairo_path_t* p = cairo_copy_path(pathCr_);
  path_ = ReadPath(p);
  cairo_path_destroy(p);
  cairo_destroy(pathCr_);
  pathCr_ = nullptr;
  Record("EndPath", std::to_string(path_.size()));
  return true;
}

bool TDC::FlattenPath() {
  if (pathCr_) return false;
  // The tiny surface is there because cairo needs a context to flatten curves in. Nothing is
  // drawn, and the path may extend far beyond it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_surface_destroy(s);
  ReplayPath(cr, path_, 0);
  cairo_path_t* p = cairo_copy_path_flat(cr);
  path_ = ReadPath(p);
  cairo_path_destroy(p);
  cairo_destroy(cr);
  return true;
}

// A count of 0 asks for the number of points. Otherwise the arrays must have room for the whole
// path; there is no partial result, only -1. An open path gives -1 as well.
int TDC::GetPath(POINT* points, BYTE* types, int count) const {
  if (pathCr_) return -1;
  if (count == 0) return int(path_.size());
  if (count < int(path_.size()) || !points || !types) return -1;
  for (size_t i = 0; i < path_.size(); ++i) {
    // The path is kept in device units with fractions, so the points are rounded first and then
    // converted to logical units together.
    points[i] = POINT{LONG(std::lround(path_[i].second.first)), LONG(std::lround(path_[i].second.second))};
    types[i] = path_[i].first;
  }
  DPtoLP(points, int(path_.size()));
  return int(path_.size());
}

bool TDC::StrokeFillPath(bool fill, bool stroke) {
  if (pathCr_ || path_.empty()) return false;
  Record(fill && stroke ? "StrokeAndFillPath" : fill ? "FillPath" : "StrokePath", std::to_string(path_.size()));
  // The path is used up by drawing it, whatever the outcome, so the figure works on a copy of its
  // own.
  const auto path = path_;
  path_.clear();
  const double off = PenPixelOffset();
  return DrawFigure(
      [&](cairo_t* cr, Build kind) {
        // The fill uses the points as recorded; only the stroke is moved on to pixel centres.
        ReplayPath(cr, path, kind == Build::Stroke ? off : 0);
        if (kind == Build::Fill) cairo_close_path(cr);
      },
      fill, stroke);
}

bool TDC::StrokePath() { return StrokeFillPath(false, true); }
bool TDC::FillPath() { return StrokeFillPath(true, false); }
bool TDC::StrokeAndFillPath() { return StrokeFillPath(true, true); }

// Finds the pixels the path would fill by drawing it into a mask, and hands them on as a region in
// device pixels. The path is used up, as when it is drawn.
bool TDC::SelectClipPath(int mode) {
  if (pathCr_ || path_.empty()) return false;
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  // A curve stays within the box of its end and control points, so the bounds hold it without
  // flattening; they may be somewhat too wide.
  for (const auto& e : path_) {
    x0 = std::min(x0, e.second.first), y0 = std::min(y0, e.second.second);
    x1 = std::max(x1, e.second.first), y1 = std::max(y1, e.second.second);
  }
  const int ix0 = int(std::floor(x0)), iy0 = int(std::floor(y0));
  // The extra pixel covers the far edge: from 2.2 to 10.5 the mask starts at 2 and is 11 - 2 + 1 =
  // 10 wide. The cap limits the size of the mask for a path with far-off points.
  const int w = std::min(1 << 15, int(std::ceil(x1)) - ix0 + 1), h = std::min(1 << 15, int(std::ceil(y1)) - iy0 + 1);
  TRegion region;
  if (w > 0 && h > 0) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    // Without smoothing a mask pixel is either empty or full, so the test for non-zero below takes
    // in no half-covered edges.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, st_.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_translate(cr, -ix0, -iy0);
    ReplayPath(cr, path_, 0);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::vector<RECT> rects;
    for (int y = 0; y < h; ++y) {
      int x = 0;
      // Each run of set pixels becomes a rectangle one row high. With ix0 = 10 and mask pixels 3
      // to 5 set, it goes from 13 to 16, the right edge excluded.
      while (x < w) {
        while (x < w && !data[y * stride + x]) ++x;
        const int start = x;
        while (x < w && data[y * stride + x]) ++x;
        if (x > start) rects.push_back(RECT{ix0 + start, iy0 + y, ix0 + x, iy0 + y + 1});
      }
    }
    cairo_surface_destroy(s);
    // The runs cannot overlap, since each pixel is visited once, and that is what this way of
    // building a region asks for.
    region = TRegion::FromDisjoint(std::move(rects));
  }
  path_.clear();
  return ExtSelectClipRgn(&region, mode) != ERROR_REGION;
}
