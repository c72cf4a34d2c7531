// Shapes drawn through the device contexts, probed dot by dot at the printers' resolutions and
// held against what the driver draws from the shapes' records.
#include <cmath>

#include "services/TDeskTop.h"
#include "objects/TRectangle.h"
#include "platform/gdi/TDC.h"
#include "printrun/TProduction.h"
#include "tests/objects/PrinterBench.h"

#include <gtest/gtest.h>

namespace {

// A test places a shape with Shape, renders it to its own bitmap with Rendered, and where the
// driver matters also sends it out with Announce and Print, after which the dots can be read from
// driver->Page(). The bitmap counts from the shape's top left corner and the page from its own
// origin, so comparisons shift by PrinterRect. Tests that use dc or driver call Bind first; the
// others paint into a memory bitmap at screen scale.
class ShapePaintTest : public PrinterBench {
 protected:
  // Position and size are in hundredths of a millimetre. The kind becomes three flags, so
  // KindRectangle is the case where none of them is set.
  TRectangle* Shape(int kind, int32_t x, int32_t y, int32_t w, int32_t h) {
    return Place(new TRectangle(label.get(), label->NewObjectId(), x, y, w, h, kind == KindLine, kind == KindInverseBox,
                                kind == KindEllipse));
  }
  // The shape rendered for the printer: its bitmap, one dot per printer dot.
  std::shared_ptr<TBitmap> Rendered(TRectangle& s) {
    s.RenderToBitmap(*dc, PrinterRect(s), true, false, s.Color);
    return s.PrintBitmap;
  }
  // A dot outside the bitmap counts as not black, so callers may probe past the edges;
  // ExpectSameWithinOneDot depends on this. The mask drops the top byte, which is not part of the
  // colour.
  static bool Black(const TBitmap& b, int x, int y) {
    return x >= 0 && y >= 0 && x < b.Width() && y < b.Height() && (b.GetPixel(x, y) & 0xFFFFFF) == 0;
  }
  // Counts greys and colours as well as black, which the shaded fills need. Unlike Black it has no
  // range check, so x and y must lie inside the bitmap.
  static bool Inked(const TBitmap& b, int x, int y) { return (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
  static int InkedCount(const TBitmap& b) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += Inked(b, x, y);
    return n;
  }
  static int BlackCount(const TBitmap& b) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += Black(b, x, y);
    return n;
  }
  // Every dot where the bitmap and the driver's page differ has a dot of the other's colour
  // within one dot: the two drawings agree to one dot at every edge.
  void ExpectSameWithinOneDot(const TBitmap& bitmap, const RECT& r) {
    const auto& page = driver->Page();
    int differing = 0;
    // The walk starts two dots outside the rectangle on each side, so ink the driver puts just
    // past the shape's edge is compared too.
    for (int y = r.top - 2; y < r.bottom + 2; ++y)
      for (int x = r.left - 2; x < r.right + 2; ++x) {
        const bool a = Black(bitmap, x - r.left, y - r.top), b = page.IsBlack(x, y);
        if (a == b) continue;
        ++differing;
        // Both flags are needed. Say the bitmap's edge ends at dot 83 and the page's at 84: at 84
        // the page has white next to it at 85 and the bitmap has black at 83, so it passes. Were
        // the page black up to 85, dot 84 would find no white on the page nearby and fail.
        bool pageNear = false, bitmapNear = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            pageNear = pageNear || page.IsBlack(x + dx, y + dy) == a;
            bitmapNear = bitmapNear || Black(bitmap, x + dx - r.left, y + dy - r.top) == b;
          }
        EXPECT_TRUE(pageNear && bitmapNear) << "dot " << x << ", " << y;
        // Stops at the first bad dot, since a misplaced edge would otherwise report every dot
        // along it.
        if (!(pageNear && bitmapNear)) return;
      }
    // The neighbour rule alone would let scattered specks through, so their number is limited as
    // well. A shape of 240 by 5 dots may differ in at most 127 dots (1200 / 10 + 8, exclusive);
    // the 8 leaves room for very small shapes.
    const long area = (r.right - r.left) * (r.bottom - r.top);
    EXPECT_LT(differing, area / 10 + 8);
  }
};

