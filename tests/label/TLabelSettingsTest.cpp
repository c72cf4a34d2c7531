/*
 * Checks the label settings: the companion values kept in the label's display unit, the order in
 * which the labels of a sheet are visited, copying between labels, and the paper limits with the
 * sizes they allow. Lengths in the settings are hundredths of a millimetre while the DEVMODE and
 * the paper extents use tenths, so many expected values differ by a factor of ten. SetupUnitValues
 * fills the companions from the plain fields and ReadUnitValues carries edits back. The
 * SetLabelSize tests first prepare the printer's DEVMODE, then look at both it and the settings,
 * because a call may change both, the DEVMODE alone, or neither.
 */
#include "variables/TLabelSettings.h"

#include <gtest/gtest.h>

#include "label/TLabel.h"
#include "platform/print/Printers.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

using SettingsTest = LabelTest;

// The same 12.6 goes in each time, so the unit decides the number of decimals and converts
// nothing. Dots have no fraction and are rounded, not cut: 12.6 gives 13.
TEST(FormatUnitValue, PrecisionFollowsTheUnit) {
  EXPECT_EQ(FormatUnitValue(UnitMm, 12.6), "12.6");
  EXPECT_EQ(FormatUnitValue(UnitCm, 12.6), "12.60");
  EXPECT_EQ(FormatUnitValue(UnitIn, 12.6), "12.600");
  EXPECT_EQ(FormatUnitValue(UnitDot, 12.6), "13");
  EXPECT_EQ(FormatUnitValue(9, 1.0), "1.00");
}

TEST_F(SettingsTest, UnitCompanionsMarginsAndRadii) {
  TLabelSettings& s = label->Settings;
  s.LabelDimensionsUnit = UnitMm;
  s.PhysPageSizeX = 10000;
  s.PhysPageSizeY = 5000;
  s.LabelSizeX = 4000;
  s.LabelSizeY = 6000;  // taller than the page
  s.WebX = 2;
  s.GapX = 500;
  s.LabelOffsetX = 300;
  s.RadiusX = 200;
  s.Overlap = 150;
  // The last member marks this guide line as one placed by its y, so Position follows 1234 and not
  // the 0 in x. ReadUnitValues must make the same choice on the way back, which is why x is
  // checked to be still 0 at the end.
  s.GuideLines.push_back(TGuideLine{0, 1234, {}, true});
  s.SetupUnitValues(label.get());
  EXPECT_EQ(s.ULabelSizeX.GetIntValue(), 4000);
  EXPECT_EQ(s.GetULabelSizeX(), "40.0");
  // The right margin is what the page has left over: two labels of 4000, one gap of 500 and the
  // left offset of 300 leave 1200 of 10000. The same sum downwards goes below zero, as the label
  // of 6000 is taller than the page of 5000.
  EXPECT_EQ(s.ULabelOffsetR.GetIntValue(), 10000 - 8000 - 500 - 300);
  EXPECT_EQ(s.ULabelOffsetB.GetIntValue(), 0);  // never negative
  EXPECT_EQ(s.GetURadiusX(), "1.0");             // the stored radius is doubled
  EXPECT_EQ(s.UOverlap.GetIntValue(), 150);
  EXPECT_EQ(s.GuideLines[0].Position.GetIntValue(), 1234);

  // Going back, the radius is doubled again: 100 in the companion becomes 200 in RadiusX.
  s.URadiusX.SetIntValue(100);
  s.ULabelSizeY.SetIntValue(2500);
  s.GuideLines[0].Position.SetIntValue(777);
  s.ReadUnitValues();
  EXPECT_EQ(s.RadiusX, 200);
  EXPECT_EQ(s.LabelSizeY, 2500);
  EXPECT_EQ(s.GuideLines[0].y, 777);
  EXPECT_EQ(s.GuideLines[0].x, 0);
}

TEST_F(SettingsTest, OffsetSaveMirrorAndRestore) {
  TLabelSettings& s = label->Settings;
  s.PhysPageSizeX = 10000;
  s.LabelSizeX = 3000;
  s.LabelOffsetX = 1000;
  s.LabelOffsetY = 50;
  s.RestoreLabelOffset();  // nothing saved: nothing happens
  EXPECT_EQ(s.LabelOffsetX, 1000);
  s.SaveLabelOffset();
  // Mirroring swaps the left and right margins: 10000 - 3000 - 1000 leaves 6000. Restoring puts
  // back the saved 1000 and clears OffsetSaved, so the saved offset is used up by one restore.
  s.MirrorLabelOffsetX();
  EXPECT_EQ(s.LabelOffsetX, 6000);
  s.RestoreLabelOffset();
  EXPECT_EQ(s.LabelOffsetX, 1000);
  EXPECT_FALSE(s.OffsetSaved);
}

