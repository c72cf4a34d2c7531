#include "platform/gdi/MetafilePlayer.h"

#include <algorithm>
#include <map>
#include <variant>

#include "platform/core/TextConv.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"

namespace kadro::platform {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520;
// More object slots than any picture needs; a file asking for more is refused.
constexpr uint32_t kMaxObjects = 4096;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int16_t I16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// One record as the walkers hand it out: its function and its parameter bytes.
struct Record {
  uint32_t function;
  const uint8_t* p;
  size_t n;
};

// The WMF records after the header; false when a record runs past the data.
template <class F>
bool WalkWmf(const std::vector<uint8_t>& b, size_t start, F&& each, std::string* error) {
  if (b.size() < start + 18) return Fail(error, "metafile header cut short");
  const uint16_t type = U16(&b[start]), headerWords = U16(&b[start + 2]);
  if ((type != 1 && type != 2) || headerWords != 9) return Fail(error, "not a Windows metafile");
  size_t at = start + 18;
  while (at + 6 <= b.size()) {
    const uint32_t words = U32(&b[at]);
    const uint16_t function = U16(&b[at + 4]);
    if (words < 3 || words > (b.size() - at) / 2) return Fail(error, "metafile record runs past the end");
    const size_t bytes = size_t(words) * 2;
    if (function == 0) return true;
    if (!each(Record{function, &b[at + 6], bytes - 6})) return Fail(error, "metafile record of a wrong size");
    at += bytes;
  }
  return Fail(error, "metafile without its end record");
}

template <class F>
bool WalkEmf(const std::vector<uint8_t>& b, F&& each, std::string* error) {
  size_t at = 0;
  while (at + 8 <= b.size()) {
    const uint32_t type = U32(&b[at]), size = U32(&b[at + 4]);
    if (size < 8 || size % 4 != 0 || size > b.size() - at) return Fail(error, "metafile record runs past the end");
    if (type == 14) return true;
    if (!each(Record{type, &b[at + 8], size - 8})) return Fail(error, "metafile record of a wrong size");
    at += size;
  }
  return Fail(error, "metafile without its end record");
}

bool IsEmf(const std::vector<uint8_t>& b) { return b.size() >= 88 && U32(&b[0]) == 1 && U32(&b[40]) == kEmfSignature; }
bool IsPlaceable(const std::vector<uint8_t>& b) { return b.size() >= 22 && U32(&b[0]) == kPlaceableKey; }

// Draws records onto a device context, mapping the picture's frame onto the target rectangle.
class Player {
 public:
  Player(TDC* dc, const RECT& frame, const RECT& target) : dc_(dc), frame_(frame), target_(target) {}

  POINT Map(int32_t x, int32_t y) const {
    const double fw = std::max<LONG>(1, frame_.right - frame_.left), fh = std::max<LONG>(1, frame_.bottom - frame_.top);
    return POINT{static_cast<LONG>(target_.left + (x - frame_.left) * (target_.right - target_.left) / fw),
                 static_cast<LONG>(target_.top + (y - frame_.top) * (target_.bottom - target_.top) / fh)};
  }
  int Width(int32_t w) const {
    const double fw = std::max<LONG>(1, frame_.right - frame_.left);
    return std::max(1, static_cast<int>(w * (target_.right - target_.left) / fw));
  }

  // Objects the player does not draw with (palettes, regions, pattern brushes) still take their
  // slot, so that the indexes of the objects after them stay right.
  using Object = std::variant<std::monostate, TPen, TBrush, TFont>;

