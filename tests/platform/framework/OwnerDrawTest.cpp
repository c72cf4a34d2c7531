// Owner-drawn list boxes: the parent says how high the items are, then draws each visible one
// into the list's own picture with the state it shows; a press picks the item under it.
#include "platform/framework/TControl.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "tests/platform/framework/FrameworkFixture.h"

namespace {

struct TDrawn {
  UINT item;
  UINT state;
  RECT rect;
  uint32_t data;
  friend bool operator==(const TDrawn&, const TDrawn&) = default;
};

// Draws each item in the colour its data holds, a selected one black.
class TItemPainter : public TWindow {
 public:
  TItemPainter() : TWindow(nullptr, "owner") { Attr.W = 200, Attr.H = 200; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
      ++measured;
      return 1;
    }
    if (msg == WM_DRAWITEM) {
      const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      drawn.push_back({d.itemID, d.itemState, d.rcItem, d.itemData});
      TDC* dc = TDC::FromHandle(d.hDC);
      dc->FillRect(d.rcItem, TBrush(d.itemState & ODS_SELECTED ? RGB(0, 0, 0) : static_cast<COLORREF>(d.itemData)));
      return 1;
    }
    if (msg == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == LBN_SELCHANGE) ++selChanges;
    return TWindow::HandleMessage(msg, wParam, lParam);
  }
  int measured = 0;
  int selChanges = 0;
  std::vector<TDrawn> drawn;
};

LPARAM At(int x, int y) { return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)); }

class OwnerDrawTest : public FrameworkTest {};

TEST_F(OwnerDrawTest, TheParentDrawsTheVisibleItemsAndAPressPicksOne) {
  TItemPainter parent;
  auto* list = new TListBox(&parent, 7);
  list->Attr.Style |= LBS_OWNERDRAWFIXED;
  list->Attr.X = 10, list->Attr.Y = 10, list->Attr.W = 80, list->Attr.H = 50;
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
  parent.Create();
  EXPECT_EQ(parent.measured, 1);
  EXPECT_EQ(list->GetItemHeight(), 20);
  for (COLORREF c : colours) list->SetItemData(list->AddString("item"), c);
  list->UpdateWindow();
  // Only what fits is drawn: the third item is cut at the bottom, the fourth not asked for.
  EXPECT_EQ(parent.drawn, (std::vector<TDrawn>{{0, 0, {0, 0, 80, 20}, colours[0]},
                                               {1, 0, {0, 20, 80, 40}, colours[1]},
                                               {2, 0, {0, 40, 80, 60}, colours[2]}}));
  const TBitmap& picture = list->GetBacking();
  EXPECT_EQ(picture.GetPixel(5, 5), colours[0]);
  EXPECT_EQ(picture.GetPixel(79, 39), colours[1]);
  EXPECT_EQ(picture.GetPixel(40, 49), colours[2]);

  // A press on the second item selects it, tells the parent, and the item shows it.
  parent.drawn.clear();
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 25));
  EXPECT_EQ(list->GetSelIndex(), 1);
  EXPECT_EQ(parent.selChanges, 1);
  list->UpdateWindow();
  ASSERT_EQ(parent.drawn.size(), 3u);
  EXPECT_EQ(parent.drawn[1].state, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(parent.drawn[0].state, 0u);
  EXPECT_EQ(picture.GetPixel(30, 25), RGB(0, 0, 0));
  EXPECT_EQ(picture.GetPixel(30, 5), colours[0]);

  // Pressing the selected item again is no change; a press where no item is changes nothing.
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 25));
  EXPECT_EQ(parent.selChanges, 1);
  list->SetTopIndex(2);
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 45));
  EXPECT_EQ(list->GetSelIndex(), 1);
  // Scrolled, the third item is at the top and a press there picks it.
  parent.drawn.clear();
  list->UpdateWindow();
  ASSERT_EQ(parent.drawn.size(), 2u);
  EXPECT_EQ(parent.drawn[0], (TDrawn{2, 0, {0, 0, 80, 20}, colours[2]}));
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 25));
  EXPECT_EQ(list->GetSelIndex(), 3);
  EXPECT_EQ(parent.selChanges, 2);

  // A disabled list is drawn as such and takes no presses.
  list->EnableWindow(false);
  parent.drawn.clear();
  list->Invalidate();
  list->UpdateWindow();
  ASSERT_FALSE(parent.drawn.empty());
  EXPECT_EQ(parent.drawn[0].state & ODS_DISABLED, ODS_DISABLED);
  list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 5));
  EXPECT_EQ(list->GetSelIndex(), 3);
}

}  // namespace
