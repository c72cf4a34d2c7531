#include "platform/print/labeldriver/LabelPage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/GdiObjects.h"  // the hatch tiles: the printer's hatches look like the screen's
#include "platform/gdi/TBitmap.h"

namespace kadro::platform {

namespace {

constexpr uint32_t White = 0xFFFFFF;

uint32_t Lighten(uint32_t c, int amount) {
  auto ch = [&](int shift) { return static_cast<uint32_t>(std::min(255, static_cast<int>((c >> shift) & 0xFF) + amount)) << shift; };
  return ch(16) | ch(8) | ch(0);
}

int HatchOf(uint32_t fillStyle) {
  switch (fillStyle) {
    case 4: return HS_BDIAGONAL;
    case 8: return HS_FDIAGONAL;
    case 16: return HS_VERTICAL;
    case 32: return HS_HORIZONTAL;
    case 64: return HS_CROSS;
    case 128: return HS_DIAGCROSS;
    default: return -1;
  }
}

// Whether the centre of dot (x, y) lies in the rectangle r with corners rounded by an ellipse
// of cw x ch (0: square corners).
bool InRounded(const RECT& r, int cw, int ch, int x, int y) {
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
  const double rx = std::min(cw / 2.0, (r.right - r.left) / 2.0);
  const double ry = std::min(ch / 2.0, (r.bottom - r.top) / 2.0);
  if (rx <= 0 || ry <= 0) return true;
  const double px = x + 0.5, py = y + 0.5;
  double cx = 0, cy = 0;
  if (px < r.left + rx) cx = r.left + rx;
  else if (px > r.right - rx) cx = r.right - rx;
  else return true;
  if (py < r.top + ry) cy = r.top + ry;
  else if (py > r.bottom - ry) cy = r.bottom - ry;
  else return true;
  const double dx = (px - cx) / rx, dy = (py - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

bool InEllipse(const RECT& r, int x, int y) {
  const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (x + 0.5 - (r.left + rx)) / rx, dy = (y + 0.5 - (r.top + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

RECT Inset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

}  // namespace

namespace {

// The bits of a monochrome row: 1 white, 0 black, dot x in bit 7 - (x & 7) of byte x / 8.
inline void SetBit(uint8_t* row, int x, bool black) {
  const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
  if (black) row[x >> 3] = static_cast<uint8_t>(row[x >> 3] & ~mask);
  else row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | mask);
}

// Each byte with its bits in the other order.
struct TurnedBytes {
  uint8_t Of[256];
  constexpr TurnedBytes() : Of() {
    for (unsigned b = 0; b < 256; ++b) {
      unsigned t = 0;
      for (int k = 0; k < 8; ++k) t |= ((b >> k) & 1u) << (7 - k);
      Of[b] = static_cast<uint8_t>(t);
    }
  }
};
constexpr TurnedBytes kTurned;

// n bytes at p set to v: a few at once for the short stretches a label's shapes and bars cover on
// a row, where a call of memset costs more than the stores.
inline void SetBytes(uint8_t* p, uint8_t v, size_t n) {
  if (n >= 8 && n <= 32) {
    const uint64_t word = 0x0101010101010101ull * v;
    for (size_t k = 0; k + 8 < n; k += 8) std::memcpy(p + k, &word, 8);
    std::memcpy(p + n - 8, &word, 8);  // the last eight, over the ones before
    return;
  }
  if (n > 32) {
    std::memset(p, v, n);
    return;
  }
  for (size_t k = 0; k < n; ++k) p[k] = v;
}

// The same for a copy of n bytes from src to dst (apart from each other).
inline void CopyBytes(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n >= 8 && n <= 32) {
    uint64_t word;
    for (size_t k = 0; k + 8 < n; k += 8) {
      std::memcpy(&word, src + k, 8);
      std::memcpy(dst + k, &word, 8);
    }
    std::memcpy(&word, src + n - 8, 8);
    std::memcpy(dst + n - 8, &word, 8);
    return;
  }
  if (n > 32) {
    std::memcpy(dst, src, n);
    return;
  }
  for (size_t k = 0; k < n; ++k) dst[k] = src[k];
}

// The bytes of a monochrome row that dots from..to-1 (from < to) fall in, and the masks of the
// dots in the bytes at either end.
struct ByteSpan {
  ByteSpan(int from, int to)
      : First(from >> 3),
        Last((to - 1) >> 3),
        FirstMask(static_cast<uint8_t>(0xFFu >> (from & 7))),
        LastMask(static_cast<uint8_t>(0xFF00u >> (((to - 1) & 7) + 1))) {}
  // The span's dots of `row` all black or all white: the bytes at the ends through a mask, the
  // whole bytes between at once.
  void Set(uint8_t* row, bool black) const {
    const auto set = [row, black](int i, uint8_t mask) {
      row[i] = static_cast<uint8_t>(black ? row[i] & ~mask : row[i] | mask);
    };
    if (First == Last) {
      set(First, FirstMask & LastMask);
      return;
    }
    set(First, FirstMask);
    if (Last > First + 1) SetBytes(row + First + 1, black ? 0x00 : 0xFF, static_cast<size_t>(Last - First - 1));
    set(Last, LastMask);
  }
  int First, Last;
  uint8_t FirstMask, LastMask;
};

// Dots from..to-1 of a monochrome row all black or all white.
void FillBits(uint8_t* row, int from, int to, bool black) {
  if (from < to) ByteSpan(from, to).Set(row, black);
}

// Rows of a monochrome page from `row` on, `stride` bytes apart, each with the dots of the spans
// all black or all white.
void FillRows(uint8_t* row, size_t stride, int rows, std::initializer_list<ByteSpan> spans, bool black) {
  // Spans of a byte or two (a box's sides, a thin bar) are a few masked bytes a row, in a loop of
  // nothing else.
  struct Masked {
    int At;
    uint8_t Mask;
  };
  Masked masked[4];
  int count = 0;
  for (const ByteSpan& span : spans) {
    if (span.Last > span.First + 1 || count + 2 > 4) {
      count = -1;
      break;
    }
    if (span.First == span.Last) {
      masked[count++] = {span.First, static_cast<uint8_t>(span.FirstMask & span.LastMask)};
    } else {
      masked[count++] = {span.First, span.FirstMask};
      masked[count++] = {span.Last, span.LastMask};
    }
  }
  if (count == 1) {
    uint8_t* at = row + masked[0].At;
    const uint8_t mask = masked[0].Mask;
    if (black) {
      for (int y = 0; y < rows; ++y, at += stride) *at = static_cast<uint8_t>(*at & ~mask);
    } else {
      for (int y = 0; y < rows; ++y, at += stride) *at = static_cast<uint8_t>(*at | mask);
    }
    return;
  }
  if (count > 1) {
    if (black) {
      for (int y = 0; y < rows; ++y, row += stride)
        for (int k = 0; k < count; ++k) row[masked[k].At] = static_cast<uint8_t>(row[masked[k].At] & ~masked[k].Mask);
    } else {
      for (int y = 0; y < rows; ++y, row += stride)
        for (int k = 0; k < count; ++k) row[masked[k].At] = static_cast<uint8_t>(row[masked[k].At] | masked[k].Mask);
    }
    return;
  }
  for (int y = 0; y < rows; ++y, row += stride)
    for (const ByteSpan& span : spans) span.Set(row, black);
}

}  // namespace

LabelPage::LabelPage(int width, int height, bool colour)
    : width_(std::max(0, width)), height_(std::max(0, height)), colour_(colour) {
  if (colour_) {
    dots_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), White);
  } else {
    stride_ = (static_cast<size_t>(width_) + 7) / 8;
    bits_.resize(stride_ * static_cast<size_t>(height_));
    Clear();
  }
}

uint32_t LabelPage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return White;
  if (!colour_) return (MonoRow(y)[x >> 3] & (0x80u >> (x & 7))) ? White : 0;
  return dots_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

std::vector<uint32_t> LabelPage::Dots() const {
  if (colour_) return dots_;
  std::vector<uint32_t> dots(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) dots[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = At(x, y);
  return dots;
}

void LabelPage::Clear() {
  if (colour_) {
    std::fill(dots_.begin(), dots_.end(), White);
    return;
  }
  if (stride_ == 0) return;
  std::memset(bits_.data(), 0xFF, bits_.size());
  // The bits past a row's last dot stay 0, as a bi-level picture's rows have them.
  if (const int spare = width_ & 7)
    for (int y = 0; y < height_; ++y) bits_[static_cast<size_t>(y) * stride_ + stride_ - 1] = static_cast<uint8_t>(0xFF00u >> spare);
}

uint32_t LabelPage::Device(uint32_t dot) const { return colour_ ? (dot & White) : MonoPixel(dot); }

void LabelPage::Set(int x, int y, uint32_t dot) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!colour_) {
    SetBit(bits_.data() + static_cast<size_t>(y) * stride_, x, MonoPixel(dot) == 0);
    return;
  }
  dots_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = Device(dot);
}

void LabelPage::Run(int y, int from, int to, uint32_t dot) {
  if (from >= to) return;
  if (!colour_) {
    FillBits(bits_.data() + static_cast<size_t>(y) * stride_, from, to, MonoPixel(dot) == 0);
    return;
  }
  uint32_t* row = dots_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  std::fill(row + from, row + to, Device(dot));
}

template <class BlackAt>
void LabelPage::MonoRowFrom(int y, int x0, int x1, BlackAt black) {
  uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
  int x = x0;
  for (; x < x1 && (x & 7) != 0; ++x) SetBit(row, x, black(x));
  for (; x + 8 <= x1; x += 8) {
    unsigned byte = 0;
    for (int k = 0; k < 8; ++k) byte = (byte << 1) | (black(x + k) ? 0u : 1u);
    row[x >> 3] = static_cast<uint8_t>(byte);
  }
  for (; x < x1; ++x) SetBit(row, x, black(x));
}

void LabelPage::PutGreyRow(int y, int x0, int x1, const uint8_t* grey) {
  uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
  int x = x0;
  for (; x < x1 && (x & 7) != 0; ++x) SetBit(row, x, grey[x - x0] < 128);
  // A whole byte of the page from eight grey levels: a level of 128 or more (its highest bit
  // set) is a white dot, and the eight highest bits, the first level's first, are the byte.
#if defined(__SSE2__)
  // Sixteen levels' highest bits at once, the first level's lowest: each byte turned round.
  for (; x + 16 <= x1; x += 16) {
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + (x - x0)))));
    row[x >> 3] = kTurned.Of[high & 0xFF];
    row[(x >> 3) + 1] = kTurned.Of[high >> 8];
  }
