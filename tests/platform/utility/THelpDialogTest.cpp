// The utility library's dialog base with context help, and its unit and number edits.
#include "platform/framework/TApplication.h"
#include "platform/utility/THelpDialog.h"
#include "platform/utility/TNumEdit.h"
#include "platform/utility/TUnitEdit.h"
#include "tests/support/KadroFixture.h"

namespace {

class HelpDialogTest : public kadro::test::KadroTest {
 protected:
  // The help handler is shared by all help dialogs and captures a local of the test, so it is
  // cleared here, which also happens when a test ends early.
  void TearDown() override {
    THelpDialog::SetHelpHandler(nullptr);
    KadroTest::TearDown();
  }
};

TEST_F(HelpDialogTest, HelpOpensTheTopicOfTheTemplate) {
  std::vector<unsigned> topics;
  // The template number given here is the topic the handler receives.
  THelpDialog dialog(nullptr, 27);
  dialog.SendMessage(WM_COMMAND, IDHELP, 0);  // nobody to show it: nothing happens
  THelpDialog::SetHelpHandler([&](unsigned topic) { topics.push_back(topic); });
  dialog.SendMessage(WM_COMMAND, IDHELP, 0);
  // A single entry: the command sent before the handler was installed is dropped, not kept for
  // later.
  EXPECT_EQ(topics, (std::vector<unsigned>{27}));
}

TEST_F(HelpDialogTest, AUnitEditShowsItsUnitsPrecisionAndConverts) {
  TWindow parent(nullptr, "p");
  auto* edit = new TUnitEdit(&parent, 107);
  edit->SetUnit(TUnit(TUnit::Mm, 100.0, 203));
  EXPECT_EQ(edit->GetText(), "100.0");
  edit->ConvertTo(TUnit::Cm);
  EXPECT_EQ(edit->GetText(), "10.00");
  edit->ConvertTo(TUnit::In);
  EXPECT_EQ(edit->GetText(), "3.937");
  // The number of decimals follows the unit: one for mm, two for cm, three for inches, none for
  // dots. The 799.2 dots therefore show as 799.
  edit->ConvertTo(TUnit::Dot);
  EXPECT_EQ(edit->GetText(), "799");  // 3.937 in at 203 dpi
  EXPECT_EQ(edit->GetUnit().GetUnit(), TUnit::Dot);
}

TEST_F(HelpDialogTest, NumberEditsReadNumbersAndKeepToTheirBounds) {
  TWindow parent(nullptr, "p");
  auto* plain = new TNumEdit(&parent, 114);
  plain->SetNumber(3);
  EXPECT_EQ(plain->GetText(), "3");
  EXPECT_EQ(plain->GetNumber(), 3.0);
  // The whole text has to be a number; a leading 3 is not enough, and the result is empty rather
  // than 3.
  plain->SetText("3x");
  EXPECT_EQ(plain->GetNumber(), std::nullopt);
  auto* zoom = new TBoundedNumEdit(&parent, 101, 5, 3000, 1.0);
  // Both bounds are valid themselves, so each is tried together with its neighbour just outside.
  // An empty text has no number and is invalid too.
  for (const auto& [text, valid] : {std::pair{"5", true}, std::pair{"3000", true}, std::pair{"4", false},
                                    std::pair{"3001", false}, std::pair{"", false}}) {
    zoom->SetText(text);
    EXPECT_EQ(zoom->GetValidNumber().has_value(), valid) << text;
  }
}

}  // namespace
