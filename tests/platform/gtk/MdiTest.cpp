// MDI children on the display: each has a caption and a border the user drags to move and
// size it inside the MDI client; the framework hears the new place and size as it would from
// the program itself, and what the child's client window paints stays below the caption.
#include "platform/framework/SysColors.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TScroller.h"
#include "platform/gdi/TDC.h"
#include "tests/platform/gtk/GtkFixture.h"

namespace {

using kadro::test::GtkTest;

POINT LParamPoint(LPARAM lp) {
  return POINT{static_cast<short>(LOWORD(static_cast<DWORD>(lp))), static_cast<short>(HIWORD(static_cast<DWORD>(lp)))};
}

// A child's client window in one colour, recording where it is pressed.
class TSolid : public TWindow {
 public:
  explicit TSolid(COLORREF colour) : TWindow(nullptr, "solid"), colour_(colour) {}
  void Paint(TDC& dc, bool, const RECT&) override { dc.FillRect(GetClientRect(), TBrush(colour_)); }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_LBUTTONDOWN) presses.push_back(LParamPoint(lParam));
    return TWindow::HandleMessage(msg, wParam, lParam);
  }
  std::vector<POINT> presses;

 private:
  COLORREF colour_;
};

class TRecordingChild : public TMDIChild {
 public:
  TRecordingChild(TMDIClient& client, const std::string& title, TSolid* inside) : TMDIChild(client, title, inside) {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SIZE) sizes.push_back(LParamPoint(lParam));
    if (msg == WM_MDIACTIVATE) activations.push_back({wParam, lParam});
    return TMDIChild::HandleMessage(msg, wParam, lParam);
  }
  std::vector<POINT> sizes;
  std::vector<std::pair<WPARAM, LPARAM>> activations;
};

class MdiTest : public GtkTest {
 protected:
  void Xdo(POINT at, const std::string& then) {
    Run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " " + then);
  }
  // Whether the display has put a child where the framework has it, before a click aims at it.
  bool Settled(const TMDIClient& client, const TWindow& child) {
    return WaitFor([&] { return OnScreen(child, POINT{0, 0}) == OnScreen(client, POINT{child.Attr.X, child.Attr.Y}); });
  }
  // Whether the display comes to show the colour at a client point (the window may not be on
  // the screen yet when asked).
  bool Shows(const TWindow& w, POINT client, COLORREF colour) {
    return WaitFor([&] { return Backend().ScreenPixel(OnScreen(w, client)) == colour; });
  }
};

