/*
 * Builds, reads and edits a packed DIB held in one byte buffer, and converts it from and to a
 * TBitmap. Init lays out the header and sizes the buffer, and the width, height, depth and colour
 * count kept beside it are what every offset is worked out from. Colour access at palette depths
 * goes through the table: SetPixel takes NearestIndex and then SetIndex, GetPixel takes GetIndex
 * and then GetColor. FromPacked either copies its input unchanged or rebuilds it through Init in
 * the plain form.
 */
#include "platform/gdi/TDib.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// 2^28 pixels come to 1 GiB of bits at 32 bits per pixel.
constexpr int64_t kMaxDibPixels = int64_t(1) << 28;

// 16 is absent because it is never a stored depth: FromPacked widens such pixels to 24 bits.
bool ValidDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

// An even grey ramp from black to white: 4 bits per pixel gives steps of 17 (255 / 15), 1 bit
// gives just 0 and 255. Depths above 8 get an empty table.
std::vector<RGBQUAD> DefaultColors(int bpp) {
  std::vector<RGBQUAD> colors;
  if (bpp > 8) return colors;
  const int n = 1 << bpp;
  for (int i = 0; i < n; ++i) {
    const BYTE v = BYTE(i * 255 / (n - 1));
    colors.push_back(RGBQUAD{v, v, v, 0});
  }
  return colors;
}

// The leftmost pixel sits in the highest bits of its byte. At 1 bit per pixel x = 10 is byte 1
// shifted right by 5; at 4 bits x = 3 is the low half of byte 1. The caller checks x.
int BitsAt(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default: return row[x];
  }
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Lowest set bit and width of a bit-field mask, to scale a field to 8 bits.
void MaskShape(uint32_t mask, int& shift, int& bits) {
  shift = 0, bits = 0;
  if (!mask) return;
  while (!(mask & 1)) mask >>= 1, ++shift;
  while (mask & 1) mask >>= 1, ++bits;
}

// Scales a field to 0..255, rounding to nearest: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132, and
// 31 gives 255. A mask of zero has no bits and yields 0.
BYTE Field(uint32_t v, uint32_t mask, int shift, int bits) {
  if (!bits) return 0;
  const uint32_t f = (v & mask) >> shift;
  // Shifting a 32-bit value by 32 is undefined, so a full-width mask takes the constant.
  const uint32_t max = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
  return BYTE(max ? (f * 255 + max / 2) / max : 0);
}

}  // namespace

void TDib::Init(int width, int height, int bpp, int numColors) {
  // Set before anything else, since BitsOffset() and RowBytes() read these members.
  width_ = width, height_ = height, bpp_ = bpp, numColors_ = numColors;
  const size_t size = BitsOffset() + size_t(RowBytes()) * height;
  bytes_.assign(size, 0);
  uint8_t* h = bytes_.data();
  WriteLE32(h, 40);
  WriteLE32(h + 4, uint32_t(width));
  // A positive height marks the rows as bottom-up.
  WriteLE32(h + 8, uint32_t(height));
  WriteLE16(h + 12, 1);
  WriteLE16(h + 14, uint16_t(bpp));
  WriteLE32(h + 16, BI_RGB);
  WriteLE32(h + 20, uint32_t(size_t(RowBytes()) * height));
  WriteLE32(h + 32, uint32_t(numColors));
}

TDib::TDib(int width, int height, int bitsPerPixel, const std::vector<RGBQUAD>& colors) {
  if (!ValidDepth(bitsPerPixel)) bitsPerPixel = 24;
  width = std::max(width, 0), height = std::max(height, 0);
  // Multiplied in 64 bits so the product cannot wrap. Too large a size leaves an empty 0 x 0 DIB,
  // with no error reported.
  if (int64_t(width) * height > kMaxDibPixels) width = height = 0;
  std::vector<RGBQUAD> table = colors.empty() ? DefaultColors(bitsPerPixel) : colors;
  // A longer table is cut to what the depth can index; a shorter one stays short, so numColors_
  // may be below 1 << bpp.
  if (bitsPerPixel <= 8 && table.size() > size_t(1) << bitsPerPixel) table.resize(size_t(1) << bitsPerPixel);
  if (bitsPerPixel > 8) table.clear();
  Init(width, height, bitsPerPixel, int(table.size()));
  for (size_t i = 0; i < table.size(); ++i) SetColor(int(i), table[i]);
}

TDib::TDib(const TBitmap& bitmap, int bitsPerPixel) {
  // A depth of 0 lets the bitmap decide: 1 for monochrome, otherwise 24.
  int bpp = bitsPerPixel ? bitsPerPixel : (bitmap.IsMonochrome() ? 1 : 24);
  if (!ValidDepth(bpp)) bpp = 24;
  std::vector<RGBQUAD> table;
  if (bpp == 1) table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  else table = DefaultColors(bpp);
  Init(bitmap.Width(), bitmap.Height(), bpp, int(table.size()));
  for (size_t i = 0; i < table.size(); ++i) SetColor(int(i), table[i]);
  const uint32_t* px = bitmap.Pixels();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, PixelToColor(px[size_t(y) * width_ + x]));
}

