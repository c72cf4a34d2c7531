#include "platform/barcode/BarGlyphMasks.h"

#include "platform/barcode/BarCairoPaint.h"
#include "platform/core/CairoTextLock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kadro::platform::barcode {

namespace {
// a * b / 255 rounded, as pixman multiplies 8-bit values.
inline unsigned Multiply(unsigned a, unsigned b) {
  const unsigned t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// Eight dots at once: the same arithmetic in 16-bit lanes (no product of two bytes, with its
// rounding, passes 65,407).
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Words8 = uint16_t __attribute__((vector_size(16)));
inline Words8 Multiply(Words8 a, Words8 b) {
  const Words8 t = a * b + 0x80;
  return ((t >> 8) + t) >> 8;
}

// The grey levels `row` under a grey source of level `source` in proportion to `cover`: the
// source's share and the dot's own, each rounded, at most white. A dot no mask covers keeps its
// level (255 parts of it, none of the source).
void OverGrey(uint8_t* row, const uint8_t* cover, size_t n, unsigned source) {
  const Words8 s = Words8{} + static_cast<uint16_t>(source);
  const auto eight = [&s](uint8_t* to, const uint8_t* by) {
    Bytes8 g, m;
    std::memcpy(&g, to, 8);
    std::memcpy(&m, by, 8);
    const Words8 m16 = __builtin_convertvector(m, Words8);
    Words8 v = Multiply(__builtin_convertvector(g, Words8), 255 - m16) + Multiply(s, m16);
    v = v > 255 ? Words8{} + 255 : v;
    const Bytes8 out = __builtin_convertvector(v, Bytes8);
    std::memcpy(to, &out, 8);
  };
  size_t i = 0;
#if defined(__SSE2__)
  // Black letters on white, nearly every human-readable line: a white dot under black in
  // proportion m keeps 255 - m (255 times anything, divided as pixman divides, is exact), which
  // is m's bits turned over. Sixteen dots at a time where all sixteen are white.
  if (source == 0) {
    const __m128i white = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 16 <= n; i += 16) {
      const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(g, white)) == 0xFFFF) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_xor_si128(m, white));
        continue;
      }
      eight(row + i, cover + i);
      eight(row + i + 8, cover + i + 8);
    }
  }
#endif
  for (; i + 8 <= n; i += 8) eight(row + i, cover + i);
  for (; i < n; ++i) {
    const unsigned m = cover[i], v = Multiply(row[i], 255 - m) + Multiply(source, m);
    row[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}
// Coverage added to coverage, at most full: sixteen or eight dots at once where the processor
// has it.
void AddCoverage(uint8_t* to, const uint8_t* from, size_t n) {
  size_t k = 0;
#if defined(__SSE2__)
  for (; k + 16 <= n; k += 16) {
    const __m128i sum = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(to + k)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), sum);
  }
  for (; k + 8 <= n; k += 8) {
    const __m128i sum = _mm_adds_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(to + k)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + k)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + k), sum);
  }
#endif
  for (; k < n; ++k) {
    const unsigned sum = unsigned{to[k]} + from[k];
    to[k] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
  }
}
}  // namespace

size_t BarGlyphMasks::KeyHash::operator()(const Key& k) const {
  uint64_t h = k.Glyph * 0x9E3779B97F4A7C15ull;
  h ^= std::bit_cast<uint64_t>(k.Fx) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  h ^= std::bit_cast<uint64_t>(k.Fy) + 0x8CB92BA72F3D8DD7ull + (h << 6) + (h >> 2);
  return static_cast<size_t>(h);
}

BarGlyphMasks::Font& BarGlyphMasks::FontOf(cairo_scaled_font_t* scaled) {
  for (const auto& f : fonts_)
    if (f->Scaled == scaled) return *f;
  auto font = std::make_unique<Font>();
  font->Scaled = scaled;
  {
    const std::lock_guard lock(CairoTextMutex());
    cairo_scaled_font_get_font_matrix(scaled, &font->Matrix);
  }
  fonts_.push_back(std::move(font));
  return *fonts_.back();
}

