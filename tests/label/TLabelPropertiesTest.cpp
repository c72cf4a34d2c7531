// Editing properties by double-click: the object's editor as one undo step, a guide line's dialog,
// the label set-up wizard on empty space, and nothing for a line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TRectangle.h"
#include "objects/TUndoData.h"
#include "services/TDeskTop.h"
#include "tests/objects/ObjectTestSupport.h"

namespace {

class PropertiesTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    TLabelSettings& s = label->Settings;
    s.LabelSizeX = s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 10000;
    s.LabelSizeY = s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 6000;
    InitDeviceScale(label->ScreenScale, 96, 96);
    hooks.RectWizard = [this](TLabel&, TObject& o) {
      ++rectRuns;
      static_cast<TRectangle&>(o).ThicknessX = 250;
      return rectAnswer;
    };
    hooks.LabelSetupWizard = [this](TLabel& l, bool asNew) {
      ++setupRuns;
      setupAsNew = asNew;
      l.Settings.LabelSizeX = 9000;
      return setupAnswer;
    };
    hooks.GuideLineDialog = [this](TLabel&, int) {
      ++guideRuns;
      return 106;
    };
    SetLabelEditorHooks(hooks);
  }
  void TearDown() override {
    SetLabelEditorHooks({});
    LabelTest::TearDown();
  }
  TRectangle* Shape(RECT r, bool line) {
    auto* b = new TRectangle(label.get(), label->NewObjectId(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                             line, false, false);
    label->AddObject(std::unique_ptr<TObject>(b), false);
    label->SetObjectSelected(b, true);
    return b;
  }
  POINT At(int x, int y) const { return ToDevicePoint(label->ScreenScale, x, y); }

  TLabelEditorHooks hooks;
  int rectAnswer = 1;
  int setupAnswer = 1;
  int rectRuns = 0, setupRuns = 0, guideRuns = 0;
  bool setupAsNew = false;
};

TEST_F(PropertiesTest, TheEditorOfTheObjectUnderThePointChangesItAsOneUndoStep) {
  TRectangle* box = Shape({1000, 1000, 3000, 2000}, false);
  label->EditObjectProperties(At(1500, 1500), false, false);
  EXPECT_EQ(rectRuns, 1);
  EXPECT_EQ(setupRuns, 0);
  EXPECT_EQ(box->ThicknessX, 250);
  EXPECT_TRUE(label->Objects.Contains(box));
  EXPECT_TRUE(label->DocumentModified);
  ASSERT_TRUE(label->UndoRedoStep(nullptr, true));
  EXPECT_NE(static_cast<TRectangle*>(label->Objects[0])->ThicknessX, 250);
}

TEST_F(PropertiesTest, ALineHasNothingToEditAndEmptySpaceOpensTheSetUpWizardOnce) {
  Shape({1000, 1000, 3000, 1100}, true);
  label->EditObjectProperties(At(1500, 1050), false, false);
  EXPECT_EQ(setupRuns, 0);
  EXPECT_EQ(rectRuns, 0);

  // The first wizard of a new label would open as the new-label wizard; a double-click opens
  // the ordinary one.
  label->EditObjectProperties(At(8000, 5000), false, false);
  EXPECT_EQ(setupRuns, 1);
  EXPECT_FALSE(setupAsNew);
  EXPECT_EQ(label->Settings.LabelSizeX, 9000);
}

// A finished set-up may have given the label another printer: the program's bars are told to
// show it afresh. A cancelled one changed nothing.
TEST_F(PropertiesTest, OnlyAFinishedSetUpRefreshesTheBars) {
  int refreshed = 0;
  hooks.LabelSetupFinished = [&](TLabel&) { ++refreshed; };
  setupAnswer = 2;
  SetLabelEditorHooks(hooks);
  label->RunLabelSetupWizard();
  EXPECT_EQ(refreshed, 0);
  EXPECT_FALSE(label->DocumentModified);
  setupAnswer = 1;
  label->RunLabelSetupWizard();
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(setupRuns, 2);
}

TEST_F(PropertiesTest, AGuideLineUnderThePointOpensItsDialogInsteadOfTheWizard) {
  DeskTop.GuidelinesVisible = true;
  label->AddGuideLine(true, POINT{0, 4000});
  ASSERT_EQ(label->Settings.GuideLines.size(), 1u);
  label->EditObjectProperties(At(5000, 4000), false, false);
  EXPECT_EQ(guideRuns, 1);
  EXPECT_EQ(setupRuns, 0);
  EXPECT_TRUE(label->Settings.GuideLines.empty());
}

}  // namespace