TEST_F(SettingsTest, SheetOrderForEveryOrder) {
  TLabelSettings& s = label->Settings;
  s.WebX = 3;
  s.WebY = 2;
  // Each row holds two nested directions. Even orders give the one across first (3 labels here),
  // odd orders the one down (2 labels). The end lies one step past the last label, so a backward
  // run over 3 labels starts at 2 and ends at -1; a loop over it has to compare for inequality,
  // not for less-than.
  struct Row { int start[2], end[2], step[2]; };
  const Row normal[8] = {
      {{0, 0}, {3, 2}, {1, 1}},     {{0, 0}, {2, 3}, {1, 1}},     {{2, 0}, {-1, 2}, {-1, 1}},
      {{0, 2}, {2, -1}, {1, -1}},   {{0, 1}, {3, -1}, {1, -1}},   {{1, 0}, {-1, 3}, {-1, 1}},
      {{2, 1}, {-1, -1}, {-1, -1}}, {{1, 2}, {-1, -1}, {-1, -1}},
  };
  for (int order = 0; order < 8; ++order) {
    s.LabelProcessingOrder = order;
    int start[2], end[2], step[2];
    s.GetSheetOrder(start, end, step);
    EXPECT_EQ(start[0], normal[order].start[0]) << order;
    EXPECT_EQ(start[1], normal[order].start[1]) << order;
    EXPECT_EQ(end[0], normal[order].end[0]) << order;
    EXPECT_EQ(end[1], normal[order].end[1]) << order;
    EXPECT_EQ(step[0], normal[order].step[0]) << order;
    EXPECT_EQ(step[1], normal[order].step[1]) << order;
  }
  // The back page of a two-page label starts at the rightmost label of the top row.
  s.PlaneCount = 2;
  s.CurrentPlane = 2;
  // The three checks of IsAcrossReversed build on each other: the second plane reverses the
  // direction, Plane2 cancels that, and side 1 of a two-sided label reverses it again although
  // Plane2 is still set.
  EXPECT_TRUE(s.IsAcrossReversed());
  s.LabelProcessingOrder = 0;
  int start[2], end[2], step[2];
  s.GetSheetOrder(start, end, step);
  EXPECT_EQ(start[0], 2);
  EXPECT_EQ(start[1], 0);
  EXPECT_EQ(step[0], -1);
  s.Plane2 = true;
  EXPECT_FALSE(s.IsAcrossReversed());
  s.TwoSided = true;
  s.CurrentSide = 1;
  EXPECT_TRUE(s.IsAcrossReversed());
  // Another order leaves the outputs alone.
  s.LabelProcessingOrder = 8;
  // 42 is a mark that none of the eight orders would write, so finding it afterwards shows the
  // array was not touched.
  start[0] = 42;
  s.GetSheetOrder(start, end, step);
  EXPECT_EQ(start[0], 42);
}

TEST_F(SettingsTest, CopiesAreIndependentOfEachOther) {
  TLabel other(false);
  TLabelSettings& source = label->Settings;
  source.Title = "Title";
  source.SummaryTexts[0] = "Summary";
  source.GuideLines.push_back(TGuideLine{10, 0, {}, false});
  source.Revisions = {"1,first", "2,second"};
  source.RevisionCount = 2;
  source.RevisionAux = {1, 2, 3};
  source.WebX = 4;
  other.Settings.Assign(source);
  // The owner is the one field here that must not follow the source: the copy has to go on
  // pointing to its own label, since the source's label is destroyed further down.
  EXPECT_EQ(other.Settings.Owner, &other);
  EXPECT_EQ(other.Settings.Title, "Title");
  EXPECT_EQ(other.Settings.SummaryTexts[0].Narrow(), "Summary");
  EXPECT_EQ(other.Settings.WebX, 4);
  ASSERT_EQ(other.Settings.GuideLines.size(), 1u);
  // Changing or dropping the source's arrays leaves the copy's alone.
  source.GuideLines.clear();
  source.Revisions[0] = "changed";
  source.RevisionAux.clear();
  // Destroying the source label before the last checks shows that the copy holds its own storage;
  // from here on the reference source must not be used.
  label.reset();
  EXPECT_EQ(other.Settings.GuideLines[0].x, 10);
  EXPECT_EQ(other.Settings.Revisions[0], "1,first");
  EXPECT_EQ(other.Settings.RevisionAux.size(), 3u);
}