#endif
  for (; x + 8 <= x1; x += 8) {
    uint64_t levels;
    std::memcpy(&levels, grey + (x - x0), 8);
    if constexpr (std::endian::native == std::endian::little) levels = __builtin_bswap64(levels);
    row[x >> 3] = static_cast<uint8_t>(((levels & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
  }
  for (; x < x1; ++x) SetBit(row, x, grey[x - x0] < 128);
}

void LabelPage::Put(int x, int y, int w, int h, const uint32_t* pixels, const RECT& clip) {
  const int x0 = std::max({x, static_cast<int>(clip.left), 0});
  const int y0 = std::max({y, static_cast<int>(clip.top), 0});
  const int x1 = std::min({x + w, static_cast<int>(clip.right), width_});
  const int y1 = std::min({y + h, static_cast<int>(clip.bottom), height_});
  for (int py = y0; py < y1; ++py) {
    const uint32_t* from = pixels + static_cast<size_t>(py - y) * static_cast<size_t>(w) + static_cast<size_t>(x0 - x);
    if (!colour_) {
      MonoRowFrom(py, x0, x1, [from, x0](int px) { return MonoPixel(from[px - x0]) == 0; });
      continue;
    }
    uint32_t* to = dots_.data() + static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(x0);
    for (int px = x0; px < x1; ++px) *to++ = *from++ & White;
  }
}

void LabelPage::PutBits(int x, int y, int w, int h, const uint8_t* rows, size_t bytesPerRow, const RECT& clip) {
  const int x0 = std::max({x, static_cast<int>(clip.left), 0});
  const int y0 = std::max({y, static_cast<int>(clip.top), 0});
  const int x1 = std::min({x + w, static_cast<int>(clip.right), width_});
  const int y1 = std::min({y + h, static_cast<int>(clip.bottom), height_});
  for (int py = y0; py < y1; ++py) {
    const uint8_t* from = rows + static_cast<size_t>(py - y) * bytesPerRow;
    const auto white = [from, x](int px) {
      const int s = px - x;
      return ((from[s >> 3] >> (7 - (s & 7))) & 1) != 0;
    };
    if (colour_) {
      uint32_t* to = dots_.data() + static_cast<size_t>(py) * static_cast<size_t>(width_);
      for (int px = x0; px < x1; ++px) to[px] = white(px) ? White : 0;
      continue;
    }
    uint8_t* row = bits_.data() + static_cast<size_t>(py) * stride_;
    // The page's byte that holds dot px, its dots from px to `to` (no further than the byte's
    // end) taken from the picture, the others kept.
    const auto part = [&](int px, int to) {
      const int first = px & ~7, s = first - x;  // the picture's dot at the byte's first (may be before it)
      const int i = s >> 3, bit = s & 7;
      const auto at = [&](int k) { return k >= 0 && static_cast<size_t>(k) < bytesPerRow ? unsigned{from[k]} : 0u; };
      const unsigned dots = ((at(i) << 8 | at(i + 1)) >> (8 - bit)) & 0xFF;
      const unsigned mask = (0xFFu >> (px - first)) & (0xFF00u >> (to - first));
      uint8_t& byte = row[first >> 3];
      byte = static_cast<uint8_t>((byte & ~mask) | (dots & mask));
    };
    int px = x0;
    if (px < x1 && (px & 7) != 0) {
      const int to = std::min(x1, (px & ~7) + 8);
      part(px, to);
      px = to;
    }
    // Whole bytes of the page: eight dots of the picture's row, from where they start in it.
    // Where the picture's bytes line up with the page's they are the page's bytes; otherwise
    // eight of the page's bytes at a time come from nine of the picture's, shifted.
    const int shift = (px - x) & 7;
    if (shift == 0 && px + 8 <= x1) {
      const size_t bytes = static_cast<size_t>(x1 - px) >> 3;
      CopyBytes(row + (px >> 3), from + (static_cast<size_t>(px - x) >> 3), bytes);
      px += static_cast<int>(bytes * 8);
    }
    for (; px + 64 <= x1; px += 64) {
      const size_t i = static_cast<size_t>(px - x) >> 3;
      if (i + 9 > bytesPerRow) break;
      uint64_t v = 0;
      for (int k = 0; k < 8; ++k) v = v << 8 | from[i + static_cast<size_t>(k)];
      v = v << shift | from[i + 8] >> (8 - shift);
      uint8_t* to = row + (px >> 3);
      for (int k = 7; k >= 0; --k, v >>= 8) to[k] = static_cast<uint8_t>(v);
    }
    for (; px + 8 <= x1; px += 8) {
      const size_t i = static_cast<size_t>(px - x) >> 3;
      unsigned v = unsigned{from[i]} << 8;
      if (shift != 0 && i + 1 < bytesPerRow) v |= from[i + 1];
      row[px >> 3] = static_cast<uint8_t>(v >> (8 - shift));
    }
    if (px < x1) part(px, x1);
  }
}

void LabelPage::PutInk(int x, int y, int w, int h, const uint32_t* pixels, uint32_t ink, const RECT& clip) {
  const int x0 = std::max({x, static_cast<int>(clip.left), 0});
  const int y0 = std::max({y, static_cast<int>(clip.top), 0});
  const int x1 = std::min({x + w, static_cast<int>(clip.right), width_});
  const int y1 = std::min({y + h, static_cast<int>(clip.bottom), height_});
  const uint32_t dot = Device(ink);
  for (int py = y0; py < y1; ++py) {
    const uint32_t* from = pixels + static_cast<size_t>(py - y) * static_cast<size_t>(w) + static_cast<size_t>(x0 - x);
    for (int px = x0; px < x1; ++px, ++from)
      if ((*from & White) != White) Set(px, py, dot);
  }
}

void LabelPage::PutGray(int x, int y, int w, int h, const uint8_t* grey, uint32_t ink, const RECT& clip) {
  const int x0 = std::max({x, static_cast<int>(clip.left), 0});
  const int y0 = std::max({y, static_cast<int>(clip.top), 0});
  const int x1 = std::min({x + w, static_cast<int>(clip.right), width_});
  const int y1 = std::min({y + h, static_cast<int>(clip.bottom), height_});
  const uint32_t dark = Device(ink);
  for (int py = y0; py < y1; ++py) {
    const uint8_t* from = grey + static_cast<size_t>(py - y) * static_cast<size_t>(w) + static_cast<size_t>(x0 - x);
    if (!colour_) {
      if (dark == 0) PutGreyRow(py, x0, x1, from);
      else FillBits(bits_.data() + static_cast<size_t>(py) * stride_, x0, x1, false);  // a white ink leaves only white
      continue;
    }
    uint32_t* to = dots_.data() + static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(x0);
    for (int px = x0; px < x1; ++px) *to++ = *from++ < 128 ? dark : White;
  }
}

bool LabelPage::FillDot(uint32_t fillStyle, uint32_t colour, int x, int y, uint32_t& dot) const {
  switch (fillStyle) {
    case 1: dot = White; return true;
    case 2: dot = colour; return true;
    case 256: dot = Lighten(colour, 191); return true;
    case 512: dot = Lighten(colour, 127); return true;
    case 1024: dot = Lighten(colour, 63); return true;
    default: break;
  }
  const int hatch = HatchOf(fillStyle);
  if (hatch < 0) return false;
  const BYTE* bits = HatchPattern(hatch);
  if (!(bits[y & 7] & (0x80 >> (x & 7)))) return false;  // between the hatch lines the label shows
  dot = colour;
  return true;
}

void LabelPage::Box(const RECT& r, int tx, int ty, int radius, uint32_t lineStyle, uint32_t fillStyle, uint32_t colour) {
  const RECT inner = Inset(r, ty, tx);
  const int innerRadius = radius > 0 ? std::max(0, radius - 2 * std::max(tx, ty)) : 0;
  const bool outline = lineStyle != 0;
  const uint32_t edge = lineStyle == 32 ? White : colour;
  if (radius <= 0) {
    SquareBox(r, inner, outline, edge, fillStyle, colour);
    return;
  }
  // Without a fill the inside of an outlined box stays as it is: its rows skip from the inner
  // edge to the far one (past the rounded corners).
  uint32_t unused = 0;
  const bool hollow = outline && !FillDot(fillStyle, colour, 0, 0, unused) && HatchOf(fillStyle) < 0;
  const long skipTop = inner.top + innerRadius, skipBottom = inner.bottom - innerRadius;
  const long skipLeft = inner.left + innerRadius, skipRight = inner.right - innerRadius;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height_, static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(width_, static_cast<int>(r.right)); ++x) {
      if (hollow && y >= skipTop && y < skipBottom && x >= skipLeft && x < skipRight) {
        x = static_cast<int>(skipRight) - 1;
        continue;
      }
      // Square corners need no geometry beyond the rectangles themselves.
      const bool square = radius <= 0;
      if (!square && !InRounded(r, radius, radius, x, y)) continue;
      const bool in = inner.right > inner.left && inner.bottom > inner.top &&
                      (square ? x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom
                              : InRounded(inner, innerRadius, innerRadius, x, y));
      uint32_t dot = 0;
      if (!in) {
        // Without an outline the fill covers the whole box.
        if (outline) Set(x, y, edge);
        else if (FillDot(fillStyle, colour, x, y, dot)) Set(x, y, dot);
      } else if (FillDot(fillStyle, colour, x, y, dot)) {
        Set(x, y, dot);
      }
    }
}

void LabelPage::SquareBox(const RECT& r, const RECT& inner, bool outline, uint32_t edge, uint32_t fillStyle,
                          uint32_t colour) {
  // The same dots as the rounded walk gives with corners of 0, a row at a time: a box as large
  // as the label would otherwise cost an ellipse test for every dot of it.
  const bool hasInner = inner.right > inner.left && inner.bottom > inner.top;
  uint32_t probe = 0;
  const bool hatched = HatchOf(fillStyle) >= 0;
  const bool fills = FillDot(fillStyle, colour, 0, 0, probe) || hatched;
  // A solid fill or an outline is one dot for a whole run of a row.
  const bool solid = fills && !hatched;
  auto run = [&](int y, int from, int to, bool ringPart) {
    if (from >= to) return;
    if (ringPart && outline) {
      Run(y, from, to, edge);
    } else if (solid) {
      Run(y, from, to, probe);
    } else if (hatched) {
      for (int x = from; x < to; ++x) {
        uint32_t dot = 0;
        if (FillDot(fillStyle, colour, x, y, dot)) Set(x, y, dot);
      }
    }
  };
  if (!hatched) {
    // The ring and the inside as rectangles: a box as large as the label is a few fills.
    const std::optional<uint32_t> ring = outline ? std::optional(edge) : solid ? std::optional(probe) : std::nullopt;
    if (!hasInner) {
      if (ring) Fill(r, *ring);
      return;
    }
    if (inner.left >= r.left && inner.top >= r.top && inner.right <= r.right && inner.bottom <= r.bottom) {
      if (ring) {
        Fill(RECT{r.left, r.top, r.right, inner.top}, *ring);
        Fill(RECT{r.left, inner.bottom, r.right, r.bottom}, *ring);
        FillSides(RECT{r.left, inner.top, inner.left, inner.bottom}, RECT{inner.right, inner.top, r.right, inner.bottom}, *ring);
      }
      if (solid) Fill(inner, probe);
      return;
    }
  }
  const int x0 = std::max(0, static_cast<int>(r.left)), x1 = std::min(width_, static_cast<int>(r.right));
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height_, static_cast<int>(r.bottom)); ++y) {
    if (!hasInner || y < inner.top || y >= inner.bottom) {
      run(y, x0, x1, true);
      continue;
    }
    const int in0 = std::clamp(static_cast<int>(inner.left), x0, x1), in1 = std::clamp(static_cast<int>(inner.right), in0, x1);
    run(y, x0, in0, true);
    run(y, in1, x1, true);
    run(y, in0, in1, false);
  }
}

