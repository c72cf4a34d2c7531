/*
 * Checks how layout numbers become sizes in label units and how a size is then chosen.
 * TWAxisData::Recalc takes step, extent, offsets and multipliers from a TAxisData and derives
 * Minimum, Maximum and Steps for a unit kind. Dots also need the resolution in the label's
 * PrinterScale, which therefore has to be set before Recalc. One table of cases serves both a
 * fresh axis and an axis that is derived repeatedly. TResizeData pairs a layout and sizes for each
 * direction, and the last test covers small helpers for masks and numbers.
 */
#include "objects/TResizeData.h"

#include <gtest/gtest.h>

#include "objects/ObjectHelpers.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

using ResizeDataTest = LabelTest;

// The fields from unitKind to multipliers are the input; minimum, maximum and steps are what
// Recalc must produce from them.
struct AxisCase {
  const char* name;
  int unitKind;
  int dpi;
  int32_t step, extent, offset1, offset2;
  std::vector<int32_t> multipliers;
  int32_t minimum, maximum;
  std::vector<int32_t> steps;
};

// An inch is 2540 label units, so 2 dots at 203 dpi are 2 * 2540 / 203, about 25. Both offsets are
// added once, after the multiplier: step 10 with offsets 1 and 1 at 300 dpi gives 12 dots = 102,
// and doubled 22 dots = 186, not 204. The extent gets them too: 102 dots = 864.
std::vector<AxisCase> AxisCases() {
  return {
      {"dots at 203 dpi", 2, 203, 2, 0, 0, 0, {1, 2, 3}, 25, 0, {25, 50, 75}},
      {"dots with offsets and extent", 2, 300, 10, 100, 1, 1, {1, 2}, 102, 864, {102, 186}},
      {"thousandths of an inch", 5, 203, 10, 0, 0, 0, {}, 25, 0, {}},
      {"label units", 6, 203, 10, 500, 0, 0, {}, 10, 500, {}},
      {"no step gives no minimum", 6, 203, 0, -5, 0, 0, {}, 0, 0, {}},
      // A label without a printer resolution has no dot size: label units stand in.
      {"dots without a resolution", 2, 0, 40, 0, 0, 0, {1}, 40, 0, {40}},
      // The same layouts again, but for one value each.
      {"dots at 300 dpi", 2, 300, 2, 0, 0, 0, {1, 2, 3}, 17, 0, {17, 34, 51}},
      {"another multiplier", 2, 300, 2, 0, 0, 0, {1, 2, 4}, 17, 0, {17, 34, 68}},
      {"another offset", 2, 300, 10, 100, 1, 2, {1, 2}, 110, 872, {110, 195}},
  };
}

TAxisData Layout(const AxisCase& c) {
  TAxisData layout(true);
  layout.step = c.step;
  layout.extent = c.extent;
  layout.offset1 = c.offset1;
  layout.offset2 = c.offset2;
  // Without multipliers the layout keeps no array, and the derived axis has no steps.
  if (!c.multipliers.empty()) layout.SetArray(c.multipliers.data(), static_cast<int>(c.multipliers.size()));
  return layout;
}

TEST_F(ResizeDataTest, AxisSizesFromLayoutData) {
  for (const AxisCase& c : AxisCases()) {
    SCOPED_TRACE(c.name);
    label->PrinterScale.dpiX = c.dpi;
    const TAxisData layout = Layout(c);
    TWAxisData axis(true, label.get());
    axis.Current = 1;
    axis.Recalc(layout, c.unitKind);
    EXPECT_EQ(axis.Minimum, c.minimum);
    EXPECT_EQ(axis.Maximum, c.maximum);
    EXPECT_EQ(axis.Steps, c.steps);
    EXPECT_EQ(axis.Current, 1);  // the layout chooses the step, not the derivation
  }
}

// One axis derived again and again, as a barcode's are on every label: each derivation gives what
// a fresh axis gives for its layout and resolution, even after its sizes were changed between.
TEST_F(ResizeDataTest, AnAxisDerivedAgainFollowsEachLayout) {
  TWAxisData axis(true, label.get());
  const std::vector<AxisCase> cases = AxisCases();
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < cases.size(); ++i) {
      // The second round runs backwards, so cases follow different neighbours and a value left
      // over from the previous layout would show.
      const AxisCase& c = cases[round == 0 ? i : cases.size() - 1 - i];
      SCOPED_TRACE(c.name);
      label->PrinterScale.dpiX = c.dpi;
      axis.Recalc(Layout(c), c.unitKind);
      EXPECT_EQ(axis.Minimum, c.minimum);
      EXPECT_EQ(axis.Maximum, c.maximum);
      EXPECT_EQ(axis.Steps, c.steps);
      // The same layout once more, after the sizes were changed (a swap of the axes does).
      axis.Minimum = 1, axis.Maximum = 2, axis.Steps = {3};
      // Layout, unit and resolution are unchanged, but the sizes are not. Skipping the work
      // because the input is the same would leave 1, 2 and {3} in place.
      axis.Recalc(Layout(c), c.unitKind);
      EXPECT_EQ(axis.Minimum, c.minimum);
      EXPECT_EQ(axis.Steps, c.steps);
    }
}

