// A label's colours and sides through the print runner: every object of every colour reaches the
// printer on the side it lies on, a two-colour printer prints the second colour in its second
// ribbon, and a printer of one colour prints both in its one.
#include <gtest/gtest.h>

#include "tests/printrun/PrintRunFixture.h"
#include "tests/support/PictureInks.h"

#include "services/ErrorReport.h"
#include <filesystem>
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"

namespace {

using kadro::test::InksIn;

struct ColourCase {
  const char* name;
  const char* model;
  int dpi;
  bool twoColours;   // the label prints its colour marks as the printer's two colours
  int viewedColour;  // the colour the design view showed when the print began
  bool redOnPicture; // the marked objects come out in the printer's second colour
};
const ColourCase kColourCases[] = {
    {"two colours on the two-colour printer", "kadro-tl300r.model", 300, true, 0, true},
    {"two colours, the second one in view", "kadro-tl300r.model", 300, true, 1, true},
    {"one colour on the two-colour printer", "kadro-tl300r.model", 300, false, 0, false},
    {"a second-colour mark on the one-colour printer", "kadro-tl203.model", 203, false, 0, false},
};

class LabelColoursTest : public PrintRunTest, public ::testing::WithParamInterface<ColourCase> {};

// The greeting and the frame carry the second colour, the counter's text and its barcode the
// first: two labels print, each with all four objects, in their colours.
TEST_P(LabelColoursTest, EveryColourOfALabelReachesThePrinter) {
  {
    const ColourCase& c = GetParam();
    MakeLabel(c.model);
    TLabelSettings& s = label->GetSettings();
    s.TwoSided = c.twoColours;
    s.CurrentSide = c.viewedColour;
    // The greeting beside the barcode, where nothing else prints.
    greeting->Rect = RECT{2600, 1200, 4800, 1900};
    greeting->SetupUnits();
    greeting->SetContents(TKadroContents(std::string("Hello")), -1, -1);
    greeting->Side = 1;
    frame->Side = 1;
    ASSERT_TRUE(Print(2)) << lastError;
    EXPECT_EQ(options.PrintedCount, 2);
    EXPECT_EQ(s.CurrentSide, c.viewedColour) << "the design view shows the colour it showed";
    for (int n = 1; n <= 2; ++n) {
      SCOPED_TRACE(n);
      char expected[32];
      std::snprintf(expected, sizeof expected, "CODE-128:%06d", n);
      EXPECT_EQ(ReadPicture(Picture(n)), std::vector<std::string>{expected});
      const kadro::test::Inks hello = InksIn(Picture(n), greeting->Rect, c.dpi);
      const kadro::test::Inks number = InksIn(Picture(n), text->Rect, c.dpi);
      const kadro::test::Inks edge = InksIn(Picture(n), RECT{100, 100, 4900, 200}, c.dpi);
      EXPECT_GT(number.dark, 50) << "the counter's text";
      EXPECT_EQ(number.red, 0);
      if (c.redOnPicture) {
        EXPECT_GT(hello.red, 50) << "the greeting in the second colour";
        EXPECT_EQ(hello.dark, 0);
        EXPECT_GT(edge.red, 50) << "the frame in the second colour";
      } else {
        EXPECT_GT(hello.dark, 50) << "the greeting in the printer's one colour";
        EXPECT_EQ(hello.red, 0);
        EXPECT_GT(edge.dark, 50) << "the frame";
      }
    }
    // The design view shows each object in the ink it printed in.
    const COLORREF second = c.redOnPicture ? RGB(255, 0, 0) : RGB(0, 0, 0);
    EXPECT_EQ(greeting->GetDrawColor(), second);
    EXPECT_EQ(frame->GetDisplayColor(frame->Color), second);
    EXPECT_EQ(text->GetDrawColor(), RGB(0, 0, 0));
  }
}

// A colour chosen from the palette prints as the label printer prints it: a printer of one
// colour prints it in its one, dark; the design view shows it so, and not in the palette's colour.
TEST_F(PrintRunTest, APaletteColourShowsInTheInkOfTheLabelPrinter) {
  MakeLabel("kadro-tl203.model");
  greeting->Rect = RECT{2600, 1200, 4800, 1900};
  greeting->SetupUnits();
  greeting->SetContents(TKadroContents(std::string("Hello")), -1, -1);
  greeting->Color = RGB(255, 0, 0);
  ASSERT_TRUE(Print(1)) << lastError;
  const kadro::test::Inks hello = InksIn(Picture(1), greeting->Rect, 203);
  EXPECT_GT(hello.dark, 50);
  EXPECT_EQ(hello.red, 0);
  EXPECT_EQ(greeting->GetDrawColor(), RGB(0, 0, 0)) << "the view shows red where black prints";
}
INSTANTIATE_TEST_SUITE_P(Colours, LabelColoursTest, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::to_string(info.index); });

