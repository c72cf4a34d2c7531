/*
 * Plays the user of the guide line dialog: a responder works the controls and returns the id of
 * the button that ends the dialog. Each test installs one through Answer, calls RunNewGuideLine or
 * RunEditGuideLine, then checks the returned id and the label's list of guide lines. The responder
 * has to be in place before the call, because the call comes back only with the answer.
 */
#include "labelsetup/TGuideLineDlg.h"

#include "label/TLabel.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/utility/TUnitEdit.h"
#include "tests/objects/ObjectTestSupport.h"

#include <functional>
#include <memory>

namespace {

class TGuideLineDlgTest : public LabelTest {
 protected:
  void SetUp() override {
    LabelTest::SetUp();
    app_ = std::make_unique<TApplication>("test");
    module_ = TModule::LoadLanguageModule("RESENG.DLL");
  }
  // The responder goes first: it holds references to locals of the test that has just ended.
  void TearDown() override {
    SetDialogResponder(nullptr);
    app_.reset();
    LabelTest::TearDown();
  }
  // The cast to a reference throws when another window asks for an answer, so a wrong dialog can't
  // pass unnoticed.
  void Answer(const std::function<int(TGuideLineDlg&)>& act) {
    SetDialogResponder([act](TWindow& w) { return act(dynamic_cast<TGuideLineDlg&>(w)); });
  }
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TModule> module_;
};

TEST_F(TGuideLineDlgTest, ANewGuideLineIsHorizontalAndLandsAtItsPosition) {
  // Both flags start opposite to what is expected, so a responder that never ran fails the test.
  bool horizontal = false, vertical = true;
  Answer([&](TGuideLineDlg& d) {
    horizontal = d.HorizontalButton()->GetCheck() == BF_CHECKED;
    vertical = d.VerticalButton()->GetCheck() == BF_CHECKED;
    d.PositionEdit()->Type("2.5");  // centimetres, the fresh record's unit
    return IDOK;
  });
  EXPECT_EQ(RunNewGuideLine(nullptr, *label, module_.get()), IDOK);
  EXPECT_TRUE(horizontal);
  EXPECT_FALSE(vertical);
  ASSERT_EQ(label->Settings.GuideLines.size(), 1u);
  const TGuideLine& line = label->Settings.GuideLines[0];
  EXPECT_TRUE(line.Horizontal);
  EXPECT_EQ(line.x, 0);
  // 2.5 cm is 25 mm, stored as 2500 hundredths of a millimetre; x stays 0 because a horizontal
  // line has a height only.
  EXPECT_EQ(line.y, 2500);
  EXPECT_EQ(line.Position.GetUnit(), label->Settings.LabelDimensionsUnit) << "the label's unit";

  Answer([](TGuideLineDlg&) { return IDCANCEL; });
  EXPECT_EQ(RunNewGuideLine(nullptr, *label, module_.get()), IDCANCEL);
  EXPECT_EQ(label->Settings.GuideLines.size(), 1u);
}

TEST_F(TGuideLineDlgTest, AHorizontalLineTurnedVerticalMovesItsPositionToX) {
  label->Settings.LabelDimensionsUnit = TUnit::Mm;
  label->AddGuideLine(true, POINT{0, 1500});
  std::string shown;
  Answer([&](TGuideLineDlg& d) {
    shown = d.PositionEdit()->GetText();
    d.VerticalButton()->Click();
    EXPECT_EQ(d.HorizontalButton()->GetCheck(), BF_UNCHECKED);
    return IDOK;
  });
  // The line was added at x 0 and the point has x 300: a horizontal line is found by its height.
  EXPECT_EQ(RunEditGuideLine(nullptr, *label, POINT{300, 1500}, module_.get()), IDOK);
  EXPECT_EQ(shown, "15.0") << "in the label's millimetres";
  ASSERT_EQ(label->Settings.GuideLines.size(), 1u);
  const TGuideLine& line = label->Settings.GuideLines[0];
  EXPECT_FALSE(line.Horizontal);
  EXPECT_EQ(line.x, 1500);
  EXPECT_EQ(line.y, 0);
}

TEST_F(TGuideLineDlgTest, DeleteRemovesTheLineAndDropsWhatWasTyped) {
  label->AddGuideLine(false, POINT{1000, 0});
  label->AddGuideLine(true, POINT{0, 4000});
  Answer([](TGuideLineDlg& d) {
    d.PositionEdit()->Type("99");
    return TGuideLineDlg::DeleteId;
  });
  EXPECT_EQ(RunEditGuideLine(nullptr, *label, POINT{0, 4000}, module_.get()), TGuideLineDlg::DeleteId);
  // The vertical line must survive with its x of 1000: neither the deletion nor the typed 99 may
  // reach it.
  ASSERT_EQ(label->Settings.GuideLines.size(), 1u);
  EXPECT_FALSE(label->Settings.GuideLines[0].Horizontal);
  EXPECT_EQ(label->Settings.GuideLines[0].x, 1000);

  // No guide line at the point: no dialog.
  Answer([](TGuideLineDlg&) -> int { ADD_FAILURE() << "no dialog expected"; return IDCANCEL; });
  EXPECT_EQ(RunEditGuideLine(nullptr, *label, POINT{5000, 5000}, module_.get()), 0);
}

}  // namespace
