// The view's zoom and align dialogs, answered as a user would.
#include "designwin/TViewDialogs.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "tests/support/DialogControls.h"
#include "tests/support/KadroFixture.h"

namespace {

using namespace kadro::test::dialog;

// DeskTop is a global that the align dialog writes to, so each test starts from a default one and
// puts a default back, keeping a stored choice from leaking into the next test.
class ViewDialogTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    DeskTop.Loaded = true;
  }
  void TearDown() override {
    // The responders capture locals of the test body by reference, so none may stay set once the
    // body has returned.
    SetDialogResponder(nullptr);
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
  TApplication app{"test"};
};

TEST_F(ViewDialogTest, AlignOpensWithNoChangeAndStoresTheChoice) {
  std::vector<int> checkedAtStart;
  SetDialogResponder([&](TWindow& d) {
    for (int id : TAlignDialog::ControlIds())
      if (Checked(d, id)) checkedAtStart.push_back(id);
    Click(d, 111);  // right edges
    Click(d, 105);  // top edges
    Click(d, 112);  // relative to the label
    // One choice per group.
    EXPECT_FALSE(Checked(d, 108));
    EXPECT_FALSE(Checked(d, 104));
    return IDOK;
  });
  int flags = -1;
  TAlignDialog dialog(nullptr, &flags);
  EXPECT_EQ(dialog.Execute(), IDOK);
  // The order is that of ControlIds(), not of the clicks: 108 and 104 are the initial choices of
  // the two groups, which 111 and 105 then replace.
  EXPECT_EQ(checkedAtStart, (std::vector<int>{108, 104}));
  EXPECT_EQ(flags, 0x1041);
  EXPECT_EQ(DeskTop.AlignDirection, 0x1041);
  // The default of -1 makes a missing profile entry fail the comparison.
  EXPECT_EQ(TRegProfile("DESKTOP", true, false).GetInt("AlignDirection", -1), 0x1041);

  // The next one opens with that choice.
  checkedAtStart.clear();
  SetDialogResponder([&](TWindow& d) {
    for (int id : TAlignDialog::ControlIds())
      if (Checked(d, id)) checkedAtStart.push_back(id);
    return IDCANCEL;
  });
  // The 7 is an arbitrary marker: after Cancel it must still be there, although the dialog showed
  // the stored choice.
  int untouched = 7;
  TAlignDialog again(nullptr, &untouched);
  EXPECT_EQ(again.Execute(), IDCANCEL);
  EXPECT_EQ(checkedAtStart, (std::vector<int>{112, 111, 105}));
  EXPECT_EQ(untouched, 7);
}

TEST_F(ViewDialogTest, ZoomAnswersAPercentageOrAFixedZoom) {
  struct TCase {
    bool selection;
    int press;
    const char* typed;
    int result;
    int zoom;
  };
  // Only OK writes the number: 250 replaces 80, while a press of 105 returns 105 and leaves 80, so
  // the caller learns of a fixed zoom from the result alone. A cancelled 300 is dropped.
  const TCase cases[] = {
      {true, IDOK, "250", IDOK, 250},
      {true, 105, nullptr, 105, 80},
      {false, 103, nullptr, 103, 80},
      {false, IDCANCEL, "300", IDCANCEL, 80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.press);
    bool fitEnabled = false;
    SetDialogResponder([&](TWindow& d) {
      fitEnabled = d.ChildWithId(105)->IsWindowEnabled();
      EXPECT_EQ(dynamic_cast<TEdit*>(d.ChildWithId(101))->GetText(), "80");
      if (c.typed) Type(d, 101, c.typed);
      // A fixed zoom's button has to end the dialog itself, so the responder clicks it and returns
      // 0 instead of the id that Execute() is expected to answer.
      if (c.press != IDOK && c.press != IDCANCEL) {
        Click(d, c.press);
        return 0;
      }
      return c.press;
    });
    int zoom = 80;
    TZoomDialog dialog(nullptr, c.selection, &zoom);
    EXPECT_EQ(dialog.Execute(), c.result);
    EXPECT_EQ(zoom, c.zoom);
    EXPECT_EQ(fitEnabled, c.selection);
  }
}

TEST_F(ViewDialogTest, ZoomOutsideTheRangeIsNotTaken) {
  SetDialogResponder([](TWindow& d) {
    Type(d, 101, "4000");
    // The refused 4000 leaves the dialog open, so the same responder can type 5, which is
    // accepted.
    EXPECT_TRUE(OkKeepsOpen(d));
    Type(d, 101, "5");
    return IDOK;
  });
  int zoom = 100;
  TZoomDialog dialog(nullptr, false, &zoom);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(zoom, 5);
}

}  // namespace