std::optional<TDib> TDib::FromPacked(const uint8_t* data, size_t size, std::string* error) {
  if (!data || size < 12) return Fail(error, "too short for a bitmap header"), std::nullopt;
  const uint32_t headerSize = ReadLE32(data);
  int64_t width, height;
  int bpp;
  uint32_t compression = BI_RGB, clrUsed = 0;
  size_t tableEntry = 4;
  if (headerSize == 12) {  // the old core header: 16-bit sizes, 3-byte colour entries
    width = ReadLE16(data + 4);
    height = int16_t(ReadLE16(data + 6));
    bpp = ReadLE16(data + 10);
    tableEntry = 3;
  } else if (headerSize >= 40 && headerSize <= 124) {
    if (size < headerSize) return Fail(error, "bitmap header cut short"), std::nullopt;
    width = int32_t(ReadLE32(data + 4));
    height = int32_t(ReadLE32(data + 8));
    bpp = ReadLE16(data + 14);
    compression = ReadLE32(data + 16);
    clrUsed = ReadLE32(data + 32);
  } else {
    return Fail(error, "unknown bitmap header size"), std::nullopt;
  }
  const bool topDown = height < 0;
  // Held in 64 bits, so even the lowest 32-bit height can be negated.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width * height > kMaxDibPixels)
    return Fail(error, "bitmap size out of range"), std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return Fail(error, "unsupported bits per pixel"), std::nullopt;
  if (!(compression == BI_RGB || (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32))))
    return Fail(error, "compressed bitmaps are not supported"), std::nullopt;
  uint64_t numColors = 0;
  if (bpp <= 8) {
    // A count of 0 means the full table, such as 256 entries at 8 bits per pixel.
    numColors = clrUsed ? clrUsed : (1u << bpp);
    if (numColors > (1u << bpp)) return Fail(error, "colour table larger than the depth allows"), std::nullopt;
  }
  size_t tableOffset = headerSize;
  // The default masks, in red, green, blue order: 5 bits each at depth 16, 8 bits each at depth
  // 32.
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression == BI_BITFIELDS) {
    // The masks follow a 40-byte header; the larger headers hold them inside.
    if (headerSize == 40) {
      if (size < 52) return Fail(error, "bit-field masks cut short"), std::nullopt;
      tableOffset = 52;
    }
    for (int i = 0; i < 3; ++i) masks[i] = ReadLE32(data + 40 + 4 * i);
  }
  // Rows round up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, so 8 words or 32
  // bytes.
  const uint64_t srcRow = ((uint64_t(width) * bpp + 31) / 32) * 4;
  const uint64_t bitsOffset = tableOffset + numColors * tableEntry;
  // The offset is tested first, otherwise size - bitsOffset could wrap around. Extra bytes after
  // the last row are accepted.
  if (bitsOffset > size || srcRow * uint64_t(height) > size - bitsOffset)
    return Fail(error, "bitmap bits cut short"), std::nullopt;

  const bool plain = headerSize == 40 && compression == BI_RGB && !topDown && bpp != 16;
  TDib dib;
  if (plain) {
    dib.width_ = int(width), dib.height_ = int(height), dib.bpp_ = bpp, dib.numColors_ = int(numColors);
    // The header is copied as it stands, so its colour count may read 0 while numColors_ holds the
    // full table size.
    dib.bytes_.assign(data, data + bitsOffset + srcRow * uint64_t(height));
    return dib;
  }
  const int outBpp = bpp <= 8 ? bpp : (bpp == 16 ? 24 : bpp);
  dib.Init(int(width), int(height), outBpp, int(numColors));
  for (uint64_t i = 0; i < numColors; ++i) {
    const uint8_t* e = data + tableOffset + i * tableEntry;
    // Both entry sizes begin blue, green, red; the fourth byte is written as 0.
    dib.SetColor(int(i), RGBQUAD{e[0], e[1], e[2], 0});
  }
  int shift[3], bits[3];
  for (int i = 0; i < 3; ++i) MaskShape(masks[i], shift[i], bits[i]);
  for (int64_t y = 0; y < height; ++y) {
    // Output rows run bottom-up, so a top-down source is read from its end: with height 3, output
    // row 0 takes source row 2.
    const uint8_t* src = data + bitsOffset + srcRow * uint64_t(topDown ? height - 1 - y : y);
    uint8_t* dst = dib.Bits() + size_t(dib.RowBytes()) * size_t(y);
    // These depths are kept unchanged, so source and output rows have the same length and layout.
    if (bpp <= 8 || (bpp == 24)) {
      std::memcpy(dst, src, size_t(srcRow));
      continue;
    }
    for (int64_t x = 0; x < width; ++x) {
      const uint32_t v = bpp == 16 ? ReadLE16(src + 2 * x) : ReadLE32(src + 4 * x);
      uint8_t* o = dst + x * (outBpp / 8);
      // Bytes are stored blue first while the masks start with red, hence the reversed indices. At
      // 32 bits the fourth byte stays 0 from Init.
      o[0] = Field(v, masks[2], shift[2], bits[2]);
      o[1] = Field(v, masks[1], shift[1], bits[1]);
      o[2] = Field(v, masks[0], shift[0], bits[0]);
    }
  }
  return dib;
}