TEST_F(ResizeDataTest, VerticalAxisUsesTheVerticalResolution) {
  label->PrinterScale.dpiX = 600;
  label->PrinterScale.dpiY = 203;
  TAxisData layout(false);
  layout.step = 2;
  TWAxisData axis(false, label.get());
  axis.Recalc(layout, 2);
  // 2 dots at 203 dpi are 25 units; the horizontal 600 dpi would have given 8.
  EXPECT_EQ(axis.Minimum, 25);
}

TEST_F(ResizeDataTest, DroppingTheMultipliersFreesTheSteps) {
  TAxisData layout(true);
  const int32_t m[] = {1, 2, 3};
  layout.SetArray(m, 3);
  TWAxisData axis(true, label.get());
  axis.Recalc(layout, 6);
  ASSERT_EQ(axis.StepCount(), 3);
  layout.Clear();
  axis.Recalc(layout, 6);
  EXPECT_FALSE(axis.HasSteps());
  // Current is an index while there are steps and the size itself once there are none, so 345
  // comes back unchanged.
  axis.Current = 345;
  EXPECT_EQ(axis.CurrentSize(), 345);
}

TEST_F(ResizeDataTest, StepSizeAndNearestStepAndClamp) {
  TResizeData data(label.get());
  data.HSizes.Steps = {100, 200};
  data.HSizes.Current = 1;
  data.VSizes.Current = 345;
  EXPECT_EQ(data.GetStepSize().cx, 200);
  EXPECT_EQ(data.GetStepSize().cy, 345);

  TWAxisData axis(true, label.get());
  axis.Steps = {100, 200, 300};
  // A size halfway between two steps goes to the larger one: 150 gives index 1 and 250 gives index
  // 2. Sizes outside the range take the first or last step.
  const std::pair<int32_t, int32_t> nearest[] = {{149, 0}, {151, 1}, {150, 1}, {350, 2},
                                                 {50, 0},  {200, 1}, {250, 2}};
  for (auto [size, index] : nearest) EXPECT_EQ(axis.NearestStep(size), index) << size;

  axis.Steps.clear();
  axis.Minimum = 10;
  // A maximum of 0 means no upper limit, so 99999 passes; the minimum still applies.
  axis.Maximum = 0;
  EXPECT_EQ(axis.Clamp(5), 10);
  EXPECT_EQ(axis.Clamp(99999), 99999);
  axis.Maximum = 500;
  EXPECT_EQ(axis.Clamp(600), 500);
}

TEST_F(ResizeDataTest, SwapTwiceRestoresAndEachAxisKeepsItsDirection) {
  TResizeData data(label.get());
  data.HLayout.step = 7;
  data.VLayout.step = 9;
  data.HSizes.Steps = {1, 2};
  data.VSizes.Minimum = 33;
  // The contents change sides, but the direction flags stay with their side. If they moved along,
  // the horizontal axis would be derived from the vertical resolution.
  data.SwapAxes();
  EXPECT_EQ(data.HLayout.step, 9);
  EXPECT_EQ(data.VLayout.step, 7);
  EXPECT_TRUE(data.HLayout.horizontal);
  EXPECT_FALSE(data.VLayout.horizontal);
  EXPECT_TRUE(data.HSizes.Horizontal);
  EXPECT_EQ(data.HSizes.Minimum, 33);
  EXPECT_EQ(data.VSizes.Steps, (std::vector<int32_t>{1, 2}));
  data.SwapAxes();
  EXPECT_EQ(data.HLayout.step, 7);
  EXPECT_EQ(data.HSizes.Steps, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(data.VSizes.Minimum, 33);

  TResizeData copy(nullptr);
  // Assign takes over the label as well, replacing the null given to the constructor.
  copy.Assign(data);
  EXPECT_EQ(copy.Label, label.get());
  EXPECT_EQ(copy.HSizes.Steps, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(copy.HLayout.step, 7);
}

TEST(MergeMask, FillsTheMaskAndKeepsTheRest) {
  const struct { const char* value; const char* expected; } cases[] = {
      {"12345", "12-345"}, {"1234567", "12-34567"}, {"12", "12-"}, {"", ""},
  };
  // Each # takes the next character and other mask characters are copied. Merging stops at the
  // first # with nothing left to fill it, so "12" still gets its dash and an empty value gives
  // nothing. Characters beyond the mask are appended: 67 follows 12-345.
  for (const auto& c : cases) EXPECT_EQ(MergeMask(c.value, "##-###", '#'), c.expected) << c.value;
  // A wide value makes the result wide even though the mask is narrow; two narrow ones stay
  // narrow.
  const TKadroContents wide = MergeMask(TKadroContents(u"12345"), TKadroContents("##-###"), u'#');
  EXPECT_TRUE(wide.IsWide());
  EXPECT_EQ(wide.Wide(), u"12-345");
  const TKadroContents narrow = MergeMask(TKadroContents("12"), TKadroContents("##-###"), u'#');
  EXPECT_FALSE(narrow.IsWide());
  EXPECT_EQ(AbsInt(-4), 4);
  EXPECT_EQ(RectArea(RECT{0, 0, 10, 20}), 200);
}

}  // namespace