TEST(PaperExtents, FallBacksUnpackingAndLandscape) {
  // A query is an answer followed by x and y, first for the smallest and then for the largest
  // paper. An answer of -1 is a failure, and -987 marks an output that was not filled in. The
  // fall-back works value by value: in the case that is not unpacked, the largest paper keeps its
  // x of 1000 and takes 14140 for y alone. A packed number has x in the low word and y in the high
  // word.
  struct Case {
    const char* name;
    TPaperQuery q;
    bool unpack, landscape;
    TPaperExtents expected;
  };
  const Case cases[] = {
      {"both queries fail", {-1, -987, -987, -1, -987, -987}, true, false, {100, 100, 14140, 14140}},
      {"outputs filled", {1, 200, 300, 1, 1000, 2000}, true, false, {200, 300, 1000, 2000}},
      {"packed into the answer", {(300L << 16) | 200, -987, -987, (2000L << 16) | 1000, -987, -987},
       true, false, {200, 300, 1000, 2000}},
      {"packed into x", {1, (300L << 16) | 200, -987, 1, 1000, 2000}, true, false,
       {200, 300, 1000, 2000}},
      {"packed but not unpacked", {(300L << 16) | 200, -987, -987, 1, 1000, -987}, false, false,
       {100, 100, 1000, 14140}},
      {"landscape swaps", {1, 200, 300, 1, 1000, 2000}, true, true, {300, 200, 2000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPaperExtents e = ResolvePaperExtents(c.q, c.unpack, c.landscape);
    EXPECT_EQ(e.MinX, c.expected.MinX);
    EXPECT_EQ(e.MinY, c.expected.MinY);
    EXPECT_EQ(e.MaxX, c.expected.MaxX);
    EXPECT_EQ(e.MaxY, c.expected.MaxY);
  }
}

TEST_F(SettingsTest, PaperLimitsFollowTheBands) {
  TLabelSettings& s = label->Settings;
  s.UpdatePaperLimits(label.get());  // the printer answers no extents
  EXPECT_EQ(s.MinPaperX, 1000);
  EXPECT_EQ(s.MaxPaperY, 141400);
  s.IsMultiband = true;
  s.NumberOfBands = 3;
  s.Overlap = 100;
  s.UpdatePaperLimits(label.get());
  // Bands widen the paper but leave its height alone. The smallest width is simply three times
  // 1000, whereas the largest loses the overlap at the two seams: (42420 - 20) * 10 = 424000.
  EXPECT_EQ(s.MinPaperX, 3000);
  EXPECT_EQ(s.MinPaperY, 1000);
  EXPECT_EQ(s.MaxPaperX, (14140 * 3 - 10 * 2) * 10);
}

// A plain printer with an A4-sized DEVMODE; its paper limits are the fall-backs, 10 to 1414 mm.
class SetLabelSizeTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    MakeLabel();
  }
  // A fresh label on the plain printer.
  void MakeLabel() {
    label = std::make_unique<TLabel>(false);
    DEVMODE dm = DEVMODE::Make("Office", 0);
    dm.SetOrientation(DMORIENT_PORTRAIT);
    dm.SetPaperWidth(2100);
    dm.SetPaperLength(2970);
    label->Printer = TKadroPrinter(kadro::platform::PrinterInfo{"Office", "Plain", "office.prn", "", true}, dm);
    label->Settings.LabelSizeX = 10000;
    label->Settings.LabelSizeY = 6000;
  }
  // Looks the DEVMODE up anew on each call, because MakeLabel replaces the label and a reference
  // kept from before would dangle.
  DEVMODE& Dm() { return label->Printer.GetDevMode(); }
};