// Dots come from hundredths of a millimetre times dpi / 2540. At 203 dpi the top is 1000 * 203 /
// 2540 = 79.9, so 80, and the end 1050 * 203 / 2540 = 83.9, so 84, which is the first dot no
// longer drawn.
TEST_F(ShapePaintTest, AHalfMillimetreLineLandsOnItsDots) {
  struct Case {
    const char* model;
    int top, rows;
  };
  // 10.00 mm down and 0.50 mm thick: dots 80 to 83 at 203 dpi, 118 to 123 at 300 dpi.
  for (const Case& c : {Case{"kadro-tl203.model", 80, 4}, Case{"kadro-tl300r.model", 118, 6}}) {
    SCOPED_TRACE(c.model);
    Bind(c.model);
    TRectangle* line = Shape(KindLine, 1000, 1000, 5000, 50);
    line->RecalcLayout();
    // The layout gives a line half its width and half its height as edge thickness, so opposite
    // edges meet and leave no gap in the middle.
    EXPECT_EQ(line->ThicknessX, 2500);
    EXPECT_EQ(line->ThicknessY, 25);
    const auto bitmap = Rendered(*line);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->Height(), c.rows);
    EXPECT_EQ(BlackCount(*bitmap), bitmap->Width() * c.rows);
    Announce(*line);
    ASSERT_EQ(line->Print(*dc, PrinterRect(*line), 0), 0);
    ASSERT_EQ(Taken(DF_Line).size(), 1u);
    // Ten dots in from the left end, so the probes test the rows and not how the line ends. The
    // white rows checked before and after fix both position and thickness.
    const int x = PrinterRect(*line).left + 10;
    EXPECT_FALSE(driver->Page().IsBlack(x, c.top - 1));
    for (int y = c.top; y < c.top + c.rows; ++y) EXPECT_TRUE(driver->Page().IsBlack(x, y)) << y;
    EXPECT_FALSE(driver->Page().IsBlack(x, c.top + c.rows));
    label->RemoveObject(line, true);
  }
}

TEST_F(ShapePaintTest, EveryFillStyleFillsAsTheDriverDoes) {
  // The hatches repeat every 8 dots, hence 1/8 for one line in eight. 15/64 is a row and a column
  // of 8 that share one dot: 8 + 8 - 1. Styles from 256 up count as fully inked because their grey
  // is nowhere white.
  struct Case {
    uint32_t style;
    double inked;  // the share of dots that are not white inside
  };
  // A colour printer: the shades are greys of their own.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 1 / 8.0}, {8, 1 / 8.0}, {16, 1 / 8.0}, {32, 1 / 8.0},
                        {64, 15 / 64.0}, {128, 16 / 64.0}, {256, 1}, {512, 1}, {1024, 1}};
  Bind("kadro-tl300r.model");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TRectangle* box = Shape(KindRectangle, 1000, 1000, 2000, 2000);
    // Without an outline the ink comes from the fill alone; edges would raise the share, and style
    // 0 could not come out at zero.
    box->LineStyle = 0;
    box->FillStyle = c.style;
    const auto bitmap = Rendered(*box);
    ASSERT_TRUE(bitmap);
    const double area = bitmap->Width() * bitmap->Height();
    // The tolerance covers patterns cut off at the border. The box is 236 dots wide, not a
    // multiple of 8, so a one-in-eight hatch may have 30 lines in it: 30 / 236 = 0.127 instead of
    // 0.125.
    EXPECT_NEAR(InkedCount(*bitmap) / area, c.inked, 0.02);
    // Hatches run the right way.
    if (c.style == 16 || c.style == 32) {
      int fullLines = 0;
      for (int i = 0; i < 16; ++i) {
        bool full = true;
        // Style 32 must fill whole rows and style 16 whole columns. Sixteen lines hold two full
        // ones at a period of 8; a hatch running the other way would give none.
        for (int j = 0; j < 16; ++j) full = full && (c.style == 32 ? Black(*bitmap, j, i) : Black(*bitmap, i, j));
        fullLines += full;
      }
      EXPECT_EQ(fullLines, 2);
    }
    // The driver's own drawing of the record.
    Announce(*box, static_cast<int>(c.style) + 1);
    ASSERT_EQ(box->Print(*dc, PrinterRect(*box), 0), 0);
    ASSERT_FALSE(Taken(DF_Box).empty());
    int pageInked = 0;
    const RECT r = PrinterRect(*box);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pageInked += driver->Page().At(x, y) != 0xFFFFFF;
    EXPECT_NEAR(pageInked / area, c.inked, 0.02);
    if (c.style >= 256) {
      const uint32_t shade = bitmap->GetPixel(bitmap->Width() / 2, bitmap->Height() / 2) & 0xFFFFFF;
      const uint32_t page = driver->Page().At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      // COLORREF keeps red in the low byte and the page's dot keeps it in the high byte, so the
      // outer bytes trade places: 0x112233 becomes 0x332211.
      EXPECT_EQ(page, ((shade & 0xFF) << 16) | (shade & 0xFF00) | (shade >> 16));  // COLORREF against a dot
    }
    Bind("kadro-tl300r.model");  // a fresh page
    label->RemoveObject(box, true);
  }
}