  // A font height in the frame's units as device pixels, sign kept (negative: character height).
  int Height(int32_t h) const {
    const double fh = std::max<LONG>(1, frame_.bottom - frame_.top);
    return static_cast<int>(h * (target_.bottom - target_.top) / fh);
  }
  TFont MakeFont(LOGFONT lf) const {
    lf.lfHeight = Height(lf.lfHeight);
    lf.lfWidth = lf.lfWidth == 0 ? 0 : Width(lf.lfWidth);
    return TFont(lf);
  }
  // Draws a packed DIB into the frame rectangle (x, y, w, h); false when the bytes are no DIB.
  bool StretchDib(int32_t x, int32_t y, int32_t w, int32_t h, int32_t xSrc, int32_t ySrc, int32_t wSrc,
                  int32_t hSrc, const uint8_t* packed, size_t size, uint32_t rop) const {
    std::optional<TDib> dib = TDib::FromPacked(packed, size);
    if (!dib) return false;
    if (!dc_) return true;
    const POINT a = Map(x, y), b = Map(x + w, y + h);
    dc_->StretchDIBits(a.x, a.y, b.x - a.x, b.y - a.y, xSrc, ySrc, wSrc, hSrc, *dib, rop);
    return true;
  }
  void Text(int32_t x, int32_t y, uint32_t options, const std::u16string& text) const {
    if (!dc_) return;
    const POINT a = Map(x, y);
    // The character spacing of the record is the picture's; the device's own font spacing
    // stands in for it.
    dc_->ExtTextOutW(a.x, a.y, options & ~uint32_t{0x6}, nullptr, text);
  }

  bool AddObject(uint32_t index, Object object) {
    if (index >= kMaxObjects) return false;
    objects_.insert_or_assign(index, std::move(object));
    return true;
  }
  // WMF puts a new object into its lowest free slot.
  bool AddObjectFirstFree(Object object) {
    uint32_t i = 0;
    while (objects_.count(i)) ++i;
    return AddObject(i, std::move(object));
  }
  void Select(uint32_t index) {
    if (!dc_) return;
    if (index & 0x80000000u) {
      dc_->SelectStockObject(static_cast<int>(index & 0x7FFFFFFFu));
      return;
    }
    const auto it = objects_.find(index);
    if (it == objects_.end()) return;
    if (const auto* pen = std::get_if<TPen>(&it->second)) dc_->SelectObject(*pen);
    else if (const auto* brush = std::get_if<TBrush>(&it->second)) dc_->SelectObject(*brush);
    else if (const auto* font = std::get_if<TFont>(&it->second)) dc_->SelectObject(*font);
  }
  void Delete(uint32_t index) { objects_.erase(index); }

  TPen MakePen(uint32_t style, int32_t width, COLORREF color) const {
    return TPen(color & 0xFFFFFF, (style & 0xF) == PS_NULL ? 0 : Width(width), style & 0xF);
  }
  static TBrush MakeBrush(uint32_t style, COLORREF color, uint32_t hatch) {
    if (style == BS_NULL) return TBrush::Hollow();
    if (style == BS_HATCHED) return TBrush(color & 0xFFFFFF, static_cast<int>(hatch % 6));
    return TBrush(color & 0xFFFFFF);
  }

