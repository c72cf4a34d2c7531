// A device-dependent bitmap: the pixels a memory device context draws into. Colour bitmaps keep
// 0x00RRGGBB words; monochrome bitmaps keep the same words but only ever black or white, so that
// every drawing path works on one layout and the 1-bit form is made when the bits are read.
#pragma once

#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <vector>

class TDC;

class TBitmap {
 public:
  // A bitmap of the given format; planes x bitsPerPixel of 1 makes a monochrome bitmap. When bits
  // are given they are rows as GetBitmapBits returns them (top row first, padded to 16 bits).
  TBitmap(int width, int height, int planes = 1, int bitsPerPixel = 32, const void* bits = nullptr);
  // A bitmap compatible with a device context: monochrome when the device is.
  TBitmap(const TDC& dc, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsMonochrome() const { return mono_; }
  int BitsPerPixel() const { return mono_ ? 1 : 32; }

  // Raw rows top first, each padded to a 16-bit boundary: 1 bit per pixel (1 = white) for a
  // monochrome bitmap, else 4 bytes per pixel (blue, green, red, 0).
  int WidthBytes() const;
  std::vector<uint8_t> GetBitmapBits() const;
  long GetBitmapBits(long count, void* bits) const;
  long SetBitmapBits(long count, const void* bits);

  COLORREF GetPixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF color);
  void Fill(COLORREF color);

  // The pixel words, row by row without padding (0x00RRGGBB).
  uint32_t* Pixels() { return pixels_.data(); }
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint64_t Generation() const { return generation_; }
  void Touch() { ++generation_; }
  HBITMAP Handle() const { return reinterpret_cast<HBITMAP>(this); }

 private:
  int width_ = 0;
  int height_ = 0;
  bool mono_ = false;
  std::vector<uint32_t> pixels_;
  uint64_t generation_ = 0;
};

// Colour helpers shared by the drawing code: COLORREF <-> pixel word, and the mapping of a colour
// onto a monochrome device (white when its brightness is at least half, else black).
constexpr uint32_t ColorToPixel(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF PixelToColor(uint32_t p) {
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}
constexpr bool IsLightPixel(uint32_t p) {
  return ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) >= 128 * 100;
}
constexpr uint32_t MonoPixel(uint32_t p) { return IsLightPixel(p) ? 0xFFFFFFu & 0xFFFFFF : 0; }