TEST_F(ShapePaintTest, OutlineStylesDrawTheEdges) {
  Bind("kadro-tl203.model");
  TRectangle* box = Shape(KindRectangle, 1000, 1000, 2000, 1000);
  box->ThicknessX = box->ThicknessY = 100;  // 8 dots
  box->FillStyle = 2;
  // Styles 0 and 1 look alike here, because with style 0 the solid fill itself reaches the border.
  // Style 32 leaves the border not black, while dot 9, just past the 8-dot edge, is still filled.
  for (uint32_t style : {0u, 1u, 32u}) {
    SCOPED_TRACE(style);
    box->LineStyle = style;
    const auto b = Rendered(*box);
    ASSERT_TRUE(b);
    const int w = b->Width(), h = b->Height();
    // An edge dot, and the fill just inside the edge.
    EXPECT_EQ(Black(*b, 2, h / 2), style != 32);
    EXPECT_EQ(Black(*b, w - 3, 2), style != 32);
    EXPECT_TRUE(Black(*b, 9, h / 2));
    EXPECT_TRUE(Black(*b, w / 2, h / 2));
  }
  // Without a fill only the edges show.
  box->FillStyle = 0;
  box->LineStyle = 1;
  const auto b = Rendered(*box);
  // The edge covers dots 0 to 7, so 7 is its last dot and 8 the first inside. Row and column 20
  // keep clear of the other edges.
  EXPECT_TRUE(Black(*b, 7, 20) && !Black(*b, 8, 20));
  EXPECT_TRUE(Black(*b, 20, 7) && !Black(*b, 20, 8));
  EXPECT_FALSE(Black(*b, b->Width() / 2, b->Height() / 2));
}

TEST_F(ShapePaintTest, TheBitmapAndTheDriversRecordAgreeToOneDot) {
  struct Case {
    const char* model;
    int kind;
    std::function<void(TRectangle&)> set;
  };
  const Case cases[] = {
      {"kadro-tl203.model", KindRectangle, [](TRectangle& s) { s.ThicknessX = 100; s.ThicknessY = 50; }},
      {"kadro-tl300r.model", KindRectangle, [](TRectangle& s) { s.ThicknessX = 30; s.ThicknessY = 120; }},
      {"kadro-tl300r.model", KindRectangle, [](TRectangle& s) { s.FillStyle = 2; }},
      {"kadro-tl203.model", KindLine, [](TRectangle&) {}},
      {"kadro-tl300r.model", KindEllipse, [](TRectangle& s) { s.PenWidth = 80; }},
      {"kadro-tl300r.model", KindEllipse, [](TRectangle& s) { s.FillStyle = 2; }},
      {"kadro-tl300r.model", KindRectangle, [](TRectangle& s) { s.IsRounded = true; s.PenWidth = 60; s.Radius = 500; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.kind));
    Bind(c.model);
    TRectangle* s = Shape(c.kind, 1000, 1200, 3000, c.kind == KindLine ? 60 : 1700);
    c.set(*s);
    // The shape must still print as its own kind. If it went out as a bitmap, the comparison below
    // would say nothing about the driver's own drawing; the empty DF_Bitmap list checks the same
    // after printing.
    ASSERT_EQ(s->GetPrintKind(), static_cast<uint32_t>(c.kind));
    const auto bitmap = Rendered(*s);
    ASSERT_TRUE(bitmap);
    Announce(*s);
    ASSERT_EQ(s->Print(*dc, PrinterRect(*s), 0), 0);
    ASSERT_TRUE(Taken(DF_Bitmap).empty());
    ExpectSameWithinOneDot(*bitmap, PrinterRect(*s));
    label->RemoveObject(s, true);
  }
}