  TDC* dc_;
  RECT frame_;
  RECT target_;
  std::map<uint32_t, Object> objects_;
};

bool PlayWmfRecord(Player& pl, const Record& r) {
  TDC* dc = pl.dc_;
  const uint8_t* p = r.p;
  auto need = [&](size_t n) { return r.n >= n; };
  auto points = [&](std::vector<POINT>& out) {
    if (!need(2)) return false;
    const size_t count = U16(p);
    if (r.n < 2 + count * 4) return false;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) out[i] = pl.Map(I16(p + 2 + 4 * i), I16(p + 4 + 4 * i));
    return true;
  };
  switch (r.function) {
    case 0x02FA:  // create pen
      return need(10) && pl.AddObjectFirstFree(pl.MakePen(U16(p), I16(p + 2), U32(p + 6)));
    case 0x02FC:  // create brush
      return need(8) && pl.AddObjectFirstFree(Player::MakeBrush(U16(p), U32(p + 2), U16(p + 6)));
    case 0x012D:  // select object
      if (!need(2)) return false;
      pl.Select(U16(p));
      return true;
    case 0x01F0:  // delete object
      if (!need(2)) return false;
      pl.Delete(U16(p));
      return true;
    case 0x0102:  // background mode
      if (!need(2)) return false;
      if (dc) dc->SetBkMode(U16(p));
      return true;
    case 0x0106:  // polygon fill mode
      if (!need(2)) return false;
      if (dc) dc->SetPolyFillMode(U16(p));
      return true;
    case 0x041B:  // rectangle: bottom, right, top, left
    case 0x0418: {  // ellipse
      if (!need(8)) return false;
      const POINT a = pl.Map(I16(p + 6), I16(p + 4)), b = pl.Map(I16(p + 2), I16(p));
      if (dc) {
        if (r.function == 0x041B) dc->Rectangle(a.x, a.y, b.x, b.y);
        else dc->Ellipse(a.x, a.y, b.x, b.y);
      }
      return true;
    }
    case 0x0213:  // line to: y, x
    case 0x0214: {  // move to
      if (!need(4)) return false;
      const POINT a = pl.Map(I16(p + 2), I16(p));
      if (dc) {
        if (r.function == 0x0213) dc->LineTo(a.x, a.y);
        else dc->MoveTo(a.x, a.y);
      }
      return true;
    }
    case 0x0324:  // polygon
    case 0x0325: {  // polyline
      std::vector<POINT> pts;
      if (!points(pts)) return false;
      if (dc && !pts.empty()) {
        if (r.function == 0x0324) dc->Polygon(pts.data(), static_cast<int>(pts.size()));
        else dc->Polyline(pts.data(), static_cast<int>(pts.size()));
      }
      return true;
    }
    case 0x0209:  // text colour
      if (!need(4)) return false;
      if (dc) dc->SetTextColor(U32(p) & 0xFFFFFF);
      return true;
    case 0x0201:  // background colour
      if (!need(4)) return false;
      if (dc) dc->SetBkColor(U32(p) & 0xFFFFFF);
      return true;
    case 0x012E:  // text alignment
      if (!need(2)) return false;
      if (dc) dc->SetTextAlign(U16(p));
      return true;
    case 0x02FB: {  // create font: the 16-bit logical font, its face name up to 32 bytes
      if (!need(18)) return false;
      LOGFONT lf;
      lf.lfHeight = I16(p);
      lf.lfWidth = I16(p + 2);
      lf.lfEscapement = I16(p + 4);
      lf.lfOrientation = I16(p + 6);
      lf.lfWeight = I16(p + 8);
      lf.lfItalic = p[10];
      lf.lfUnderline = p[11];
      lf.lfStrikeOut = p[12];
      lf.lfCharSet = p[13];
      lf.lfOutPrecision = p[14];
      lf.lfClipPrecision = p[15];
      lf.lfQuality = p[16];
      lf.lfPitchAndFamily = p[17];
      const size_t room = std::min<size_t>(r.n - 18, LF_FACESIZE - 1);
      for (size_t i = 0; i < room && p[18 + i] != 0; ++i) lf.lfFaceName[i] = static_cast<char>(p[18 + i] & 0x7F);
      return pl.AddObjectFirstFree(pl.MakeFont(lf));
    }
    case 0x00F7:  // create palette
    case 0x01F9:  // create pattern brush
    case 0x0142:  // create pattern brush from a DIB
    case 0x06FF:  // create region
      return pl.AddObjectFirstFree(std::monostate{});
    case 0x0521: {  // text out: length, the bytes (even), y, x
      if (!need(2)) return false;
      const size_t length = U16(p), padded = (length + 1) & ~size_t{1};
      if (r.n < 2 + padded + 4) return false;
      pl.Text(I16(p + 4 + padded), I16(p + 2 + padded), 0, std::u16string(p + 2, p + 2 + length));
      return true;
    }
    case 0x0A32: {  // extended text out: y, x, length, options, [rectangle], the bytes, [spacing]
      if (!need(8)) return false;
      const size_t length = U16(p + 4);
      const uint16_t options = U16(p + 6);
      const size_t at = 8 + ((options & 0x6) ? 8 : 0);
      if (r.n < at + length) return false;
      pl.Text(I16(p + 2), I16(p), options, std::u16string(p + at, p + at + length));
      return true;
    }
    case 0x0F43: {  // stretch DIB: rop, usage, source h, w, y, x, dest h, w, y, x, the DIB
      if (!need(22)) return false;
      return pl.StretchDib(I16(p + 20), I16(p + 18), I16(p + 16), I16(p + 14), I16(p + 12), I16(p + 10), I16(p + 8),
                           I16(p + 6), p + 22, r.n - 22, U32(p));
    }
    case 0x0B41: {  // DIB stretch blit: rop, source h, w, y, x, dest h, w, y, x, the DIB
      if (!need(20)) return false;
      if (r.n <= 22) return true;  // a pattern fill without bitmap
      return pl.StretchDib(I16(p + 18), I16(p + 16), I16(p + 14), I16(p + 12), I16(p + 10), I16(p + 8), I16(p + 6),
                           I16(p + 4), p + 20, r.n - 20, U32(p));
    }
    case 0x0940: {  // DIB blit: rop, source y, x, height, width, dest y, x, the DIB
      if (!need(16)) return false;
      if (r.n <= 18) return true;  // a pattern fill without bitmap
      return pl.StretchDib(I16(p + 14), I16(p + 12), I16(p + 10), I16(p + 8), I16(p + 6), I16(p + 4), I16(p + 10),
                           I16(p + 8), p + 16, r.n - 16, U32(p));
    }
    default:
      return true;
  }
}

