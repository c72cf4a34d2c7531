// A device-independent bitmap kept in its packed Windows form: the 40-byte BITMAPINFOHEADER, the
// colour table, then the pixel rows bottom-up, each padded to 4 bytes. Label files and driver
// records carry exactly these bytes, so a TDib read from them writes back the same bytes.
#pragma once

#include "platform/gdi/TBitmap.h"
#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TDib {
 public:
  // A blank DIB (all index 0, or black) with a grey-scale or black-and-white colour table for the
  // palette depths unless one is given.
  TDib(int width, int height, int bitsPerPixel, const std::vector<RGBQUAD>& colors = {});
  // The pixels of a bitmap: 1 bit per pixel (black, white) for a monochrome one, else the depth asked.
  explicit TDib(const TBitmap& bitmap, int bitsPerPixel = 0);

  // A packed DIB from bytes (header, colour table, bits). Header forms other than the plain one
  // (top-down rows, 16 bits per pixel, bit fields, the 12-byte core header) are turned into the
  // plain form. Answers nothing, with a reason, when the bytes are not a DIB or are too short.
  static std::optional<TDib> FromPacked(const uint8_t* data, size_t size, std::string* error = nullptr);
  static std::optional<TDib> FromPacked(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    return FromPacked(bytes.data(), bytes.size(), error);
  }

  const std::vector<uint8_t>& Packed() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  BITMAPINFOHEADER Header() const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bpp_; }
  int NumColors() const { return numColors_; }
  static int RowBytes(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }
  int RowBytes() const { return RowBytes(width_, bpp_); }
  // Offset of the pixel bits from the start of the header.
  size_t BitsOffset() const { return 40 + size_t(numColors_) * 4; }
  const uint8_t* Bits() const { return bytes_.data() + BitsOffset(); }
  uint8_t* Bits() { return bytes_.data() + BitsOffset(); }
  RGBQUAD GetColor(int index) const;
  void SetColor(int index, RGBQUAD color);
  std::vector<RGBQUAD> Colors() const;
  void SetResolution(LONG xPelsPerMeter, LONG yPelsPerMeter);

  // Pixel access with y counted from the top.
  COLORREF GetPixel(int x, int y) const;
  int GetIndex(int x, int y) const;
  void SetIndex(int x, int y, int index);
  void SetPixel(int x, int y, COLORREF color);  // nearest colour-table entry at palette depths

  // A device-dependent bitmap with these pixels (monochrome when asked, colours mapped to black
  // or white by brightness).
  TBitmap ToBitmap(bool monochrome = false) const;
  // Nearest entry of the colour table for a colour.
  int NearestIndex(COLORREF color) const;

 private:
  TDib() = default;
  void Init(int width, int height, int bpp, int numColors);
  std::vector<uint8_t> bytes_;
  int width_ = 0;
  int height_ = 0;
  int bpp_ = 0;
  int numColors_ = 0;
};

// Little-endian field access used by every reader and writer of Windows records.
inline uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteLE16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
inline void WriteLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}
