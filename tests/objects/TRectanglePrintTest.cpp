// Shapes through our label-printer driver: native records byte for byte, the bitmap fall-back,
// the pass filter and the marker line.
#include "services/TDeskTop.h"
#include "tests/objects/PrinterBench.h"
#include "objects/TRectangle.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
Bytes Hex(const std::string& text) { return kadro::test::HexBytes(text); }

class ShapePrintTest : public PrinterBench {
 protected:
  // 100 logical units are 1 mm.
  TRectangle* Shape(int kind, int32_t w, int32_t h) {
    auto* s = Place(new TRectangle(label.get(), label->NewObjectId(), 1000, 1000, w, h, kind == KindLine,
                                   kind == KindInverseBox, kind == KindEllipse));
    return s;
  }
  // Prints a shape as the print side does and answers Print's result.
  int PrintShape(TRectangle& s) {
    Announce(s);
    return s.Print(*dc, PrinterRect(s), 0);
  }
};

TEST_F(ShapePrintTest, NativeRecordsAreWrittenByteForByte) {
  struct Case {
    const char* name;
    int kind;
    int32_t w, h;
    std::function<void(TRectangle&)> set;
    int16_t function;
    const char* bytes;
  };
  const Case cases[] = {
      // 30 and 40 hundredths of a mm are 2.4 and 3.2 dots at 203 dpi.
      {"box", KindRectangle, 5000, 2000, [](TRectangle& s) { s.ThicknessX = 30; s.ThicknessY = 40; }, DF_Box,
       "10 00 02 00 03 00 01 00 00 00 00 00 00 00 00 00"},
      {"white box filled solid", KindRectangle, 5000, 2000,
       [](TRectangle& s) { s.LineStyle = 32; s.FillStyle = 2; }, DF_Box, "10 00 08 00 08 00 20 00 00 00 00 00 02 00 00 00"},
      {"a box too thin for a dot gets one", KindRectangle, 5000, 2000, [](TRectangle& s) { s.ThicknessX = s.ThicknessY = 5; },
       DF_Box, "10 00 01 00 01 00 01 00 00 00 00 00 00 00 00 00"},
      {"line of no thickness", KindLine, 5000, 50, [](TRectangle& s) { s.ThicknessX = 0; s.ThicknessY = 25; }, DF_Line,
       "12 00 01 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"inverse box", KindInverseBox, 2000, 1000, [](TRectangle&) {}, DF_InverseBox, "0C 00 00 00 00 00 00 00 00 00 00 00"},
      {"clearing inverse box", KindInverseBox, 2000, 1000, [](TRectangle& s) { s.ClearArea = true; }, DF_InverseBox,
       "0C 00 01 00 00 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bind("kadro-tl203.model");
    TRectangle* s = Shape(c.kind, c.w, c.h);
    c.set(*s);
    if (c.kind == KindLine) {
      // Print the line as drawn, without the layout that would size its thickness from it.
      s->Rotation = 0;
    }
    ASSERT_EQ(s->GetPrintKind(), static_cast<uint32_t>(c.kind));
    EXPECT_EQ(PrintShape(*s), 0);
    ASSERT_EQ(Taken(c.function).size(), 1u);
    EXPECT_EQ(Taken(c.function)[0], Hex(c.bytes));
    EXPECT_TRUE(Taken(DF_Bitmap).empty());
    label->RemoveObject(s, true);
  }
}

TEST_F(ShapePrintTest, RoundedBoxesAndEllipsesFollowTheSupportLevel) {
  // Level 2 (300 dpi): a rounded box sends the pen width in both fields and the device radius.
  Bind("kadro-tl300r.model");
  TRectangle* rounded = Shape(KindRectangle, 3000, 2000);
  rounded->IsRounded = true;
  rounded->PenWidth = 100;  // 11.8 dots
  rounded->Radius = 200;    // 23.6 dots
  ASSERT_EQ(rounded->GetPrintKind(), static_cast<uint32_t>(KindRectangle));
  EXPECT_EQ(PrintShape(*rounded), 0);
  EXPECT_EQ(Taken(DF_Box).at(0), Hex("10 00 0C 00 0C 00 01 00 00 00 18 00 00 00 00 00"));
  TRectangle* ellipse = Shape(KindEllipse, 2000, 3000);
  ellipse->FillStyle = 64;
  ASSERT_EQ(ellipse->GetPrintKind(), static_cast<uint32_t>(KindEllipse));
  EXPECT_EQ(PrintShape(*ellipse), 0);
  EXPECT_EQ(Taken(DF_Ellipse).at(0), Hex("14 00 0C 00 01 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"));

  // Level 1 boxes: no rounded ones. Level 1 ellipses: circles only.
  Bind(ModelWith("kadro-tl300r.model", {{"Boxes", "Native = 1"}, {"Ellipses", "Native = 1"}}));
  EXPECT_EQ(rounded->GetPrintKind(), static_cast<uint32_t>(KindPicture));
  EXPECT_EQ(ellipse->GetPrintKind(), static_cast<uint32_t>(KindPicture));
  TRectangle* circle = Shape(KindEllipse, 2000, 2000);
  EXPECT_EQ(circle->GetPrintKind(), static_cast<uint32_t>(KindEllipse));
}

TEST_F(ShapePrintTest, WhatTheCapabilityBlocksDoNotAllowGoesAsABitmap) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> model;
    std::function<void(TRectangle&)> set;
  };
  const Case cases[] = {
      {"unequal thicknesses where they must be equal", {{"Boxes", "EqualThickness = 1"}},
       [](TRectangle& s) { s.ThicknessX = 30; s.ThicknessY = 40; }},
      {"a hatch the fill mask lacks", {}, [](TRectangle& s) { s.FillStyle = 4; }},
      {"solid fill without bit 2", {{"Boxes", "FillStyles = 0x0001"}}, [](TRectangle& s) { s.FillStyle = 2; }},
      {"wider than the printer draws", {{"Boxes", "MaxWidth = 100"}}, [](TRectangle&) {}},
      {"a thicker edge than allowed", {{"Boxes", "MaxThicknessX = 4"}}, [](TRectangle& s) { s.ThicknessX = 100; }},
      {"chosen by the user", {}, [](TRectangle& s) { s.PrintAsGraphics = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bind(c.model.empty() ? std::string("kadro-tl203.model") : ModelWith("kadro-tl203.model", c.model));
    TRectangle* s = Shape(KindRectangle, 5000, 2000);
    c.set(*s);
    EXPECT_EQ(s->GetPrintKind(), static_cast<uint32_t>(KindPicture));
    EXPECT_FALSE(s->IsPrinterNative());
    EXPECT_EQ(PrintShape(*s), 0);
    EXPECT_TRUE(Taken(DF_Box).empty());
    ASSERT_EQ(Taken(DF_Bitmap).size(), 1u);
    // Not in object mode: the monochrome rows of the rendered box.
    const Bytes record = Taken(DF_Bitmap)[0];
    const RECT r = PrinterRect(*s);
    EXPECT_EQ(kadro::platform::GetU16(record, 2), r.right - r.left);
    EXPECT_EQ(kadro::platform::GetU16(record, 4), r.bottom - r.top);
    EXPECT_EQ(kadro::platform::GetU16(record, 8), 0);
    EXPECT_TRUE(driver->Page().IsBlack(r.left, r.top));
    label->RemoveObject(s, true);
  }
}

TEST_F(ShapePrintTest, ARecordTheDriverRefusesFallsBackToABitmap) {
  // The driver refuses the box record (here: the announcement it holds is of another kind), and
  // the box still reaches the label, as a bitmap.
  Bind("kadro-tl203.model");
  TRectangle* s = Shape(KindRectangle, 2000, 1000);
  ASSERT_EQ(s->GetPrintKind(), static_cast<uint32_t>(KindRectangle));
  Bytes a(110, 0);
  kadro::platform::PutU16(a, 0, 110);
  const RECT r = PrinterRect(*s);
  kadro::platform::PutI16(a, 8, static_cast<int16_t>(r.left));
  kadro::platform::PutI16(a, 10, static_cast<int16_t>(r.top));
  kadro::platform::PutI16(a, 12, static_cast<int16_t>(r.right));
  kadro::platform::PutI16(a, 14, static_cast<int16_t>(r.bottom));
  kadro::platform::PutU16(a, 16, KindEllipse);
  int16_t reply = 0;
  ASSERT_GE(label->GetVisor().SendEscape(dc->Channel(), DF_ObjectAnnouncement, a, &reply), 0);
  EXPECT_EQ(s->Print(*dc, r, 0), 0);
  ASSERT_EQ(driver->RecordsOf(DF_Box).size(), 1u);
  EXPECT_TRUE(driver->RecordsOf(DF_Box)[0]->Refused);
  EXPECT_EQ(Taken(DF_Bitmap).size(), 1u);
  EXPECT_TRUE(driver->Page().IsBlack(r.left, r.top));
}

TEST_F(ShapePrintTest, PassesSelectShapesByTheirPrintKind) {
  Bind("kadro-tl203.model");
  TRectangle* line = Shape(KindLine, 5000, 50);
  TRectangle* box = Shape(KindRectangle, 5000, 2000);
  box->FillStyle = 4;  // not native on this printer: a bitmap
  const TPrintPass plain[] = {{KindLine, PassWithoutVariable}, {KindPicture, PassWithoutVariable}};
  EXPECT_TRUE(line->IsPrintable(plain, 2));
  EXPECT_TRUE(box->IsPrintable(plain, 2));
  // With a separate pass, native lines match only kind 314.
  const TPrintPass separate[] = {{KindLine, PassWithoutVariable}, {315, PassWithoutVariable}};
  EXPECT_FALSE(line->IsPrintable(separate, 2));
  const TPrintPass lines[] = {{314, PassWithoutVariable}};
  EXPECT_TRUE(line->IsPrintable(lines, 1));
  // A line printed as a bitmap is a picture to every pass.
  line->PrintAsGraphics = true;
  const TPrintPass pictures[] = {{314, PassWithoutVariable}, {KindPicture, PassWithoutVariable}};
  EXPECT_TRUE(line->IsPrintable(pictures, 2));
  EXPECT_FALSE(line->IsPrintable(lines, 1));
  // Only objects with a variable.
  const TPrintPass variables[] = {{KindPicture, PassWithVariable}};
  EXPECT_FALSE(box->IsPrintable(variables, 1));
  // A warning object prints only when invalid elements print.
  box->Status = StatusWarning;
  DeskTop.PrintInvalidElements = false;
  EXPECT_FALSE(box->IsPrintable(plain, 2));
  DeskTop.PrintInvalidElements = true;
  EXPECT_TRUE(box->IsPrintable(plain, 2));
  box->Status = StatusHidden;
  EXPECT_FALSE(box->IsPrintable(plain, 2));
}

TEST_F(ShapePrintTest, AFreeAngleLineAlwaysGoesAsABitmap) {
  // Even when nothing set its graphics switch (no drag since it was turned free).
  Bind("kadro-tl203.model");
  TRectangle* line = Shape(KindLine, 3000, 2000);
  line->SetFreeAngle(true);
  line->Rotation = 30;
  line->ThicknessY = 50;
  EXPECT_FALSE(line->PrintAsGraphics);
  EXPECT_EQ(line->GetPrintKind(), static_cast<uint32_t>(KindPicture));
  EXPECT_EQ(PrintShape(*line), 0);
  EXPECT_TRUE(Taken(DF_Line).empty());
  ASSERT_EQ(Taken(DF_Bitmap).size(), 1u);
  const RECT r = PrinterRect(*line);
  EXPECT_FALSE(driver->Page().IsBlack(r.left + 1, r.top + 1)) << "the corner away from the line stays white";
}

TEST_F(ShapePrintTest, TheMarkerLinePrintsOnTheFirstLabelOfARunOnly) {
  Bind("kadro-tl203.model");
  TRectangle* marker = Shape(KindLine, 5000, 50);
  marker->MarkerLine = true;
  const TPrintPass pass[] = {{KindLine, PassWithoutVariable}};
  marker->MarkerArmed = true;  // the run's start
  EXPECT_TRUE(marker->IsPrintable(pass, 1));
  EXPECT_FALSE(marker->IsPrintable(pass, 1));
  EXPECT_FALSE(marker->IsPrintable(pass, 1));
}

TEST_F(ShapePrintTest, AnInverseBoxWithoutDriverSupportBecomesAWarning) {
  Bind(ModelWith("kadro-tl203.model", {{"InverseBoxes", "Native = 0"}}));
  TRectangle* s = Shape(KindInverseBox, 2000, 1000);
  s->RecalcLayout();
  EXPECT_EQ(s->Status, StatusWarning);
  EXPECT_FALSE(s->HintText.empty());
  EXPECT_TRUE(s->UpdateHint());
  EXPECT_EQ(s->GetPrintKind(), static_cast<uint32_t>(KindInverseBox));
}

}  // namespace
