/*
 * Builds the drawing values that get selected into a device context, and does the set arithmetic
 * on regions. Pens, brushes and fonts fill a description once in their constructor and then hold
 * it through a shared pointer to const, so copies share one block and its address serves as the
 * handle. Stock objects come from function-local statics, so repeated requests answer the same
 * handle. Regions own their rectangles instead, and the compound operators and the array
 * constructor go through Combine, which rebuilds the list from a grid of cells.
 */
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Prints the stored value, whose low byte is red, so RGB(255, 0, 0) reads 0000FF. The mask drops
// the top byte and keeps the result at six digits.
std::string Hex(COLORREF c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
  return buf;
}

}  // namespace

// --- pens ---------------------------------------------------------------------------------------

TPen::TPen(COLORREF color, int width, DWORD style) {
  auto d = std::make_shared<Data>();
  d->style = style;
  d->width = width < 0 ? 0 : width;
  d->color = color;
  data_ = d;
}

TPen::TPen(DWORD style, int width, const LOGBRUSH& brush, const std::vector<DWORD>& userStyle) {
  auto d = std::make_shared<Data>();
  d->style = style;
  d->width = width < 0 ? 0 : width;
  d->color = brush.lbStyle == BS_NULL ? 0 : brush.lbColor;
  // Only the line style is replaced; cap, join and type bits stay. PS_GEOMETRIC | PS_DASH
  // (0x10001) becomes 0x10005, which IsNull recognises after masking.
  if (brush.lbStyle == BS_NULL) d->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  d->userStyle = userStyle;
  data_ = d;
}

// Only the x member of the width counts; y is ignored.
TPen::TPen(const LOGPEN& logPen) : TPen(logPen.lopnColor, logPen.lopnWidth.x, logPen.lopnStyle) {}

TPen TPen::Stock(int stockObject) {
  static const auto white = [] { auto d = std::make_shared<Data>(); d->color = 0xFFFFFF; d->stockId = WHITE_PEN; return d; }();
  static const auto black = [] { auto d = std::make_shared<Data>(); d->stockId = BLACK_PEN; return d; }();
  static const auto null = [] { auto d = std::make_shared<Data>(); d->style = PS_NULL; d->stockId = NULL_PEN; return d; }();
  switch (stockObject) {
    case WHITE_PEN: return TPen(white);
    case NULL_PEN: return TPen(null);
    // An unknown id falls back to the black pen, so the result is always usable.
    default: return TPen(black);
  }
}

// The user style and stock id have no place in a LOGPEN, so a pen rebuilt from this one loses
// them.
LOGPEN TPen::GetObject() const {
  LOGPEN p;
  p.lopnStyle = data_->style;
  p.lopnWidth.x = data_->width;
  p.lopnColor = data_->color;
  return p;
}

std::string TPen::Describe() const {
  static const char* names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "null", "insideframe", "user", "alternate"};
  const DWORD s = Style();
  // The table is indexed by the PS_ value, so its order must follow those constants. The masked
  // style can reach 15; 9 and up print as a number.
  std::string out = s < 9 ? names[s] : "style" + std::to_string(s);
  if (s == PS_NULL) return out;
  out += " " + std::to_string(data_->width) + " #" + Hex(data_->color);
  if (data_->style & PS_GEOMETRIC) out += " geometric";
  return out;
}

// --- brushes ------------------------------------------------------------------------------------

TBrush::TBrush(COLORREF color) {
  auto d = std::make_shared<Data>();
  d->color = color;
  data_ = d;
}

TBrush::TBrush(COLORREF color, int hatchStyle) {
  auto d = std::make_shared<Data>();
  d->style = BS_HATCHED;
  d->color = color;
  // Describe uses the hatch as a table index, so it is forced into range here: 9 becomes
  // HS_DIAGCROSS.
  d->hatch = std::clamp(hatchStyle, HS_HORIZONTAL, HS_DIAGCROSS);
  data_ = d;
}

TBrush::TBrush(const LOGBRUSH& logBrush) {
  auto d = std::make_shared<Data>();
  // Any other style, such as a pattern, is reduced to a solid brush of lbColor.
  d->style = logBrush.lbStyle == BS_HATCHED || logBrush.lbStyle == BS_NULL ? logBrush.lbStyle : BS_SOLID;
  d->color = logBrush.lbColor;
  d->hatch = std::clamp(static_cast<int>(logBrush.lbHatch), HS_HORIZONTAL, HS_DIAGCROSS);
  data_ = d;
}

