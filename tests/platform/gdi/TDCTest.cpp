// Device contexts drawn into memory bitmaps and probed pixel by pixel.
#include "platform/gdi/TDC.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Checks drawing by running calls on a device context and then reading the result back. The
// drawing tests select a small bitmap into a TMemoryDC, set pen, brush and modes, draw, and probe
// chosen pixels, or compare the whole bitmap in the raster mode tests. Others read back state,
// coordinates, regions or capabilities, and the recording test reads the log of a TRecordingDC.
// Order matters within a test: the bitmap is selected before anything is drawn, and a shape uses
// the objects and modes current at the time of its call.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// A COLORREF keeps red in its low byte, so this is 0x0000FF, while the bitmap's own pixel words
// keep red in the high one, 0xFF0000.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A colour bitmap filled with noise, so that a mode which loses information shows.
void FillNoise(TBitmap& bmp, unsigned seed) {
  // The generator's sequence is fixed by its seed, so a failing comparison can be repeated with
  // the same pixels.
  std::mt19937 rng(seed);
  for (int i = 0; i < bmp.Width() * bmp.Height(); ++i) bmp.Pixels()[i] = rng() & 0xFFFFFF;
  bmp.Touch();
}

// The draw function selects nothing itself: the caller sets pen, brush and raster mode first, and
// the name only labels failures.
struct Figure {
  const char* name;
  std::function<void(TDC&)> draw;
};

// All coordinates lie within the 64 x 48 bitmap of the raster mode test, so new figures should fit
// there too.
const Figure kFigures[] = {
    {"rectangle", [](TDC& dc) { dc.Rectangle(5, 6, 40, 30); }},
    {"ellipse", [](TDC& dc) { dc.Ellipse(3, 4, 50, 41); }},
    {"round rect", [](TDC& dc) { dc.RoundRect(2, 2, 45, 40, 12, 8); }},
    {"line", [](TDC& dc) { dc.MoveTo(1, 1); dc.LineTo(50, 37); }},
    {"polyline", [](TDC& dc) { POINT p[] = {{1, 40}, {20, 2}, {40, 40}, {55, 10}}; dc.Polyline(p, 4); }},
    {"polygon", [](TDC& dc) { POINT p[] = {{1, 40}, {20, 2}, {40, 40}, {55, 10}}; dc.Polygon(p, 4); }},
    {"arc", [](TDC& dc) { dc.Arc(5, 5, 50, 40, 50, 20, 5, 20); }},
    {"pie", [](TDC& dc) { dc.Pie(5, 5, 50, 40, 50, 20, 5, 20); }},
    {"bezier", [](TDC& dc) { POINT p[] = {{2, 2}, {60, 5}, {0, 40}, {55, 40}}; dc.PolyBezier(p, 4); }},
};

// The integer parameter is the ROP2 code under test, read through GetParam().
class RasterModeTest : public kadro::test::KadroTest, public ::testing::WithParamInterface<int> {};

// Drawing a figure twice in an inverting mode gives back every pixel, with thin and wide pens,
// solid and hatched brushes.
TEST_P(RasterModeTest, DrawingTwiceRestoresEveryPixel) {
  for (const Figure& fig : kFigures) {
    // The width also picks the styles: 1 goes with a solid pen and solid brush, 4 with an
    // inside-frame pen and a hatched brush.
    for (int penWidth : {1, 4}) {
      TMemoryDC dc;
      TBitmap bmp(64, 48);
      FillNoise(bmp, 7);
      const auto before = bmp.GetBitmapBits();
      dc.SelectObject(bmp);
      dc.SelectObject(TPen(kRed, penWidth, penWidth > 1 ? PS_INSIDEFRAME : PS_SOLID));
      dc.SelectObject(penWidth > 1 ? TBrush(kBlue, HS_DIAGCROSS) : TBrush(RGB(10, 200, 30)));
      dc.SetROP2(GetParam());
      fig.draw(dc);
      // Without this check a figure that draws nothing would pass the comparison below.
      EXPECT_NE(bmp.GetBitmapBits(), before) << fig.name << " drew nothing";
      // The second pass must touch the same pixels with the same colours. With R2_XORPEN a pixel
      // word 0x123456 under the red pen becomes 0xED3456, and a second XOR with 0xFF0000 gives
      // 0x123456 again.
      fig.draw(dc);
      EXPECT_EQ(bmp.GetBitmapBits(), before) << fig.name << " pen " << penWidth;
    }
  }
}