TEST_F(SetLabelSizeTest, UserPaperTakesTheSizeAndGivesThePrinterItsPaper) {
  Dm().SetPaperSize(DMPAPER_USER);
  // The last four arguments are the left, top, right and bottom margins. The paper is 100 + 5000 +
  // 300 = 5400 wide and 200 + 3000 + 400 = 3600 high, in tenths of a millimetre 540 and 360.
  EXPECT_TRUE(label->Settings.SetLabelSize(5000, 3000, 100, 200, 300, 400));
  const TLabelSettings& s = label->Settings;
  EXPECT_EQ(s.LabelSizeX, 5000);
  EXPECT_EQ(s.LabelSizeY, 3000);
  EXPECT_EQ(s.LabelOffsetX, 100);
  EXPECT_EQ(s.ULabelOffsetR.GetIntValue(), 300);
  EXPECT_EQ(s.UPaperSizeX.GetIntValue(), 5400);
  EXPECT_EQ(Dm().dmPaperWidth(), 540);
  EXPECT_EQ(Dm().dmPaperLength(), 360);
  EXPECT_TRUE(Dm().dmFields() & DM_PAPERWIDTH);
  EXPECT_TRUE(Dm().dmFields() & DM_PAPERLENGTH);
}

TEST_F(SetLabelSizeTest, PredefinedPaperChangesOnlyThePrintersPaper) {
  Dm().SetPaperSize(9);
  EXPECT_TRUE(label->Settings.SetLabelSize(5000, 3000, 0, 0, 0, 0));
  EXPECT_EQ(label->Settings.LabelSizeX, 10000);
  EXPECT_EQ(Dm().dmPaperWidth(), 500);
  EXPECT_EQ(Dm().dmPaperLength(), 300);
}

TEST_F(SetLabelSizeTest, LandscapeGivesTheLengthAcross) {
  Dm().SetPaperSize(DMPAPER_USER);
  Dm().SetOrientation(DMORIENT_LANDSCAPE);
  label->Settings.WebY = 2;
  label->Settings.GapY = 100;
  EXPECT_TRUE(label->Settings.SetLabelSize(5000, 3000, 0, 0, 0, 0));
  // In landscape the DEVMODE's width takes the extent down the label, here two labels of 3000 and
  // the gap between them, 610 in all.
  EXPECT_EQ(Dm().dmPaperWidth(), (3000 * 2 + 100) / 10);
  EXPECT_EQ(Dm().dmPaperLength(), 500);
}

TEST_F(SetLabelSizeTest, ImpossibleSizesAreRefusedAndChangeNothing) {
  Dm().SetPaperSize(DMPAPER_USER);
  // Two negative sizes, one wider than the 141400 limit, and one below the smallest paper of 1000.
  const struct { long w, h; } refused[] = {{-1, 100}, {100, -1}, {150000, 3000}, {50, 50}};
  for (auto c : refused) {
    EXPECT_FALSE(label->Settings.SetLabelSize(c.w, c.h, 0, 0, 0, 0)) << c.w << "x" << c.h;
    EXPECT_EQ(label->Settings.LabelSizeX, 10000);
    EXPECT_EQ(Dm().dmPaperWidth(), 2100);
  }
}

TEST_F(SetLabelSizeTest, SheetPaperCountsEveryLabelAcrossAndDown) {
  TLabelSettings& s = label->Settings;
  s.SheetPaper = true;
  s.WebX = 3;
  s.GapX = 500;
  // Three labels alone take 141000 and would still fit; the two gaps of 500 bring the sum to
  // 142000, past 141400.
  EXPECT_FALSE(s.SetLabelSize(47000, 3000, 0, 0, 0, 0));  // three of 470 mm pass 1414 mm
  EXPECT_TRUE(s.SetLabelSize(6000, 3000, 100, 100, 0, 0));
  EXPECT_EQ(s.LabelSizeX, 6000);
  EXPECT_EQ(s.ULabelOffsetR.GetIntValue(), 0);
  EXPECT_EQ(Dm().dmPaperWidth(), (100 + 18000 + 1000) / 10);
}

}  // namespace

