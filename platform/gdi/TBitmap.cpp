#include "platform/gdi/TBitmap.h"

#include "platform/gdi/TDC.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bitmaps larger than this (about 1 GB of pixel words) are refused rather than half-made.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

}  // namespace

TBitmap::TBitmap(int width, int height, int planes, int bitsPerPixel, const void* bits)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), mono_(planes * bitsPerPixel == 1) {
  if (int64_t(width_) * height_ > kMaxPixels) throw std::length_error("bitmap too large");
  pixels_.assign(size_t(width_) * height_, mono_ ? 0u : 0u);
  if (bits) SetBitmapBits(long(WidthBytes()) * height_, bits);
}

TBitmap::TBitmap(const TDC& dc, int width, int height)
    : TBitmap(width, height, 1, dc.IsMonochrome() ? 1 : 32) {}

int TBitmap::WidthBytes() const {
  const int bits = width_ * BitsPerPixel();
  return ((bits + 15) / 16) * 2;
}

std::vector<uint8_t> TBitmap::GetBitmapBits() const {
  std::vector<uint8_t> out(size_t(WidthBytes()) * height_);
  GetBitmapBits(long(out.size()), out.data());
  return out;
}

namespace {

#if defined(__SSE2__)
// The brightness test of four pixel words at once: bit k of the answer is pixel k's. The words'
// bytes widen to 16-bit lanes (blue, green, red, unused), one multiply-add gives blue * 11 +
// green * 59 and red * 30 per pixel, and the two halves are added and compared with the threshold.
inline int LightMask4(__m128i pixels) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights = _mm_setr_epi16(11, 59, 30, 0, 11, 59, 30, 0);
  __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), weights);
  __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), weights);
  lo = _mm_add_epi32(lo, _mm_srli_epi64(lo, 32));
  hi = _mm_add_epi32(hi, _mm_srli_epi64(hi, 32));
  const __m128i sums = _mm_unpacklo_epi64(_mm_shuffle_epi32(lo, _MM_SHUFFLE(3, 1, 2, 0)),
                                          _mm_shuffle_epi32(hi, _MM_SHUFFLE(3, 1, 2, 0)));
  const __m128i light = _mm_cmpgt_epi32(sums, _mm_set1_epi32(128 * 100 - 1));
  return _mm_movemask_ps(_mm_castsi128_ps(light));
}
#endif

// One row of pixel words to 1 bit a pixel (1 = light), eight pixels a byte, the first pixel in the
// high bit. Setting one bit at a time made the conversion cost more than drawing the label.
void PackMonoRow(const uint32_t* __restrict src, int width, uint8_t* __restrict row) {
  const int whole = width / 8;
#if defined(__SSE2__)
  // Four bits of the mask in the order of the byte: pixel 0 goes to the highest.
  static constexpr uint8_t kReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (int xb = 0; xb < whole; ++xb, src += 8) {
    const int first = LightMask4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    const int second = LightMask4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4)));
    row[xb] = uint8_t(kReversed[first] << 4 | kReversed[second]);
  }
#else
  for (int xb = 0; xb < whole; ++xb, src += 8) {
    unsigned byte = 0;
    for (int k = 0; k < 8; ++k) byte = byte << 1 | unsigned(IsLightPixel(src[k]));
    row[xb] = uint8_t(byte);
  }
#endif
  const int rest = width - whole * 8;
  if (rest > 0) {
    unsigned byte = 0;
    for (int k = 0; k < rest; ++k) byte |= unsigned(IsLightPixel(src[k])) << (7 - k);
    row[whole] = uint8_t(byte);
  }
}

}  // namespace

long TBitmap::GetBitmapBits(long count, void* bits) const {
  const int wb = WidthBytes();
  auto* out = static_cast<uint8_t*>(bits);
  long written = 0;
  for (int y = 0; y < height_ && written + wb <= count; ++y, written += wb) {
    uint8_t* row = out + written;
    const uint32_t* src = pixels_.data() + size_t(y) * width_;
    if (mono_) {
      std::memset(row, 0, size_t(wb));
      PackMonoRow(src, width_, row);
    } else {
      // Blue, green, red and a zero byte per pixel: the pixel word with its top byte cleared,
      // written whole, four pixels at a time (byte by byte it cost more than drawing the text).
      int x = 0;
#if defined(__SSE2__)
      const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
      for (; x + 4 <= width_; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + size_t(x) * 4),
                         _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), mask));
#endif
      for (; x < width_; ++x) {
        const uint32_t v = src[x] & 0x00FFFFFFu;
        const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0};
        std::memcpy(row + size_t(x) * 4, bytes, 4);
      }
      if (wb > width_ * 4) std::memset(row + size_t(width_) * 4, 0, size_t(wb - width_ * 4));
    }
  }
  return written;
}

long TBitmap::SetBitmapBits(long count, const void* bits) {
  const int wb = WidthBytes();
  const auto* in = static_cast<const uint8_t*>(bits);
  long read = 0;
  for (int y = 0; y < height_ && read + wb <= count; ++y, read += wb) {
    const uint8_t* row = in + read;
    uint32_t* dst = pixels_.data() + size_t(y) * width_;
    for (int x = 0; x < width_; ++x) {
      if (mono_)
        dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
      else
        dst[x] = uint32_t(row[x * 4]) | uint32_t(row[x * 4 + 1]) << 8 | uint32_t(row[x * 4 + 2]) << 16;
    }
  }
  Touch();
  return read;
}

COLORREF TBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  return PixelToColor(pixels_[size_t(y) * width_ + x]);
}

void TBitmap::SetPixel(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const uint32_t p = ColorToPixel(color);
  pixels_[size_t(y) * width_ + x] = mono_ ? MonoPixel(p) : p;
  Touch();
}

void TBitmap::Fill(COLORREF color) {
  const uint32_t p = mono_ ? MonoPixel(ColorToPixel(color)) : ColorToPixel(color);
  std::fill(pixels_.begin(), pixels_.end(), p);
  Touch();
}
