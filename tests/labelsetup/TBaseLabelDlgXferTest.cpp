#include "labelsetup/TBaseLabelDlgXfer.h"

#include <gtest/gtest.h>

namespace {

// A page in 0.01 mm, shown in millimetres, in either margin mode.
struct Page {
  bool four = true;
  long pw = 10000, ph = 10000;
  long w = 3000, h = 3000;
  long gx = 0, gy = 0;
  int n = 1, m = 1;
  long l = 0, r = 0, t = 0, b = 0;
  long rx = 0, ry = 0;
};

TBaseLabelDlgXfer Make(const Page& p, int unit = TUnit::Mm) {
  TBaseLabelDlgXfer x;
  x.FourMargins = p.four ? 1 : 0;
  x.TwoMargins = p.four ? 0 : 1;
  auto set = [unit](TUnit& u, long v) { u.Setup(unit, v, 203); };
  set(x.PaperWidth, p.pw);
  set(x.PaperHeight, p.ph);
  set(x.LabelWidth, p.w);
  set(x.LabelHeight, p.h);
  set(x.GapAcross, p.gx);
  set(x.GapDown, p.gy);
  x.LabelsAcross = p.n;
  x.LabelsDown = p.m;
  set(x.LeftMargin, p.l);
  set(x.RightMargin, p.r);
  set(x.TopMargin, p.t);
  set(x.BottomMargin, p.b);
  set(x.CornerRadiusX, p.rx);
  set(x.CornerRadiusY, p.ry);
  return x;
}

TEST(PageTotals, BothMarginModes) {
  Page p{.w = 3000, .h = 2000, .gx = 500, .gy = 300, .n = 3, .m = 2, .l = 300, .r = 400,
         .t = 100, .b = 200};
  TBaseLabelDlgXfer four = Make(p);
  EXPECT_EQ(four.TotalWidth(), 300 + 400 + 3000 + 3500 * 2);
  EXPECT_EQ(four.TotalHeight(), 100 + 200 + 2000 + 2300);
  p.four = false;
  TBaseLabelDlgXfer two = Make(p);
  // Only the near margin counts.
  EXPECT_EQ(two.TotalWidth(), 9000 + 300 + 1000);
  EXPECT_EQ(two.TotalHeight(), 4000 + 100 + 300);
}

TEST(FitCheck, ShrinksTheGapFirst) {
  TBaseLabelDlgXfer x = Make({.w = 3000, .gx = 500, .n = 3, .l = 300, .r = 300});
  ASSERT_EQ(x.TotalWidth(), 10600);
  const auto result = x.FitCheck(TUnit::Mm);
  EXPECT_TRUE(result.Repaired);
  EXPECT_FALSE(result.DoesNotFit);
  EXPECT_EQ(x.GapAcross.GetIntValue(), 200);  // (100 - 90 - 6) / 2 mm
  EXPECT_EQ(x.LabelsAcross, 3);
  EXPECT_EQ(x.LeftMargin.GetIntValue(), 300);
  EXPECT_EQ(x.RightMargin.GetIntValue(), 300);
  EXPECT_EQ(x.GapAcross.GetUnit(), TUnit::Mm);
}

TEST(FitCheck, DropsAColumnWhenThereIsNoGap) {
  TBaseLabelDlgXfer x = Make({.w = 3300, .n = 3, .l = 300, .r = 300});
  ASSERT_EQ(x.TotalWidth(), 10500);
  x.FitCheck(TUnit::Mm);
  EXPECT_EQ(x.LabelsAcross, 2);
  EXPECT_EQ(x.GapAcross.GetIntValue(), 0);
  EXPECT_EQ(x.TotalWidth(), 7200);
}

TEST(FitCheck, MarginsGoBeforeTheLabelShrinks) {
  TBaseLabelDlgXfer x = Make({.w = 12000, .l = 300, .r = 400});
  const auto result = x.FitCheck(TUnit::Cm);
  EXPECT_FALSE(result.DoesNotFit);
  EXPECT_EQ(x.RightMargin.GetIntValue(), 0);
  EXPECT_EQ(x.LeftMargin.GetIntValue(), 0);
  EXPECT_EQ(x.LabelWidth.GetIntValue(), 10000);
  // Repaired values are shown in the dialog's unit.
  EXPECT_EQ(x.LabelWidth.GetUnit(), TUnit::Cm);
  EXPECT_DOUBLE_EQ(x.LabelWidth.GetValue(), 10.0);
}

TEST(FitCheck, ToleranceOfFiveHundredthsOfAMillimetre) {
  struct Case {
    long width;
    bool repaired;
  };
  for (const Case c : {Case{10005, false}, Case{10006, true}}) {
    TBaseLabelDlgXfer x = Make({.w = c.width, .h = 2000});
    const auto result = x.FitCheck(TUnit::Mm);
    EXPECT_EQ(result.Repaired, c.repaired) << c.width;
    EXPECT_FALSE(result.DoesNotFit) << c.width;
    EXPECT_EQ(x.LabelWidth.GetIntValue(), c.repaired ? 10000 : c.width);
  }
}

TEST(FitCheck, OneRowKeepsItsGapOneColumnLosesIt) {
  // A gap the gap step leaves alone (not positive) reaches the count step: lowering the columns
  // to one clears the gap across, lowering the rows keeps the gap down in four-margin mode and
  // clears it in two-margin mode.
  struct Case {
    bool four;
    long keptGapDown;
  };
  for (const Case c : {Case{true, -100}, Case{false, 0}}) {
    TBaseLabelDlgXfer x = Make({.four = c.four, .w = 6000, .h = 6000, .gx = -100, .gy = -100,
                                .n = 2, .m = 2});
    const auto result = x.FitCheck(TUnit::Mm);
    EXPECT_FALSE(result.DoesNotFit);
    EXPECT_EQ(x.LabelsAcross, 1);
    EXPECT_EQ(x.LabelsDown, 1);
    EXPECT_EQ(x.GapAcross.GetIntValue(), 0) << c.four;
    EXPECT_EQ(x.GapDown.GetIntValue(), c.keptGapDown) << c.four;
  }
  // A positive gap that cannot fit goes to 0 first, then a count drops.
  TBaseLabelDlgXfer z = Make({.w = 6000, .h = 6000, .gx = 100, .gy = 100, .n = 2, .m = 2});
  z.FitCheck(TUnit::Mm);
  EXPECT_EQ(z.LabelsAcross, 1);
  EXPECT_EQ(z.LabelsDown, 1);
  EXPECT_EQ(z.GapAcross.GetIntValue(), 0);
  EXPECT_EQ(z.GapDown.GetIntValue(), 0);
}

TEST(FitCheck, TwoMarginModeIgnoresTheFarMargin) {
  // Two margins: the right margin is not part of the total nor of the gap formula.
  TBaseLabelDlgXfer x = Make({.four = false, .w = 3000, .gx = 500, .n = 3, .l = 300});
  ASSERT_EQ(x.TotalWidth(), 9000 + 300 + 1000);
  x.FitCheck(TUnit::Mm);
  EXPECT_EQ(x.GapAcross.GetIntValue(), 350);  // (100 - 90 - 3) / 2 mm
  // The last resort keeps the left margin: the label takes the rest.
  TBaseLabelDlgXfer y = Make({.four = false, .w = 12000, .h = 12000});
  y.FitCheck(TUnit::Mm);
  EXPECT_EQ(y.LabelWidth.GetIntValue(), 10000);
  EXPECT_EQ(y.LabelHeight.GetIntValue(), 10000);
  // A left margin is cut to what the label leaves.
  TBaseLabelDlgXfer z = Make({.four = false, .w = 9000, .l = 2000});
  z.FitCheck(TUnit::Mm);
  EXPECT_EQ(z.LeftMargin.GetIntValue(), 1000);
  EXPECT_EQ(z.LabelWidth.GetIntValue(), 9000);
}

TEST(FitCheck, FourMarginHeightTakesThePaperWhenNoMarginIsLeft) {
  TBaseLabelDlgXfer x = Make({.w = 2000, .h = 15000, .t = 300, .b = 200});
  const auto result = x.FitCheck(TUnit::Mm);
  EXPECT_FALSE(result.DoesNotFit);
  EXPECT_EQ(x.BottomMargin.GetIntValue(), 0);
  EXPECT_EQ(x.TopMargin.GetIntValue(), 0);
  EXPECT_EQ(x.LabelHeight.GetIntValue(), 10000);
}

TEST(FitCheck, EndsWhenAPassGainsNothing) {
  // No labels across (a count a stock definition can bring) and a negative gap: the total does
  // not depend on the label width, so the last resort gains nothing and the check gives up
  // with the layout marked.
  TBaseLabelDlgXfer x = Make({.w = 1000, .gx = -20000, .n = 0});
  ASSERT_EQ(x.TotalWidth(), 20000);
  const auto result = x.FitCheck(TUnit::Mm);
  EXPECT_TRUE(result.Repaired);
  EXPECT_TRUE(result.DoesNotFit);
  EXPECT_EQ(x.Validate().Message, TBaseLabelDlgXfer::MsgDoesNotFit);
}

TEST(MarginMode, FourMarginsTakeWhatIsLeftTwoMarginsClear) {
  TBaseLabelDlgXfer x = Make({.ph = 5000, .w = 3000, .h = 2000, .gx = 200, .gy = 100, .n = 3,
                              .m = 2, .l = 300, .r = 0, .t = 200, .b = 0});
  x.ChooseFourMargins();
  EXPECT_EQ(x.RightMargin.GetIntValue(), 10000 - 9400 - 300);
  EXPECT_EQ(x.BottomMargin.GetIntValue(), 5000 - 4100 - 200);
  EXPECT_EQ(x.RightMargin.GetUnit(), TUnit::Mm);
  // Within 0.1 mm of what is left the margins stay.
  x.RightMargin.SetIntValue(290);
  x.BottomMargin.SetIntValue(711);
  x.ChooseFourMargins();
  EXPECT_EQ(x.RightMargin.GetIntValue(), 290);
  EXPECT_EQ(x.BottomMargin.GetIntValue(), 700);
  x.ChooseTwoMargins();
  EXPECT_EQ(x.RightMargin.GetIntValue(), 0);
  EXPECT_EQ(x.BottomMargin.GetIntValue(), 0);
  // Labels larger than the paper leave no margin, never a negative one.
  x.RightMargin.SetIntValue(500);
  x.LabelWidth.SetIntValue(4000);
  x.ChooseFourMargins();
  EXPECT_EQ(x.RightMargin.GetIntValue(), 0);
}

TEST(SwapAxes, ExchangesEveryAcrossValueWithItsDownValue) {
  TBaseLabelDlgXfer x = Make({.pw = 10000, .ph = 5000, .w = 3000, .h = 2000, .gx = 200, .gy = 100,
                              .n = 3, .m = 2, .l = 1, .r = 2, .t = 3, .b = 4, .rx = 5, .ry = 6});
  x.SwapAxes();
  EXPECT_EQ(x.LabelWidth.GetIntValue(), 2000);
  EXPECT_EQ(x.LabelHeight.GetIntValue(), 3000);
  EXPECT_EQ(x.GapAcross.GetIntValue(), 100);
  EXPECT_EQ(x.GapDown.GetIntValue(), 200);
  EXPECT_EQ(x.LabelsAcross, 2);
  EXPECT_EQ(x.LabelsDown, 3);
  EXPECT_EQ(x.LeftMargin.GetIntValue(), 3);
  EXPECT_EQ(x.TopMargin.GetIntValue(), 1);
  EXPECT_EQ(x.RightMargin.GetIntValue(), 4);
  EXPECT_EQ(x.BottomMargin.GetIntValue(), 2);
  EXPECT_EQ(x.CornerRadiusX.GetIntValue(), 6);
  EXPECT_EQ(x.CornerRadiusY.GetIntValue(), 5);
  // The paper stays: the orientation change takes it from the paper list.
  EXPECT_EQ(x.PaperWidth.GetIntValue(), 10000);
  EXPECT_EQ(x.PaperHeight.GetIntValue(), 5000);
}

TEST(UnitChange, FourStepsComeBackWithTheSameLengths) {
  TBaseLabelDlgXfer x = Make({.pw = 10160, .ph = 5080, .w = 2540, .h = 1270, .gx = 254,
                              .gy = 127, .n = 3, .m = 2, .l = 100, .r = 200, .t = 300, .b = 400,
                              .rx = 50, .ry = 60},
                             TUnit::Cm);
  const TBaseLabelDlgXfer before = x;
  int unit = TUnit::Cm;
  const int expected[] = {TUnit::In, TUnit::Dot, TUnit::Mm, TUnit::Cm};
  for (int step : expected) {
    unit = TBaseLabelDlgXfer::NextUnit(unit);
    EXPECT_EQ(unit, step);
    x.ConvertTo(unit);
    EXPECT_EQ(x.LabelWidth.GetUnit(), unit);
    EXPECT_EQ(x.CornerRadiusY.GetUnit(), unit);
    EXPECT_EQ(x.PaperHeight.GetUnit(), unit);
    EXPECT_EQ(x.LabelWidth.GetIntValue(), 2540) << unit;
  }
  for (auto field : {&TBaseLabelDlgXfer::PaperHeight, &TBaseLabelDlgXfer::PaperWidth,
                     &TBaseLabelDlgXfer::GapAcross, &TBaseLabelDlgXfer::GapDown,
                     &TBaseLabelDlgXfer::LabelWidth, &TBaseLabelDlgXfer::LabelHeight,
                     &TBaseLabelDlgXfer::LeftMargin, &TBaseLabelDlgXfer::RightMargin,
                     &TBaseLabelDlgXfer::TopMargin, &TBaseLabelDlgXfer::BottomMargin,
                     &TBaseLabelDlgXfer::CornerRadiusX, &TBaseLabelDlgXfer::CornerRadiusY}) {
    EXPECT_EQ((x.*field).GetIntValue(), (before.*field).GetIntValue());
    EXPECT_EQ((x.*field).GetUnit(), TUnit::Cm);
  }
}

TEST(FollowLabels, PaperTakesTheTotalsWithinThePrinterExtents) {
  // Extents in 0.1 mm: 20 mm to 110 mm wide, 10 mm to 500 mm high.
  TBaseLabelDlgXfer x = Make({.pw = 1, .ph = 1, .w = 3000, .h = 2000, .gx = 200, .n = 2,
                              .l = 100, .r = 100, .t = 50, .b = 50});
  EXPECT_FALSE(x.FollowLabels(TUnit::Mm, 200, 100, 1100, 5000, 203, 300));
  EXPECT_EQ(x.PaperWidth.GetIntValue(), 6400);
  EXPECT_EQ(x.PaperHeight.GetIntValue(), 2100);
  EXPECT_EQ(x.PaperWidth.GetRes(), 203);
  EXPECT_EQ(x.PaperHeight.GetRes(), 300);
  x.LabelsAcross = 4;
  EXPECT_TRUE(x.FollowLabels(TUnit::Mm, 200, 100, 1100, 5000, 203, 300));
  EXPECT_EQ(x.PaperWidth.GetIntValue(), 11000);
  x.LabelsAcross = 1;
  x.LabelWidth.SetIntValue(100);
  x.LeftMargin.SetIntValue(0);
  x.RightMargin.SetIntValue(0);
  EXPECT_TRUE(x.FollowLabels(TUnit::Mm, 200, 100, 1100, 5000, 203, 300));
  EXPECT_EQ(x.PaperWidth.GetIntValue(), 2000);
}

TEST(Validation, FirstFailingCheckWithItsFocus) {
  struct Case {
    const char* what;
    Page page;
    int message;
    int focus;
  };
  const Case cases[] = {
      {"fits", {.w = 3000, .h = 3000, .n = 3, .m = 3}, 0, 0},
      {"gap wider than paper", {.gx = 10001, .n = 1}, 1006, 213},
      {"gap taller than paper", {.gy = 10001}, 1006, 213},
      {"label wider than paper", {.w = 10001}, 1007, 218},
      {"label taller than paper", {.h = 10001}, 1007, 218},
      {"no label width", {.w = 0}, 1360, 218},
      {"negative height", {.h = -5}, 1360, 218},
      {"radius over half the width", {.w = 2001, .rx = 1001}, 1009, 0},
      {"radius of exactly half passes", {.w = 2001, .h = 2000, .rx = 1000, .ry = 1000}, 0, 0},
      {"odd half passes", {.w = 2000, .rx = 1000}, 0, 0},
      {"radius over half the height", {.h = 2000, .ry = 1001}, 1009, 0},
      {"two margins: left beyond paper", {.four = false, .w = 100, .l = 10001}, 1005, 872},
      {"two margins: top beyond paper", {.four = false, .w = 100, .t = 10001}, 1005, 872},
      {"four margins: big margin is a fit failure", {.w = 100, .l = 10001}, 1008, 0},
      {"two margins: 0.01 mm over is accepted", {.four = false, .w = 5000, .n = 2, .l = 1}, 0, 0},
      {"two margins: 0.02 mm over fails", {.four = false, .w = 5000, .n = 2, .l = 2}, 1008, 0},
      {"four margins: 0.05 mm over is accepted", {.w = 5000, .n = 2, .l = 2, .r = 3}, 0, 0},
      {"four margins: 0.06 mm over fails", {.w = 5000, .n = 2, .l = 3, .r = 3}, 1008, 0},
  };
  for (const Case& c : cases) {
    const auto error = Make(c.page).Validate();
    EXPECT_EQ(error.Message, c.message) << c.what;
    EXPECT_EQ(error.Focus, c.focus) << c.what;
  }
}

TEST(EditRanges, LabelAndGapBoundsLetTheLayoutFit) {
  // Paper up to 104 mm (1040 in 0.1 mm), 4 labels, 2-mm gaps, 3-mm margins.
  const double w = TBaseLabelDlgXfer::LabelSizeBound(1040, 4, 200, 300, 300);
  EXPECT_DOUBLE_EQ(w, 2300 * 0.001);  // (10400 - 3*200 - 600) / 4 in cm
  // Labels of that width with the gaps fill the paper exactly.
  TBaseLabelDlgXfer x = Make({.pw = 10400, .w = 2300, .gx = 200, .n = 4, .l = 300, .r = 300});
  EXPECT_EQ(x.TotalWidth(), 10400);
  // One label: the whole extent.
  EXPECT_DOUBLE_EQ(TBaseLabelDlgXfer::LabelSizeBound(1040, 1, 200, 300, 300), 10.4);

  const double g = TBaseLabelDlgXfer::GapBound(1040, 4, 2300, 300, 300);
  EXPECT_DOUBLE_EQ(g, 0.2);  // (10400 - 4*2300 - 600) / 3 in cm
  // Never below 0.1 mm, even when the labels already fill the paper.
  EXPECT_DOUBLE_EQ(TBaseLabelDlgXfer::GapBound(1040, 4, 2600, 300, 300), 0.01);
}

}  // namespace