// Only modes that undo themselves belong here; R2_COPYPEN, for one, would overwrite the noise and
// could not bring it back.
INSTANTIATE_TEST_SUITE_P(Modes, RasterModeTest, ::testing::Values(R2_NOT, R2_XORPEN, R2_NOTXORPEN));

TEST(RasterModes, NotInvertsCoveredPixelsOnly) {
  TMemoryDC dc;
  TBitmap bmp(20, 20);
  bmp.Fill(RGB(0x12, 0x34, 0x56));
  dc.SelectObject(bmp);
  dc.SelectStockObject(NULL_PEN);
  dc.SelectObject(TBrush(kBlack));
  dc.SetROP2(R2_NOT);
  dc.Rectangle(2, 2, 10, 10);  // a null pen fills one pixel less each way
  // Each channel is inverted whatever the brush colour: 0x12 becomes 0xED, 0x34 becomes 0xCB, 0x56
  // becomes 0xA9.
  EXPECT_EQ(bmp.GetPixel(2, 2), RGB(0xED, 0xCB, 0xA9));
  EXPECT_EQ(bmp.GetPixel(8, 8), RGB(0xED, 0xCB, 0xA9));
  EXPECT_EQ(bmp.GetPixel(9, 9), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(bmp.GetPixel(1, 1), RGB(0x12, 0x34, 0x56));
  dc.SetROP2(R2_XORPEN);
  dc.SelectObject(TBrush(RGB(0xFF, 0x00, 0x0F)));
  // This works on the pixels already inverted above, so red goes from 0xED back to 0x12 and blue
  // from 0xA9 to 0xA6.
  dc.Rectangle(2, 2, 10, 10);
  EXPECT_EQ(bmp.GetPixel(5, 5), RGB(0xED ^ 0xFF, 0xCB, 0xA9 ^ 0x0F));
}

TEST(Shapes, RectangleCoversLeftTopUpToRightBottomExclusive) {
  TMemoryDC dc;
  TBitmap bmp(20, 20);
  bmp.Fill(kWhite);
  dc.SelectObject(bmp);
  dc.SelectObject(TPen(kRed, 1));
  dc.SelectObject(TBrush(kBlue));
  // The border takes columns 2 and 11 and rows 3 and 9, which leaves columns 3 to 10 and rows 4 to
  // 8 for the brush.
  dc.Rectangle(2, 3, 12, 10);
  EXPECT_EQ(bmp.GetPixel(2, 3), kRed);
  EXPECT_EQ(bmp.GetPixel(11, 9), kRed);
  EXPECT_EQ(bmp.GetPixel(11, 5), kRed);
  EXPECT_EQ(bmp.GetPixel(12, 5), kWhite);
  EXPECT_EQ(bmp.GetPixel(5, 10), kWhite);
  EXPECT_EQ(bmp.GetPixel(1, 5), kWhite);
  EXPECT_EQ(bmp.GetPixel(3, 4), kBlue);
  EXPECT_EQ(bmp.GetPixel(10, 8), kBlue);
}

TEST(Shapes, InsideFramePenStaysInsideTheBox) {
  TMemoryDC dc;
  TBitmap bmp(40, 40);
  bmp.Fill(kWhite);
  dc.SelectObject(bmp);
  dc.SelectObject(TPen(kRed, 5, PS_INSIDEFRAME));
  dc.SelectObject(TBrush(kBlue));
  dc.Rectangle(10, 10, 30, 30);
  // The box covers 10 to 29 each way, so the five-pixel border takes 10 to 14 and 25 to 29 and the
  // fill begins at 15 and ends at 24.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bmp.GetPixel(10 + i, 20), kRed) << i;
    EXPECT_EQ(bmp.GetPixel(29 - i, 20), kRed) << i;
    EXPECT_EQ(bmp.GetPixel(20, 10 + i), kRed) << i;
    EXPECT_EQ(bmp.GetPixel(20, 29 - i), kRed) << i;
  }
  EXPECT_EQ(bmp.GetPixel(9, 20), kWhite);
  EXPECT_EQ(bmp.GetPixel(30, 20), kWhite);
  EXPECT_EQ(bmp.GetPixel(15, 20), kBlue);
  EXPECT_EQ(bmp.GetPixel(24, 24), kBlue);
  // A centred pen of the same width spills outside.
  bmp.Fill(kWhite);
  dc.SelectObject(TPen(kRed, 5, PS_SOLID));
  dc.Rectangle(10, 10, 30, 30);
  EXPECT_EQ(bmp.GetPixel(9, 20), kRed);
}

