#include "platform/gdi/TBitmap.h"

#include "platform/gdi/TDC.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

long TBitmap::GetBitmapBits(long count, void* bits) const {
  const int wb = WidthBytes();
  auto* out = static_cast<uint8_t*>(bits);
  long written = 0;
  for (int y = 0; y < height_ && written + wb <= count; ++y, written += wb) {
    uint8_t* row = out + written;
    std::memset(row, 0, size_t(wb));
    const uint32_t* src = pixels_.data() + size_t(y) * width_;
    if (mono_) {
      for (int x = 0; x < width_; ++x)
        if (IsLightPixel(src[x])) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    } else {
      for (int x = 0; x < width_; ++x) {
        row[x * 4] = uint8_t(src[x]);
        row[x * 4 + 1] = uint8_t(src[x] >> 8);
        row[x * 4 + 2] = uint8_t(src[x] >> 16);
      }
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
