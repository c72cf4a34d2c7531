// The engine's record selection on the display: the checked records show selected, a click flips
// the row it lands on and leaves the others checked, Check flips the current row, the quantity
// typed into the edit is set on the current row, and OK answers the selection.
#include "platform/dbengine/TRecordSelectDialog.h"
#include "platform/framework/ModalResponder.h"
#include "platform/utility/TMultiListBox.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <gtest/gtest.h>

namespace {

using kadro::platform::dbengine::DbRecordSelection;
using kadro::platform::dbengine::TRecordSelectDialog;
using kadro::test::GtkTest;

class RecordSelectDisplayTest : public GtkTest {
 protected:
  void ClickOn(const TWindow& control, int dx = -1, int dy = -1) {
    const POINT p = OnScreen(control, POINT{dx < 0 ? control.Attr.W / 2 : dx, dy < 0 ? control.Attr.H / 2 : dy});
    Run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
};

TEST_F(RecordSelectDisplayTest, AClickFlipsTheRowItLandsOnCheckFlipsTheCurrentOneAndTheQuantityIsSetOnIt) {
  auto source = [](long position, std::vector<std::string>& values) {
    if (position >= 3) return false;
    values = {std::to_string(position + 1), "Item " + std::to_string(position + 1)};
    return true;
  };
  TRecordSelectDialog dialog(nullptr, {"Code", "Name"}, source, true, DbRecordSelection::Parse("1"));
  SetDialogResponder([&](TWindow& w) {
    auto& d = static_cast<TRecordSelectDialog&>(w);
    auto* list = static_cast<TListBox*>(d.ChildWithId(TRecordSelectDialog::ListId));
    EXPECT_EQ(list->GetString(0).rfind("[x] 1", 0), 0u) << list->GetString(0);
    // The second row: a click checks it and makes it the current one; the first stays checked
    // (the display showed it selected, or the click would have taken it out).
    const int rowHeight = 20;
    ClickOn(*list, 30, rowHeight + rowHeight / 2);
    EXPECT_TRUE(WaitFor([&] { return d.IsChecked(1) && list->GetSelIndex() == 1; }, 2000)) << list->GetSelIndex();
    EXPECT_TRUE(d.IsChecked(0));
    ClickOn(*d.ChildWithId(TRecordSelectDialog::QuantityId));
    Run("xdotool key ctrl+a type --delay 20 '3'");
    ClickOn(*d.ChildWithId(TRecordSelectDialog::SetQuantityId));
    EXPECT_TRUE(WaitFor([&] { return d.Quantity(1) == 3; }, 2000));
    // The first row: a click takes it out, Check puts it back.
    ClickOn(*list, 30, rowHeight / 2);
    EXPECT_TRUE(WaitFor([&] { return !d.IsChecked(0); }, 2000));
    EXPECT_TRUE(d.IsChecked(1));
    ClickOn(*d.ChildWithId(TRecordSelectDialog::CheckId));
    EXPECT_TRUE(WaitFor([&] { return d.IsChecked(0); }, 2000));
    ClickOn(*d.ChildWithId(IDOK));
    return 0;  // the click answers
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(dialog.Selection().Text(), "1,2*3");
}

}  // namespace