struct HatchCase {
  int style;
  std::vector<POINT> lit;    // pixels of the hatch line within the 8 x 8 cell at (8, 8)
  std::vector<POINT> clear;  // background pixels
};

TEST(Brushes, SixHatchStylesDrawTheirLinesOverTheBackground) {
  // Subtract 8 from a coordinate to get its place in the cell. Horizontal lines lie in row 3 and
  // vertical ones in column 4; on the falling diagonal x equals y, on the rising one x and y add
  // up to 7, as in (12, 11), which is (4, 3).
  const HatchCase cases[] = {
      {HS_HORIZONTAL, {{8, 11}, {15, 11}}, {{8, 10}, {8, 12}}},
      {HS_VERTICAL, {{12, 8}, {12, 15}}, {{11, 8}, {13, 8}}},
      {HS_FDIAGONAL, {{8, 8}, {9, 9}, {15, 15}}, {{9, 8}, {8, 9}}},
      {HS_BDIAGONAL, {{15, 8}, {14, 9}, {8, 15}}, {{8, 8}, {15, 15}}},
      {HS_CROSS, {{12, 9}, {9, 11}}, {{9, 9}, {14, 14}}},
      {HS_DIAGCROSS, {{8, 8}, {15, 8}, {11, 11}, {12, 11}}, {{9, 8}, {8, 11}}},
  };
  for (const auto& c : cases) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
      TMemoryDC dc;
      TBitmap bmp(32, 32);
      bmp.Fill(RGB(0, 255, 0));
      dc.SelectObject(bmp);
      dc.SelectStockObject(NULL_PEN);
      dc.SelectObject(TBrush(kRed, c.style));
      dc.SetBkColor(kWhite);
      dc.SetBkMode(mode);
      // With no pen the fill stops one pixel short, so 33 is needed to cover all 32 columns and
      // rows.
      dc.Rectangle(0, 0, 33, 33);
      for (POINT p : c.lit) EXPECT_EQ(bmp.GetPixel(p.x, p.y), kRed) << c.style << " at " << p.x << "," << p.y;
      // The gaps between hatch lines take the background colour in OPAQUE mode and keep the green
      // already there in TRANSPARENT mode.
      for (POINT p : c.clear)
        EXPECT_EQ(bmp.GetPixel(p.x, p.y), mode == OPAQUE ? kWhite : RGB(0, 255, 0)) << c.style << " at " << p.x << "," << p.y;
    }
  }
}

