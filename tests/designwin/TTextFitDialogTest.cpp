// The text fitting dialog of paragraphs and rich texts, answered as a user would: it shows the
// object's settings, answers the chosen ones, and keeps itself open on a number it cannot take.
#include "designwin/TTextFitDialog.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "tests/support/DialogControls.h"
#include "tests/support/KadroFixture.h"

namespace {

using namespace kadro::test::dialog;

class TextFitDialogTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    SetDialogResponder(nullptr);
    KadroTest::TearDown();
  }
  TApplication app{"test"};
};

using D = TTextFitDialog;

TEST_F(TextFitDialogTest, ShowsTheSettingsAndAnswersTheChosenOnes) {
  TTextFitting fitting;
  fitting.MinSize = 125;  // 12.5 points
  fitting.ShareSize = true;
  std::vector<std::string> shown;
  std::vector<bool> checks;
  SetDialogResponder([&](TWindow& d) {
    for (int id : {D::MinSizeId, D::MaxSizeId, D::MinWidthId, D::MaxWidthId}) shown.push_back(d.ChildWithId(id)->GetCaption());
    for (int id : {D::FitId, D::BySizeId, D::ByWidthId, D::ShareId, D::GrowId}) checks.push_back(Checked(d, id));
    Click(d, D::FitId);
    Click(d, D::ByWidthId);
    Click(d, D::ShareId);
    Click(d, D::GrowId);
    Type(d, D::MinSizeId, "6");
    Type(d, D::MaxSizeId, "30.5");
    Type(d, D::MinWidthId, "50");
    Type(d, D::MaxWidthId, "150");
    return IDOK;
  });
  TTextFitDialog dialog(nullptr, &fitting, true);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(shown, (std::vector<std::string>{"12.5", "48", "20", "200"}));
  EXPECT_EQ(checks, (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(fitting, (TTextFitting{true, false, 60, 305, 50, 150, false, true}));
}

// A number outside its bounds, or a range whose ends are the wrong way round, keeps the dialog
// open; Cancel then leaves the settings as they were.
TEST_F(TextFitDialogTest, ANumberItCannotTakeKeepsTheDialogOpen) {
  struct Case {
    int id;
    const char* typed;
  } const cases[] = {
      {D::MinSizeId, "0"},      {D::MaxSizeId, "1000"}, {D::MinSizeId, "50"},  // above the largest (48)
      {D::MaxWidthId, "10"},   // below the narrowest (20)
      {D::MinWidthId, "many"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    bool stayed = false;
    SetDialogResponder([&](TWindow& d) {
      Type(d, c.id, c.typed);
      stayed = OkKeepsOpen(d);
      return IDCANCEL;
    });
    TTextFitting fitting;
    TTextFitDialog dialog(nullptr, &fitting, true);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(fitting, TTextFitting{});
  }
}

// A rich text fits by whole sizes alone: what it has not is disabled and comes back as it was.
TEST_F(TextFitDialogTest, ARichTextAnswersWholeSizesAndKeepsWhatItHasNot) {
  TTextFitting fitting;
  std::vector<bool> enabled;
  SetDialogResponder([&](TWindow& d) {
    for (int id : {D::FitId, D::BySizeId, D::ByWidthId, D::MinSizeId, D::MaxSizeId, D::MinWidthId, D::MaxWidthId,
                   D::ShareId, D::GrowId})
      enabled.push_back(d.ChildWithId(id)->IsWindowEnabled());
    Click(d, D::FitId);
    Type(d, D::MinSizeId, "6.4");
    Type(d, D::MaxSizeId, "36");
    return IDOK;
  });
  TTextFitDialog dialog(nullptr, &fitting, false);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, true, false, false, false, true}));
  TTextFitting expected;
  expected.BestFit = true;
  expected.MinSize = 60;
  expected.MaxSize = 360;
  EXPECT_EQ(fitting, expected);
}

}  // namespace