namespace {

TEST(StoreLocations, OnlyUsableLocationsAreListedWithTheirTableIndex) {
  TBaseLabelDlgXfer x;
  x.StoreAndRecall = 1;
  const std::vector<std::string> names{"Slot A", "Slot B", "Slot C", "slot d"};
  const std::vector<uint8_t> flags{0x1, 0x2, 0x3, 0x1};
  ASSERT_TRUE(x.FillStoreLocations(names, flags, "Slot C"));
  EXPECT_EQ(x.StoreLocations.Strings, (std::vector<std::string>{"Slot A", "Slot C", "slot d"}));
  EXPECT_EQ(x.StoreLocations.ItemDatas, (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(x.StoreLocations.SelIndex, 1);
  EXPECT_EQ(x.StoreAndRecall, 1);  // the choice stays while a location is there
  // An unknown name (letter case counts) selects the first usable one.
  ASSERT_TRUE(x.FillStoreLocations(names, flags, "Slot D"));
  EXPECT_EQ(x.StoreLocations.SelIndex, 0);
  EXPECT_EQ(x.StoreLocations.Strings.size(), 3u);  // filled afresh
  // No usable location forces normal printing.
  EXPECT_FALSE(x.FillStoreLocations(names, {0x2, 0x0, 0x4, 0x0}, "Slot A"));
  EXPECT_TRUE(x.StoreLocations.Strings.empty());
  EXPECT_EQ(x.NormalPrinting, 1);
  EXPECT_EQ(x.StoreAndRecall, 0);
}

TEST(StoreLocations, HintNamesEveryReasonTwice) {
  const std::string format = "Not available: %s. Print normally (%s). %d%%";
  EXPECT_EQ(TBaseLabelDlgXfer::StoreRecallHint(format, true, false, "several labels", "anchoring"),
            "Not available: several labels. Print normally (several labels). %");
  EXPECT_EQ(TBaseLabelDlgXfer::StoreRecallHint(format, true, true, "several labels", "anchoring"),
            "Not available: several labels, anchoring. Print normally (several labels, anchoring). %");
  EXPECT_EQ(TBaseLabelDlgXfer::StoreRecallHint("%s|%n", false, true, "x", "anchoring"),
            "anchoring|%n");
  TBaseLabelDlgXfer x;
  x.LabelsAcross = 2;
  x.LabelsDown = 1;
  EXPECT_TRUE(x.IsMultiLabel());
  x.LabelsAcross = 1;
  EXPECT_FALSE(x.IsMultiLabel());
}

}  // namespace