bool PlayEmfRecord(Player& pl, const Record& r) {
  TDC* dc = pl.dc_;
  const uint8_t* p = r.p;
  auto need = [&](size_t n) { return r.n >= n; };
  switch (r.function) {
    case 38:  // create pen: handle, style, width (x, y), colour
      return need(20) && pl.AddObject(U32(p), pl.MakePen(U32(p + 4), I32(p + 8), U32(p + 16)));
    case 39:  // create brush: handle, style, colour, hatch
      return need(16) && pl.AddObject(U32(p), Player::MakeBrush(U32(p + 4), U32(p + 8), U32(p + 12)));
    case 37:
      if (!need(4)) return false;
      pl.Select(U32(p));
      return true;
    case 40:
      if (!need(4)) return false;
      pl.Delete(U32(p));
      return true;
    case 18:
      if (!need(4)) return false;
      if (dc) dc->SetBkMode(static_cast<int>(U32(p)));
      return true;
    case 19:
      if (!need(4)) return false;
      if (dc) dc->SetPolyFillMode(static_cast<int>(U32(p)));
      return true;
    case 43:  // rectangle
    case 42: {  // ellipse
      if (!need(16)) return false;
      const POINT a = pl.Map(I32(p), I32(p + 4)), b = pl.Map(I32(p + 8), I32(p + 12));
      if (dc) {
        if (r.function == 43) dc->Rectangle(a.x, a.y, b.x, b.y);
        else dc->Ellipse(a.x, a.y, b.x, b.y);
      }
      return true;
    }
    case 27:  // move to
    case 54: {  // line to
      if (!need(8)) return false;
      const POINT a = pl.Map(I32(p), I32(p + 4));
      if (dc) {
        if (r.function == 54) dc->LineTo(a.x, a.y);
        else dc->MoveTo(a.x, a.y);
      }
      return true;
    }
    case 86:  // polygon, 16-bit points
    case 87:  // polyline, 16-bit points
    case 3:   // polygon
    case 4: {  // polyline
      if (!need(20)) return false;
      const size_t count = U32(p + 16);
      const size_t step = (r.function == 86 || r.function == 87) ? 4 : 8;
      if (count > (r.n - 20) / step) return false;
      std::vector<POINT> pts(count);
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* q = p + 20 + i * step;
        pts[i] = step == 4 ? pl.Map(I16(q), I16(q + 2)) : pl.Map(I32(q), I32(q + 4));
      }
      if (dc && !pts.empty()) {
        if (r.function == 86 || r.function == 3) dc->Polygon(pts.data(), static_cast<int>(pts.size()));
        else dc->Polyline(pts.data(), static_cast<int>(pts.size()));
      }
      return true;
    }
    case 24:  // text colour
      if (!need(4)) return false;
      if (dc) dc->SetTextColor(U32(p) & 0xFFFFFF);
      return true;
    case 25:  // background colour
      if (!need(4)) return false;
      if (dc) dc->SetBkColor(U32(p) & 0xFFFFFF);
      return true;
    case 22:  // text alignment
      if (!need(4)) return false;
      if (dc) dc->SetTextAlign(U32(p));
      return true;
    case 82: {  // create font: handle, the wide logical font
      if (!need(4 + 28 + 64)) return false;
      const uint8_t* f = p + 4;
      LOGFONT lf;
      lf.lfHeight = I32(f);
      lf.lfWidth = I32(f + 4);
      lf.lfEscapement = I32(f + 8);
      lf.lfOrientation = I32(f + 12);
      lf.lfWeight = I32(f + 16);
      lf.lfItalic = f[20];
      lf.lfUnderline = f[21];
      lf.lfStrikeOut = f[22];
      lf.lfCharSet = f[23];
      lf.lfOutPrecision = f[24];
      lf.lfClipPrecision = f[25];
      lf.lfQuality = f[26];
      lf.lfPitchAndFamily = f[27];
      std::u16string face;
      for (size_t i = 0; i < LF_FACESIZE && U16(f + 28 + 2 * i) != 0; ++i) face += static_cast<char16_t>(U16(f + 28 + 2 * i));
      const std::string utf8 = std::string(CutUtf8(Utf16ToUtf8(face), LF_FACESIZE - 1));
      std::copy(utf8.begin(), utf8.end(), lf.lfFaceName);
      return pl.AddObject(U32(p), pl.MakeFont(lf));
    }
    case 95: {  // extended pen: handle, bitmap offsets and sizes, style, width, brush style, colour
      if (!need(36)) return false;
      return pl.AddObject(U32(p), pl.MakePen(U32(p + 20), I32(p + 24), U32(p + 32)));
    }
    case 49:  // create palette
    case 93:  // pattern brush from a DIB
    case 94:  // monochrome pattern brush
      return need(4) && pl.AddObject(U32(p), std::monostate{});
    case 83:    // text out, single-byte characters
    case 84: {  // text out, wide characters
      // Bounds, graphics mode, x and y scale, then the text: reference point, count, offset of
      // the characters from the record's start, options, rectangle, offset of the spacing.
      if (!need(12 + 16 + 28)) return false;
      const uint8_t* t = p + 28;
      const size_t count = U32(t + 8), offset = U32(t + 12);
      const size_t unit = r.function == 84 ? 2 : 1;
      if (offset < 8 || offset - 8 > r.n || count > (r.n - (offset - 8)) / unit) return false;
      const uint8_t* chars = p + (offset - 8);
      std::u16string text;
      for (size_t i = 0; i < count; ++i) text += static_cast<char16_t>(unit == 2 ? U16(chars + 2 * i) : chars[i]);
      pl.Text(I32(t), I32(t + 4), U32(t + 16), text);
      return true;
    }
    case 81: {  // stretch DIB bits: bounds, dest x, y, source x, y, w, h, header offset and size,
               // bits offset and size, usage, rop, dest w, h
      if (!need(16 + 56)) return false;
      const uint8_t* q = p + 16;
      const size_t bmiOff = U32(q + 24), bmiSize = U32(q + 28), bitsOff = U32(q + 32), bitsSize = U32(q + 36);
      const size_t total = r.n + 8;
      if (bmiOff < 8 || bmiSize > total || bmiOff > total - bmiSize) return false;
      if (bitsOff < 8 || bitsSize > total || bitsOff > total - bitsSize) return false;
      std::vector<uint8_t> packed(p + (bmiOff - 8), p + (bmiOff - 8) + bmiSize);
      packed.insert(packed.end(), p + (bitsOff - 8), p + (bitsOff - 8) + bitsSize);
      if (packed.empty()) return true;
      return pl.StretchDib(I32(q), I32(q + 4), I32(q + 48), I32(q + 52), I32(q + 8), I32(q + 12), I32(q + 16),
                           I32(q + 20), packed.data(), packed.size(), U32(q + 44));
    }
    default:
      return true;
  }
}

