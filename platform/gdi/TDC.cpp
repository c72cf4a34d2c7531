// Device context state: mapping, world transform, clipping, modes, selected objects, recording.
#include "platform/gdi/TDC.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

TDeviceCaps TDeviceCaps::Screen() {
  TDeviceCaps c;
  c.width = 1920, c.height = 1080;
  return c;
}

TDeviceCaps TDeviceCaps::Printer(int width, int height, int dpiX, int dpiY, bool monochrome) {
  TDeviceCaps c;
  c.width = width, c.height = height, c.dpiX = dpiX, c.dpiY = dpiY;
  // The physical page is set equal to the printable size.
  c.physicalWidth = width, c.physicalHeight = height;
  c.technology = DT_RASPRINTER;
  c.bitsPixel = monochrome ? 1 : 24;
  c.numColors = monochrome ? 2 : -1;
  c.rasterCaps |= RC_BANDING | RC_SCALING;
  return c;
}

std::string TDCCall::ToString() const {
  std::string s = name + "(" + args + ")";
  if (!pen.empty()) s += " pen=" + pen;
  if (!brush.empty()) s += " brush=" + brush;
  if (!font.empty()) s += " font=" + font;
  s += " rop2=" + std::to_string(rop2);
  // The raster operation appears only when it is not zero, in hexadecimal of at least six digits:
  // SRCCOPY reads CC0020.
  if (rop) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(rop));
    s += std::string(" rop=") + buf;
  }
  return s;
}

TDC::TDC(const TDeviceCaps& caps) : caps_(caps) {}

TDC::~TDC() {
  DropCairo();
  if (pathCr_) cairo_destroy(pathCr_);
}

// Puts the drawing state back to its defaults and forgets the saved levels; the Cairo context and
// an open path are left as they are.
void TDC::ResetState() {
  st_ = State{};
  saved_.clear();
}

// Clearing both pointers lets this be called repeatedly and makes the next Cairo() call build a
// new context.
void TDC::DropCairo() {
  if (cr_) cairo_destroy(cr_);
  cr_ = nullptr;
  crBitmap_ = nullptr;
}

// Returns a context that draws straight into the current bitmap's pixel words, or null when there
// is no bitmap or it is empty. The context is kept until another bitmap is found. It borrows the
// pixel memory, so it must be dropped before that memory is freed or moved.
cairo_t* TDC::Cairo() {
  TBitmap* bmp = Raster();
  if (!bmp || bmp->Width() <= 0 || bmp->Height() <= 0) return nullptr;
  if (cr_ && crBitmap_ == bmp) return cr_;
  DropCairo();
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bmp->Pixels()),
                                                           CAIRO_FORMAT_RGB24, bmp->Width(), bmp->Height(),
                                                           bmp->Width() * 4);
  cr_ = cairo_create(s);
  // The context holds its own reference to the surface, so giving up this one leaves the surface
  // alive until the context is destroyed.
  cairo_surface_destroy(s);
  crBitmap_ = bmp;
  return cr_;
}

int TDC::GetDeviceCaps(int index) const {
  switch (index) {
    case DRIVERVERSION: return caps_.driverVersion;
    case TECHNOLOGY: return caps_.technology;
    // Millimetres from pixels: 1920 pixels at 96 dpi are 508 mm.
    case HORZSIZE: return int(std::lround(caps_.width * 25.4 / caps_.dpiX));
    case VERTSIZE: return int(std::lround(caps_.height * 25.4 / caps_.dpiY));
    case HORZRES: return caps_.width;
    case VERTRES: return caps_.height;
    case BITSPIXEL: return caps_.bitsPixel;
    case PLANES: return caps_.planes;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return caps_.numColors;
    case RASTERCAPS: return caps_.rasterCaps;
    case LOGPIXELSX: return caps_.dpiX;
    case LOGPIXELSY: return caps_.dpiY;
    case SIZEPALETTE: return 0;
    // A display reports no physical page; other devices fall back to the plain width when no
    // physical one was given.
    case PHYSICALWIDTH: return caps_.technology == DT_RASDISPLAY ? 0 : (caps_.physicalWidth ? caps_.physicalWidth : caps_.width);
    case PHYSICALHEIGHT: return caps_.technology == DT_RASDISPLAY ? 0 : (caps_.physicalHeight ? caps_.physicalHeight : caps_.height);
    case PHYSICALOFFSETX: return caps_.technology == DT_RASDISPLAY ? 0 : caps_.offsetX;
    case PHYSICALOFFSETY: return caps_.technology == DT_RASDISPLAY ? 0 : caps_.offsetY;
    case SHADEBLENDCAPS: return 0;
    default: return 0;
  }
}