BarGlyphMasks::Mask BarGlyphMasks::Learn(cairo_scaled_font_t* scaled, unsigned long glyph, double fx, double fy) {
  Mask mask;
  mask.Usable = false;
  cairo_glyph_t origin{glyph, 0, 0};
  cairo_text_extents_t e{};
  cairo_scaled_font_glyph_extents(scaled, &origin, 1, &e);
  if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS || !std::isfinite(e.width) || !std::isfinite(e.height) ||
      e.width > 2000 || e.height > 2000)
    return mask;
  // Room around the glyph's extents; more when its dots reach the edge.
  for (int margin = 4; margin <= 64; margin *= 4) {
    const int x0 = static_cast<int>(std::floor(e.x_bearing)) - margin, y0 = static_cast<int>(std::floor(e.y_bearing)) - margin;
    const int x1 = static_cast<int>(std::ceil(e.x_bearing + e.width)) + margin;
    const int y1 = static_cast<int>(std::ceil(e.y_bearing + e.height)) + margin;
    const int w = x1 - x0, h = y1 - y0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // As the line is drawn (BarTextLayout::Draw), with the glyph at the same fraction of a dot:
    // whole dots move the dots cairo sets by whole dots and change nothing else.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_scaled_font(cr, scaled);
    const cairo_glyph_t at{glyph, -x0 + fx, -y0 + fy};
    cairo_show_glyphs(cr, &at, 1);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    bool grey = drawn && data != nullptr, edge = false;
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; grey && y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride))[x];
        const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        if (r != g || g != b) {
          grey = false;  // colour anti-aliasing: not one coverage a dot
          break;
        }
        if (r == 255) continue;
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        edge = edge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
      }
    if (grey && !edge) {
      mask.Usable = true;
      if (left < right) {
        mask.Left = x0 + left, mask.Top = y0 + top, mask.Width = right - left, mask.Height = bottom - top;
        mask.Stride = (mask.Width + 15) / 16 * 16;
        mask.Coverage.assign(static_cast<size_t>(mask.Stride) * static_cast<size_t>(mask.Height), 0);
        for (int y = 0; y < mask.Height; ++y)
          for (int x = 0; x < mask.Width; ++x) {
            const uint32_t px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(top + y) * static_cast<size_t>(stride))[left + x];
            // Black over white leaves 255 less the coverage, exactly.
            mask.Coverage[static_cast<size_t>(y) * static_cast<size_t>(mask.Stride) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(255 - (px & 0xFF));
          }
      }
    }
    cairo_surface_destroy(surface);
    if (!grey || !edge) return mask;
  }
  return mask;
}

