/*
 * Checks how a stock's "key=value" text is read into numbers, texts, a unit and a picture
 * rotation, and how FillPage puts those values on a label setup page. The first tests parse short
 * literal texts; later ones compare a paper with printer extents and read a filled page back in
 * 0.01 mm. The last test takes the same path over the .stock files in the program data folder, so
 * it depends on data on disk too.
 */
#include "labelsetup/TStockDefinition.h"

#include "labelsetup/TBaseLabelDlgXfer.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

class StockDefinitionTest : public kadro::test::KadroTest {};

TEST_F(StockDefinitionTest, ReadsValuesTheWayTheServerWritesThem) {
  TStockDefinition d(
      "StockFlags=25\r\nPaperSizeX=12mm\r\nPaperSizeY= -7\r\nUnitType=3\r\n"
      "ULabelSizeX=12.5\r\nULabelSizeY=  40.25cm\r\nUGapX=abc\r\nUGapY=\r\n"
      "Description=Roll, thermal\r\nBgPicRotation=5\r\n");
  EXPECT_EQ(d.Flags(), 25);
  EXPECT_TRUE(d.Flags() & TStockDefinition::ChecksStockLevel);
  EXPECT_EQ(d.Int("PaperSizeX"), 12);  // 0.12 mm: the digits before the unit text
  EXPECT_EQ(d.Int("PaperSizeY"), -7);
  // WEBX is not in the text, so the caller's fallback comes back; with no fallback given, as for
  // URadiusX below, the result is 0.
  EXPECT_EQ(d.Int("WEBX", 4), 4);
  EXPECT_DOUBLE_EQ(d.Decimal("ULabelSizeX"), 12.5);
  EXPECT_DOUBLE_EQ(d.Decimal("ULabelSizeY"), 40.25);
  EXPECT_DOUBLE_EQ(d.Decimal("UGapX"), 0.0);
  EXPECT_DOUBLE_EQ(d.Decimal("UGapY"), 0.0);
  EXPECT_DOUBLE_EQ(d.Decimal("URadiusX"), 0.0);
  EXPECT_EQ(d.Text("Description"), "Roll, thermal");
  EXPECT_EQ(d.Text("PrnDevice", "0"), "0");
  EXPECT_EQ(d.Unit(TUnit::Cm), TUnit::Mm);
  // Code 1 is 90 degrees and 3 is 270, but 5 is not wrapped round to 90: it gives 0.
  EXPECT_EQ(d.PictureRotation(), 0);
}

TEST_F(StockDefinitionTest, UnitAndRotationCodes) {
  struct Case {
    const char* text;
    int unit;
    int degrees;
  };
  // A UnitType that is present replaces the current unit even when its code is negative: -2 and 4
  // both give Cm.
  const Case cases[] = {
      {"", TUnit::In, 0},  // no keys: the current unit stays
      {"UnitType=7\r\nBgPicRotation=3\r\n", TUnit::Mm, 270},
      {"UnitType=6\r\n", TUnit::Dot, 0},
      {"UnitType=-2\r\nBgPicRotation=1\r\n", TUnit::Cm, 90},
      {"UnitType=4\r\nBgPicRotation=-1\r\n", TUnit::Cm, 0},
  };
  for (const Case& c : cases) {
    TStockDefinition d(c.text);
    // No row with a UnitType expects In, so a reading that just handed back the current unit would
    // fail there.
    EXPECT_EQ(d.Unit(TUnit::In), c.unit) << c.text;
    EXPECT_EQ(d.PictureRotation(), c.degrees) << c.text;
  }
}

TEST_F(StockDefinitionTest, OnlyTheExactFailureReplyIsAFailure) {
  EXPECT_TRUE(TStockDefinition::IsFailureReply("*ERROR*"));
  EXPECT_FALSE(TStockDefinition::IsFailureReply("*ERROR* "));
  EXPECT_FALSE(TStockDefinition::IsFailureReply(""));
  // Followed by a space it is a definition without keys.
  TStockDefinition d("*ERROR* ");
  EXPECT_EQ(d.Flags(), 0);
  EXPECT_EQ(d.Int("Sheets", 1), 1);
}