TEST_F(MdiTest, TheUserMovesAndSizesAChildByItsCaptionAndBorder) {
  auto* client = new TMDIClient;
  TDecoratedMDIFrame frame("frame", 0, *client);
  frame.Attr.X = 20, frame.Attr.Y = 20, frame.Attr.W = 640, frame.Attr.H = 440;
  frame.Attr.Style |= WS_VISIBLE;
  frame.Create();
  auto* aInside = new TSolid(RGB(200, 0, 0));
  auto* a = new TRecordingChild(*client, "first", aInside);
  a->Attr.X = 10, a->Attr.Y = 10, a->Attr.W = 250, a->Attr.H = 180;
  a->Create();
  auto* bInside = new TSolid(RGB(0, 0, 200));
  auto* b = new TRecordingChild(*client, "second", bInside);
  b->Attr.X = 300, b->Attr.Y = 40, b->Attr.W = 250, b->Attr.H = 180;
  b->Create();
  ASSERT_EQ(client->GetActiveMDIChild(), b);

  // The client windows paint below the captions; the active child's caption has its colour.
  ASSERT_TRUE(Shows(*bInside, POINT{20, 20}, RGB(0, 0, 200))) << "the second child never showed";
  ASSERT_TRUE(Shows(*aInside, POINT{20, 20}, RGB(200, 0, 0)));
  EXPECT_EQ(OnScreen(*aInside, POINT{0, 0}).y - OnScreen(*a, POINT{0, 0}).y, 22) << "the caption's height";
  EXPECT_TRUE(Shows(*b, POINT{120, 12}, GetSysColor(COLOR_ACTIVECAPTION)));
  EXPECT_TRUE(Shows(*a, POINT{120, 12}, GetSysColor(COLOR_INACTIVECAPTION)));

  // Dragging the first child's caption makes it active and moves it, without a new size.
  a->activations.clear();
  a->sizes.clear();
  const POINT caption = OnScreen(*a, POINT{120, 12});
  Xdo(caption, "mousedown 1");
  ASSERT_TRUE(WaitFor([&] { return client->GetActiveMDIChild() == a; }));
  ASSERT_EQ(a->activations.size(), 1u);
  EXPECT_EQ(a->activations[0], (std::pair<WPARAM, LPARAM>{b->GetHandle(), static_cast<LPARAM>(a->GetHandle())}));
  Xdo(POINT{caption.x + 50, caption.y + 10}, "");
  Xdo(POINT{caption.x + 100, caption.y + 30}, "mouseup 1");
  EXPECT_TRUE(WaitFor([&] { return a->Attr.X == 110 && a->Attr.Y == 40; })) << a->Attr.X << "," << a->Attr.Y;
  EXPECT_EQ(a->Attr.W, 250);
  EXPECT_EQ(a->Attr.H, 180);
  EXPECT_TRUE(a->sizes.empty());
  EXPECT_TRUE(Shows(*aInside, POINT{20, 20}, RGB(200, 0, 0)));
  // Active now, it lies over the second child where they overlap.
  EXPECT_TRUE(Shows(*aInside, POINT{230, 80}, RGB(200, 0, 0)));

  ASSERT_TRUE(Settled(*client, *a));
  // Dragging the bottom-right corner sizes it: the child and its client window hear WM_SIZE.
  const POINT corner = OnScreen(*a, POINT{248, 178});
  Xdo(corner, "mousedown 1");
  Xdo(POINT{corner.x + 30, corner.y + 10}, "");
  Xdo(POINT{corner.x + 60, corner.y + 25}, "mouseup 1");
  EXPECT_TRUE(WaitFor([&] { return a->Attr.W == 310 && a->Attr.H == 205; })) << a->Attr.W << "x" << a->Attr.H;
  EXPECT_EQ(a->Attr.X, 110);
  ASSERT_FALSE(a->sizes.empty());
  EXPECT_EQ(a->sizes.back(), (POINT{310, 205}));
  // The client window fills the client area: the frame less its border and caption.
  EXPECT_EQ(a->GetClientRect(), (RECT{0, 0, 302, 179}));
  EXPECT_EQ(aInside->Attr.W, 302);
  EXPECT_EQ(aInside->Attr.H, 179);

  ASSERT_TRUE(Settled(*client, *a));
  // The left border moves the left edge only, and never below the smallest size.
  const POINT left = OnScreen(*a, POINT{1, 100});
  Xdo(left, "mousedown 1");
  Xdo(POINT{left.x + 200, left.y}, "");
  Xdo(POINT{left.x + 400, left.y}, "mouseup 1");
  EXPECT_TRUE(WaitFor([&] { return a->Attr.W == 80; })) << a->Attr.W;
  EXPECT_EQ(a->Attr.X + a->Attr.W, 420);

  // A press in the client area reaches the client window at its own coordinates.
  ASSERT_TRUE(Settled(*client, *a));
  Xdo(OnScreen(*aInside, POINT{30, 40}), "click 1");
  ASSERT_TRUE(WaitFor([&] { return aInside->presses.size() == 1; }));
  EXPECT_EQ(aInside->presses[0], (POINT{30, 40}));
}

// A window with scroll bars shows them along its right and bottom edges, outside its client
// area as a system's are: what the program fits into the client area (a new label fitted into its
// view) lies beside the bars, never under them.
TEST_F(MdiTest, AWindowsScrollBarsLieOutsideItsClientArea) {
  auto* client = new TMDIClient;
  TDecoratedMDIFrame frame("frame", 0, *client);
  frame.Attr.X = 20, frame.Attr.Y = 20, frame.Attr.W = 640, frame.Attr.H = 440;
  frame.Attr.Style |= WS_VISIBLE;
  frame.Create();
  auto* inside = new TSolid(RGB(0, 160, 0));
  inside->Attr.Style |= WS_HSCROLL | WS_VSCROLL;
  inside->SetScroller(new TScroller(inside, 1, 1, 0, 0));
  auto* child = new TRecordingChild(*client, "scrolled", inside);
  child->Attr.X = 10, child->Attr.Y = 10, child->Attr.W = 300, child->Attr.H = 200;
  child->Create();
  ASSERT_TRUE(Shows(*inside, POINT{20, 20}, RGB(0, 160, 0))) << "the child never showed";
  const RECT c = inside->GetClientRect();
  EXPECT_EQ(c.Width(), inside->Attr.W - 14);
  EXPECT_EQ(c.Height(), inside->Attr.H - 14);
  // The client area's last column and row are the window's own; the bars lie beyond them.
  EXPECT_TRUE(Shows(*inside, POINT{c.right - 1, c.bottom / 2}, RGB(0, 160, 0)));
  EXPECT_TRUE(Shows(*inside, POINT{c.right / 2, c.bottom - 1}, RGB(0, 160, 0)));
  EXPECT_NE(Backend().ScreenPixel(OnScreen(*inside, POINT{c.right + 7, c.bottom / 2})), RGB(0, 160, 0))
      << "no vertical bar beside the client area";
  EXPECT_NE(Backend().ScreenPixel(OnScreen(*inside, POINT{c.right / 2, c.bottom + 7})), RGB(0, 160, 0))
      << "no horizontal bar below the client area";
}

}  // namespace