bool BarGlyphMasks::Place(const BarGlyphLine& line, double x, double y, const RECT& area, RECT& touched) {
  touched = RECT{area.left, area.top, area.left, area.top};
  placedWidth_ = placedHeight_ = 0;
  if (!line.Font) return false;
  const int w = area.Width(), h = area.Height();
  if (w <= 0 || h <= 0) return false;
  Font& font = FontOf(line.Font);
  // Where cairo puts each glyph on the surface: its position moved by the font's matrix, the
  // line's move to (x, y) and the surface's offset, summed in that order.
  const double tx = font.Matrix.x0 + x + static_cast<double>(-area.left);
  const double ty = font.Matrix.y0 + y + static_cast<double>(-area.top);
  masks_.clear();
  places_.clear();
  for (const cairo_glyph_t& g : line.Glyphs) {
    const double px = g.x + tx, py = g.y + ty;
    const double ix = std::floor(px), iy = std::floor(py);
    const Key key{g.index, px - ix, py - iy};
    auto found = font.Masks.find(key);
    if (found == font.Masks.end()) {
      if (font.Masks.size() >= MostMasks) return false;
      Mask learnt;
      {
        const std::lock_guard lock(CairoTextMutex());
        learnt = Learn(font.Scaled, g.index, key.Fx, key.Fy);
      }
      found = font.Masks.emplace(key, std::move(learnt)).first;
    }
    if (!found->second.Usable) return false;
    if (found->second.Width == 0) continue;  // a blank: nothing to put
    masks_.push_back(&found->second);
    places_.emplace_back(static_cast<long>(ix) + found->second.Left, static_cast<long>(iy) + found->second.Top);
  }
  // Only the dots some mask reaches change.
  long bx0 = w, by0 = h, bx1 = 0, by1 = 0;
  for (size_t i = 0; i < masks_.size(); ++i) {
    const Mask& m = *masks_[i];
    const auto [left, top] = places_[i];
    bx0 = std::min(bx0, std::max<long>(left, 0)), by0 = std::min(by0, std::max<long>(top, 0));
    bx1 = std::max(bx1, std::min<long>(left + m.Width, w)), by1 = std::max(by1, std::min<long>(top + m.Height, h));
  }
  if (bx0 >= bx1 || by0 >= by1) {
    masks_.clear();
    return true;
  }
  for (auto& [left, top] : places_) left -= bx0, top -= by0;
  placedWidth_ = bx1 - bx0, placedHeight_ = by1 - by0;
  touched = RECT{area.left + static_cast<LONG>(bx0), area.top + static_cast<LONG>(by0), area.left + static_cast<LONG>(bx1),
                 area.top + static_cast<LONG>(by1)};
  return true;
}

void BarGlyphMasks::Put(COLORREF colour, uint8_t* grey) {
  const long w = placedWidth_, h = placedHeight_;
  if (w <= 0 || h <= 0) return;
  // The masks added up (glyphs that meet cover their shared dots more), then the colour over the
  // grey levels in proportion: what cairo's image compositor does with one mask of the line.
  // A mask that lies whole inside adds its rows whole, padding and all: the padding adds nothing
  // to the dots it runs over, into the next row or the room kept at the end.
  const size_t bw = static_cast<size_t>(w), dots = bw * static_cast<size_t>(h);
  coverage_.assign(dots + 16, 0);
  for (size_t i = 0; i < masks_.size(); ++i) {
    const Mask& m = *masks_[i];
    const auto [left, top] = places_[i];
    const long x0 = std::max<long>(left, 0), x1 = std::min<long>(left + m.Width, w);
    const long y0 = std::max<long>(top, 0), y1 = std::min<long>(top + m.Height, h);
    const bool whole = x0 == left && x1 == left + m.Width;
    const size_t n = whole ? static_cast<size_t>(m.Stride) : static_cast<size_t>(x1 - x0);
    for (long py = y0; py < y1; ++py) {
      const uint8_t* from = m.Coverage.data() + static_cast<size_t>(py - top) * static_cast<size_t>(m.Stride);
      uint8_t* to = coverage_.data() + static_cast<size_t>(py) * bw;
      AddCoverage(to + x0, from + (x0 - left), n);
    }
  }
  // The grey levels and the coverage run in rows of the same width: one pass over all of them.
  const unsigned sr = GetRValue(colour), sg = GetGValue(colour), sb = GetBValue(colour);
  if (sr == sg && sg == sb) {
    OverGrey(grey, coverage_.data(), dots, sr);  // one grey in all three colours: the dot's own level
    return;
  }
  for (size_t i = 0; i < dots; ++i) {
    const unsigned m = coverage_[i];
    if (m == 0) continue;
    const unsigned kept = Multiply(grey[i], 255 - m);
    const auto over = [kept, m](unsigned source) { return std::min(255u, kept + Multiply(source, m)); };
    grey[i] = CairoPixelGrey((over(sr) << 16) | (over(sg) << 8) | over(sb));
  }
}

}  // namespace kadro::platform::barcode
