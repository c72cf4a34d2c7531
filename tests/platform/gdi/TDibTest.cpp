// DIBs: the packed Windows layout byte by byte, conversions to bitmaps and cairo surfaces, and
// blits of DIB rows onto devices.
#include "platform/gdi/CairoDib.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/TDib.h"
#include "tests/support/KadroFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Turns a hex listing into bytes, two digits to a byte. Spaces are skipped wherever they stand, so
// the expected layouts can be grouped by header field: "28 00" and "2800" both give 0x28, 0x00.
// Only digits, letters a to f and spaces may appear, since other characters are not checked.
std::vector<uint8_t> Hex(const char* hex) {
  std::vector<uint8_t> out;
  unsigned v = 0;
  int n = 0;
  for (const char* p = hex; *p; ++p) {
    if (*p == ' ') continue;
    v = v * 16 + unsigned(isdigit(*p) ? *p - '0' : (tolower(*p) - 'a' + 10));
    // The commas keep the push and both resets under the one condition. Without the resets the
    // digits of one byte would run into the next. A single digit left at the end adds nothing.
    if (++n == 2) out.push_back(uint8_t(v)), v = 0, n = 0;
  }
  return out;
}

TEST(Dib, TwentyFourBitLayoutIsBottomUpWithRowsPaddedToFourBytes) {
  TDib dib(3, 2, 24);
  dib.SetPixel(0, 0, RGB(0x11, 0x22, 0x33));  // top left
  dib.SetPixel(2, 1, RGB(0xAA, 0xBB, 0xCC));  // bottom right
  // Header fields are little-endian: 28000000 is the header size 40, and 18000000 is the image
  // size 24, two rows of 12 bytes. Each pixel is stored blue, green, red, so RGB(0xAA, 0xBB, 0xCC)
  // appears as CCBBAA, at bytes 6 to 8 of its row.
  const auto expected = Hex(
      "28000000 03000000 02000000 0100 1800 00000000 18000000 00000000 00000000 00000000 00000000"
      "000000 000000 CCBBAA 000000"   // bottom row first, 9 bytes of pixels + 3 of padding
      "332211 000000 000000 000000");
  EXPECT_EQ(dib.Packed(), expected);
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(0x11, 0x22, 0x33));
}

TEST(Dib, MonochromeLayoutWithColourTable) {
  TDib dib(10, 1, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
  dib.SetPixel(0, 0, RGB(255, 255, 255));
  // This colour is not in the table, so the nearest entry, white at index 1, has to be chosen.
  dib.SetPixel(9, 0, RGB(250, 250, 250));
  // Ten one-bit pixels need two bytes and are padded to four. The leftmost pixel is the highest
  // bit, so pixel 0 gives 0x80 in the first byte and pixel 9 gives 0x40 in the second. The table
  // count 02000000 and its two four-byte entries stand before the bits.
  const auto expected = Hex(
      "28000000 0A000000 01000000 0100 0100 00000000 04000000 00000000 00000000 02000000 00000000"
      "00000000 FFFFFF00"
      "80400000");
  EXPECT_EQ(dib.Packed(), expected);
}

TEST(Dib, PackedBytesReadBackUnchangedAtEveryDepth) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    TDib dib(13, 5, bpp);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) dib.SetPixel(x, y, RGB(x * 19, y * 50, (x * y * 7) & 0xFF));
    // Compared with what the DIB itself holds, not with the colours passed in, because depths with
    // a colour table cannot keep each of those colours.
    auto back = TDib::FromPacked(dib.Packed());
    ASSERT_TRUE(back) << bpp;
    EXPECT_EQ(back->Packed(), dib.Packed()) << bpp;
    EXPECT_EQ(back->BitsPerPixel(), bpp);
    // A row is rounded up to whole 32-bit words. At 24 bits, 13 pixels are 312 bits, (312 + 31) /
    // 32 is 10 words, so 40 bytes; at 1 bit it is one word, 4 bytes.
    EXPECT_EQ(back->RowBytes(), ((13 * bpp + 31) / 32) * 4);
  }
}