// The logical frame: the window origin and extent the records set, else the fallback.
std::optional<MetafileInfo> Inspect(const std::vector<uint8_t>& b, std::string* error) {
  MetafileInfo info;
  POINT org{0, 0};
  SIZE ext{0, 0};
  bool hasExt = false;
  if (IsEmf(b)) {
    info.Kind = MetafileKind::Emf;
    info.Frame = RECT{I32(&b[8]), I32(&b[12]), I32(&b[16]), I32(&b[20])};
    info.FrameMm100 = RECT{I32(&b[24]), I32(&b[28]), I32(&b[32]), I32(&b[36])};
    const bool ok = WalkEmf(
        b,
        [&](const Record& r) {
          ++info.Records;
          if (r.function == 9 && r.n >= 8) ext = SIZE{I32(r.p), I32(r.p + 4)}, hasExt = true;
          if (r.function == 10 && r.n >= 8) org = POINT{I32(r.p), I32(r.p + 4)};
          Player dry(nullptr, RECT{0, 0, 1, 1}, RECT{0, 0, 1, 1});
          return PlayEmfRecord(dry, r);
        },
        error);
    if (!ok) return std::nullopt;
  } else {
    size_t start = 0;
    if (IsPlaceable(b)) {
      info.Kind = MetafileKind::PlaceableWmf;
      info.Frame = RECT{I16(&b[6]), I16(&b[8]), I16(&b[10]), I16(&b[12])};
      info.UnitsPerInch = U16(&b[14]);
      start = 22;
    }
    const bool ok = WalkWmf(
        b, start,
        [&](const Record& r) {
          ++info.Records;
          if (r.function == 0x020C && r.n >= 4) ext = SIZE{I16(r.p + 2), I16(r.p)}, hasExt = true;
          if (r.function == 0x020B && r.n >= 4) org = POINT{I16(r.p + 2), I16(r.p)};
          Player dry(nullptr, RECT{0, 0, 1, 1}, RECT{0, 0, 1, 1});
          return PlayWmfRecord(dry, r);
        },
        error);
    if (!ok) return std::nullopt;
    if (info.Kind == MetafileKind::Wmf) info.Frame = RECT{0, 0, 500, 500};
  }
  if (hasExt && ext.cx != 0 && ext.cy != 0) info.Frame = RECT{org.x, org.y, org.x + ext.cx, org.y + ext.cy};
  if (info.Frame.right == info.Frame.left || info.Frame.bottom == info.Frame.top) {
    if (error) *error = "metafile without a size";
    return std::nullopt;
  }
  return info;
}

}  // namespace

