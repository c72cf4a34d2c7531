// The stock view: dragging the sheet-layout markers, the click that switches the gap markers,
// the position display and its units.
#include "designwin/TStockView.h"
#include "label/TLabel.h"
#include "labelfile/TStockDocument.h"
#include "platform/framework/Messages.h"
#include "platform/utility/DeviceScale.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"

#include <map>

namespace {

class TStockViewTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    static const TResourceModule english("ENG");
    ResModule = &english;
    doc = std::make_unique<TStockDocument>();
    label = doc->GetLabel();
    TLabelSettings& s = label->Settings;
    s.PhysPageSizeX = s.PageSizeX = 10000;
    s.PhysPageSizeY = s.PageSizeY = 6000;
    s.LabelOffsetX = s.LabelOffsetY = 1000;
    s.LabelSizeX = 3000;
    s.LabelSizeY = 2000;
    s.SheetPaper = true;
    s.GapX = s.GapY = 500;
    label->DrawOrigin = POINT{100, 100};
    view = std::make_unique<TStockView>(*doc, nullptr);
    view->Attr.W = 640;
    view->Attr.H = 400;
    view->Create();
  }
  void TearDown() override {
    if (TWindow::GetCapture()) TWindow::ReleaseCapture();
    view.reset();
    doc.reset();
    ResModule = nullptr;
    KadroTest::TearDown();
  }
  // Client points of the markers of each kind, found through the label's own hit test.
  std::map<int, POINT> MarkerPoints() const {
    std::map<int, POINT> found;
    const POINT o = view->GetScrollOffset();
    for (int y = -300; y < 600; y += 2)
      for (int x = -300; x < 900; x += 2)
        if (int kind = label->HitTestLayoutMarkers(POINT{x, y}); kind != 0 && !found.count(kind))
          found[kind] = POINT{x - o.x, y - o.y};
    return found;
  }
  void Mouse(UINT msg, POINT p) { view->SendMessage(msg, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)))); }
  std::vector<long> Layout() const {
    const TLabelSettings& s = label->Settings;
    return {s.LabelSizeX, s.LabelSizeY, s.LabelOffsetX, s.LabelOffsetY, s.GapX, s.GapY, s.RadiusX, s.RadiusY};
  }

  std::unique_ptr<TStockDocument> doc;
  TLabel* label = nullptr;
  std::unique_ptr<TStockView> view;
};

TEST_F(TStockViewTest, DraggingEachMarkerChangesTheLayoutAndMarksTheStockModified) {
  const std::map<int, POINT> markers = MarkerPoints();
  ASSERT_GE(markers.size(), 4u);
  size_t dragged = 0;
  for (const auto& [kind, first] : markers) {
    // Each drag moves the markers: find this one where it is now.
    const std::map<int, POINT> now = MarkerPoints();
    if (!now.count(kind)) continue;
    ++dragged;
    const POINT at = now.at(kind);
    doc->SetDirty(false);
    const std::vector<long> before = Layout();
    Mouse(WM_LBUTTONDOWN, at);
    EXPECT_EQ(view->GetDragMarker(), kind);
    EXPECT_EQ(TWindow::GetCapture(), view.get());
    Mouse(WM_MOUSEMOVE, POINT{at.x + 8, at.y + 6});
    Mouse(WM_LBUTTONUP, POINT{at.x + 8, at.y + 6});
    EXPECT_NE(Layout(), before) << "marker " << kind;
    EXPECT_TRUE(doc->IsDirty()) << "marker " << kind;
    EXPECT_EQ(view->GetDragMarker(), 0);
    EXPECT_EQ(TWindow::GetCapture(), nullptr);
  }
  EXPECT_GE(dragged, 4u);
}

TEST_F(TStockViewTest, AClickWithoutMoveOnlySwitchesTheGapMarkersAndEmptySpaceStartsNoDrag) {
  const std::map<int, POINT> markers = MarkerPoints();
  ASSERT_FALSE(markers.empty());
  const POINT at = markers.begin()->second;
  const std::vector<long> before = Layout();
  const bool gaps = label->ShowGapMarkers;
  Mouse(WM_LBUTTONDOWN, at);
  Mouse(WM_LBUTTONUP, at);
  EXPECT_EQ(label->ShowGapMarkers, !gaps);
  EXPECT_EQ(Layout(), before);
  EXPECT_FALSE(doc->IsDirty());

  Mouse(WM_LBUTTONDOWN, POINT{320, 200});
  EXPECT_EQ(view->GetDragMarker(), 0);
  Mouse(WM_LBUTTONUP, POINT{330, 210});
  EXPECT_EQ(label->ShowGapMarkers, !gaps);
  EXPECT_FALSE(doc->IsDirty());
}

TEST_F(TStockViewTest, PositionsAreShownInTheChosenUnit) {
  struct Case {
    int unit;
    POINT logical;
    double x, y;
  } cases[] = {
      {0, {2540, 1000}, 2.54, 1.0},    // centimetres
      {1, {2540, 1000}, 1.0, 0.3937007874015748},
      {2, {2540, 2540}, 203.0, 300.0},  // dots at 203 by 300 dots per inch
      {3, {2540, 5}, 25.4, 0.05},       // millimetres
  };
  for (const Case& c : cases) {
    double x = 0, y = 0;
    TStockView::ConvertPosition(c.unit, c.logical, 203, 300, x, y);
    EXPECT_NEAR(x, c.x, 1e-9) << c.unit;
    EXPECT_NEAR(y, c.y, 1e-9) << c.unit;
  }

  // The mouse position goes through the label's screen scale into the display.
  label->PrinterScale.dpiX = label->PrinterScale.dpiY = 203;
  view->SetPositionUnit(2);
  const POINT device = ToDevicePoint(label->ScreenScale, 2540, 0);
  const POINT o = view->GetScrollOffset();
  Mouse(WM_MOUSEMOVE, POINT{device.x - o.x, device.y - o.y});
  EXPECT_EQ(view->LastPosition().unit, 2);
  EXPECT_NEAR(view->LastPosition().x, 203.0, 203.0 * 0.02);

  view->SetPositionUnit(3);
  view->SetPositionUnit(-1);
  EXPECT_EQ(view->GetPositionUnit(), 0);
  view->SetPositionUnit(-1);
  EXPECT_EQ(view->GetPositionUnit(), 1);
  label->CurrUnit = 3;
  view->SetPositionUnit(-2);
  EXPECT_EQ(view->GetPositionUnit(), 3);
}

}  // namespace

namespace {

// The workspace around the sheet is painted in the "Background" preference, as a label window's
// is: the colour of the preferences when the window opens, and the colour it is given anew.
TEST_F(TStockViewTest, TheWorkspaceAroundTheSheetTakesTheBackgroundPreference) {
  const COLORREF saved = DeskTop.BackgroundColor;
  DeskTop.BackgroundColor = RGB(10, 120, 40);
  TStockView painted(*doc, nullptr);
  painted.Attr.W = 640;
  painted.Attr.H = 400;
  painted.Create();
  DeskTop.BackgroundColor = saved;
  painted.Invalidate(true);
  painted.UpdateWindow();
  // The sheet starts at (100, 100): the corner left of and above it is workspace.
  EXPECT_EQ(painted.GetBacking().GetPixel(20, 20), RGB(10, 120, 40));
  painted.SetBackground(RGB(200, 30, 30));
  painted.UpdateWindow();
  EXPECT_EQ(painted.GetBacking().GetPixel(20, 20), RGB(200, 30, 30));
}

}  // namespace