TEST(Dib, SurfaceRoundTripKeepsEveryPixelAtEveryDepth) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    // Colours that the depth can hold: its own table, or any colour for 24 and 32 bits.
    TDib dib(17, 9, bpp);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 17; ++x) {
        // Indexes are written directly, so no colour matching takes part in the setup. The
        // remainder keeps them inside the table: at 4 bits, x = 16 and y = 8 give 40 % 16 = 8.
        if (bpp <= 8) dib.SetIndex(x, y, (x + 3 * y) % (1 << bpp));
        else dib.SetPixel(x, y, RGB(x * 15, y * 28, 255 - x * 7));
      }
    cairo_surface_t* s = kadro::platform::gdi::DibToSurface(dib);
    ASSERT_EQ(kadro::platform::gdi::SurfaceSize(s), (SIZE{17, 9}));
    // The original table goes along so that each colour can find its old index again; with another
    // table the packed bytes would differ even where the picture looks the same.
    const TDib back = kadro::platform::gdi::SurfaceToDib(s, bpp, dib.Colors());
    kadro::platform::gdi::ReleaseSurface(s);
    EXPECT_EQ(back.Packed(), dib.Packed()) << bpp;
    // And through a device bitmap.
    const TBitmap bmp = dib.ToBitmap();
    // Only the size is compared, because no colour table is handed over here and the indexes may
    // therefore differ.
    EXPECT_EQ(TDib(bmp, bpp).Packed().size(), dib.Packed().size());
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 17; ++x) ASSERT_EQ(bmp.GetPixel(x, y), dib.GetPixel(x, y)) << bpp;
  }
}