TEST(State, SaveAndRestoreBringBackModesObjectsAndClip) {
  TMemoryDC dc;
  TBitmap bmp(30, 30);
  bmp.Fill(kWhite);
  dc.SelectObject(bmp);
  // The bitmap is selected before the save, so the restore leaves it in place; everything changed
  // from here on has to be undone.
  const int level = dc.SaveDC();
  dc.SetROP2(R2_NOT);
  dc.SetTextColor(kRed);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextAlign(TA_BOTTOM | TA_RIGHT);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(100, 100);
  dc.SetViewportExt(10, 10);
  // The rectangle is in logical units: with 100 units mapped to 10 pixels it clips to 5 x 5
  // pixels.
  dc.IntersectClipRect(0, 0, 50, 50);
  dc.SelectObject(TBrush(kBlue));
  EXPECT_TRUE(dc.RestoreDC(level));
  // The expected values are the context's defaults, since nothing but the bitmap was set before
  // the save.
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
  EXPECT_EQ(dc.GetTextColor(), kBlack);
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(dc.GetTextAlign(), TA_TOP | TA_LEFT);
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  EXPECT_EQ(dc.GetCurrentBrush().Get().color, kWhite);
  TRegion clip;
  EXPECT_FALSE(dc.GetClipRgn(clip));
  EXPECT_FALSE(dc.RestoreDC(level));  // already popped
}

TEST(State, AnisotropicMappingAndWorldTransformPlaceShapes) {
  TMemoryDC dc;
  TBitmap bmp(100, 100);
  bmp.Fill(kWhite);
  dc.SelectObject(bmp);
  // The mapping mode comes first because GDI ignores window and viewport extents in MM_TEXT.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1000, 1000);
  dc.SetViewportExt(100, 50);
  dc.SetViewportOrg(10, 20);
  POINT p{500, 200};
  dc.LPtoDP(&p);
  // x is 500 * 100 / 1000 + 10 = 60 and y is 200 * 50 / 1000 + 20 = 30.
  EXPECT_EQ(p, (POINT{60, 30}));
  dc.DPtoLP(&p);
  EXPECT_EQ(p, (POINT{500, 200}));
  dc.SelectStockObject(NULL_PEN);
  dc.SelectObject(TBrush(kRed));
  dc.Rectangle(0, 0, 200, 200);  // device (10,20)-(30,30), one pixel less with no pen
  EXPECT_EQ(bmp.GetPixel(10, 20), kRed);
  EXPECT_EQ(bmp.GetPixel(28, 28), kRed);
  EXPECT_EQ(bmp.GetPixel(30, 25), kWhite);

  TMemoryDC w;
  TBitmap b2(100, 100);
  b2.Fill(kWhite);
  w.SelectObject(b2);
  // GDI accepts a world transform only in the advanced graphics mode, so this has to precede
  // SetWorldTransform.
  w.SetGraphicsMode(GM_ADVANCED);
  XFORM xf;
  xf.eM11 = 0, xf.eM12 = 1, xf.eM21 = -1, xf.eM22 = 0, xf.eDx = 50, xf.eDy = 10;  // a quarter turn
  EXPECT_TRUE(w.SetWorldTransform(xf));
  POINT q{20, 0};
  w.LPtoDP(&q);
  // x is 0 * 20 - 1 * 0 + 50 = 50 and y is 1 * 20 + 0 * 0 + 10 = 30, so a step along x becomes a
  // step down.
  EXPECT_EQ(q, (POINT{50, 30}));
}

TEST(State, ClipRectanglesAndRegionsLimitDrawing) {
  TMemoryDC dc;
  TBitmap bmp(40, 40);
  bmp.Fill(kWhite);
  dc.SelectObject(bmp);
  TRegion region(RECT{0, 0, 10, 40});
  region |= TRegion(RECT{30, 0, 40, 40});
  dc.SelectClipRgn(&region);
  // This cuts the top five rows out of the region just selected; done before SelectClipRgn, it
  // would be replaced by the region.
  dc.ExcludeClipRect(0, 0, 40, 5);
  dc.SelectStockObject(NULL_PEN);
  dc.SelectObject(TBrush(kRed));
  dc.Rectangle(0, 0, 41, 41);
  EXPECT_EQ(bmp.GetPixel(5, 20), kRed);
  EXPECT_EQ(bmp.GetPixel(35, 20), kRed);
  EXPECT_EQ(bmp.GetPixel(20, 20), kWhite);
  EXPECT_EQ(bmp.GetPixel(5, 2), kWhite);
  RECT box;
  // Two separate strips remain, hence the complex result, while the box spans the gap between them
  // as well.
  EXPECT_EQ(dc.GetClipBox(box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 5, 40, 40}));
}

