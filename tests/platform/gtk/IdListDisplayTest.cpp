// A list of several selections on the display: control-clicks add rows to the selection, the
// list hears the rows as a whole, and rows it selects itself show selected.
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDialog.h"
#include "platform/utility/TIDListBox.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <gtest/gtest.h>

namespace {

using kadro::test::GtkTest;

class TRowsDialog : public TDialog {
 public:
  TRowsDialog() : TDialog(nullptr, 0) {
    SetCaption("Rows");
    Attr.W = 300;
    Attr.H = 260;
    list = new TIDListBox(this, 101);
    list->Attr.Style |= LBS_EXTENDEDSEL;
    list->Attr.X = 10;
    list->Attr.Y = 10;
    list->Attr.W = 200;
    list->Attr.H = 160;
    auto* ok = new TButton(this, IDOK, "OK", true);
    ok->Attr.X = 200;
    ok->Attr.Y = 200;
    ok->Attr.W = 80;
    ok->Attr.H = 28;
  }
  void SetupWindow() override {
    TDialog::SetupWindow();
    for (const char* name : {"First", "Second", "Third", "Fourth"}) list->AddItem(name, 10);
    list->SetSelIndex(0);
  }
  TIDListBox* list;
};

class IdListDisplayTest : public GtkTest {
 protected:
  void ClickOn(const TWindow& control, int dx, int dy, const std::string& keys = "") {
    const POINT p = OnScreen(control, POINT{dx, dy});
    std::string command = "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
    if (!keys.empty()) command += " keydown " + keys;
    command += " click 1";
    if (!keys.empty()) command += " keyup " + keys;
    Run(command);
  }
};

TEST_F(IdListDisplayTest, ControlClicksSelectSeveralRowsAndTheListShowsItsOwn) {
  TRowsDialog dialog;
  std::vector<int> chosen;
  SetDialogResponder([&](TWindow& w) {
    auto& d = static_cast<TRowsDialog&>(w);
    const int row = 20;  // height of a row on the display, enough to hit its middle
    ClickOn(*d.list, 40, row / 2);                     // "First"
    EXPECT_TRUE(WaitFor([&] { return d.list->GetSelIndex() == 0; }, 2000));
    ClickOn(*d.list, 40, 2 * row + row / 2, "ctrl");  // "Third" joins it
    EXPECT_TRUE(WaitFor([&] { return d.list->GetSelCount() == 2; }, 2000))
        << ::testing::PrintToString(d.list->GetSelIndexes());
    chosen = d.list->GetSelIndexes();
    // Rows the list selects itself show on the display; a plain click chooses one row again.
    d.list->SetSel(3, true);
    EXPECT_EQ(d.list->GetSelIndexes(), (std::vector<int>{0, 2, 3}));
    ClickOn(*d.list, 40, row + row / 2);
    EXPECT_TRUE(WaitFor([&] { return d.list->GetSelCount() == 1; }, 2000));
    EXPECT_EQ(d.list->GetSelIndexes(), (std::vector<int>{1}));
    return IDOK;
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(chosen, (std::vector<int>{0, 2}));
}

}  // namespace