// --- save and restore ---------------------------------------------------------------------------

int TDC::SaveDC() {
  // The whole state is copied, including the clip and the stacks of replaced objects. The returned
  // level counts from 1 and is what RestoreDC takes.
  saved_.push_back(st_);
  return int(saved_.size());
}

bool TDC::RestoreDC(int savedDC) {
  // A negative argument counts back from the newest level: with three saved, -1 means level 3 and
  // -3 means level 1. Zero, or a level that does not exist, changes nothing and returns false.
  const int level = savedDC < 0 ? int(saved_.size()) + 1 + savedDC : savedDC;
  if (level < 1 || level > int(saved_.size())) return false;
  st_ = saved_[size_t(level - 1)];
  // Drops the restored level and those above it, so a level can be restored once. The copy above
  // has to come first, as this destroys its source.
  saved_.resize(size_t(level - 1));
  return true;
}

// --- mapping ------------------------------------------------------------------------------------

int TDC::SetMapMode(int mode) {
  const int old = st_.mapMode;
  // An unknown mode returns 0 and leaves the mapping unchanged.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  st_.mapMode = mode;
  // The metric modes fix both extents from the device resolution; y grows upwards in them.
  auto metric = [&](double unitsPerInch) {
    // Only the ratio of the extents matters to Transform, so the factor 1000 cancels out: in
    // MM_TWIPS at 96 dpi, 1440 units map to 96 pixels. The negative viewport height turns the y
    // axis upwards.
    st_.windowExt = SIZE{LONG(std::lround(unitsPerInch * 1000)), LONG(std::lround(unitsPerInch * 1000))};
    st_.viewportExt = SIZE{LONG(caps_.dpiX * 1000), LONG(-caps_.dpiY * 1000)};
  };
  switch (mode) {
    case MM_TEXT: st_.windowExt = st_.viewportExt = SIZE{1, 1}; break;
    case MM_LOMETRIC: metric(254); break;
    case MM_HIMETRIC: metric(2540); break;
    case MM_LOENGLISH: metric(100); break;
    case MM_HIENGLISH: metric(1000); break;
    case MM_TWIPS: metric(1440); break;
    default: break;  // isotropic and anisotropic keep the extents until set
  }
  return old;
}

POINT TDC::SetWindowOrg(int x, int y) { POINT o = st_.windowOrg; st_.windowOrg = {x, y}; return o; }
POINT TDC::SetViewportOrg(int x, int y) { POINT o = st_.viewportOrg; st_.viewportOrg = {x, y}; return o; }
POINT TDC::OffsetWindowOrg(int dx, int dy) { POINT o = st_.windowOrg; st_.windowOrg = {o.x + dx, o.y + dy}; return o; }
POINT TDC::OffsetViewportOrg(int dx, int dy) { POINT o = st_.viewportOrg; st_.viewportOrg = {o.x + dx, o.y + dy}; return o; }