namespace {

// The paper a roll layout needs: the label with its margins, and every label across and its gap
// (portrait) or down (landscape); bands share the width with their margins and overlap.
TEST_F(SetLabelSizeTest, TheRollLayoutGivesThePrinterThePaperItNeeds) {
  struct Case {
    const char* what;
    bool landscape;
    int bands;
    int16_t width, length;  // of the DEVMODE, 0.1 mm
  } cases[] = {
      {"two across", false, 1, 1040, 320},
      {"two across in two bands", false, 2, 532, 320},
      {"landscape: the length goes across", true, 1, 320, 520},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh label for each case, since a successful SetLabelSize leaves its sizes in the
    // settings and the DEVMODE. In the landscape case the two labels across add nothing to the
    // length: 5000 with its two margins gives 520.
    MakeLabel();
    TLabelSettings& s = label->Settings;
    Dm().SetPaperSize(DMPAPER_USER);
    Dm().SetOrientation(c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    s.WebX = 2;
    s.GapX = 200;
    s.IsMultiband = c.bands > 1;
    s.NumberOfBands = c.bands;
    s.Overlap = 50;
    EXPECT_TRUE(s.SetLabelSize(5000, 3000, 100, 100, 100, 100));
    EXPECT_EQ(Dm().dmPaperWidth(), c.width);
    EXPECT_EQ(Dm().dmPaperLength(), c.length);
  }
}

TEST_F(SetLabelSizeTest, TheLimitItselfFitsAndOneUnitMoreDoesNot) {
  Dm().SetPaperSize(DMPAPER_USER);
  TLabelSettings& s = label->Settings;
  // The fall-back limit is 1414 mm: 141400 label units with the margins.
  EXPECT_FALSE(s.SetLabelSize(141301, 3000, 100, 100, 0, 0));
  EXPECT_EQ(s.LabelSizeX, 10000);
  EXPECT_TRUE(s.SetLabelSize(141300, 3000, 100, 100, 0, 0));
  EXPECT_EQ(s.LabelSizeX, 141300);
}

TEST_F(SetLabelSizeTest, SizesPast32BitsOrAPrinterWithoutSettingsChangeNothing) {
  Dm().SetPaperSize(DMPAPER_USER);
  TLabelSettings& s = label->Settings;
  s.WebX = 2;
  // Two labels of this width come to 4294967294, which a signed 32-bit sum cannot hold; wrapped
  // round, it could pass for a small size.
  EXPECT_FALSE(s.SetLabelSize(2147483647, 3000, 0, 0, 0, 0));
  s.SheetPaper = true;
  s.GapX = 2147483647L * 4;
  EXPECT_FALSE(s.SetLabelSize(5000, 3000, 0, 0, 0, 0));
  EXPECT_EQ(s.LabelSizeX, 10000);
  EXPECT_EQ(Dm().dmPaperWidth(), 2100);
  // Sheet paper and the huge gap are taken back first, so that the refusal below can come only
  // from the empty DEVMODE.
  s.SheetPaper = false;
  s.GapX = 0;
  label->Printer.SetDevMode(DEVMODE());
  EXPECT_FALSE(s.SetLabelSize(5000, 3000, 0, 0, 0, 0));
  EXPECT_EQ(s.LabelSizeX, 10000);
}

// A label printer's paper limits come from its model: the print head's width across.
TEST_F(SetLabelSizeTest, ALabelPrintersModelLimitsThePaper) {
  const kadro::platform::PrinterInfo dock{"Dock", kadro::platform::LabelDriverName, "dock.prn", "kadro-tl203.model", true};
  const long most = kadro::platform::DeviceCapabilities(dock, kadro::platform::DC_MAXEXTENT);
  // The head is 832 dots wide at 203 dpi, which gives 1041 tenths of a millimetre. A label of
  // 10500 needs 1050 and is refused, though the general fall-back of 14140 would have let it
  // through; 10000 needs 1000 and fits.
  EXPECT_EQ(most & 0xFFFF, 832 * 254 / 203);
  EXPECT_EQ(most >> 16, 7992 * 254 / 203);
  EXPECT_EQ(kadro::platform::DeviceCapabilities(dock, kadro::platform::DC_MINEXTENT), 100 | (100 << 16));
  auto dm = kadro::platform::DefaultDevMode(dock);
  ASSERT_TRUE(dm);
  dm->SetPaperSize(DMPAPER_USER);
  dm->SetOrientation(DMORIENT_PORTRAIT);
  label->Printer = TKadroPrinter(dock, *dm);
  EXPECT_FALSE(label->Settings.SetLabelSize(10500, 3000, 0, 0, 0, 0));
  EXPECT_TRUE(label->Settings.SetLabelSize(10000, 3000, 0, 0, 0, 0));
  EXPECT_EQ(label->Printer.GetDevMode().dmPaperWidth(), 1000);
}

}  // namespace
