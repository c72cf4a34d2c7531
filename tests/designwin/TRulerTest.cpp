// The rulers: the scale at known zooms (major ticks, numbers, minor ticks) in every unit, with
// the label's origin and scrolling, probed also as painted pixels; and the inverted mark.
#include "designwin/TRuler.h"
#include "label/TLabel.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TScroller.h"
#include "platform/gdi/TBitmap.h"
#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"

namespace {

using TItem = TRuler::TScaleItem;

class RulerTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    label = std::make_unique<TLabel>(false);
    label->GetSettings().LabelSizeX = 10000;  // 100 x 50 mm
    label->GetSettings().LabelSizeY = 5000;
    label->PrinterScale.dpiX = label->PrinterScale.dpiY = 203;
    SetPixelsPerCm(38);
    label->SetDrawOrigin(POINT{50, 30});
    frame = new TWindow(nullptr, "frame");
    frame->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    frame->Attr.W = 700, frame->Attr.H = 500;
    top = new TRuler(frame, true);
    top->Attr.X = 19, top->Attr.W = 600, top->Attr.H = 20;
    left = new TRuler(frame, false);
    left->Attr.Y = 19, left->Attr.W = 20, left->Attr.H = 400;
    frameOwner.reset(frame);
    frame->Create();
    top->SetLabel(label.get());
    left->SetLabel(label.get());
  }
  // Pixels per millimetre for a whole number of pixels per centimetre at zoom 100.
  void SetPixelsPerCm(int p) {
    label->ScreenScale.zoom = 100;
    label->ScreenScale.ppmX = label->ScreenScale.ppmY = p / 10.0;
    label->ScreenScale.dpiX = label->ScreenScale.dpiY = 96;
  }
  static std::vector<TItem> Of(const std::vector<TItem>& items, TItem::TKind kind, int from, int to) {
    std::vector<TItem> out;
    for (const TItem& i : items)
      if (i.Kind == kind && i.Position >= from && i.Position <= to) out.push_back(i);
    return out;
  }
  static std::vector<int> Positions(const std::vector<TItem>& items) {
    std::vector<int> out;
    for (const TItem& i : items) out.push_back(i.Position);
    return out;
  }
  static std::vector<long> Values(const std::vector<TItem>& items) {
    std::vector<long> out;
    for (const TItem& i : items) out.push_back(i.Value);
    return out;
  }
  static bool Dark(COLORREF c) { return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64; }

  TApplication app{"test"};
  std::unique_ptr<TLabel> label;
  std::unique_ptr<TWindow> frameOwner;
  TWindow* frame = nullptr;
  TRuler* top = nullptr;
  TRuler* left = nullptr;
};

TEST_F(RulerTest, At38PixelsPerCmEveryPositionIsNumberedAndZeroOnlyTicked) {
  const auto items = top->Scale();
  // Origin 50: centimetres lie at 50 + 38k; the first position left of the strip is skipped.
  EXPECT_EQ(Positions(Of(items, TItem::Major, 0, 200)), (std::vector<int>{50}));
  EXPECT_EQ(Positions(Of(items, TItem::Number, 0, 200)), (std::vector<int>{12, 88, 126, 164}));
  EXPECT_EQ(Values(Of(items, TItem::Number, 0, 200)), (std::vector<long>{-1, 1, 2, 3}));
  // Ten steps would be 3.8 pixels: five steps of 7.6, four ticks between two positions.
  EXPECT_EQ(Positions(Of(items, TItem::Minor, 51, 87)), (std::vector<int>{58, 65, 73, 80}));
}