TEST_F(StockDefinitionTest, PaperMustLieWithinThePrinterExtents) {
  // Extents in 0.1 mm: 25 mm to 104 mm wide, 6 mm to 2000 mm long.
  struct Case {
    const char* text;
    bool within;
  };
  // Paper sizes are in 0.01 mm and the limits in 0.1 mm, so the width limit 1040 stands for 10400:
  // that passes and 10401 does not. Both ends are inclusive, as 2500 by 600 shows.
  const Case cases[] = {
      {"PaperSizeX=10000\r\nPaperSizeY=5000\r\n", true},
      {"PaperSizeX=2500\r\nPaperSizeY=600\r\n", true},
      {"PaperSizeX=10400\r\nPaperSizeY=200000\r\n", true},
      {"PaperSizeX=10401\r\nPaperSizeY=5000\r\n", false},
      {"PaperSizeX=12mm\r\nPaperSizeY=5000\r\n", false},
      {"PaperSizeY=5000\r\n", false},  // no width: 0 is outside
      {"PaperSizeX=10000\r\nPaperSizeY=599\r\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TStockDefinition(c.text).PaperWithin(250, 60, 1040, 20000), c.within) << c.text;
}

TEST_F(StockDefinitionTest, FillsThePageInTheStocksUnit) {
  TStockDefinition d(
      "UnitType=3\r\nSheets=0\r\nOrientation=2\r\nUPaperSizeX=104\r\nUPaperSizeY=60.5\r\n"
      "ULabelSizeX=50\r\nULabelSizeY=30\r\nULabelOffsetX=1\r\nULabelOffsetY=2\r\n"
      "ULabelOffsetR=1\r\nULabelOffsetB=2.5\r\nUGapX=2\r\nUGapY=3\r\nURadiusX=1\r\n"
      "URadiusY=1.25\r\nWEBX=2\r\nWEBY=1\r\n");
  TBaseLabelDlgXfer page;
  // Starts from another value and unit, so the checks below prove that the fill replaces both
  // while the resolution 203 stays.
  page.LabelWidth.Setup(TUnit::Cm, 999, 203);
  d.FillPage(page, d.Unit(TUnit::Cm));
  EXPECT_EQ(page.PaperWidth.GetIntValue(), 10400);
  EXPECT_EQ(page.PaperHeight.GetIntValue(), 6050);
  EXPECT_EQ(page.LabelWidth.GetIntValue(), 5000);
  EXPECT_EQ(page.LabelWidth.GetUnit(), TUnit::Mm);
  EXPECT_EQ(page.LabelWidth.GetRes(), 203);  // the printer's resolution stays
  EXPECT_EQ(page.LabelHeight.GetIntValue(), 3000);
  EXPECT_EQ(page.LeftMargin.GetIntValue(), 100);
  EXPECT_EQ(page.TopMargin.GetIntValue(), 200);
  EXPECT_EQ(page.RightMargin.GetIntValue(), 100);
  EXPECT_EQ(page.BottomMargin.GetIntValue(), 250);
  EXPECT_EQ(page.GapAcross.GetIntValue(), 200);
  EXPECT_EQ(page.GapDown.GetIntValue(), 300);
  EXPECT_EQ(page.CornerRadiusX.GetIntValue(), 100);
  EXPECT_EQ(page.CornerRadiusY.GetIntValue(), 125);
  // Across, margins of 100 + 100, two labels of 5000 and one gap of 200 make 10400, the paper
  // width that TotalWidth must match below.
  EXPECT_EQ(page.LabelsAcross, 2);
  EXPECT_EQ(page.LabelsDown, 1);
  EXPECT_EQ(page.FourMargins, 1);
  EXPECT_EQ(page.TwoMargins, 0);
  EXPECT_EQ(page.OrientLandscape, 1);
  EXPECT_EQ(page.OrientPortrait, 0);
  // The stock's layout fits its paper and passes the finish checks.
  EXPECT_EQ(page.TotalWidth(), 10400);
  EXPECT_EQ(page.Validate().Message, 0);

  // Defaults: two margins, portrait, no labels.
  TBaseLabelDlgXfer plain;
  // The unit is the caller's here: 10 taken as cm gives 10000, where mm would give 1000.
  TStockDefinition("UPaperSizeX=10\r\n").FillPage(plain, TUnit::Cm);
  EXPECT_EQ(plain.TwoMargins, 1);
  EXPECT_EQ(plain.OrientPortrait, 1);
  EXPECT_EQ(plain.LabelsAcross, 0);
  EXPECT_EQ(plain.PaperWidth.GetIntValue(), 10000);
}

}  // namespace

#include "platform/core/Folders.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The unnamed namespaces of one translation unit are the same namespace, which is why the fixture
// class is known here.
TEST_F(StockDefinitionTest, EveryShippedStockFitsItsOwnPaper) {
  const std::filesystem::path root =
      std::filesystem::path(kadro::platform::ProgramDataDir()) / "stocks";
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".stock") continue;
    ++seen;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    TStockDefinition d(text.str());
    TBaseLabelDlgXfer page;
    d.FillPage(page, d.Unit(TUnit::Cm));
    EXPECT_EQ(page.Validate().Message, 0) << entry.path();
    // The plain lengths and the U lengths tell the same paper and label.
    EXPECT_EQ(page.PaperWidth.GetIntValue(), d.Int("PaperSizeX")) << entry.path();
    // The U lengths are in the stock's unit and the plain ones in 0.01 mm, so a U length of 104 mm
    // must match a plain 10400.
    EXPECT_EQ(page.PaperHeight.GetIntValue(), d.Int("PaperSizeY")) << entry.path();
    EXPECT_EQ(page.LabelWidth.GetIntValue(), d.Int("LabelSizeX")) << entry.path();
    EXPECT_EQ(page.LabelHeight.GetIntValue(), d.Int("LabelSizeY")) << entry.path();
    EXPECT_EQ(page.LabelsAcross, d.Int("WEBX")) << entry.path();
    EXPECT_FALSE(d.Text("Description").empty()) << entry.path();
  }
  // Without this, a folder with no stock files would pass because the loop had checked nothing.
  EXPECT_GE(seen, 4);
}

}  // namespace
