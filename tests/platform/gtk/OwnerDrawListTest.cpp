// Lists on the display: what the parent draws for each item of an owner-drawn list is what the
// screen shows, and clicking an item selects it and shows it selected; a double click on a row of
// any list is heard by its parent.
#include "platform/framework/TControl.h"
#include "platform/gdi/TDC.h"
#include "tests/platform/gtk/GtkFixture.h"

namespace {

using kadro::test::GtkTest;

class TListOwner : public TFrameWindow {
 public:
  TListOwner() : TFrameWindow(nullptr, "owner") {
    Attr.X = 30, Attr.Y = 30, Attr.W = 200, Attr.H = 150;
    Attr.Style |= WS_VISIBLE;
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 24;
      return 1;
    }
    if (msg == WM_DRAWITEM) {
      const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      TDC::FromHandle(d.hDC)->FillRect(
          d.rcItem, TBrush(d.itemState & ODS_SELECTED ? RGB(0, 0, 0) : static_cast<COLORREF>(d.itemData)));
      return 1;
    }
    if (msg == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == LBN_SELCHANGE) ++selChanges;
    if (msg == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == LBN_DBLCLK) {
      auto* list = dynamic_cast<TListBox*>(TWindow::FromHandle(static_cast<HWND>(lParam)));
      doubleClicked.push_back(list ? list->GetSelIndex() : -2);
    }
    return TFrameWindow::HandleMessage(msg, wParam, lParam);
  }
  int selChanges = 0;
  // The selected row at each double click.
  std::vector<int> doubleClicked;
};

class OwnerDrawListTest : public GtkTest {};

TEST_F(OwnerDrawListTest, TheScreenShowsTheItemsTheParentDrawsAndAClickSelectsOne) {
  TListOwner owner;
  auto* list = new TListBox(&owner, 5);
  list->Attr.Style |= LBS_OWNERDRAWFIXED | WS_VISIBLE;
  list->Attr.X = 20, list->Attr.Y = 10, list->Attr.W = 120, list->Attr.H = 100;
  owner.Create();
  list->SetItemData(list->AddString("red"), RGB(220, 0, 0));
  list->SetItemData(list->AddString("green"), RGB(0, 160, 0));
  auto shows = [&](POINT client, COLORREF colour) {
    return WaitFor([&] { return Backend().ScreenPixel(OnScreen(*list, client)) == colour; });
  };
  ASSERT_TRUE(shows(POINT{60, 12}, RGB(220, 0, 0))) << "the list never showed its first item";
  EXPECT_TRUE(shows(POINT{60, 36}, RGB(0, 160, 0)));

  const POINT second = OnScreen(*list, POINT{60, 30});
  Run("xdotool mousemove " + std::to_string(second.x) + " " + std::to_string(second.y) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return list->GetSelIndex() == 1; }));
  EXPECT_EQ(owner.selChanges, 1);
  EXPECT_TRUE(shows(POINT{60, 36}, RGB(0, 0, 0)));
  EXPECT_EQ(Backend().ScreenPixel(OnScreen(*list, POINT{60, 12})), RGB(220, 0, 0));
}

TEST_F(OwnerDrawListTest, ADoubleClickOnARowOfAPlainOrOwnerDrawnListIsHeardWithThatRowSelected) {
  for (const bool ownerDrawn : {false, true}) {
    TListOwner owner;
    auto* list = new TListBox(&owner, 5);
    list->Attr.Style |= WS_VISIBLE | (ownerDrawn ? LBS_OWNERDRAWFIXED : 0);
    list->Attr.X = 20, list->Attr.Y = 10, list->Attr.W = 120, list->Attr.H = 100;
    owner.Create();
    for (const char* row : {"Dock", "Office", "Shelf"}) list->SetItemData(list->AddString(row), RGB(200, 200, 200));
    ASSERT_TRUE(WaitFor([&] { return Backend().ScreenPixel(OnScreen(*list, POINT{60, 60})).has_value(); }));
    // The rows of a plain list are as high as the display's font makes them: the row is found
    // by clicking down the list until the second one is selected.
    POINT second{};
    for (int y = 4; y < 90 && list->GetSelIndex() != 1; y += 6) {
      second = OnScreen(*list, POINT{60, y});
      Run("xdotool mousemove " + std::to_string(second.x) + " " + std::to_string(second.y) + " click 1");
      WaitFor([&] { return list->GetSelIndex() >= 0; }, 500);
    }
    ASSERT_EQ(list->GetSelIndex(), 1) << (ownerDrawn ? "owner-drawn" : "plain");
    // Clicks and Return are no double click.
    Run("xdotool key Return");
    Backend().Flush(300);
    EXPECT_TRUE(owner.doubleClicked.empty()) << (ownerDrawn ? "owner-drawn" : "plain");
    Run("xdotool click --repeat 2 --delay 60 1");
    EXPECT_TRUE(WaitFor([&] { return !owner.doubleClicked.empty(); })) << (ownerDrawn ? "owner-drawn" : "plain");
    EXPECT_EQ(owner.doubleClicked, std::vector<int>{1}) << (ownerDrawn ? "owner-drawn" : "plain");
  }
}

}  // namespace