TEST_F(RulerTest, At8PixelsPerCmNumbersSkipPositionsAndNoMinorTicks) {
  SetPixelsPerCm(8);
  const auto items = top->Scale();
  // The far end lies beyond 1000 cm: four digits make numbers 40 pixels wide, so the distance
  // grows 8 ... 40 and falls back at 48: every sixth position carries a number.
  // The first position (2) lies before the strip's start and counts as numbered.
  EXPECT_EQ(Positions(Of(items, TItem::Major, 0, 150)),
            (std::vector<int>{10, 18, 26, 34, 42, 50, 58, 66, 74, 82, 90, 106, 114, 122, 130, 138}));
  EXPECT_EQ(Values(Of(items, TItem::Number, 0, 150)), (std::vector<long>{6, 12}));
  EXPECT_EQ(Positions(Of(items, TItem::Number, 0, 150)), (std::vector<int>{98, 146}));
  EXPECT_TRUE(Of(items, TItem::Minor, 0, 100000).empty());
}

TEST_F(RulerTest, UnitsNumberMillimetresInchesAndDots) {
  struct TCase {
    int unit;
    std::vector<long> numbers;  // first three right of the origin
    int firstAt;
    size_t minorPerStep;
  };
  // 38 px/cm: an inch is 96.52 pixels (D = 96.52); eight steps of 12 for inches, ten of 9.65 for dots.
  const TCase cases[] = {
      {TRuler::UnitMm, {10, 20, 30}, 88, 4},
      {TRuler::UnitIn, {1, 2, 3}, 147, 7},
      {TRuler::UnitDot, {203, 406, 609}, 147, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.unit);
    top->SetUnit(c.unit);
    const auto items = top->Scale();
    const auto numbers = Of(items, TItem::Number, 51, 100000);
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_EQ(Values({numbers.begin(), numbers.begin() + 3}), c.numbers);
    EXPECT_EQ(numbers[0].Position, c.firstAt);
    EXPECT_EQ(Of(items, TItem::Minor, 51, c.firstAt - 1).size(), c.minorPerStep);
  }
  // Dots: ten subdivisions of 9.65 are below 10 pixels, so five.
}

TEST_F(RulerTest, NegativePositionsAndTheVerticalRulerUseTheirOwnAxis) {
  label->SetDrawOrigin(POINT{50, 200});
  const auto items = left->Scale();
  const auto numbers = Of(items, TItem::Number, 0, 199);
  // Above the origin: -1 ... -5 at 200 - 38k, from 10 up to the strip's start.
  EXPECT_EQ(Values(numbers), (std::vector<long>{-5, -4, -3, -2, -1}));
  EXPECT_EQ(Positions(numbers), (std::vector<int>{10, 48, 86, 124, 162}));
  EXPECT_EQ(Positions(Of(items, TItem::Major, 0, 250)), (std::vector<int>{200}));
}

TEST_F(RulerTest, ScrollingShiftsTheScaleAndUnitCycles) {
  top->GetScroller()->ScrollTo(3, 0);  // 30 pixels
  const auto items = top->Scale();
  EXPECT_EQ(Positions(Of(items, TItem::Major, -100, 100)), (std::vector<int>{20}));
  for (int expected : {1, 2, 3, 0}) {
    top->SetUnit(-1);
    EXPECT_EQ(top->GetUnit(), expected);
  }
  top->SetUnit(7);
  EXPECT_EQ(top->GetUnit(), 7);  // stored as given; the scale treats it as dots
}

// A zoomed label's view scrolls over more than the ruler's own range: with the label's origin far
// along, scrolled into sight, the ruler still draws its scale where the label shows.
TEST_F(RulerTest, AViewScrolledBeyondTheRulersOwnRangeStillShowsTheScale) {
  label->SetDrawOrigin(POINT{14160, 30});
  top->GetScroller()->SetRange(1500, TRuler::ScrollRange);
  top->GetScroller()->ScrollTo(1412, 0);  // the origin 40 pixels into the ruler
  const auto items = top->Scale();
  EXPECT_EQ(Positions(Of(items, TItem::Major, 0, 600)).front(), 40);
  EXPECT_EQ(Values(Of(items, TItem::Number, 41, 600)).front(), 1);
  top->UpdateWindow();
  EXPECT_TRUE(Dark(top->GetBacking().GetPixel(40, 10)));
}