TBrush TBrush::Stock(int stockObject) {
  auto make = [](int id, COLORREF c, UINT style) {
    auto d = std::make_shared<Data>();
    d->color = c;
    d->style = style;
    d->stockId = id;
    return std::shared_ptr<const Data>(d);
  };
  static const std::shared_ptr<const Data> stock[] = {
      make(WHITE_BRUSH, RGB(255, 255, 255), BS_SOLID), make(LTGRAY_BRUSH, RGB(192, 192, 192), BS_SOLID),
      make(GRAY_BRUSH, RGB(128, 128, 128), BS_SOLID),  make(DKGRAY_BRUSH, RGB(64, 64, 64), BS_SOLID),
      make(BLACK_BRUSH, RGB(0, 0, 0), BS_SOLID),       make(NULL_BRUSH, 0, BS_NULL)};
  // The id is the index into the table, so the entries must stay in the order of the constants,
  // WHITE_BRUSH (0) to NULL_BRUSH (5). Other ids answer the white brush.
  if (stockObject < WHITE_BRUSH || stockObject > NULL_BRUSH) stockObject = WHITE_BRUSH;
  return TBrush(stock[stockObject]);
}

LOGBRUSH TBrush::GetObject() const {
  LOGBRUSH b;
  b.lbStyle = data_->style;
  b.lbColor = data_->color;
  b.lbHatch = static_cast<uintptr_t>(data_->hatch);
  return b;
}