std::optional<MetafileInfo> InspectMetafile(const std::vector<uint8_t>& bytes, std::string* error) {
  return Inspect(bytes, error);
}

bool PlayMetafile(TDC& dc, const std::vector<uint8_t>& bytes, const RECT& target) {
  const auto info = Inspect(bytes, nullptr);
  if (!info) return false;
  const int saved = dc.SaveDC();
  // Pictures start with the device's defaults: a black pen and a white brush.
  dc.SelectStockObject(BLACK_PEN);
  dc.SelectStockObject(WHITE_BRUSH);
  Player player(&dc, info->Frame, target);
  bool ok;
  if (info->Kind == MetafileKind::Emf)
    ok = WalkEmf(bytes, [&](const Record& r) { return PlayEmfRecord(player, r); }, nullptr);
  else
    ok = WalkWmf(bytes, info->Kind == MetafileKind::PlaceableWmf ? 22 : 0,
                 [&](const Record& r) { return PlayWmfRecord(player, r); }, nullptr);
  dc.RestoreDC(saved);
  return ok;
}

std::vector<uint8_t> MakePlaceableWmf(const std::vector<uint8_t>& plainWmf, int16_t right, int16_t bottom,
                                      uint16_t unitsPerInch) {
  uint8_t header[22] = {};
  auto put16 = [&](size_t at, uint16_t v) {
    header[at] = static_cast<uint8_t>(v);
    header[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(0, static_cast<uint16_t>(kPlaceableKey & 0xFFFF));
  put16(2, static_cast<uint16_t>(kPlaceableKey >> 16));
  put16(10, static_cast<uint16_t>(right));
  put16(12, static_cast<uint16_t>(bottom));
  put16(14, unitsPerInch);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= U16(&header[i]);
  put16(20, sum);
  std::vector<uint8_t> out(22 + plainWmf.size());
  std::copy(header, header + 22, out.begin());
  std::copy(plainWmf.begin(), plainWmf.end(), out.begin() + 22);
  return out;
}

}  // namespace kadro::platform