void LabelPage::Ellipse(const RECT& r, int pen, uint32_t lineStyle, uint32_t fillStyle, uint32_t colour) {
  const RECT inner = Inset(r, pen, pen);
  const bool outline = lineStyle != 0;
  const uint32_t edge = lineStyle == 32 ? White : colour;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height_, static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(width_, static_cast<int>(r.right)); ++x) {
      if (!InEllipse(r, x, y)) continue;
      const bool in = InEllipse(inner, x, y);
      uint32_t dot = 0;
      if (!in && outline) Set(x, y, edge);
      else if (FillDot(fillStyle, colour, x, y, dot)) Set(x, y, dot);
    }
}

void LabelPage::Fill(const RECT& r, uint32_t dot) {
  const int x0 = std::max(0, static_cast<int>(r.left)), x1 = std::min(width_, static_cast<int>(r.right));
  const int y0 = std::max(0, static_cast<int>(r.top)), y1 = std::min(height_, static_cast<int>(r.bottom));
  if (x0 >= x1 || y0 >= y1) return;
  if (colour_) {
    for (int y = y0; y < y1; ++y) Run(y, x0, x1, dot);
    return;
  }
  // A monochrome rectangle is the same bytes and masks on every row: a bar of a barcode, a few
  // dots wide and many rows high, costs a masked byte or two a row.
  FillRows(bits_.data() + static_cast<size_t>(y0) * stride_, stride_, y1 - y0, {ByteSpan(x0, x1)}, MonoPixel(dot) == 0);
}