std::string TBrush::Describe() const {
  static const char* hatches[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
  if (data_->style == BS_NULL) return "hollow";
  if (data_->style == BS_HATCHED) return std::string("hatch ") + hatches[data_->hatch] + " #" + Hex(data_->color);
  return "solid #" + Hex(data_->color);
}

const BYTE* HatchPattern(int hatchStyle) {
  static const BYTE patterns[6][8] = {
      {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
      {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal, top left to bottom right
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal, bottom left to top right
      {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
  };
  // The rows live in static storage, so the caller may keep the pointer and must not free it.
  return patterns[std::clamp(hatchStyle, 0, 5)];
}

// --- fonts --------------------------------------------------------------------------------------

TFont::TFont(const LOGFONT& logFont) : data_(std::make_shared<LOGFONT>(logFont)) {}

TFont::TFont(const char* face, int height, int width, int escapement, int orientation, int weight,
             BYTE pitchAndFamily, BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet) {
  auto lf = std::make_shared<LOGFONT>();
  lf->lfHeight = height;
  lf->lfWidth = width;
  lf->lfEscapement = escapement;
  lf->lfOrientation = orientation;
  lf->lfWeight = weight;
  lf->lfItalic = italic;
  lf->lfUnderline = underline;
  lf->lfStrikeOut = strikeOut;
  lf->lfCharSet = charSet;
  lf->lfPitchAndFamily = pitchAndFamily;
  // A long face name is cut to fit and still ends in a zero; a null face leaves the name empty.
  if (face) std::snprintf(lf->lfFaceName, sizeof lf->lfFaceName, "%s", face);
  data_ = lf;
}

TFont TFont::Stock(int stockObject) {
  // The stock fonts are sans-serif faces of the usual screen sizes; the fixed ones monospaced.
  const bool fixed = stockObject == OEM_FIXED_FONT || stockObject == ANSI_FIXED_FONT || stockObject == SYSTEM_FIXED_FONT;
  static const TFont var("Liberation Sans", -13, 0, 0, 0, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  static const TFont fix("Liberation Mono", -13, 0, 0, 0, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  static const TFont sys("Liberation Sans", -13, 0, 0, 0, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  if (fixed) return fix;
  if (stockObject == SYSTEM_FONT) return sys;
  return var;
}

std::string TFont::Describe() const {
  const LOGFONT& lf = *data_;
  std::string out = std::string("\"") + lf.lfFaceName + "\" " + std::to_string(lf.lfHeight);
  // From here on, parts appear only when they depart from the defaults. The stock SYSTEM_FONT
  // reads "Liberation Sans" -13 w700.
  if (lf.lfWidth) out += "x" + std::to_string(lf.lfWidth);
  if (lf.lfWeight > FW_NORMAL) out += " w" + std::to_string(lf.lfWeight);
  if (lf.lfItalic) out += " italic";
  if (lf.lfUnderline) out += " underline";
  if (lf.lfStrikeOut) out += " strikeout";
  if (lf.lfEscapement) out += " esc" + std::to_string(lf.lfEscapement);
  if (lf.lfCharSet != DEFAULT_CHARSET) out += " cs" + std::to_string(lf.lfCharSet);
  return out;
}

// --- regions ------------------------------------------------------------------------------------

TRegion::TRegion(const RECT& rect) {
  // Empty rectangles are never stored, so an empty list alone means an empty region.
  if (!rect.IsEmpty()) rects_.push_back(rect);
}

// The input may overlap: each rectangle is united with the result so far, which keeps the list
// disjoint. A count of zero or less gives an empty region.
TRegion::TRegion(const RECT* rects, int count) {
  TRegion acc;
  for (int i = 0; i < count; ++i) acc |= TRegion(rects[i]);
  rects_ = std::move(acc.rects_);
}

// Nothing is merged here. Two touching rectangles stay two and count as COMPLEXREGION, where the
// array constructor would join (0,0,5,5) and (5,0,10,5) into one.
TRegion TRegion::FromDisjoint(std::vector<RECT> rects) {
  TRegion r;
  for (const RECT& rc : rects)
    if (!rc.IsEmpty()) r.rects_.push_back(rc);
  return r;
}

// Uniting (0,0,10,10) with (5,5,15,15) cuts at 0, 5, 10 and 15 both ways and leaves three bands: x
// 0 to 10, 0 to 15, and 5 to 15. An unknown mode gives an empty region.
int TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
  if (mode == RGN_COPY) {
    rects_ = a.rects_;
    return Kind();
  }
  // Cut the plane along every edge of both regions; each cell is wholly inside or outside each.
  std::vector<LONG> xs, ys;
  for (const auto* r : {&a, &b})
    for (const RECT& rc : r->rects_) {
      xs.push_back(rc.left), xs.push_back(rc.right);
      ys.push_back(rc.top), ys.push_back(rc.bottom);
    }
  std::sort(xs.begin(), xs.end());
  // Duplicate edges would make cells of no width; unique only finds them in sorted order.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECT> out;
  std::vector<RECT> previousBand;
  // Written as j + 1 < size because size - 1 would wrap round when both regions are empty.
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    std::vector<RECT> band;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // No edge crosses a cell, so its top left corner answers for all of it.
      const bool inA = a.Contains(xs[i], ys[j]);
      const bool inB = b.Contains(xs[i], ys[j]);
      bool in = false;
      switch (mode) {
        case RGN_AND: in = inA && inB; break;
        case RGN_OR: in = inA || inB; break;
        case RGN_XOR: in = inA != inB; break;
        case RGN_DIFF: in = inA && !inB; break;
        default: break;
      }
      if (!in) continue;
      if (!band.empty() && band.back().right == xs[i])
        band.back().right = xs[i + 1];
      else
        band.push_back(RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]});
    }
    // Join a band to the one above when both have the same runs.
    bool same = !band.empty() && band.size() == previousBand.size();
    // The bottom must also meet the new top. An empty band clears previousBand, so runs are not
    // joined across a gap.
    for (size_t k = 0; same && k < band.size(); ++k)
      same = band[k].left == previousBand[k].left && band[k].right == previousBand[k].right &&
             previousBand[k].bottom == band[k].top;
    if (same) {
      // The last band.size() entries of out are the rectangles of previousBand, so these are the
      // ones to stretch downwards.
      for (size_t k = 0; k < band.size(); ++k) out[out.size() - band.size() + k].bottom = band[k].bottom;
      // Kept in step with out, so that a third equal band can join as well.
      for (auto& r : previousBand) r.bottom = band[0].bottom;
    } else {
      out.insert(out.end(), band.begin(), band.end());
      previousBand = band;
    }
  }
  // The old list is replaced only now, since a or b may be this very region.
  rects_ = std::move(out);
  return Kind();
}

TRegion& TRegion::operator&=(const TRegion& o) { Combine(TRegion(*this), o, RGN_AND); return *this; }
TRegion& TRegion::operator|=(const TRegion& o) { Combine(TRegion(*this), o, RGN_OR); return *this; }
// The order of operands matters here: RGN_DIFF keeps what lies in the first and not in the second.
TRegion& TRegion::operator-=(const TRegion& o) { Combine(TRegion(*this), o, RGN_DIFF); return *this; }
TRegion& TRegion::operator^=(const TRegion& o) { Combine(TRegion(*this), o, RGN_XOR); return *this; }

void TRegion::Offset(int dx, int dy) {
  for (RECT& r : rects_) r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

// Right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10. Neighbours thus
// share no point, which the corner test in Combine relies on.
bool TRegion::Contains(int x, int y) const {
  for (const RECT& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

RECT TRegion::GetBox() const {
  // An empty region answers a default RECT; IsEmpty tells the cases apart.
  if (rects_.empty()) return RECT{};
  RECT box = rects_.front();
  for (const RECT& r : rects_) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

int TRegion::Kind() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