TEST(Regions, CombineGivesTheExpectedRectangles) {
  TRegion a(RECT{0, 0, 10, 10}), b(RECT{5, 5, 15, 15});
  TRegion r;
  EXPECT_EQ(r.Combine(a, b, RGN_AND), SIMPLEREGION);
  EXPECT_EQ(r.Rects(), (std::vector<RECT>{{5, 5, 10, 10}}));
  EXPECT_EQ(r.Combine(a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(r.GetBox(), (RECT{0, 0, 15, 15}));
  EXPECT_TRUE(r.Contains(12, 12));
  // The point lies inside the bounding box but in neither square, so Contains must test the region
  // and not its box.
  EXPECT_FALSE(r.Contains(12, 2));
  EXPECT_EQ(r.Combine(a, a, RGN_XOR), NULLREGION);
  // The difference is a without b: (7, 7) lies in both squares and goes, (2, 7) lies in a alone
  // and stays.
  r.Combine(a, b, RGN_DIFF);
  EXPECT_FALSE(r.Contains(7, 7));
  EXPECT_TRUE(r.Contains(2, 7));
}

TEST(Memory, CompatibleBitmapIsMonochromeOnAMonochromeDevice) {
  TRecordingDC printer(TDeviceCaps::Printer(200, 100, 203, 203));
  TBitmap bmp(printer, 16, 8);
  EXPECT_TRUE(bmp.IsMonochrome());
  TMemoryDC dc(printer);
  // The memory context takes its resolution from the printer it was made for.
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 203);
  dc.SelectObject(bmp);
  EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 1);
  EXPECT_EQ(dc.GetDeviceCaps(NUMCOLORS), 2);
  dc.SelectObject(TBrush(RGB(200, 200, 200)));  // light grey maps to white, dark to black
  dc.SelectStockObject(NULL_PEN);
  dc.Rectangle(0, 0, 9, 9);
  // This agrees with the brightness rule of the 1-bit rows, whose threshold is 12800: grey 200
  // weighs 200 * 100 = 20000, grey 90 below only 9000.
  EXPECT_EQ(bmp.GetPixel(1, 1), kWhite);
  dc.SelectObject(TBrush(RGB(90, 90, 90)));
  dc.Rectangle(0, 0, 9, 9);
  EXPECT_EQ(bmp.GetPixel(1, 1), kBlack);
  // Raw rows as the driver records carry them: padded to 16 bits, 1 = white.
  bmp.Fill(kWhite);
  bmp.SetPixel(0, 0, kBlack);
  bmp.SetPixel(9, 1, kBlack);
  EXPECT_EQ(bmp.WidthBytes(), 2);
  const auto bits = bmp.GetBitmapBits();
  // Sixteen pixels make two bytes a row, times eight rows.
  ASSERT_EQ(bits.size(), 16u);
  EXPECT_EQ(bits[0], 0x7F);
  EXPECT_EQ(bits[1], 0xFF);
  EXPECT_EQ(bits[2], 0xFF);
  // Byte 3 is the second byte of row 1; pixel 9 is its second bit from the top, and clearing 0x40
  // from 0xFF leaves 0xBF.
  EXPECT_EQ(bits[3], 0xBF);
}

TEST(Caps, PrinterAndScreenAnswerTheirIndexes) {
  TDeviceCaps caps = TDeviceCaps::Printer(800, 1200, 203, 203);
  // The paper is the printable area plus the offset on both sides: 800 + 2 * 16 = 832 and 1200 + 2
  // * 20 = 1240.
  caps.physicalWidth = 832, caps.physicalHeight = 1240, caps.offsetX = 16, caps.offsetY = 20;
  TRecordingDC dc(caps);
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 800);
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 1200);
  // The size is in millimetres: 800 / 203 * 25.4 is about 100.1, given as 100.
  EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 100);  // 800 / 203 inch
  EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), 150);
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 832);
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETY), 20);
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  EXPECT_TRUE(dc.GetDeviceCaps(RASTERCAPS) & RC_STRETCHBLT);
  TScreenDC screen;
  EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
  EXPECT_EQ(screen.GetDeviceCaps(BITSPIXEL), 32);
  EXPECT_EQ(screen.GetDeviceCaps(PHYSICALWIDTH), 0);
}