TEST_F(ShapePaintTest, AnInverseBoxTwiceGivesThePixelsBack) {
  TRectangle* stripes = Shape(KindRectangle, 0, 0, 3000, 3000);
  stripes->LineStyle = 0;
  // A pattern with both inked and white dots lies under the whole inverse box, so inversion is
  // tested in both directions.
  stripes->FillStyle = 128;
  TRectangle* inverse = Shape(KindInverseBox, 500, 500, 1500, 1000);
  TBitmap target(400, 400, 1, 32);
  TMemoryDC memory;
  memory.SelectObject(target);
  memory.PatBlt(0, 0, 400, 400, WHITENESS);
  label->NoDecorations = true;
  stripes->Paint(memory, RECT{0, 0, 400, 400});
  // A copy, not a reference: the later paints change the bitmap and must not change this snapshot.
  const std::vector<uint8_t> before = target.GetBitmapBits();
  inverse->Paint(memory, RECT{0, 0, 400, 400});
  // Without this check a box that draws nothing would pass the one after the second paint.
  EXPECT_NE(target.GetBitmapBits(), before);
  inverse->Paint(memory, RECT{0, 0, 400, 400});
  EXPECT_EQ(target.GetBitmapBits(), before);
  memory.RestoreBitmap();
}

TEST_F(ShapePaintTest, OutlinePrintersGetTheContoursOfThickShapes) {
  TProduction run;  // a real run: outline printers follow contours then
  // The label points at a local object, so the pointer is set back to null before the test ends.
  label->Production = &run;
  label->NoDecorations = true;
  label->SetDrawOrigin(POINT{0, 0});
  TRectangle* box = Shape(KindRectangle, 1000, 1000, 5000, 3000);
  box->ThicknessX = box->ThicknessY = 500;  // 19 pixels on the screen
  TBitmap target(300, 200, 1, 32);
  TMemoryDC memory;
  memory.SelectObject(target);
  memory.PatBlt(0, 0, 300, 200, WHITENESS);
  box->PaintOutline(memory, RECT{0, 0, 300, 200});
  const RECT d = box->DeviceRect();
  const int midY = (d.top + d.bottom) / 2;
  EXPECT_TRUE(Black(target, d.left, midY) || Black(target, d.left + 1, midY));  // the outer contour
  EXPECT_FALSE(Black(target, d.left + 9, midY)) << "the edge between the contours stays open";
  // The edge is 500 of 5000 wide, a tenth of the drawn width. The division truncates, so 189
  // pixels give 18, and the probes below allow one pixel either way.
  const int inner = d.left + (box->DeviceRect().right - d.left) * 500 / 5000;
  EXPECT_TRUE(Black(target, inner, midY) || Black(target, inner - 1, midY) || Black(target, inner + 1, midY));
  EXPECT_FALSE(Black(target, (d.left + d.right) / 2, midY));
  // Without a run it is the ordinary drawing: the edge is solid.
  label->Production = nullptr;
  memory.PatBlt(0, 0, 300, 200, WHITENESS);
  box->PaintOutline(memory, RECT{0, 0, 300, 200});
  EXPECT_TRUE(Black(target, d.left + 9, midY));
  memory.RestoreBitmap();
}

TEST_F(ShapePaintTest, TheLabelRasterHoldsOnlyShapesPrintedAsBitmaps) {
  Bind("kadro-tl203.model");
  TRectangle* native = Shape(KindRectangle, 0, 0, 2000, 1000);
  native->FillStyle = 2;
  // Same place, size and fill as the other box, so PrintAsGraphics alone decides which one reaches
  // the raster. The native box is painted first, while the target is still blank.
  TRectangle* graphic = Shape(KindRectangle, 0, 0, 2000, 1000);
  graphic->FillStyle = 2;
  graphic->PrintAsGraphics = true;
  label->NoDecorations = true;
  label->RasterOnlyDrawing = true;
  label->SetDrawOrigin(POINT{0, 0});
  TBitmap target(100, 100, 1, 32);
  TMemoryDC memory;
  memory.SelectObject(target);
  memory.PatBlt(0, 0, 100, 100, WHITENESS);
  native->Paint(memory, RECT{0, 0, 100, 100});
  EXPECT_EQ(BlackCount(target), 0) << "the printer draws it itself";
  graphic->Paint(memory, RECT{0, 0, 100, 100});
  EXPECT_GT(BlackCount(target), 0);
  memory.RestoreBitmap();
  label->RasterOnlyDrawing = false;

  // Only shapes whose bitmap takes long are rendered ahead unless forced.
  TRectangle* frame = Shape(KindRectangle, 0, 0, 2000, 1000);
  frame->PrepareRendering(*dc, PrinterRect(*frame), false, false);
  EXPECT_EQ(frame->PrintBitmap, nullptr);
  // This box differs from the frame in its solid fill, and that is enough to have it rendered
  // ahead. The frame is forced last, since its bitmap would spoil the null check.
  native->PrepareRendering(*dc, PrinterRect(*native), false, false);
  EXPECT_NE(native->PrintBitmap, nullptr);
  frame->PrepareRendering(*dc, PrinterRect(*frame), true, false);
  EXPECT_NE(frame->PrintBitmap, nullptr);
}

