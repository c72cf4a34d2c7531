#include "app/StartFlags.h"
#include "services/TDeskTop.h"
#include "app/kadroApp.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDialog.h"
#include "tests/support/KadroFixture.h"

namespace {

class kadroAppTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    SetDialogResponder([this](TWindow& w) {
      dialogs_.push_back(static_cast<int>(dynamic_cast<TDialog&>(w).GetResId()));
      return IDCANCEL;
    });
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    kadro::platform::SetKeyState(VK_SHIFT, false);
    ContextHelpArmed = false;
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
  void Post(UINT msg, WPARAM wp) {
    app_.Post(TMsg{0, msg, wp, 0});
    app_.PumpWaitingMessages();
  }
  kadroApp app_;
  std::vector<int> dialogs_;
};

TEST_F(kadroAppTest, ShiftF1TurnsTheNextCommandIntoHelpAndEscapeLeavesHelpMode) {
  Post(WM_COMMAND, 2009);
  EXPECT_EQ(dialogs_, (std::vector<int>{22001}));

  kadro::platform::SetKeyState(VK_SHIFT, true);
  Post(WM_KEYDOWN, VK_F1);
  Post(WM_KEYUP, VK_F1);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  EXPECT_TRUE(app_.HelpMode);
  Post(WM_COMMAND, 2009);
  EXPECT_EQ(dialogs_.size(), 1u);  // the about box did not open
  EXPECT_FALSE(app_.HelpMode);

  kadro::platform::SetKeyState(VK_SHIFT, true);
  Post(WM_KEYDOWN, VK_F1);
  Post(WM_KEYUP, VK_F1);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  Post(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(app_.HelpMode);
  Post(WM_COMMAND, 2009);
  EXPECT_EQ(dialogs_.size(), 2u);
}

TEST_F(kadroAppTest, ArmedContextHelpAnswersTheAboutCommandWithoutTheBox) {
  ContextHelpArmed = true;
  Post(WM_COMMAND, 2009);
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_FALSE(ContextHelpArmed);
}

TEST_F(kadroAppTest, APrintRunInProgressRefusesEveryClose) {
  app_.PrintRunCount = 1;
  EXPECT_FALSE(app_.CanClose());
  app_.PrintRunCount = 0;
  EXPECT_TRUE(app_.CanClose());
}

TEST_F(kadroAppTest, TheDocumentManagerMatchesOnlyTheLabelTemplateByDefault) {
  TDocManager* dm = app_.GetDocManager();
  ASSERT_NE(dm, nullptr);
  ASSERT_EQ(dm->GetTemplates().size(), 3u);
  EXPECT_EQ(dm->MatchTemplate("shelf.lbl"), dm->GetTemplates()[0]);
  EXPECT_EQ(dm->MatchTemplate("shelf.lbt"), nullptr);
  EXPECT_EQ(dm->MatchTemplate("shelf.stk"), nullptr);
}

}  // namespace