// A picture of black and red in the first colour: on the printer of two colours its black prints
// in the first ribbon and its red in the second; the printer of one colour prints it in its one.
TEST_P(LabelColoursTest, APictureOfTwoColoursPrintsEachInItsRibbon) {
  const ColourCase& c = GetParam();
  MakeLabel(c.model);
  TLabelSettings& s = label->GetSettings();
  s.TwoSided = c.twoColours;
  s.CurrentSide = c.viewedColour;
  // Black on the left half, red on the right; beside the barcode, where nothing else prints.
  TDib dib(40, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) dib.SetPixel(x, y, x < 20 ? RGB(0, 0, 0) : RGB(255, 0, 0));
  const auto png = kadro::platform::imaging::EncodePng(dib);
  const std::string file = WriteFile(InHome("two inks.png"), std::string(png.begin(), png.end()));
  auto* picture = Place(new TGraphics(label.get(), label->NewObjectId(), 3000, 1200, file));
  picture->Rect = RECT{3000, 1200, 4600, 2000};
  picture->Side = 0;  // the first colour, whichever the design view showed
  picture->SetupUnits();
  label->UpdateObjects();
  ASSERT_TRUE(Print(1)) << lastError;
  const RECT black{3100, 1300, 3700, 1900}, red{3900, 1300, 4500, 1900};
  const kadro::test::Inks left = InksIn(Picture(1), black, c.dpi), right = InksIn(Picture(1), red, c.dpi);
  EXPECT_GT(left.dark, 100) << "the black half";
  EXPECT_EQ(left.red, 0);
  if (c.redOnPicture) {
    EXPECT_GT(right.red, 100) << "the red half in the second ribbon";
    EXPECT_EQ(right.dark, 0);
  } else {
    EXPECT_GT(right.red + right.dark, 100) << "the red half in the printer's one colour";
  }
}