SIZE TDC::SetWindowExt(int cx, int cy) {
  SIZE o = st_.windowExt;
  // Other modes keep their fixed extents, and a zero is ignored because Transform divides by the
  // window extent. In MM_ISOTROPIC the viewport is not readjusted here, so set the window extent
  // before the viewport extent.
  if ((st_.mapMode == MM_ANISOTROPIC || st_.mapMode == MM_ISOTROPIC) && cx && cy) st_.windowExt = {cx, cy};
  return o;
}

SIZE TDC::SetViewportExt(int cx, int cy) {
  SIZE o = st_.viewportExt;
  if ((st_.mapMode == MM_ANISOTROPIC || st_.mapMode == MM_ISOTROPIC) && cx && cy) {
    st_.viewportExt = {cx, cy};
    if (st_.mapMode == MM_ISOTROPIC) {
      // Keep one unit equally long on both axes: shrink the larger viewport extent.
      const double sx = double(cx) / st_.windowExt.cx, sy = double(cy) / st_.windowExt.cy;
      // A 100 x 100 window on a 200 x 100 viewport has scales 2 and 1, so the viewport width
      // shrinks to 100. The sign of the shrunk extent is kept, so a flipped axis stays flipped.
      if (std::fabs(sx) > std::fabs(sy)) st_.viewportExt.cx = LONG(std::lround(st_.windowExt.cx * std::fabs(sy) * (sx < 0 ? -1 : 1)));
      else st_.viewportExt.cy = LONG(std::lround(st_.windowExt.cy * std::fabs(sx) * (sy < 0 ? -1 : 1)));
    }
  }
  return o;
}

int TDC::SetGraphicsMode(int mode) {
  const int old = st_.graphicsMode;
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  // World transforms belong to advanced mode: the setters below refuse them in compatible mode,
  // and leaving advanced mode discards the current one.
  if (mode == GM_COMPATIBLE) st_.world = XFORM{};
  st_.graphicsMode = mode;
  return old;
}

bool TDC::SetWorldTransform(const XFORM& xf) {
  if (st_.graphicsMode != GM_ADVANCED) return false;
  st_.world = xf;
  return true;
}

bool TDC::ModifyWorldTransform(const XFORM* xf, DWORD mode) {
  if (st_.graphicsMode != GM_ADVANCED) return false;
  // Handled before the null test because resetting needs no matrix.
  if (mode == MWT_IDENTITY) {
    st_.world = XFORM{};
    return true;
  }
  if (!xf) return false;
  auto mul = [](const XFORM& a, const XFORM& b) {  // a then b
    XFORM r;
    r.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
    r.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
    r.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
    r.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
    r.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
    r.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
    return r;
  };
  // A left multiply applies the new matrix before the current one, a right multiply after it. With
  // a world that shifts by 10 and a new scale of 2, left gives 2x + 10 and right gives 2x + 20.
  if (mode == MWT_LEFTMULTIPLY) st_.world = mul(*xf, st_.world);
  else if (mode == MWT_RIGHTMULTIPLY) st_.world = mul(st_.world, *xf);
  else return false;
  return true;
}

// True when logical units are device pixels with no shift and no clip is set. Even a clip that
// covers the whole device makes it false.
bool TDC::PlainDevice() const {
  const Matrix m = Transform();
  return !st_.clip && m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == 0 && m.y0 == 0;
}

// Combines both steps into one matrix, computed anew from the state on each call, so changes to
// the mapping take effect at once. Example without a world transform: window origin 10, scale 2
// and viewport origin 5 give x0 = -15, so x = 20 lands on 25.
TDC::Matrix TDC::Transform() const {
  // World transform first, then window to viewport.
  const double sx = double(st_.viewportExt.cx) / st_.windowExt.cx;
  const double sy = double(st_.viewportExt.cy) / st_.windowExt.cy;
  const XFORM& w = st_.world;
  Matrix m;
  m.xx = w.eM11 * sx;
  m.xy = w.eM21 * sx;
  m.x0 = (w.eDx - st_.windowOrg.x) * sx + st_.viewportOrg.x;
  m.yx = w.eM12 * sy;
  m.yy = w.eM22 * sy;
  m.y0 = (w.eDy - st_.windowOrg.y) * sy + st_.viewportOrg.y;
  return m;
}