TEST(Recording, LogsEveryCallWithItsObjectsAndMode) {
  TRecordingDC dc;
  dc.SelectObject(TPen(kRed, 3, PS_INSIDEFRAME));
  dc.SelectObject(TBrush(kBlue, HS_CROSS));
  dc.SetROP2(R2_NOTXORPEN);
  dc.Rectangle(1, 2, 30, 40);
  dc.SetROP2(R2_COPYPEN);
  dc.SelectObject(TFont("Liberation Sans", -20, 0, 0, 0, FW_BOLD));
  dc.ExtTextOut(5, 6, ETO_OPAQUE, nullptr, "Hi");
  dc.PatBlt(0, 0, 10, 10, DSTINVERT);
  const auto& calls = dc.Calls();
  // Selecting objects and setting modes add no entries of their own; they show up as attributes of
  // the drawing calls.
  ASSERT_EQ(calls.size(), 3u);
  // Colours are printed as COLORREF values, so the red pen reads #0000FF. The font is the default
  // one, as TFont is selected only later, and rop2=10 is R2_NOTXORPEN, kept although the mode has
  // changed since.
  EXPECT_EQ(calls[0].ToString(), "Rectangle(1,2,30,40) pen=insideframe 3 #0000FF brush=hatch cross #FF0000 font=\"Liberation Sans\" -13 w700 rop2=10");
  EXPECT_EQ(calls[1].name, "ExtTextOut");
  EXPECT_EQ(calls[1].font, "\"Liberation Sans\" -20 w700");
  EXPECT_EQ(calls[2].rop, DSTINVERT);
}

}  // namespace

namespace {

// A one-pixel line covers its first pixel and every pixel up to, not including, its last, in
// whichever direction it is drawn: horizontal, vertical and diagonal, forwards and backwards.
TEST(Lines, ALineCoversItsFirstPixelAndLeavesOutItsLastInEveryDirection) {
  const struct {
    POINT from, to;
  } cases[] = {{{2, 5}, {12, 5}}, {{12, 5}, {2, 5}}, {{5, 2}, {5, 12}}, {{5, 12}, {5, 2}},
               {{2, 2}, {12, 12}}, {{12, 12}, {2, 2}}, {{2, 12}, {12, 2}}, {{12, 2}, {2, 12}}};
  for (const auto& c : cases) {
    TMemoryDC dc;
    TBitmap bmp(16, 16);
    bmp.Fill(kWhite);
    dc.SelectObject(bmp);
    dc.SelectObject(TPen(kBlack, 1, PS_SOLID));
    dc.MoveTo(c.from.x, c.from.y);
    dc.LineTo(c.to.x, c.to.y);
    // Every case is ten pixels long, straight or at 45 degrees, so the points computed below are
    // exact. A case with equal ends would divide by zero.
    const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
    std::string drawn, expected;
    for (int i = 0; i <= steps; ++i) {
      const int x = c.from.x + (c.to.x - c.from.x) * i / steps, y = c.from.y + (c.to.y - c.from.y) * i / steps;
      drawn += bmp.GetPixel(x, y) == kBlack ? '#' : '.';
      // Ten marks and a final dot are expected, the dot being the end point that LineTo leaves
      // out.
      expected += i < steps ? '#' : '.';
    }
    // Counting the whole bitmap catches pixels drawn beside the path, which the walk along the
    // line cannot see.
    int inked = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) inked += bmp.GetPixel(x, y) == kBlack;
    EXPECT_EQ(drawn, expected) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    EXPECT_EQ(inked, steps) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
  }
}

}  // namespace