// A label of two sides on a plain printer: each label is two pages, the front's objects on the
// first and the back's on the second, and the series counts labels, not pages.
TEST_F(PrintRunTest, ATwoSidedLabelPrintsEachSideOnItsOwnPage) {
  MakeLabel("", 1, 1, true);
  TLabelSettings& s = label->GetSettings();
  s.PlaneCount = 2;
  greeting->PageNumber = 2;
  ASSERT_TRUE(Print(2)) << lastError;
  EXPECT_EQ(options.PrintedCount, 2);
  EXPECT_EQ(s.CurrentPlane, 1) << "the design view shows the side it showed";
  const std::string pdf = PdfText(Port());
  std::vector<std::string> pages;
  for (size_t from = 0, ff; (ff = pdf.find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(pdf.substr(from, ff - from));
  ASSERT_EQ(pages.size(), 4u) << pdf;
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    EXPECT_NE(pages[2 * n].find("00000" + std::to_string(n + 1)), std::string::npos) << pages[2 * n];
    EXPECT_EQ(pages[2 * n].find("Hello"), std::string::npos) << pages[2 * n];
    EXPECT_NE(pages[2 * n + 1].find("Hello"), std::string::npos) << pages[2 * n + 1];
    EXPECT_EQ(pages[2 * n + 1].find("00000"), std::string::npos) << pages[2 * n + 1];
  }
}

// A label of two sides bound to each kind of printer, as opening it for that printer binds it: an
// office printer prints both sides, a page each; a label printer prints one side, so the run
// does not begin and says which objects would be lost, and nothing reaches the printer.
struct SidesCase {
  const char* name;
  const char* model;  // "" for the office printer
  bool prints;
};
const SidesCase kSidesCases[] = {
    {"office printer", "", true},
    {"label printer of one colour", "kadro-tl203.model", false},
    {"label printer of two colours", "kadro-tl300r.model", false},
};

class LabelSidesTest : public PrintRunTest, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(LabelSidesTest, BothSidesPrintOrTheRunSaysWhatWouldBeLost) {
  const SidesCase& c = GetParam();
  MakeLabel(c.model, 1, 1, *c.model == '\0');
  TLabelSettings& s = label->GetSettings();
  s.PlaneCount = 2;
  greeting->Name = "Greeting";
  greeting->PageNumber = 2;
  label->Binding.ChangePrinter(false, false, true);
  SilentError = {};
  SilentMode = true;
  const bool printed = Print(2);
  SilentMode = false;
  EXPECT_EQ(printed, c.prints);
  if (c.prints) {
    EXPECT_EQ(options.PrintedCount, 2);
    const std::string pdf = PdfText(Port());
    EXPECT_EQ(std::count(pdf.begin(), pdf.end(), '\f'), 4) << pdf;
    EXPECT_NE(pdf.find("Hello"), std::string::npos) << "the back side";
    EXPECT_EQ(SilentError.ErrorID, 0);
  } else {
    EXPECT_EQ(SilentError.ErrorID, 6534);
    EXPECT_NE(SilentError.detailedMessage.find("Greeting (side 2)"), std::string::npos) << SilentError.detailedMessage;
    EXPECT_FALSE(std::filesystem::exists(Port())) << "nothing reached the printer";
    EXPECT_EQ(counter->Value.Narrow(), "000001") << "no label was counted";
  }
  SilentError = {};
}
INSTANTIATE_TEST_SUITE_P(Sides, LabelSidesTest, ::testing::ValuesIn(kSidesCases),
                         [](const auto& info) { return std::to_string(info.index); });

// A picture whose file was gone when the label was read would print as an empty place: the run
// does not begin and says which picture and file, and nothing reaches the printer. With its file
// there, the same label prints.
TEST_F(PrintRunTest, APictureWhoseFileIsGoneStopsTheRunBeforeItBegins) {
  MakeLabel();
  TDib black(40, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) black.SetPixel(x, y, RGB(0, 0, 0));
  const auto png = kadro::platform::imaging::EncodePng(black);
  const std::string file = WriteFile(InHome("logo.png"), std::string(png.begin(), png.end()));
  auto* logo = Place(new TGraphics(label.get(), label->NewObjectId(), 3000, 300, file));
  logo->Name = "Logo";
  label->UpdateObjects();
  SilentError = {};
  SilentMode = true;
  EXPECT_TRUE(Print(2));
  EXPECT_EQ(SilentError.ErrorID, 0) << SilentError.detailedMessage;
  EXPECT_TRUE(std::filesystem::exists(Picture(2)));
  std::filesystem::remove(Port());

  // As the label's reader leaves a picture whose file it did not find.
  std::filesystem::remove(file);
  logo->Missing = true;
  label->UpdateObjects();
  const std::string counted = counter->Value.Narrow();
  EXPECT_FALSE(Print(2));
  SilentMode = false;
  EXPECT_EQ(SilentError.ErrorID, 15030);
  EXPECT_NE(SilentError.detailedMessage.find("Logo (" + file + ")"), std::string::npos) << SilentError.detailedMessage;
  EXPECT_FALSE(std::filesystem::exists(Port())) << "nothing reached the printer";
  EXPECT_EQ(counter->Value.Narrow(), counted) << "no label was counted";
  SilentError = {};
}

// A label printer's page is the label's length to the nearest dot, and the label reads its paper
// back from that page: a label whose length falls between two dots keeps it however often it is
// bound again (as every opening of its file does), and its pictures have the page's rows.
TEST_F(PrintRunTest, ALengthBetweenTwoDotsStaysTheSameThroughEveryBinding) {
  MakeLabel();
  DEVMODE& dm = label->GetPrinter().GetDevMode();
  // 296.9 mm: 2372.85 dots at 203 dpi, on a paper of a standard format (A4), whose size the
  // label takes from the page.
  dm.SetPaperSize(9);  // A4
  dm.WriteU16(DevModeOffset::PaperLength, 2969);
  std::vector<long> lengths;
  for (int i = 0; i < 4; ++i) {
    label->Binding.ChangePrinter(false, false, true);
    lengths.push_back(label->GetSettings().PaperSizeY);
    // What the saved file gives the next opening.
    dm.WriteU16(DevModeOffset::PaperLength, static_cast<uint16_t>(label->GetSettings().PaperSizeY / 10));
  }
  EXPECT_EQ(lengths, std::vector<long>(4, lengths.front()));
  EXPECT_NEAR(lengths.front(), 29690, 13) << "within a dot of what was asked";
}

}  // namespace
