// A new label takes its defaults and its snapping from the preferences, and the modifier keys
// the preferences read reverse the snapping at the moment of each test.
#include <gtest/gtest.h>

#include "label/TLabel.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TWindow.h"
#include "services/TDeskTop.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

class LabelPreferencesTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    kadro::platform::SetKeyState(VK_MENU, false);
    kadro::platform::SetKeyState(VK_SHIFT, false);
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
};

TEST_F(LabelPreferencesTest, ANewLabelTakesThePreferencesDefaults) {
  DeskTop.CurrentUnit = TUnit::In;
  DeskTop.LabelColor = RGB(1, 2, 3);
  DeskTop.VariableLabelSizingEnabled = true;
  DeskTop.EnableCopies = true;
  DeskTop.UseFormOnLabelCreate = "order.frm";
  TLabel label(false);
  EXPECT_EQ(label.GetUnit(), TUnit::In);
  EXPECT_EQ(label.Settings.LabelDimensionsUnit, TUnit::In);
  EXPECT_EQ(label.LabelColor, RGB(1, 2, 3));
  EXPECT_TRUE(label.Settings.VariableSizing);
  EXPECT_TRUE(label.Settings.DriverOption);
  EXPECT_EQ(label.Settings.FormFileName, "order.frm");
  EXPECT_EQ(label.CountDependentFiles(), 1);
  EXPECT_EQ(label.Orientation, 0) << "a plain label has no orientation until it is bound";

  DeskTop = TDeskTop();
  TLabel plain(false);
  EXPECT_EQ(plain.GetUnit(), TUnit::Cm);
  EXPECT_FALSE(plain.Settings.VariableSizing);
  EXPECT_TRUE(plain.Settings.FormFileName.empty());
  EXPECT_EQ(plain.LabelColor, RGB(255, 255, 255));
  TLabel stock(true);
  EXPECT_EQ(stock.Orientation, 1) << "portrait without a default printer";
}

// The grid is kept in the user's unit: 0.5 in is 1270 logical units, an offset of 0.1 in 254.
TEST_F(LabelPreferencesTest, TheGridInTheUsersUnitSnapsInLogicalUnits) {
  DeskTop.CurrentUnit = TUnit::In;
  DeskTop.SnapToGrid = true;
  DeskTop.GridXSize = TUnit(TUnit::In, 0.5, 300);
  DeskTop.GridYSize = TUnit(TUnit::In, 0.5, 300);
  DeskTop.GridXOffset = TUnit(TUnit::In, 0.1, 300);
  TLabel label(false);
  EXPECT_EQ(label.CurrentSnapPreferences().GridSizeX, 1270);
  EXPECT_EQ(label.CurrentSnapPreferences().GridOffsetX, 254);
  POINT p{900, 700};
  label.SnapToGrid(p, false, false);
  EXPECT_EQ(p.x, 1524);  // 254 + 1270; 900 is nearer to it than to 254
  EXPECT_EQ(p.y, 1270);

  // Alt held, as the preferences read the keyboard, switches the grid off for this test only.
  kadro::platform::SetKeyState(VK_MENU, true);
  EXPECT_FALSE(label.CurrentSnapPreferences().SnapToGrid);
  kadro::platform::SetKeyState(VK_MENU, false);
  EXPECT_TRUE(label.CurrentSnapPreferences().SnapToGrid);
}

TEST_F(LabelPreferencesTest, ShiftReversesGuideLineSnappingAsThePreferencesReadIt) {
  DeskTop.SnapToGuidelines = false;
  TLabel label(false);
  label.AddGuideLine(false, POINT{1000, 0});
  RECT r{990, 0, 1500, 500};
  EXPECT_EQ(label.SnapRectToGuideLines(r), 0);
  kadro::platform::SetKeyState(VK_SHIFT, true);
  EXPECT_EQ(label.SnapRectToGuideLines(r), 2);
  EXPECT_EQ(r.left, 1000);
}

}  // namespace