TEST(Dib, OtherHeaderFormsBecomeThePlainOne) {
  // 2 x 2 top-down, 16 bits 5-5-5: red, green / blue, white.
  const auto topDown16 = Hex(
      "28000000 02000000 FEFFFFFF 0100 1000 00000000 00000000 00000000 00000000 00000000 00000000"
      "007C E003 1F00 FF7F");
  auto dib = TDib::FromPacked(topDown16);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->BitsPerPixel(), 24);
  EXPECT_EQ(dib->Height(), 2);
  EXPECT_EQ(dib->GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dib->GetPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(dib->GetPixel(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(dib->GetPixel(1, 1), RGB(255, 255, 255));
  // The sign is gone: the rows are now kept bottom-up, while the picture itself stays the same way
  // up.
  EXPECT_EQ(dib->Header().biHeight, 2);
}

TEST(Dib, DamagedHeadersAreRefusedWithAReason) {
  const auto good = TDib(4, 4, 8).Packed();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Works on a copy of the good bytes, so each case carries exactly one kind of damage. The
  // offsets are those of the header fields: 0 size, 4 width, 14 bits per pixel, 16 compression, 32
  // colours used. The patch must fit inside the buffer.
  auto patched = [&](size_t at, std::vector<uint8_t> v) {
    auto b = good;
    std::copy(v.begin(), v.end(), b.begin() + long(at));
    return b;
  };
  // The colour count bytes 0, 1, 1, 0 read as 0x00010100, or 65792, far above the 256 entries that
  // 8 bits can address.
  std::vector<Case> cases = {
      {"empty", {}},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"cut in the bits", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header size", patched(0, {7, 0, 0, 0})},
      {"width zero", patched(4, {0, 0, 0, 0})},
      {"huge width", patched(4, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"depth", patched(14, {3, 0})},
      {"colour table larger than the depth", patched(32, {0, 1, 1, 0})},
      {"compression", patched(16, {1, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(TDib::FromPacked(c.bytes, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(Dib, StretchDIBitsCountsTheSourceFromTheBottomAndAppliesTheRasterOperation) {
  TDib dib(4, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) dib.SetPixel(x, y, y < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  TMemoryDC dc;
  TBitmap bmp(8, 8);
  bmp.Fill(RGB(255, 255, 255));
  dc.SelectObject(bmp);
  // Source rows 0..1 from the bottom are the blue lower half.
  EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 4, 0, 0, 4, 2, dib, SRCCOPY), 2);
  // The 4 x 2 source area is doubled to 8 x 4, so (7, 3) is its last pixel and row 4 is the first
  // one left alone.
  EXPECT_EQ(bmp.GetPixel(7, 3), RGB(0, 0, 255));
  EXPECT_EQ(bmp.GetPixel(0, 4), RGB(255, 255, 255));
  // SRCINVERT combines by exclusive or. The upper half is red over the blue just drawn, the lower
  // half is blue over untouched white, and a second identical call cancels the first.
  dc.StretchDIBits(0, 0, 8, 8, 0, 0, 4, 4, dib, SRCINVERT);
  EXPECT_EQ(bmp.GetPixel(1, 1), RGB(255, 0, 255));  // red over blue
  EXPECT_EQ(bmp.GetPixel(1, 6), RGB(255, 255, 0));   // blue over white
  dc.StretchDIBits(0, 0, 8, 8, 0, 0, 4, 4, dib, SRCINVERT);
  EXPECT_EQ(bmp.GetPixel(1, 6), RGB(255, 255, 255));
  // The raw form with a separate header and bits.
  bmp.Fill(RGB(0, 0, 0));
  const auto& packed = dib.Packed();
  // The packed block starts with the header, so its start serves as the header argument and the
  // bits begin BitsOffset() further on. The result is the number of source rows, 4.
  EXPECT_EQ(dc.StretchDIBits(0, 0, 4, 4, 0, 0, 4, 4, packed.data() + dib.BitsOffset(), packed.data(), DIB_RGB_COLORS, SRCCOPY), 4);
  EXPECT_EQ(bmp.GetPixel(0, 0), RGB(255, 0, 0));
}

TEST(Blits, BitBltAndStretchBltRasterOperations) {
  TMemoryDC src;
  TBitmap sb(4, 4);
  sb.Fill(RGB(0, 0, 0));
  sb.SetPixel(1, 1, RGB(255, 255, 255));
  src.SelectObject(sb);
  TMemoryDC dst;
  TBitmap db(8, 8);
  db.Fill(RGB(0x40, 0x80, 0xC0));
  dst.SelectObject(db);
  // The source lands at (2, 2), so its one white pixel at (1, 1) meets destination (3, 3), while
  // black clears the rest of the 4 x 4 area.
  dst.BitBlt(2, 2, 4, 4, src, 0, 0, SRCAND);
  EXPECT_EQ(db.GetPixel(3, 3), RGB(0x40, 0x80, 0xC0));  // white keeps the destination
  EXPECT_EQ(db.GetPixel(2, 2), RGB(0, 0, 0));
  dst.PatBlt(0, 0, 8, 8, DSTINVERT);
  EXPECT_EQ(db.GetPixel(0, 0), RGB(0xBF, 0x7F, 0x3F));
  // Inverting twice brings the colours back: 0x40 becomes 0xBF, then 0x40 again.
  dst.PatBlt(0, 0, 8, 8, DSTINVERT);
  dst.SelectObject(TBrush(RGB(1, 2, 3)));
  dst.PatBlt(0, 0, 2, 2, PATCOPY);
  EXPECT_EQ(db.GetPixel(1, 1), RGB(1, 2, 3));
  EXPECT_FALSE(dst.PatBlt(0, 0, 2, 2, SRCCOPY));  // needs a source

  // Shrinking 4:1: black-on-white keeps a black pixel, colour-on-colour samples.
  TBitmap big(8, 8);
  big.Fill(RGB(255, 255, 255));
  big.SetPixel(0, 0, RGB(0, 0, 0));
  TMemoryDC bigDc;
  bigDc.SelectObject(big);
  db.Fill(RGB(9, 9, 9));
  dst.SetStretchBltMode(BLACKONWHITE);
  dst.StretchBlt(0, 0, 2, 2, bigDc, 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(db.GetPixel(0, 0), RGB(0, 0, 0));
  // The mode must be set before the blit it is meant for. Here the result is white, so the pixel
  // sampled from the 4 x 4 block is not the black one in its corner.
  dst.SetStretchBltMode(COLORONCOLOR);
  dst.StretchBlt(0, 0, 2, 2, bigDc, 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(db.GetPixel(0, 0), RGB(255, 255, 255));
  // A negative width mirrors.
  dst.StretchBlt(7, 0, -8, 8, bigDc, 0, 0, 8, 8, SRCCOPY);
  EXPECT_EQ(db.GetPixel(7, 0), RGB(0, 0, 0));
  EXPECT_EQ(db.GetPixel(0, 0), RGB(255, 255, 255));
}

TEST(Blits, MonochromeSourceTakesTheDestinationColours) {
  TBitmap mono(2, 1, 1, 1);
  mono.SetPixel(0, 0, RGB(0, 0, 0));
  mono.SetPixel(1, 0, RGB(255, 255, 255));
  TMemoryDC src;
  src.SelectObject(mono);
  TMemoryDC dst;
  TBitmap db(2, 1);
  dst.SelectObject(db);
  dst.SetTextColor(RGB(255, 0, 0));
  dst.SetBkColor(RGB(0, 0, 255));
  // Black source pixels become the text colour and white ones the background colour, both taken
  // from the destination context.
  dst.BitBlt(0, 0, 2, 1, src, 0, 0, SRCCOPY);
  EXPECT_EQ(db.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(db.GetPixel(1, 0), RGB(0, 0, 255));
}

// A copy at its own size lands pixel for pixel, cut at the destination's edges and by its clip;
// a source area reaching past the source's edge repeats the edge pixel.
TEST(Blits, PlainCopyAtItsOwnSizeIsCutAtEdgesAndClip) {
  // Each source pixel encodes its own position in red and green, so a copy shifted by even one
  // pixel shows up.
  TBitmap sb(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) sb.SetPixel(x, y, RGB(10 * x, 20 * y, 7));
  TMemoryDC src;
  src.SelectObject(sb);
  struct Case {
    int x, y, sx, sy;
    bool clipped;
  };
  // In turn: fully inside, cut at the left and top, cut at the right and bottom, limited by the
  // clip, and reading past the source's right and bottom edges.
  for (const Case& c : {Case{2, 1, 0, 0, false}, Case{-2, -1, 1, 1, false}, Case{5, 4, 0, 0, false},
                        Case{1, 1, 0, 0, true}, Case{0, 0, 3, 2, false}}) {
    TBitmap db(8, 6);
    db.Fill(RGB(1, 2, 3));
    TMemoryDC dst;
    dst.SelectObject(db);
    const TRegion clip(RECT{2, 2, 4, 4});
    if (c.clipped) dst.SelectClipRgn(&clip);
    dst.BitBlt(c.x, c.y, 5, 4, src, c.sx, c.sy, SRCCOPY);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        // Position within the 5 x 4 copied area; outside it the fill colour must survive.
        const int i = x - c.x, j = y - c.y;
        const bool inside = i >= 0 && i < 5 && j >= 0 && j < 4 && (!c.clipped || clip.Contains(x, y));
        // Holds the source position at the last column and row. In the last case i = 4 asks for
        // column 3 + 4 = 7 and gets 5.
        const int fx = std::min(c.sx + i, 5), fy = std::min(c.sy + j, 4);
        const COLORREF want = inside ? RGB(10 * fx, 20 * fy, 7) : RGB(1, 2, 3);
        EXPECT_EQ(db.GetPixel(x, y), want) << "case at " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    dst.RestoreBitmap();
  }
}

}  // namespace
