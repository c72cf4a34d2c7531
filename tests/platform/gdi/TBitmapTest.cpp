// The 1-bit rows of a monochrome bitmap: each pixel word is white when its brightness
// (red 30 %, green 59 %, blue 11 %) is at least half, eight pixels to a byte with the first in the
// high bit, rows padded to 16 bits. Checked against hand-written bytes and against the rule
// applied to every word, at every width around the eight-pixel groups.
#include "platform/gdi/TBitmap.h"


#include <gtest/gtest.h>

namespace {

TEST(TBitmapTest, MonochromeRowsAreHandWrittenBytes) {
  TBitmap bmp(19, 2, 1, 1);
  ASSERT_TRUE(bmp.IsMonochrome());
  ASSERT_EQ(bmp.WidthBytes(), 4);
  uint32_t* p = bmp.Pixels();
  // Row 0: brightness exactly at the threshold (12800) is white, one below (12799) is black; the
  // unused high byte of a word never counts.
  const uint32_t row0[19] = {0xFFFFFF, 0x000000, 0x808080, 0x7F7F7F, 0xFF000000, 0xFFFFFFFF, 0x00FF00, 0xFF0000,
                             0x0000FF, 0x00D4FF, 0xFF7F00, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF,
                             0xFFFFFF, 0x000000, 0xFFFFFF};
  // 0x00D4FF: green 212 * 59 + blue 255 * 11 = 15313 -> white; 0xFF7F00: 255 * 30 + 127 * 59 = 15143 -> white.
  for (int x = 0; x < 19; ++x) p[x] = row0[x];
  // Row 1: red 0x80 with green 0x4B and blue 0x1B gives 3840 + 4425 + 297 = 8562 (black).
  for (int x = 0; x < 19; ++x) p[19 + x] = x % 3 == 0 ? 0x804B1Bu : 0xFFFFFFu;
  const std::vector<uint8_t> expected = {
      0xA6, 0x6D, 0xA0, 0x00,  // 1010 0110 | 0110 1101 | 101 + padding (pure red is dark: 7650)
      0x6D, 0xB6, 0xC0, 0x00,  // 0110 1101 | 1011 0110 | 110 + padding
  };
  EXPECT_EQ(bmp.GetBitmapBits(), expected);
}

TEST(TBitmapTest, MonochromeRowsFollowTheBrightnessRuleAtEveryWidth) {
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (int width : {1, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100}) {
    TBitmap bmp(width, 3, 1, 1);
    uint32_t* p = bmp.Pixels();
    for (int i = 0; i < width * 3; ++i) {
      const uint32_t r = next();
      // Plain black and white, random colours, and greys next to the threshold.
      p[i] = r % 4 == 0 ? 0xFFFFFF : r % 4 == 1 ? 0 : r % 4 == 2 ? next() : 0x7F7F7F + (next() & 0x010101);
    }
    const auto bits = bmp.GetBitmapBits();
    ASSERT_EQ(bits.size(), size_t(bmp.WidthBytes()) * 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < bmp.WidthBytes() * 8; ++x) {
        const bool bit = bits[size_t(y * bmp.WidthBytes() + x / 8)] & (0x80 >> (x % 8));
        const bool light = x < width && IsLightPixel(p[y * width + x]);
        ASSERT_EQ(bit, light) << "width " << width << " x " << x << " y " << y;
      }
    // The 1-bit rows read back into the bitmap give the same rows.
    TBitmap copy(width, 3, 1, 1, bits.data());
    EXPECT_EQ(copy.GetBitmapBits(), bits) << width;
  }
}

}  // namespace

namespace {

// Colour rows: blue, green, red and a zero byte per pixel, whatever the pixel word's top byte
// holds; the rows read back give the same pixels.
TEST(TBitmapTest, ColourRowsAreBlueGreenRedAndZero) {
  TBitmap bmp(3, 2, 1, 32);
  ASSERT_FALSE(bmp.IsMonochrome());
  ASSERT_EQ(bmp.WidthBytes(), 12);
  const uint32_t words[6] = {0x00112233, 0xFF445566, 0x12FFFFFF, 0x00000000, 0xAB010203, 0x00808080};
  for (int i = 0; i < 6; ++i) bmp.Pixels()[i] = words[i];
  const std::vector<uint8_t> expected = {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0, 0xFF, 0xFF, 0xFF, 0,
                                         0x00, 0x00, 0x00, 0, 0x03, 0x02, 0x01, 0, 0x80, 0x80, 0x80, 0};
  const std::vector<uint8_t> bits = bmp.GetBitmapBits();
  EXPECT_EQ(bits, expected);
  TBitmap copy(3, 2, 1, 32, bits.data());
  EXPECT_EQ(copy.GetBitmapBits(), bits);
}

}  // namespace
