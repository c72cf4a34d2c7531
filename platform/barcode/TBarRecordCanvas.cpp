#include "platform/barcode/TBarRecordCanvas.h"

#include "platform/barcode/BarCairoPaint.h"

#include <algorithm>
#include <cstring>

namespace {
// What a thread keeps from canvas to canvas for the symbols' texts: one layout (its pango
// context, font and shaping caches) and the pixel of surface it is laid out on. A picture worker
// paints a page's symbols one after another, and making these anew for every symbol cost about
// as much as laying its line out.
struct ThreadText {
  kadro::platform::barcode::BarTextLayout text;
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* scratchCr = cairo_create(scratch);
  ~ThreadText() {
    cairo_destroy(scratchCr);
    cairo_surface_destroy(scratch);
  }
};

ThreadText& TextOfThisThread() {
  thread_local ThreadText text;
  return text;
}
}  // namespace

namespace {
RECT InsideCanvas(const RECT& r, int width, int height) {
  return RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width),
              std::min<LONG>(r.bottom, height)};
}
uint8_t GreyOfColour(COLORREF c) {
  return kadro::platform::barcode::CairoPixelGrey((static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
                        GetBValue(c));
}
}  // namespace

TBarRecordCanvas::TBarRecordCanvas(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {}

TBarRecordCanvas::~TBarRecordCanvas() = default;

void TBarRecordCanvas::Reset(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  steps_.clear();
  usedPatches_ = 0;
  textLaid_ = false;
  linesFromCoverage_ = 0;
}

void TBarRecordCanvas::AddRect(const RECT& r, uint8_t grey) { steps_.push_back(Step{r, grey, -1}); }

void TBarRecordCanvas::UnderGrey(const RECT& area, uint8_t* grey) const {
  const int w = area.Width(), h = area.Height();
  std::fill(grey, grey + static_cast<size_t>(w) * static_cast<size_t>(h), uint8_t{255});
  // The steps so far, in their order, where they cross the area: what a whole raster of the
  // symbol would hold there, without making one.
  for (const Step& s : steps_) {
    const RECT in{std::max(s.R.left, area.left), std::max(s.R.top, area.top), std::min(s.R.right, area.right),
                  std::min(s.R.bottom, area.bottom)};
    if (in.left >= in.right || in.top >= in.bottom) continue;
    const size_t left = static_cast<size_t>(in.left - area.left), n = static_cast<size_t>(in.right - in.left);
    for (LONG y = in.top; y < in.bottom; ++y) {
      uint8_t* row = grey + static_cast<size_t>(y - area.top) * static_cast<size_t>(w) + left;
      if (s.Patch < 0) {
        std::memset(row, s.Grey, n);
        continue;
      }
      std::memcpy(row, patches_[static_cast<size_t>(s.Patch)].data() +
                           static_cast<size_t>(y - s.R.top) * static_cast<size_t>(s.R.Width()) + static_cast<size_t>(in.left - s.R.left),
                  n);
    }
  }
}

void TBarRecordCanvas::Under(const RECT& area, unsigned char* data, int stride) const {
  // The grey levels as cairo's pixels: each grey dot is one grey in all three colours.
  thread_local std::vector<uint8_t> grey;
  const int w = area.Width(), h = area.Height();
  grey.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  UnderGrey(area, grey.data());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    const uint8_t* from = grey.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (uint32_t{from[x]} * 0x010101u);
  }
}

void TBarRecordCanvas::FillRect(const RECT& r, COLORREF color) {
  // Without anti-aliasing a rectangle on whole pixels covers exactly its pixels, in its colour.
  if (r.IsEmpty()) return;
  const RECT in = InsideCanvas(r, width_, height_);
  if (in.IsEmpty()) return;
  AddRect(in, GreyOfColour(color));
}

template <class Paint>
void TBarRecordCanvas::AddPatch(RECT area, Paint paint) {
  area = InsideCanvas(area, width_, height_);
  if (area.IsEmpty()) return;
  const int w = area.Width(), h = area.Height();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // The patch starts as the canvas is under it; painting goes in canvas coordinates.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  Under(area, data, stride);
  cairo_surface_mark_dirty(surface);
  cairo_surface_set_device_offset(surface, -area.left, -area.top);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (usedPatches_ == patches_.size()) patches_.emplace_back();
  std::vector<uint8_t>& grey = patches_[usedPatches_];
  grey.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    uint8_t* to = grey.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) to[x] = kadro::platform::barcode::CairoPixelGrey(row[x]);
  }
  cairo_surface_destroy(surface);
  steps_.push_back(Step{area, 0, static_cast<int>(usedPatches_++)});
}

void TBarRecordCanvas::FillPolygon(const std::vector<POINT>& points, COLORREF color) {
  if (points.size() < 3) return;
  RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& p : points)
    box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y), box.right = std::max(box.right, p.x),
    box.bottom = std::max(box.bottom, p.y);
  AddPatch(RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1},
           [&](cairo_t* cr) { kadro::platform::barcode::CairoFillPolygon(cr, points, color); });
}

void TBarRecordCanvas::FillEllipse(const RECT& box, COLORREF color) {
  if (box.IsEmpty()) return;
  AddPatch(RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1},
           [&](cairo_t* cr) { kadro::platform::barcode::CairoFillEllipse(cr, box, color); });
}

void TBarRecordCanvas::DrawText(const std::string& utf8, const RECT& box, int align, const TBarFont& font,
                                int pixelHeight, int quarterTurns, COLORREF color) {
  if (utf8.empty() || pixelHeight <= 0) return;
  ThreadText& thread = TextOfThisThread();
  // The layout starts every canvas as one made for it would: what the last canvas's turned
  // text left in its context goes.
  if (!textLaid_) thread.text.Refresh(thread.scratchCr);
  textLaid_ = true;
  const RECT ink = thread.text.Lay(thread.scratchCr, utf8, box, align, font, pixelHeight, quarterTurns);
  // A line of known glyphs goes into the patch's grey levels from their coverage, with no surface
  // and no text lock; any other through cairo.
  const RECT area = InsideCanvas(ink, width_, height_);
  if (area.IsEmpty()) return;
  // The patch is only what the letters reach: the dots around them stay as the canvas has them.
  RECT touched{};
  if (thread.text.PlaceGrey(area, touched)) {
    ++linesFromCoverage_;
    if (touched.IsEmpty()) return;
    if (usedPatches_ == patches_.size()) patches_.emplace_back();
    std::vector<uint8_t>& grey = patches_[usedPatches_];
    grey.resize(static_cast<size_t>(touched.Width()) * static_cast<size_t>(touched.Height()));
    UnderGrey(touched, grey.data());
    thread.text.PutGrey(grey.data(), color);
    steps_.push_back(Step{touched, 0, static_cast<int>(usedPatches_++)});
    return;
  }
  AddPatch(ink, [&](cairo_t* cr) { thread.text.Draw(cr, color); });
}

std::vector<uint8_t> TBarRecordCanvas::GrayBytes() const {
  // Made from the steps alone, as a page takes them.
  std::vector<uint8_t> raster(static_cast<size_t>(width_) * static_cast<size_t>(height_), 255);
  for (const Step& s : steps_)
    for (LONG y = s.R.top; y < s.R.bottom; ++y) {
      uint8_t* to = raster.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(s.R.left);
      const size_t n = static_cast<size_t>(s.R.right - s.R.left);
      if (s.Patch < 0) std::memset(to, s.Grey, n);
      else std::memcpy(to, patches_[static_cast<size_t>(s.Patch)].data() + static_cast<size_t>(y - s.R.top) * n, n);
    }
  return raster;
}
