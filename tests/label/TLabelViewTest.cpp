// Guide lines and snapping, label defaults and the sheet layout, zoom history and status texts.
#include <gtest/gtest.h>

#include <cstdio>

#include "services/TDeskTop.h"
#include "services/TKadroProfile.h"

#include "label/TLabel.h"
#include "objects/TObject.h"
#include "platform/core/Folders.h"
#include "platform/print/Printers.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

using ViewTest = LabelTest;

// 96 dpi at zoom 100: 1 screen pixel is 26.458 logical units; 15 pixels are 397 units.
TEST_F(ViewTest, GuideLinesAreFoundWithinTheirTolerance) {
  label->AddGuideLine(false, POINT{1000, 555});  // vertical at x 1000
  label->AddGuideLine(true, POINT{777, 2000});   // horizontal at y 2000
  EXPECT_EQ(label->Settings.GuideLines[0].x, 1000);
  EXPECT_EQ(label->Settings.GuideLines[0].y, 0);
  EXPECT_EQ(label->Settings.GuideLines[1].x, 0);
  const POINT g = ToDevicePoint(label->ScreenScale, 1000, 2000);
  const struct { POINT p; bool wide; int found; } cases[] = {
      {{g.x + 2, 0}, false, 0},  {{g.x + 3, 0}, false, -1}, {{g.x + 14, 0}, true, 0},
      {{g.x - 15, 0}, true, -1}, {{0, g.y - 2}, false, 1},  {{0, g.y + 14}, true, 1},
  };
  for (auto c : cases)
    EXPECT_EQ(label->FindGuideLine(c.p, c.wide, false, false), c.found) << c.p.x << "," << c.p.y;
  EXPECT_EQ(label->FindGuideLine(POINT{g.x, g.y}, false, false, true), 1);
  EXPECT_EQ(label->FindGuideLine(POINT{g.x, g.y}, false, true, false), 0);
  EXPECT_EQ(label->HitTestHandles(POINT{g.x, 999}), 21);
  EXPECT_EQ(label->HitTestHandles(POINT{999, g.y}), 20);

  DeskTop.GuidelinesVisible = false;
  EXPECT_EQ(label->FindGuideLine(POINT{g.x, 0}, true, false, false), -1);
  label->DeleteGuideLineAt(POINT{1000, 0});
  EXPECT_EQ(label->Settings.GuideLines.size(), 2u);
  label->AddGuideLine(true, POINT{0, 5});
  EXPECT_EQ(label->Settings.GuideLines.size(), 3u);
  DeskTop.GuidelinesVisible = true;
  label->DeleteGuideLineAt(POINT{1000, 0});
  EXPECT_EQ(label->Settings.GuideLines.size(), 2u);
  label->ClearGuideLines();
  EXPECT_TRUE(label->Settings.GuideLines.empty());
}

