#include "platform/gdi/MetafilePlayer.h"

#include <algorithm>
#include <map>
#include <variant>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"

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

  bool AddObject(uint32_t index, std::variant<TPen, TBrush> object) {
    if (index >= kMaxObjects) return false;
    objects_.insert_or_assign(index, std::move(object));
    return true;
  }
  // WMF puts a new object into its lowest free slot.
  bool AddObjectFirstFree(std::variant<TPen, TBrush> object) {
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
    else dc_->SelectObject(std::get<TBrush>(it->second));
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
  std::map<uint32_t, std::variant<TPen, TBrush>> objects_;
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