TEST_F(ShapePaintTest, AnEllipseStaysInsideItsBox) {
  Bind("kadro-tl300r.model");
  TRectangle* e = Shape(KindEllipse, 1000, 1000, 2500, 1500);
  e->PenWidth = 200;
  e->FillStyle = 64;
  const RECT r = PrinterRect(*e);
  // Forty dots more than the ellipse's box needs, so ink spilling right or below lands on the page
  // and is seen.
  TBitmap page(r.right + 40, r.bottom + 40, 1, 32);
  TMemoryDC memory;
  memory.SelectObject(page);
  memory.PatBlt(0, 0, page.Width(), page.Height(), WHITENESS);
  // Paint follows the label's current scale; with the printer's scale its dots match PrinterRect.
  // The screen scale is put back right after the paint.
  label->CurrentScale = &label->PrinterScale;
  e->Paint(memory, RECT{0, 0, page.Width(), page.Height()});
  label->CurrentScale = &label->ScreenScale;
  int inside = 0;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) {
      if (!Black(page, x, y)) continue;
      const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      EXPECT_TRUE(in) << x << ", " << y;
      if (!in) return;
      ++inside;
    }
  // A blank page would pass the loop, so some ink is required.
  EXPECT_GT(inside, 0);
  EXPECT_FALSE(Black(page, r.left, r.top));  // the box's corner stays white
  memory.RestoreBitmap();
}

TEST_F(ShapePaintTest, ShapesOffTheLabelEmptyOrTurnedDrawWithoutHarm) {
  Bind("kadro-tl203.model");
  std::vector<TRectangle*> shapes = {
      Shape(KindRectangle, -5000, -5000, 2000, 2000),   // off the label
      Shape(KindEllipse, 90000, 1000, 2000, 2000),       // beyond its right edge
      Shape(KindRectangle, 1000, 1000, 0, 0),            // no size
      Shape(KindLine, 1000, 1000, 0, 300),
      Shape(KindInverseBox, 1000, 1000, 3000, 0),
  };
  TRectangle* free = Shape(KindLine, 1000, 1000, 3000, 2000);
  free->SetFreeAngle(true);
  free->Rotation = 30;
  free->ThicknessY = 100;
  shapes.push_back(free);
  TRectangle* degenerate = Shape(KindLine, 1000, 1000, 0, 0);
  degenerate->SetFreeAngle(true);
  shapes.push_back(degenerate);
  TBitmap target(200, 200, 1, 32);
  TMemoryDC memory;
  memory.SelectObject(target);
  // Nothing drawn here is examined: the loop passes when each shape gets through painting, handles
  // and both renderings in every view state.
  for (TRectangle* s : shapes) {
    for (int state : {ViewNormal, ViewSelected, ViewMoving, ViewResizing}) {
      s->ViewState = state;
      s->Paint(memory, RECT{0, 0, 200, 200});
      s->PaintHandles(memory);
    }
    s->ViewState = ViewNormal;
    s->RenderToBitmap(*dc, PrinterRect(*s), true, false, 0);
    s->FreePrintBitmap();
    s->RenderToBitmap(memory, s->DeviceRect(), false, true, 0);
  }
  memory.RestoreBitmap();
  // A free-angle line at 30 degrees runs from near the bottom left to near the top right.
  label->CurrentScale = &label->PrinterScale;
  TBitmap page(400, 400, 1, 32);
  TMemoryDC pageDc;
  pageDc.SelectObject(page);
  pageDc.PatBlt(0, 0, 400, 400, WHITENESS);
  free->Paint(pageDc, RECT{0, 0, 400, 400});
  const RECT r = PrinterRect(*free);
  // A thick turned line touches its box with its corners, so its middle starts further in: half
  // the thickness times (sin + cos). Here that is 50 * 1.366 = 68.3 hundredths of a millimetre,
  // 5.46 dots, cut to 5; the probes sit two dots further in.
  const int inset = static_cast<int>(0.5 * 100 * (std::sin(M_PI / 6) + std::cos(M_PI / 6)) * 203 / 2540);
  EXPECT_TRUE(Black(page, r.left + inset + 2, r.bottom - inset - 2));
  EXPECT_TRUE(Black(page, r.right - inset - 2, r.top + inset + 2));
  // The top left corner must be white, which a line falling to the right instead of rising would
  // not leave.
  EXPECT_FALSE(Black(page, r.left + 2, r.top + 2));
  label->CurrentScale = &label->ScreenScale;
  pageDc.RestoreBitmap();
}

}  // namespace