TEST_F(ViewTest, RectanglesSnapTheirNearerEdgeAndPointsTheirCorner) {
  const long px = 26;  // logical units of about one screen pixel
  label->AddGuideLine(false, POINT{1000, 0});
  label->AddGuideLine(false, POINT{1000 + 5 * px, 0});  // nearer to some rectangles, added later
  label->AddGuideLine(false, POINT{4000, 0});
  label->AddGuideLine(true, POINT{0, 3000});

  struct Case {
    const char* name;
    RECT r;
    int answer;
    RECT expected;
  };
  const Case cases[] = {
      {"left edge 14 px right of the first line", {1000 + 14 * px, 0, 2000, 500}, 2,
       {1000, 0, 2000 - 14 * px, 500}},
      {"first match in list order wins", {1000 + 6 * px, 0, 2000, 500}, 2,
       {1000, 0, 2000 - 6 * px, 500}},
      {"equal distances choose the right edge", {1000 + 200, 100, 4000 + 200, 300}, 2,
       {1000, 100, 4000, 300}},
      {"both axes", {1000 + 100, 3000 - 100, 1500, 3500}, 3, {1000, 3000, 1400, 3600}},
      {"nothing near", {2000, 100, 2500, 200}, 0, {2000, 100, 2500, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r = c.r;
    EXPECT_EQ(label->SnapRectToGuideLines(r), c.answer);
    EXPECT_EQ(r, c.expected);
  }
  // 15 pixels away is too far.
  RECT far{1000 + 15 * 27, 0, 1000 + 15 * 27 + 10, 10};
  const RECT before = far;
  label->ClearGuideLines();
  label->AddGuideLine(false, POINT{1000, 0});
  EXPECT_EQ(label->SnapRectToGuideLines(far), 0);
  EXPECT_EQ(far, before);

  POINT p{900, 3050};
  label->AddGuideLine(true, POINT{0, 3000});
  EXPECT_EQ(label->SnapToGuideLines(p), 3);
  EXPECT_EQ(p, (POINT{1000, 3000}));
  POINT onlyY{2500, 2950};
  EXPECT_EQ(label->SnapToGuideLines(onlyY), 1);
  EXPECT_EQ(onlyY, (POINT{2500, 3000}));

  // Snapping off: Shift turns it back on for the step.
  DeskTop.SnapToGuidelines = false;
  POINT q{900, 3050};
  EXPECT_EQ(label->SnapToGuideLines(q), 0);
  label->ShiftHeld = true;
  EXPECT_EQ(label->SnapToGuideLines(q), 3);
  label->ShiftHeld = false;
}

TEST_F(ViewTest, GridSnapTable) {
  struct Case { long origin, step, x, expected; } cases[] = {
      {0, 100, 40, 0},    {0, 100, 60, 100},  {0, 100, 50, 100},  {0, 100, 149, 100},
      {0, 100, 150, 200}, {0, 100, -40, 0},   {0, 100, -50, -100}, {30, 100, 85, 130},
      {30, 100, 75, 30},  {0, 100, 300, 300},
  };
  for (auto c : cases) {
    DeskTop.GridXOffset.SetIntValue(c.origin);
    DeskTop.GridXSize.SetIntValue(c.step);
    POINT p{static_cast<LONG>(c.x), 7};
    label->SnapToGrid(p, true, false);
    EXPECT_EQ(p.x, c.expected) << "origin " << c.origin << " x " << c.x;
    EXPECT_EQ(p.y, 7);  // y fixed
  }
  DeskTop.GridYSize.SetIntValue(100);
  POINT both{140, 160};
  label->SnapToGrid(both, false, true);
  EXPECT_EQ(both, (POINT{140, 200}));

  // A step below one logical unit has no lines: nothing moves, nothing divides by zero.
  DeskTop.GridXSize.SetIntValue(0);
  DeskTop.GridYSize.SetIntValue(-5);
  POINT zero{123, 456};
  label->SnapToGrid(zero, false, false);
  EXPECT_EQ(zero, (POINT{123, 456}));

  DeskTop.GridXSize.SetIntValue(100);
  label->GridSnapSuspended = true;
  POINT suspended{40, 0};
  label->SnapToGrid(suspended, true, false);
  EXPECT_EQ(suspended.x, 40);
  label->GridSnapSuspended = false;

  // Alt reverses the grid preference.
  EXPECT_FALSE(label->CurrentSnapPreferences().SnapToGrid);
  label->AltHeld = true;
  EXPECT_TRUE(label->CurrentSnapPreferences().SnapToGrid);
}

struct DefaultsCase {
  const char* name;
  const char* ini;  // empty: no file
  long width, height, offX, offY, gapX, gapY;
  int webX, webY;
};

TEST(LabelDefaults, TheFileIsTheUsersKadroIni) {
  EXPECT_EQ(LabelDefaultsPath().substr(LabelDefaultsPath().size() - 10), "/KADRO.INI");
}

class LabelDefaultsTest : public LabelTest {};

TEST_F(LabelDefaultsTest, MissingPartialFullAndDamagedFiles) {
  const DefaultsCase cases[] = {
      {"missing", "", 10000, 6000, 0, 0, 0, 0, 1, 1},
      {"other section only", "[OTHER]\nWidth=5\n", 10000, 6000, 0, 0, 0, 0, 1, 1},
      {"empty section", "[LABEL DEFAULTS]\n", 10000, 6000, 0, 0, 0, 0, 1, 1},
      {"partial", "[LABEL DEFAULTS]\nWidth=5000\nY Gap=300\n", 5000, 6000, 0, 0, 0, 300, 1, 1},
      {"full",
       "[LABEL DEFAULTS]\nWidth=7000\nHeight=3000\nX Offset=100\nY Offset=200\nX Gap=300\n"
       "Y Gap=400\nX Web=3\nY Web=2\n",
       7000, 3000, 100, 200, 300, 400, 3, 2},
      {"letters and negatives", "[LABEL DEFAULTS]\nWidth=abc\nHeight=-5\nX Offset=-1\nX Web=0\n",
       10000, 6000, 0, 0, 0, 0, 1, 1},
      {"numbers followed by text", "[LABEL DEFAULTS]\nWidth=4500mm\n", 4500, 6000, 0, 0, 0, 0, 1, 1},
  };
  for (const DefaultsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(LabelDefaultsPath().c_str());
    if (c.ini[0] != '\0') WriteFile(LabelDefaultsPath(), c.ini);
    // Each case edits the file between two new labels: the next label reads the edit.
    TLabel l(false);
    const TLabelSettings& s = l.Settings;
    EXPECT_EQ(s.LabelSizeX, c.width);
    EXPECT_EQ(s.LabelSizeY, c.height);
    EXPECT_EQ(s.LabelOffsetX, c.offX);
    EXPECT_EQ(s.LabelOffsetY, c.offY);
    EXPECT_EQ(s.GapX, c.gapX);
    EXPECT_EQ(s.GapY, c.gapY);
    EXPECT_EQ(s.WebX, c.webX);
    EXPECT_EQ(s.WebY, c.webY);
  }
}

class SheetLayoutTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    TLabelSettings& s = label->Settings;
    s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 21000;
    s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 29700;
    s.LabelSizeX = 6000;
    s.LabelSizeY = 3000;
    s.LabelOffsetX = 500;
    s.LabelOffsetY = 500;
    label->Printer = TKadroPrinter(kadro::platform::PrinterInfo{"Roll", "Plain", "roll.prn", "", true},
                                   DEVMODE::Make("Roll", 0));
    label->QueryPaperExtents();  // limits fall back to 10 and 1414 mm
  }
  // A device delta of about so many logical units at the screen scale.
  POINT Pixels(long dx, long dy) {
    return ToDevicePoint(label->ScreenScale, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
  }
  // What such a delta comes back as in logical units.
  long Back(long dx) {
    return ToLogical(label->ScreenScale, ToDevice(label->ScreenScale, static_cast<int32_t>(dx), true), true);
  }
};

TEST_F(SheetLayoutTest, WidthStopsAtTenMillimetresAndAtThePaper) {
  TLabelSettings& s = label->Settings;
  label->BeginLayoutDrag(3);
  label->DragLayoutMarker(3, Pixels(-5800, 0));
  EXPECT_EQ(s.LabelSizeX, 1000);
  label->DragLayoutMarker(3, Pixels(200000, 0));
  EXPECT_EQ(s.LabelSizeX, 141400 - 500);
  EXPECT_EQ(s.PhysPageSizeX, 141400);  // the roll follows the label
  EXPECT_TRUE(label->PageDragActive);
  label->ApplyPaperSize();
  EXPECT_FALSE(label->PageDragActive);
  EXPECT_EQ(label->Printer.GetDevMode().dmPaperWidth(), 14140);
}

TEST_F(SheetLayoutTest, OnSheetsTheGapShrinksAndLabelsAcrossFollow) {
  TLabelSettings& s = label->Settings;
  s.SheetPaper = true;
  s.GapX = 1000;
  s.WebX = 2;
  label->BeginLayoutDrag(3);
  label->DragLayoutMarker(3, Pixels(14000 - 6000, 0));  // width about 140 mm on a 210 mm sheet
  EXPECT_EQ(s.LabelSizeX, 6000 + Back(8000));
  EXPECT_EQ(s.GapX, 1000);
  EXPECT_EQ(s.WebX, 1);
  label->DragLayoutMarker(3, Pixels(20000 - 6000, 0));
  EXPECT_EQ(s.LabelSizeX, 6000 + Back(14000));
  EXPECT_EQ(s.GapX, 21000 - s.LabelSizeX - 500);
  // Past the sheet the width stops at the sheet's edge less the offset.
  label->DragLayoutMarker(3, Pixels(30000, 0));
  EXPECT_EQ(s.LabelSizeX, 21000 - 500);
  EXPECT_EQ(s.GapX, 0);
  // Gaps of nothing and labels of nothing still give one label across.
  s.LabelSizeX = 0;
  s.GapX = 0;
  label->BeginLayoutDrag(5);
  label->DragLayoutMarker(5, POINT{0, 0});
  EXPECT_EQ(s.WebX, 1);
}

TEST_F(SheetLayoutTest, ARadiusMovesTwiceTheDrag) {
  TLabelSettings& s = label->Settings;
  label->BeginLayoutDrag(7);
  label->DragLayoutMarker(7, Pixels(100, 0));
  EXPECT_EQ(s.RadiusX, 200 + 2 * Back(100));
  label->DragLayoutMarker(7, Pixels(-10000, 0));
  EXPECT_EQ(s.RadiusX, 0);
  EXPECT_EQ(s.URadiusX.GetIntValue(), 0);
}

TEST_F(SheetLayoutTest, MarkersAreHitOutsideThePaper) {
  label->PageView = true;
  label->Settings.RadiusX = label->Settings.RadiusY = 2000;
  const auto at = [this](long x, long y) {
    // Logical points on the paper, measured from the label's corner as the view hands them.
    return label->HitTestHandles(
        ToDevicePoint(label->ScreenScale, static_cast<int32_t>(x - 500), static_cast<int32_t>(y - 500)));
  };
  EXPECT_EQ(at(500, -1000), 1);          // left offset, above the paper
  EXPECT_EQ(at(6500, -1000), 3);         // label width
  EXPECT_EQ(at(-1000, 500), 2);          // top offset
  EXPECT_EQ(at(-1000, 3500), 4);         // label height
  EXPECT_EQ(at(500 + 1000, 500), 7);     // corner radius across on the label's top edge
  EXPECT_EQ(at(500, 500 + 1000), 8);     // corner radius down on its left edge
  EXPECT_EQ(at(5000, 5000), 0);          // on the paper
  EXPECT_EQ(at(3000, -1000), 0);         // in the marker band, off every marker
  EXPECT_EQ(at(-20000, -20000), 0);      // far outside
  // The squares below and right of the paper lie just outside its marker bands.
  const auto beside = [this](long x, long y, int dx, int dy) {
    const POINT p = ToDevicePoint(label->ScreenScale, static_cast<int32_t>(x - 500), static_cast<int32_t>(y - 500));
    return label->HitTestHandles(POINT{p.x + dx, p.y + dy});
  };
  const long below = 29700 + 1000, right = 21000 + 1000;
  const struct { long x, y; int dx, dy, kind; } cases[] = {
      {500, below, 0, 5, 1},  {6500, below, 0, 5, 3},  {6500, below, 3, 9, 3},
      {right, 500, 5, 0, 2},  {right, 3500, 5, 0, 4},  {right, 3500, 9, -3, 4},
      {6500, below, 0, 16, 0}, {right, 3500, 16, 0, 0}, {3000, below, 0, 5, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(beside(c.x, c.y, c.dx, c.dy), c.kind) << c.x << "," << c.y << " +" << c.dx << "," << c.dy;
}

TEST_F(ViewTest, ZoomStepsClampToTheirLimits) {
  const struct { int from; bool in, fine; int to; } cases[] = {
      {100, true, false, 125}, {100, true, true, 110}, {100, false, false, 80},
      {100, false, true, 92},  {3, false, false, 3},   {4, true, false, 5},
      {2900, true, false, 3000}, {5, false, true, 4},
  };
  for (auto c : cases) {
    label->SetZoom(c.from);
    c.in ? label->ZoomIn(c.fine) : label->ZoomOut(c.fine);
    EXPECT_EQ(label->Zoom, c.to) << c.from;
    EXPECT_EQ(label->ScreenScale.zoom, c.to);
  }
}

TEST_F(ViewTest, ZoomHistoryKeepsTheLastTwentySteps) {
  label->ClientSize = SIZE{400, 300};
  label->SetZoom(100);
  // Framing the whole window less ten pixels keeps the zoom.
  label->PushZoomState(RECT{0, 0, 390, 290});
  EXPECT_EQ(label->Zoom, 100);
  label->PopZoomState();
  EXPECT_FALSE(label->HasZoomHistory());

  for (int i = 1; i <= 21; ++i) {
    label->ViewCentre = POINT{i, i};
    label->SetZoom(10 + i);
    label->PushZoomState(RECT{0, 0, 390, 290});
  }
  EXPECT_EQ(label->ZoomHistory.Count(), 20);
  std::vector<int> zooms;
  while (label->HasZoomHistory()) {
    label->PopZoomState();
    zooms.push_back(label->Zoom);
  }
  ASSERT_EQ(zooms.size(), 20u);
  EXPECT_EQ(zooms.front(), 31);  // the 21st push comes back first
  EXPECT_EQ(zooms.back(), 12);   // the first push was dropped
  EXPECT_EQ(label->ViewCentre, (POINT{2, 2}));

  // Framing a small area zooms in, and never beyond 3000 or to nothing.
  label->SetZoom(100);
  label->PushZoomState(RECT{0, 0, 30, 20});  // widened to 40 x 30 pixels
  EXPECT_EQ(label->Zoom, 1000);
  label->SetZoom(2000);
  label->PushZoomState(RECT{0, 0, 1, 1});
  EXPECT_EQ(label->Zoom, 3000);
  label->ClientSize = SIZE{0, 0};
  label->PushZoomState(RECT{0, 0, 100, 100});
  EXPECT_EQ(label->Zoom, 3);
}

TEST_F(ViewTest, StatusTexts) {
  EXPECT_EQ(label->ShowPrinterName(), "");
  label->Printer = TKadroPrinter(kadro::platform::PrinterInfo{"Office", "Plain", "office.prn", "", true},
                                 DEVMODE::Make("Office", 0));
  EXPECT_EQ(label->ShowPrinterName(), "Office (print queue)");
  label->Printer = TKadroPrinter(
      kadro::platform::PrinterInfo{"Office", kadro::platform::PdfFileDriverName, "office.pdf", "", true},
      DEVMODE::Make("Office", 0));
  EXPECT_EQ(label->ShowPrinterName(), "Office (PDF file)");
  label->Printer.SetKadroDriver(true);
  EXPECT_EQ(label->ShowPrinterName(), "Office");
  label->Binding.NoPrinter = true;
  EXPECT_EQ(label->ShowPrinterName(), "none");

  TLabelSettings& s = label->Settings;
  s.FormFileName = "form.frm";
  EXPECT_EQ(label->ShowPageStatus(), "form.frm");
  s.PlaneCount = 2;
  s.CurrentPlane = 2;
  EXPECT_EQ(label->ShowPageStatus(), "2/2    form.frm");
  s.Plane2 = true;
  EXPECT_EQ(label->ShowPageStatus(), "1/2 Back   form.frm");
  s.CurrentPlane = 1;
  EXPECT_EQ(label->ShowPageStatus(), "2/2 Front   form.frm");
  s.Plane3 = true;
  s.CurrentPlane = 3;
  s.TwoSided = true;
  s.CurrentSide = 1;
  EXPECT_EQ(label->ShowPageStatus(), "3/3 Third page (2/2)   form.frm");

  auto* a = new TObject(label.get(), 1);
  auto* b = new TObject(label.get(), 2);
  a->Select(true);
  b->Select(true);
  label->AddObject(std::unique_ptr<TObject>(a), false);
  label->AddObject(std::unique_ptr<TObject>(b), false);
  EXPECT_EQ(label->ShowSelectionStatus(false), "2 objects selected");
  label->DeselectAll();
  EXPECT_EQ(label->ShowSelectionStatus(false), "");
}

}  // namespace