BITMAPINFOHEADER TDib::Header() const {
  BITMAPINFOHEADER h;
  const uint8_t* p = bytes_.data();
  h.biSize = ReadLE32(p);
  h.biWidth = LONG(ReadLE32(p + 4));
  h.biHeight = LONG(ReadLE32(p + 8));
  h.biPlanes = ReadLE16(p + 12);
  h.biBitCount = ReadLE16(p + 14);
  h.biCompression = ReadLE32(p + 16);
  h.biSizeImage = ReadLE32(p + 20);
  h.biXPelsPerMeter = LONG(ReadLE32(p + 24));
  h.biYPelsPerMeter = LONG(ReadLE32(p + 28));
  h.biClrUsed = ReadLE32(p + 32);
  h.biClrImportant = ReadLE32(p + 36);
  return h;
}

RGBQUAD TDib::GetColor(int index) const {
  if (index < 0 || index >= numColors_) return RGBQUAD{};
  const uint8_t* e = bytes_.data() + 40 + size_t(index) * 4;
  return RGBQUAD{e[0], e[1], e[2], e[3]};
}

void TDib::SetColor(int index, RGBQUAD c) {
  if (index < 0 || index >= numColors_) return;
  uint8_t* e = bytes_.data() + 40 + size_t(index) * 4;
  e[0] = c.rgbBlue, e[1] = c.rgbGreen, e[2] = c.rgbRed, e[3] = c.rgbReserved;
}

std::vector<RGBQUAD> TDib::Colors() const {
  std::vector<RGBQUAD> out;
  for (int i = 0; i < numColors_; ++i) out.push_back(GetColor(i));
  return out;
}

// The resolution lives only in the header bytes; no member mirrors it.
void TDib::SetResolution(LONG x, LONG y) {
  WriteLE32(bytes_.data() + 24, uint32_t(x));
  WriteLE32(bytes_.data() + 28, uint32_t(y));
}

// Also answers 0 outside the bitmap or above 8 bits per pixel, which looks the same as a real
// index 0. Row 0 from the top is the last stored row.
int TDib::GetIndex(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || bpp_ > 8) return 0;
  return BitsAt(Bits() + size_t(RowBytes()) * size_t(height_ - 1 - y), x, bpp_);
}

void TDib::SetIndex(int x, int y, int index) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || bpp_ > 8) return;
  uint8_t* row = Bits() + size_t(RowBytes()) * size_t(height_ - 1 - y);
  switch (bpp_) {
    case 1: {
      // For x = 10 this is 0x20 in byte 1; the other seven pixels of the byte are kept.
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = (index & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (index & 0xF)) : uint8_t((b & 0x0F) | (index & 0xF) << 4);
      break;
    }
    default: row[x] = uint8_t(index);
  }
}

COLORREF TDib::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  if (bpp_ <= 8) {
    // An index beyond a short table comes back from GetColor as black.
    const RGBQUAD c = GetColor(GetIndex(x, y));
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
  const uint8_t* p = Bits() + size_t(RowBytes()) * size_t(height_ - 1 - y) + size_t(x) * (bpp_ / 8);
  return RGB(p[2], p[1], p[0]);
}

// Compares squared RGB distance. On a tie the lower index wins, and an empty table answers 0. With
// black and white entries, grey 128 is 49152 from black and 48387 from white, so it takes white.
int TDib::NearestIndex(COLORREF color) const {
  int best = 0;
  long bestDist = std::numeric_limits<long>::max();
  for (int i = 0; i < numColors_; ++i) {
    const RGBQUAD c = GetColor(i);
    const long dr = long(c.rgbRed) - GetRValue(color), dg = long(c.rgbGreen) - GetGValue(color),
               db = long(c.rgbBlue) - GetBValue(color);
    const long d = dr * dr + dg * dg + db * db;
    if (d < bestDist) bestDist = d, best = i;
    if (d == 0) break;
  }
  return best;
}

void TDib::SetPixel(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (bpp_ <= 8) return SetIndex(x, y, NearestIndex(color));
  uint8_t* p = Bits() + size_t(RowBytes()) * size_t(height_ - 1 - y) + size_t(x) * (bpp_ / 8);
  p[0] = GetBValue(color), p[1] = GetGValue(color), p[2] = GetRValue(color);
  if (bpp_ == 32) p[3] = 0;
}

// GetPixel already turns the rows over, so the bitmap is filled from the top down.
TBitmap TDib::ToBitmap(bool monochrome) const {
  TBitmap bmp(width_, height_, 1, monochrome ? 1 : 32);
  uint32_t* px = bmp.Pixels();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = ColorToPixel(GetPixel(x, y));
      px[size_t(y) * width_ + x] = monochrome ? MonoPixel(p) : p;
    }
  bmp.Touch();
  return bmp;
}