void LabelPage::FillSides(const RECT& left, const RECT& right, uint32_t dot) {
  const int y0 = std::max(0, static_cast<int>(left.top)), y1 = std::min(height_, static_cast<int>(left.bottom));
  const int l0 = std::max(0, static_cast<int>(left.left)), l1 = std::min(width_, static_cast<int>(left.right));
  const int r0 = std::max(0, static_cast<int>(right.left)), r1 = std::min(width_, static_cast<int>(right.right));
  if (colour_ || y0 >= y1 || l0 >= l1 || r0 >= r1 || left.top != right.top || left.bottom != right.bottom) {
    Fill(left, dot);
    Fill(right, dot);
    return;
  }
  // A box's sides cross the same rows: both go in on a row's one visit.
  FillRows(bits_.data() + static_cast<size_t>(y0) * stride_, stride_, y1 - y0, {ByteSpan(l0, l1), ByteSpan(r0, r1)},
           MonoPixel(dot) == 0);
}

void LabelPage::FillEach(std::span<const std::pair<RECT, uint32_t>> rects) {
  if (colour_ || rects.size() < 2) {
    for (const auto& [r, dot] : rects) Fill(r, dot);
    return;
  }
  // The rectangles' rows fall into bands where the same rectangles cross every row (a symbol's
  // bars: one band, or a few where guard bars reach lower). A band's first row is filled
  // rectangle by rectangle; its other rows take that row's dots wherever a rectangle lies and
  // keep their own elsewhere, which is what filling each of them would have given.
  thread_local std::vector<int> edges;
  thread_local std::vector<uint8_t> covered;
  edges.clear();
  // The rows where bands start and end, in order, each once. A symbol's bars share a few: each
  // goes in its place as it comes; past a few dozen (a two-dimensional symbol's rows of modules)
  // they are sorted once at the end.
  constexpr size_t kFew = 32;
  const auto edge = [](int y) {
    if (edges.size() > kFew) {
      edges.push_back(y);
      return;
    }
    auto at = edges.end();
    while (at != edges.begin() && *(at - 1) > y) --at;
    if (at == edges.begin() || *(at - 1) != y) edges.insert(at, y);
  };
  for (const auto& [r, dot] : rects) {
    const int top = std::max(0, static_cast<int>(r.top)), bottom = std::min(height_, static_cast<int>(r.bottom));
    if (top >= bottom || std::max(0, static_cast<int>(r.left)) >= std::min(width_, static_cast<int>(r.right))) continue;
    edge(top);
    edge(bottom);
  }
  if (edges.size() > kFew) {
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  }
  covered.resize(stride_);
  for (size_t b = 0; b + 1 < edges.size(); ++b) {
    const int top = edges[b], bottom = edges[b + 1];
    uint8_t* first = bits_.data() + static_cast<size_t>(top) * stride_;
    int from = width_, to = 0;
    for (const auto& [r, dot] : rects) {
      if (r.top > top || r.bottom <= top) continue;
      const int x0 = std::max(0, static_cast<int>(r.left)), x1 = std::min(width_, static_cast<int>(r.right));
      if (x0 >= x1) continue;
      if (from >= to) std::fill(covered.begin(), covered.end(), uint8_t{0});
      FillBits(first, x0, x1, MonoPixel(dot) == 0);
      FillBits(covered.data(), x0, x1, false);
      from = std::min(from, x0), to = std::max(to, x1);
    }
    if (from >= to) continue;
    const size_t a = static_cast<size_t>(from >> 3), z = static_cast<size_t>((to - 1) >> 3) + 1;
    // Mostly one rectangle (a symbol's white area) covers the band from end to end: its rows
    // are the first row's bytes, with only the bytes at the ends masked.
    if (z - a > 2 && std::all_of(covered.begin() + static_cast<std::ptrdiff_t>(a + 1),
                                 covered.begin() + static_cast<std::ptrdiff_t>(z - 1), [](uint8_t c) { return c == 0xFF; })) {
      for (int y = top + 1; y < bottom; ++y) {
        uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
        row[a] = static_cast<uint8_t>((row[a] & ~covered[a]) | (first[a] & covered[a]));
        CopyBytes(row + a + 1, first + a + 1, z - a - 2);
        row[z - 1] = static_cast<uint8_t>((row[z - 1] & ~covered[z - 1]) | (first[z - 1] & covered[z - 1]));
      }
      continue;
    }
    for (int y = top + 1; y < bottom; ++y) {
      uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
      size_t i = a;
      for (; i + 8 <= z; i += 8) {  // eight bytes at a time
        uint64_t r, f, c;
        std::memcpy(&r, row + i, 8);
        std::memcpy(&f, first + i, 8);
        std::memcpy(&c, covered.data() + i, 8);
        r = (r & ~c) | (f & c);
        std::memcpy(row + i, &r, 8);
      }
      for (; i < z; ++i) row[i] = static_cast<uint8_t>((row[i] & ~covered[i]) | (first[i] & covered[i]));
    }
  }
}

void LabelPage::Line(const RECT& r, uint32_t lineStyle, uint32_t colour) { Fill(r, lineStyle == 32 ? White : colour); }

void LabelPage::Inverse(const RECT& r, bool clear) {
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height_, static_cast<int>(r.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(width_, static_cast<int>(r.right)); ++x)
      Set(x, y, clear ? White : (At(x, y) ^ White));
}

}  // namespace kadro::platform