TEST_F(RulerTest, PaintedPixels) {
  top->UpdateWindow();
  const TBitmap& px = top->GetBacking();
  // The zero tick runs between 14 and 6, a minor tick between 12 and 8; none between.
  EXPECT_TRUE(Dark(px.GetPixel(50, 8)));
  EXPECT_TRUE(Dark(px.GetPixel(50, 13)));
  EXPECT_FALSE(Dark(px.GetPixel(50, 5)));
  EXPECT_TRUE(Dark(px.GetPixel(58, 10)));
  EXPECT_TRUE(Dark(px.GetPixel(65, 10)));
  EXPECT_FALSE(Dark(px.GetPixel(58, 13)));
  EXPECT_FALSE(Dark(px.GetPixel(62, 10)));
  // The label band in the label's colour, the frame around it, the strip around that.
  EXPECT_EQ(px.GetPixel(300, 15), label->LabelColor);
  EXPECT_EQ(px.GetPixel(300, 3), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(px.GetPixel(300, 1), DeskTop.BackgroundColor);
  EXPECT_EQ(px.GetPixel(49, 10), GetSysColor(COLOR_BTNSHADOW));
  // Beyond the label (380 pixels from 50) the after part is framed, not filled.
  EXPECT_EQ(px.GetPixel(500, 10), DeskTop.BackgroundColor);
  EXPECT_EQ(px.GetPixel(500, 3), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(RulerTest, NothingIsDrawnWithoutALabel) {
  top->SetLabel(nullptr);
  EXPECT_TRUE(top->Scale().empty());
  top->UpdateWindow();
  EXPECT_EQ(top->GetBacking().GetPixel(50, 10), GetSysColor(COLOR_WINDOW));
}

TEST_F(RulerTest, MarksInvertAndMoveWithoutRepainting) {
  top->UpdateWindow();
  const TBitmap& px = top->GetBacking();
  const COLORREF band = px.GetPixel(300, 10);
  const int paints = top->GetPaintCount();

  top->ShowMark(300, 1);  // a line
  EXPECT_NE(px.GetPixel(300, 10), band);
  EXPECT_TRUE(top->MarkVisible);
  top->ShowMark(310, 1);  // moved: the old one is gone
  EXPECT_EQ(px.GetPixel(300, 10), band);
  EXPECT_NE(px.GetPixel(310, 10), band);

  top->ShowMark(200, 40);  // a band 200..239; the line goes
  EXPECT_EQ(px.GetPixel(310, 10), band);
  EXPECT_NE(px.GetPixel(200, 15), px.GetPixel(250, 15));
  const COLORREF inverted = px.GetPixel(220, 15);
  top->ShowMark(220, 40);  // overlapping: 200..219 back, 220..239 stays, 240..259 new
  EXPECT_EQ(px.GetPixel(205, 15), label->LabelColor);
  EXPECT_EQ(px.GetPixel(225, 15), inverted);
  EXPECT_EQ(px.GetPixel(255, 15), inverted);
  EXPECT_EQ(px.GetPixel(265, 15), label->LabelColor);
  top->ShowMark(220, 40);  // the same band twice stays inverted once
  EXPECT_EQ(px.GetPixel(225, 15), inverted);
  top->ShowMark(-20, -1);  // hidden: the band is inverted back
  EXPECT_FALSE(top->MarkVisible);
  EXPECT_EQ(px.GetPixel(225, 15), label->LabelColor);
  EXPECT_EQ(top->GetPaintCount(), paints);
}

TEST_F(RulerTest, AScrollErasesTheLineMarkAndRemembersContentPosition) {
  top->UpdateWindow();
  const TBitmap& px = top->GetBacking();
  const COLORREF band = px.GetPixel(300, 10);
  top->GetScroller()->ScrollTo(2, 0);
  top->UpdateWindow();
  top->ShowMark(300, 1);
  EXPECT_EQ(top->MarkContentPosition, 320);
  top->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_FALSE(top->MarkVisible);
  EXPECT_EQ(top->GetScroller()->XPos, 3);
  top->UpdateWindow();
  EXPECT_EQ(px.GetPixel(290, 10), band);
}

}  // namespace