void TDC::DevPoint(double x, double y, double& dx, double& dy) const {
  const Matrix m = Transform();
  dx = m.xx * x + m.xy * y + m.x0;
  dy = m.yx * x + m.yy * y + m.y0;
}

double TDC::ScaleX() const {
  const Matrix m = Transform();
  // The length in pixels of one logical unit along x. It stays right under rotation but loses the
  // sign, so it cannot tell a mirrored axis.
  return std::hypot(m.xx, m.yx);
}

double TDC::ScaleY() const {
  const Matrix m = Transform();
  return std::hypot(m.xy, m.yy);
}

bool TDC::LPtoDP(POINT* points, int count) const {
  for (int i = 0; i < count; ++i) {
    double x, y;
    DevPoint(points[i].x, points[i].y, x, y);
    points[i] = POINT{LONG(std::lround(x)), LONG(std::lround(y))};
  }
  return true;
}

bool TDC::DPtoLP(POINT* points, int count) const {
  const Matrix m = Transform();
  const double det = m.xx * m.yy - m.xy * m.yx;
  // A transform that flattens the plane has no inverse; the points are then left untouched.
  if (det == 0) return false;
  for (int i = 0; i < count; ++i) {
    const double x = points[i].x - m.x0, y = points[i].y - m.y0;
    points[i] = POINT{LONG(std::lround((m.yy * x - m.xy * y) / det)), LONG(std::lround((-m.yx * x + m.xx * y) / det))};
  }
  return true;
}

bool TDC::LPtoDP(RECT& r) const {
  // The corners are converted without sorting, so with an upward y axis the result can have top
  // below bottom. DeviceRect gives an ordered rectangle instead.
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  LPtoDP(p, 2);
  r = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  return true;
}

bool TDC::DPtoLP(RECT& r) const {
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  if (!DPtoLP(p, 2)) return false;
  r = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  return true;
}

RECT TDC::DeviceRect(int l, int t, int r, int b) const {
  double x0, y0, x1, y1;
  DevPoint(l, t, x0, y0);
  DevPoint(r, b, x1, y1);
  // Ordering the corners gives a normal rectangle even when an axis is flipped, which the region
  // code gets as its input.
  RECT d{LONG(std::lround(std::min(x0, x1))), LONG(std::lround(std::min(y0, y1))), LONG(std::lround(std::max(x0, x1))),
         LONG(std::lround(std::max(y0, y1)))};
  return d;
}

// --- clipping -----------------------------------------------------------------------------------

int TDC::SelectClipRgn(const TRegion* region) {
  // Null removes the clip altogether. A region given here is taken in device pixels, with no
  // mapping, unlike the rectangles of IntersectClipRect and ExcludeClipRect.
  if (!region) {
    st_.clip.reset();
    return SIMPLEREGION;
  }
  st_.clip = *region;
  return st_.clip->Kind();
}

int TDC::ExtSelectClipRgn(const TRegion* region, int mode) {
  if (mode == RGN_COPY) return SelectClipRgn(region);
  if (!region) return ERROR_REGION;
  // With no clip set, the device's full area stands in as the first operand. Null is accepted only
  // for RGN_COPY, where it clears the clip.
  const TRegion current = st_.clip ? *st_.clip : TRegion(RECT{0, 0, caps_.width, caps_.height});
  TRegion out;
  out.Combine(current, *region, mode);
  st_.clip = out;
  return out.Kind();
}

int TDC::IntersectClipRect(int left, int top, int right, int bottom) {
  const TRegion r(DeviceRect(left, top, right, bottom));
  if (!st_.clip) st_.clip = r;
  else *st_.clip &= r;
  return st_.clip->Kind();
}

int TDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  // Something must exist to cut the hole from, so an unclipped context starts with a rectangle
  // from the origin at least 1048576 pixels long on both sides.
  if (!st_.clip) st_.clip = TRegion(RECT{0, 0, std::max(caps_.width, 1 << 20), std::max(caps_.height, 1 << 20)});
  *st_.clip -= TRegion(DeviceRect(left, top, right, bottom));
  return st_.clip->Kind();
}

int TDC::OffsetClipRgn(int dx, int dy) {
  if (!st_.clip) return SIMPLEREGION;
  // The arguments are distances, so they are scaled but the origins play no part: at 2 pixels a
  // unit, a move by 5 shifts the clip 10 pixels.
  const double sx = Transform().xx, sy = Transform().yy;
  st_.clip->Offset(int(std::lround(dx * sx)), int(std::lround(dy * sy)));
  return st_.clip->Kind();
}

int TDC::GetClipBox(RECT& rect) const {
  RECT dev{0, 0, caps_.width, caps_.height};
  // A bitmap's own size takes precedence over the device's stated size.
  if (TBitmap* b = Raster()) dev = RECT{0, 0, b->Width(), b->Height()};
  int kind = SIMPLEREGION;
  if (st_.clip) {
    TRegion r(dev);
    r &= *st_.clip;
    dev = r.GetBox();
    kind = r.Kind();
  }
  rect = dev;
  DPtoLP(rect);
  // Mapping back to logical units reverses the edges when an axis is flipped, as in the metric
  // modes, so they are put in order again.
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return kind;
}

bool TDC::GetClipRgn(TRegion& region) const {
  if (!st_.clip) return false;
  region = *st_.clip;
  return true;
}

bool TDC::PtVisible(int x, int y) const {
  double dx, dy;
  DevPoint(x, y, dx, dy);
  // Rounding down finds the pixel that contains the point: -0.3 becomes -1 and is outside, where
  // rounding to nearest would put it in pixel 0.
  const int px = int(std::floor(dx)), py = int(std::floor(dy));
  if (st_.clip && !st_.clip->Contains(px, py)) return false;
  if (TBitmap* b = Raster()) return px >= 0 && py >= 0 && px < b->Width() && py < b->Height();
  return true;
}

// dx and dy are the device position of cr's origin, taken off the clip's device coordinates. Cairo
// intersects the new clip with the one already in force, so the caller needs a save and restore
// around it to widen the clip again. The current path of cr is lost. A clip region with no
// rectangles lets nothing be drawn.
void TDC::ApplyClip(cairo_t* cr, double dx, double dy) const {
  if (!st_.clip) return;
  cairo_new_path(cr);
  for (const RECT& r : st_.clip->Rects()) cairo_rectangle(cr, r.left - dx, r.top - dy, r.Width(), r.Height());
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
}

// --- modes --------------------------------------------------------------------------------------

COLORREF TDC::SetTextColor(COLORREF c) { std::swap(st_.textColor, c); return c; }
// The swap leaves the new value in the state and the old one in the parameter, which is returned.
// The setters below use the same step; those with a range check return 0 for a bad value and keep
// the old one.
COLORREF TDC::SetBkColor(COLORREF c) { std::swap(st_.bkColor, c); return c; }
int TDC::SetBkMode(int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  std::swap(st_.bkMode, mode);
  return mode;
}
UINT TDC::SetTextAlign(UINT align) { std::swap(st_.textAlign, align); return align; }
int TDC::SetROP2(int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  std::swap(st_.rop2, rop2);
  return rop2;
}
int TDC::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  std::swap(st_.stretchMode, mode);
  return mode;
}
int TDC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  std::swap(st_.polyFillMode, mode);
  return mode;
}
int TDC::SetArcDirection(int dir) {
  if (dir != AD_CLOCKWISE && dir != AD_COUNTERCLOCKWISE) return 0;
  std::swap(st_.arcDirection, dir);
  return dir;
}
int TDC::SetTextCharacterExtra(int extra) { std::swap(st_.charExtra, extra); return extra; }
bool TDC::SetTextJustification(int breakExtra, int breakCount) {
  // Without breaks to spread it over, the extra space is cleared too.
  st_.breakExtra = breakCount > 0 ? breakExtra : 0;
  st_.breakCount = breakCount > 0 ? breakCount : 0;
  return true;
}
POINT TDC::SetBrushOrg(int x, int y) { POINT o = st_.brushOrg; st_.brushOrg = {x, y}; return o; }

bool TDC::MoveTo(int x, int y, POINT* previous) {
  if (previous) *previous = st_.current;
  st_.current = {x, y};
  // An open path gets the move as well, in device coordinates, so later mapping changes do not
  // shift it. Cairo's save and restore do not cover the path, so the move survives the restore.
  if (pathCr_) {
    cairo_save(pathCr_);
    double dx, dy;
    DevPoint(x, y, dx, dy);
    cairo_move_to(pathCr_, dx, dy);
    cairo_restore(pathCr_);
  }
  return true;
}

// --- objects ------------------------------------------------------------------------------------

void TDC::SelectObject(const TPen& pen) { st_.penStack.push_back(st_.pen); st_.pen = pen; }
// The replaced object goes on a stack within the saved state, so RestoreDC also rewinds the stack.
void TDC::SelectObject(const TBrush& brush) { st_.brushStack.push_back(st_.brush); st_.brush = brush; }
void TDC::SelectObject(const TFont& font) { st_.fontStack.push_back(st_.font); st_.font = font; }
void TDC::SelectObject(TBitmap&) {}

void TDC::SelectStockObject(int index) {
  // Any index outside the brush and pen ranges is taken as a font.
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) SelectObject(TBrush::Stock(index));
  else if (index >= WHITE_PEN && index <= NULL_PEN) SelectObject(TPen::Stock(index));
  else SelectObject(TFont::Stock(index));
}

void TDC::RestorePen() {
  if (st_.penStack.empty()) return;
  // Goes back to the object in place before the first selection, not just one step: selecting A
  // and then B over D leaves D and A on the stack, and restoring gives D.
  st_.pen = st_.penStack.front();
  st_.penStack.clear();
}
void TDC::RestoreBrush() {
  if (st_.brushStack.empty()) return;
  st_.brush = st_.brushStack.front();
  st_.brushStack.clear();
}
void TDC::RestoreFont() {
  if (st_.fontStack.empty()) return;
  st_.font = st_.fontStack.front();
  st_.fontStack.clear();
}
void TDC::RestoreObjects() {
  RestorePen();
  RestoreBrush();
  RestoreFont();
  RestoreBitmap();
}

// --- recording ----------------------------------------------------------------------------------

void TDC::Record(const char* name, const std::string& args, DWORD rop) const {
  // Leaves before any description is built, so calls cost little when nothing is recorded.
  // Otherwise the objects are described as text right away, and later selections do not alter the
  // entry.
  if (!recorder_) return;
  TDCCall c;
  c.name = name;
  c.args = args;
  c.pen = st_.pen.Describe();
  c.brush = st_.brush.Describe();
  c.font = st_.font.Describe();
  c.rop2 = st_.rop2;
  c.rop = rop;
  recorder_->push_back(std::move(c));
}

// --- printing defaults --------------------------------------------------------------------------

int TDC::StartDoc(const DOCINFO&) { return SP_ERROR; }
// These defaults print nothing: the document and page calls report SP_ERROR, and the escapes
// return 0, which in GDI means not supported.
int TDC::EndDoc() { return SP_ERROR; }
int TDC::AbortDoc() { return SP_ERROR; }
int TDC::StartPage() { return SP_ERROR; }
int TDC::EndPage() { return SP_ERROR; }
int TDC::Escape(int, int, const void*, void*) { return 0; }
int TDC::ExtEscape(int, int, const void*, int, void*) { return 0; }
