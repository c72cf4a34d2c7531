// What a display back end relies on, checked without one: update regions and the backing bitmap,
// mouse routing with capture, focus order, typed text in UTF-16 units, MDI arrangement, the
// scroller and the in-process clipboard.
#include "platform/framework/SysColors.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TScroller.h"
#include "platform/gdi/TBitmap.h"
#include "tests/platform/framework/FrameworkFixture.h"

#include <cstring>
#include <tuple>

namespace {

using kadro::platform::PostChars;
using kadro::platform::PostKey;
using kadro::platform::PostMouse;

// One message as a window received it. Comparing whole records in order lets a single check catch
// a wrong receiver, a swapped parameter, an extra message or a changed order.
struct TLogged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  friend bool operator==(const TLogged&, const TLogged&) = default;
};

// One list for all logging windows, so the order of messages between different windows is kept as
// well. It is static and lives on from test to test, so SetUp has to empty it.
std::vector<TLogged>& Log() {
  static std::vector<TLogged> log;
  return log;
}

// Logs the input, focus and paint messages that reach it, then handles them as usual.
class TLoggingWindow : public TWindow {
 public:
  TLoggingWindow(TWindow* parent, int x, int y, int w, int h) : TWindow(parent, "w") {
    if (!parent) Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = x, Attr.Y = y, Attr.W = w, Attr.H = h;
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Creation, destruction and sizing are left out to keep the expected lists to what a test
    // provokes. Logging comes before handling, so a message stands ahead of those that its own
    // handling sends.
    if (msg != WM_CREATE && msg != WM_DESTROY && msg != WM_SIZE) Log().push_back({GetHandle(), msg, wParam, lParam});
    return TWindow::HandleMessage(msg, wParam, lParam);
  }
  // Keeps the arguments and draws a red square at the origin; pixel 1,1 then tells whether the
  // clip or a scroll offset let the drawing through.
  void Paint(TDC& dc, bool erase, const RECT& rect) override {
    paints.emplace_back(erase, rect);
    TBrush red(RGB(255, 0, 0));
    dc.FillRect(RECT{0, 0, 4, 4}, red);
  }
  std::vector<std::pair<bool, RECT>> paints;
};

class WindowSeamsTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    Log().clear();
  }
  // The wParams of one kind of message from all windows, in order: character units for WM_CHAR,
  // key codes for the key messages. Tests that need just a count take the size of the result.
  std::vector<UINT> Messages(UINT only) const {
    std::vector<UINT> out;
    for (const auto& l : Log())
      if (l.msg == only) out.push_back(static_cast<UINT>(l.wParam));
    return out;
  }
  // A member and not a local: it exists before the windows that a test body declares and is
  // destroyed after them.
  TApplication app{"test"};
};

// Packs a point as mouse messages carry it, x in the low word and y in the high one. A negative
// coordinate keeps its low 16 bits, so -10 becomes 0xFFF6.
LPARAM Pt(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }

// An empty box stands for nothing to update. The outside points may lie within the box, which
// tells the region itself from its bounding rectangle.
struct TRegionCase {
  std::vector<RECT> invalidated;
  RECT box;
  std::vector<POINT> inside, outside;
};

class UpdateRegionTest : public WindowSeamsTest, public ::testing::WithParamInterface<TRegionCase> {};

TEST_P(UpdateRegionTest, InvalidatedRectanglesUniteClippedToTheClientArea) {
  const TRegionCase& c = GetParam();
  TLoggingWindow w(nullptr, 0, 0, 100, 80);
  w.Create();
  // A new window is invalid as a whole; without this call the case's rectangles would vanish in
  // that larger region.
  w.ValidateRect();
  for (const RECT& r : c.invalidated) w.InvalidateRect(r, false);
  RECT box;
  // The answer says whether anything is left to update. The box is compared even when the answer
  // is no, so the call must write an empty one then.
  EXPECT_EQ(w.GetUpdateRect(box), !c.box.IsEmpty());
  EXPECT_EQ(box, c.box);
  // The right and bottom edges do not belong to the region: of 10,10,20,20 the point 19,19 is
  // inside and 20,20 is not.
  for (POINT p : c.inside) EXPECT_TRUE(w.GetUpdateRegion().Contains(p.x, p.y)) << p.x << "," << p.y;
  for (POINT p : c.outside) EXPECT_FALSE(w.GetUpdateRegion().Contains(p.x, p.y)) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateRegionTest,
    ::testing::Values(
        TRegionCase{{{10, 10, 20, 20}}, {10, 10, 20, 20}, {{10, 10}, {19, 19}}, {{20, 20}, {9, 10}}},
        // Two apart: the box spans both, the region only holds them.
        TRegionCase{{{0, 0, 10, 10}, {50, 50, 60, 60}}, {0, 0, 60, 60}, {{5, 5}, {55, 55}}, {{30, 30}, {5, 55}}},
        // Overlapping ones merge.
        TRegionCase{{{0, 0, 30, 30}, {20, 20, 40, 40}}, {0, 0, 40, 40}, {{25, 25}, {35, 35}}, {{35, 5}}},
        // Outside the client area nothing is left.
        TRegionCase{{{-20, -20, 10, 10}, {90, 70, 200, 200}}, {0, 0, 100, 80}, {{0, 0}, {95, 75}}, {{50, 40}}},
        TRegionCase{{{200, 200, 300, 300}}, {}, {}, {{0, 0}}}));

TEST_F(WindowSeamsTest, PaintErasesOnlyWhenAskedAndClipsToTheUpdateBox) {
  TLoggingWindow w(nullptr, 0, 0, 40, 30);
  w.Create();
  w.UpdateWindow();
  ASSERT_EQ(w.paints.size(), 1u);
  // The first paint covers the whole window and erases first, so beyond the red square the window
  // colour shows.
  EXPECT_TRUE(w.paints[0].first);
  EXPECT_EQ(w.paints[0].second, (RECT{0, 0, 40, 30}));
  EXPECT_EQ(Messages(WM_ERASEBKGND).size(), 1u);
  EXPECT_EQ(w.GetBacking().GetPixel(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(w.GetBacking().GetPixel(20, 20), GetSysColor(COLOR_WINDOW));
  EXPECT_FALSE(w.IsInvalid());

  // A region away from the corner: the paint's red square falls outside the clip.
  TBrush blue(RGB(0, 0, 255));
  {
    // Drawing through a client DC adds nothing to the update region: the next paint gets just the
    // rectangle invalidated below.
    TClientDC dc(w);
    dc.FillRect(RECT{0, 0, 40, 30}, blue);
  }
  w.InvalidateRect(RECT{10, 10, 20, 20}, false);
  w.UpdateWindow();
  ASSERT_EQ(w.paints.size(), 2u);
  EXPECT_FALSE(w.paints[1].first);
  EXPECT_EQ(w.paints[1].second, (RECT{10, 10, 20, 20}));
  // Still one: that is the first paint's erase, as the second was asked for without erasing.
  EXPECT_EQ(Messages(WM_ERASEBKGND).size(), 1u);
  EXPECT_EQ(w.GetBacking().GetPixel(1, 1), RGB(0, 0, 255));
}

TEST_F(WindowSeamsTest, ANotBandDrawnTwiceGivesBackThePaintedPixels) {
  TLoggingWindow w(nullptr, 0, 0, 60, 40);
  w.Create();
  w.UpdateWindow();
  // A copy of the pixel words, one for each pixel with no padding between rows. A bare pointer
  // would show the later drawing as well and compare the bitmap with itself.
  const std::vector<uint32_t> before(w.GetBacking().Pixels(), w.GetBacking().Pixels() + 60 * 40);
  auto band = [&] {
    TClientDC dc(w);
    // R2_NOT inverts what is already there, so a second pass undoes the first. The hollow brush
    // keeps the inside untouched; a filling one would invert it along with the outline, and the
    // edge and inner pixels compared below would be equal.
    dc.SetROP2(R2_NOT);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(2, 2, 50, 30);
  };
  band();
  EXPECT_NE(w.GetBacking().GetPixel(2, 10), w.GetBacking().GetPixel(20, 10)) << "the band shows";
  band();
  const std::vector<uint32_t> after(w.GetBacking().Pixels(), w.GetBacking().Pixels() + 60 * 40);
  // The top byte of a pixel word is not part of the colour.
  for (size_t i = 0; i < before.size(); ++i)
    if ((before[i] & 0xFFFFFF) != (after[i] & 0xFFFFFF)) {
      // The index turns back into x by the remainder and y by the quotient of the width 60.
      // Stopping at the first difference avoids up to 2400 failures for one fault.
      ADD_FAILURE() << "pixel " << i % 60 << "," << i / 60 << ": " << std::hex << before[i] << " then " << after[i];
      break;
    }
}

TEST_F(WindowSeamsTest, MouseGoesToTheWindowUnderThePointerOrTheCaptureHolder) {
  TLoggingWindow top(nullptr, 100, 50, 300, 200);
  auto* left = new TLoggingWindow(&top, 0, 0, 150, 200);
  auto* right = new TLoggingWindow(&top, 150, 0, 150, 200);
  top.Create();
  Log().clear();

  // Points are given on the screen: 110,60 less the top window's 100,50 is 10,10 in the left
  // child, and 260,70 less the right child's corner at 250,50 is 10,20.
  PostMouse(top, WM_LBUTTONDOWN, POINT{110, 60}, MK_LBUTTON);
  PostMouse(top, WM_MOUSEMOVE, POINT{260, 70}, MK_LBUTTON);
  app.PumpWaitingMessages();
  // The pump also handles the paints still due from creating the windows; they are taken out to
  // leave the messages caused by the mouse.
  std::erase_if(Log(), [](const TLogged& l) { return l.msg == WM_PAINT || l.msg == WM_ERASEBKGND; });
  // The cursor is asked for when the motion happens, before the queue gets to the messages.
  EXPECT_EQ(Log(), (std::vector<TLogged>{
                       {right->GetHandle(), WM_SETCURSOR, right->GetHandle(), MAKELONG(HTCLIENT, WM_MOUSEMOVE)},
                       {left->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, Pt(10, 10)},
                       {right->GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, Pt(10, 20)},
                   }));
  EXPECT_EQ(kadro::platform::GetCursorPos(), (POINT{260, 70}));

  // Under capture even a point off the window arrives, in the holder's coordinates.
  left->SetCapture();
  Log().clear();
  // The left child starts at 100,50, so 500,300 becomes 400,250 and 90,40 becomes -10,-10. No
  // WM_SETCURSOR is expected while the capture lasts.
  PostMouse(top, WM_MOUSEMOVE, POINT{500, 300}, MK_LBUTTON);
  PostMouse(top, WM_LBUTTONUP, POINT{90, 40}, 0);
  app.PumpWaitingMessages();
  EXPECT_EQ(Log(), (std::vector<TLogged>{
                       {left->GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, Pt(400, 250)},
                       {left->GetHandle(), WM_LBUTTONUP, 0, Pt(static_cast<WORD>(-10), static_cast<WORD>(-10))},
                   }));
  EXPECT_EQ(kadro::platform::MouseKeyFlags() & MK_LBUTTON, 0u);
  TWindow::ReleaseCapture();
  // Releasing tells the former holder once, without a pump in between, so the message is sent and
  // not queued.
  EXPECT_EQ(Messages(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(TWindow::GetCapture(), nullptr);

  // Outside every window and without capture nothing is sent.
  Log().clear();
  PostMouse(top, WM_LBUTTONDOWN, POINT{10, 10}, MK_LBUTTON);
  app.PumpWaitingMessages();
  EXPECT_TRUE(Log().empty());
}

TEST_F(WindowSeamsTest, WheelGoesToTheFocusWithNotchesAndTheScreenPoint) {
  TLoggingWindow top(nullptr, 0, 0, 300, 200);
  auto* child = new TLoggingWindow(&top, 10, 10, 50, 50);
  auto* other = new TLoggingWindow(&top, 100, 10, 50, 50);
  top.Create();
  child->SetFocus();
  Log().clear();
  // Handles the paints left from creation, so that after the second clearing the wheel message is
  // the only one in the log.
  app.PumpWaitingMessages();
  Log().clear();
  // The pointer stands over the other child, yet the child with the focus has to get the message.
  PostMouse(top, WM_MOUSEWHEEL, POINT{120, 20}, MK_CONTROL, -2 * WHEEL_DELTA);
  app.PumpWaitingMessages();
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].hwnd, child->GetHandle());
  // The high word holds the signed distance, two notches of 120 towards the user. Without the cast
  // to short it would read as 65296 instead of -240.
  EXPECT_EQ(static_cast<short>(HIWORD(static_cast<DWORD>(Log()[0].wParam))), -240);
  EXPECT_EQ(LOWORD(static_cast<DWORD>(Log()[0].wParam)), MK_CONTROL);
  // The point stays in screen coordinates, unlike that of other mouse messages; in the child's own
  // it would be 110,10.
  EXPECT_EQ(Log()[0].lParam, Pt(120, 20));
  (void)other;
}

TEST_F(WindowSeamsTest, FocusMovesWithTheOtherWindowsHandle) {
  TLoggingWindow top(nullptr, 0, 0, 100, 100);
  auto* a = new TLoggingWindow(&top, 0, 0, 10, 10);
  auto* b = new TLoggingWindow(&top, 20, 0, 10, 10);
  top.Create();
  a->SetFocus();
  Log().clear();
  b->SetFocus();
  b->SetFocus();  // no change, no messages
  a->SetFocus();
  // The window losing the focus is told first and gets the handle of the one gaining it; the
  // gaining one then gets the loser's. Nothing is pumped before the check, so the messages must be
  // sent at once.
  EXPECT_EQ(Log(), (std::vector<TLogged>{
                       {a->GetHandle(), WM_KILLFOCUS, b->GetHandle(), 0},
                       {b->GetHandle(), WM_SETFOCUS, a->GetHandle(), 0},
                       {b->GetHandle(), WM_KILLFOCUS, a->GetHandle(), 0},
                       {a->GetHandle(), WM_SETFOCUS, b->GetHandle(), 0},
                   }));
  EXPECT_EQ(TWindow::GetFocus(), a);
}

TEST_F(WindowSeamsTest, TypedTextArrivesAsUtf16UnitsAndAltKeysAsSystemKeys) {
  TLoggingWindow top(nullptr, 0, 0, 100, 100);
  top.Create();
  top.SetFocus();
  Log().clear();
  PostChars(top.GetHandle(), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");  // a ä € 😀
  app.PumpWaitingMessages();
  // Four characters of one to four UTF-8 bytes arrive as five messages: the last lies beyond 16
  // bits and comes as a surrogate pair, high half first.
  EXPECT_EQ(Messages(WM_CHAR), (std::vector<UINT>{'a', 0xE4, 0x20AC, 0xD83D, 0xDE00}));

  Log().clear();
  PostKey(top.GetHandle(), VK_MENU, true);
  PostKey(top.GetHandle(), '1', true);
  PostKey(top.GetHandle(), '1', false);
  PostKey(top.GetHandle(), VK_MENU, false);
  PostKey(top.GetHandle(), 'A', true);
  app.PumpWaitingMessages();
  // While Alt is held its companions come as system keys, and so do its own press and release. The
  // A pressed after the release is an ordinary key again.
  EXPECT_EQ(Messages(WM_SYSKEYDOWN), (std::vector<UINT>{VK_MENU, '1'}));
  EXPECT_EQ(Messages(WM_SYSKEYUP), (std::vector<UINT>{'1', VK_MENU}));
  EXPECT_EQ(Messages(WM_KEYDOWN), (std::vector<UINT>{'A'}));
  EXPECT_GE(kadro::platform::GetKeyState('A'), 0 - 128);
  // A key that is down reads as negative; A was never released, while Alt was and reads 0 below.
  EXPECT_LT(kadro::platform::GetKeyState('A'), 0);
  EXPECT_EQ(kadro::platform::GetKeyState(VK_MENU), 0);
}

// One arrangement of count children in a client area of 400 x 300. The sideBySide flag has no
// effect unless tile is set.
struct TArrangeCase {
  bool tile;
  bool sideBySide;
  int count;
  std::vector<RECT> expected;
};

class ArrangeTest : public ::testing::TestWithParam<TArrangeCase> {};

TEST_P(ArrangeTest, ChildrenGoWhereTheArrangementPutsThem) {
  const auto& c = GetParam();
  const RECT client{0, 0, 400, 300};
  // Both arrangements are computed from the rectangle and the count alone, so no window is needed
  // here.
  const auto rects = c.tile ? TMDIClient::TileRects(client, c.count, c.sideBySide) : TMDIClient::CascadeRects(client, c.count);
  EXPECT_EQ(rects, c.expected);
}

// A third of 400 is 133, and the last column takes the remaining pixel to end at 400. Five tiled
// children give three columns of one, two and two. Cascaded ones are three quarters of the area,
// 300 x 225, each 24 further right and down; a fifth would end at 96 + 225 = 321, below the 300
// available, and so starts again at the corner.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrangeTest,
    ::testing::Values(TArrangeCase{true, true, 2, {{0, 0, 200, 300}, {200, 0, 400, 300}}},
                      TArrangeCase{true, false, 2, {{0, 0, 400, 150}, {0, 150, 400, 300}}},
                      TArrangeCase{true, true, 3, {{0, 0, 133, 300}, {133, 0, 266, 300}, {266, 0, 400, 300}}},
                      TArrangeCase{true, true, 5,
                                   {{0, 0, 133, 300}, {133, 0, 266, 150}, {133, 150, 266, 300},
                                    {266, 0, 400, 150}, {266, 150, 400, 300}}},
                      TArrangeCase{true, true, 0, {}},
                      TArrangeCase{false, false, 3, {{0, 0, 300, 225}, {24, 24, 324, 249}, {48, 48, 348, 273}}},
                      // Only four fit before the stack would leave the client area.
                      TArrangeCase{false, false, 5,
                                   {{0, 0, 300, 225}, {24, 24, 324, 249}, {48, 48, 348, 273}, {72, 72, 372, 297},
                                    {0, 0, 300, 225}}}));

class TLoggingChild : public TMDIChild {
 public:
  using TMDIChild::TMDIChild;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Activation is all that is logged here, so sizing and painting during tiling and maximising
    // do not disturb the expected lists.
    if (msg == WM_MDIACTIVATE) Log().push_back({GetHandle(), msg, wParam, lParam});
    return TMDIChild::HandleMessage(msg, wParam, lParam);
  }
};

TEST_F(WindowSeamsTest, MdiActivationTellsBothChildrenTileMovesThemAndAMaximisedOneFollowsTheFrame) {
  auto* client = new TMDIClient;
  TDecoratedMDIFrame frame("frame", 0, *client);
  frame.Attr.W = 400, frame.Attr.H = 300;
  client->Attr.W = 400, client->Attr.H = 300;
  frame.Create();
  auto* a = new TLoggingChild(*client, "a");
  a->Create();
  auto* b = new TLoggingChild(*client, "b");
  b->Create();
  EXPECT_EQ(client->GetActiveMDIChild(), b);
  // wParam names the child that loses activation and lParam the one that gains it. The first child
  // finds none active, hence its 0; when the second appears, the old one is told before the new
  // one, with the same pair of handles.
  EXPECT_EQ(Log(), (std::vector<TLogged>{
                       {a->GetHandle(), WM_MDIACTIVATE, 0, static_cast<LPARAM>(a->GetHandle())},
                       {a->GetHandle(), WM_MDIACTIVATE, a->GetHandle(), static_cast<LPARAM>(b->GetHandle())},
                       {b->GetHandle(), WM_MDIACTIVATE, a->GetHandle(), static_cast<LPARAM>(b->GetHandle())},
                   }));

  client->SendMessage(WM_MDITILE, 0);
  EXPECT_EQ(a->GetWindowRect(), (RECT{0, 0, 200, 300}));
  EXPECT_EQ(b->GetWindowRect(), (RECT{200, 0, 400, 300}));

  client->MaximizeChild(b);
  EXPECT_TRUE(client->IsChildMaximized());
  EXPECT_EQ(b->GetWindowRect(), (RECT{0, 0, 400, 300}));
  // The frame maximised: the maximised child fills the larger client, the other keeps its place.
  frame.SetWindowPos(0, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  // The maximised child follows each change of the frame's size.
  EXPECT_EQ(b->GetWindowRect(), (RECT{0, 0, 640, 480}));
  EXPECT_EQ(a->GetWindowRect(), (RECT{0, 0, 200, 300}));
  frame.SetWindowPos(0, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(b->GetWindowRect(), (RECT{0, 0, 400, 300}));
  b->ShowWindow(SW_RESTORE);
  // Restoring returns to the tiled place, so the rectangle from before maximising must survive the
  // two changes of size in between.
  EXPECT_EQ(b->GetWindowRect(), (RECT{200, 0, 400, 300}));

  Log().clear();
  b->Destroy();
  EXPECT_EQ(client->GetActiveMDIChild(), a);
  // One activation message is logged when a closing child hands over to the other, against two
  // when the second child was created.
  EXPECT_EQ(Log().size(), 1u);
}

// A child made without a place (a new label's window once the others are no longer maximised)
// takes the next place of the cascade, one caption below the children shown; a child given its
// place keeps it.
TEST_F(WindowSeamsTest, AChildMadeWithoutAPlaceTakesTheNextPlaceOfTheCascade) {
  auto* client = new TMDIClient;
  TDecoratedMDIFrame frame("frame", 0, *client);
  frame.Attr.W = 400, frame.Attr.H = 300;
  client->Attr.W = 400, client->Attr.H = 300;
  frame.Create();
  // The places expected below follow from this size, three quarters of it being 300 x 225, so a
  // different client area stops the test here.
  ASSERT_EQ(client->GetClientRect(), (RECT{0, 0, 400, 300}));
  auto* a = new TMDIChild(*client, "a");
  a->Create();
  EXPECT_EQ(a->GetWindowRect(), (RECT{0, 0, 300, 225}));
  auto* b = new TMDIChild(*client, "b");
  b->Create();
  EXPECT_EQ(b->GetWindowRect(), (RECT{24, 24, 324, 249}));
  auto* placed = new TMDIChild(*client, "placed");
  // The place has to be set before Create, which is when the cascade would otherwise choose one.
  placed->Attr.X = 10, placed->Attr.Y = 20, placed->Attr.W = 100, placed->Attr.H = 50;
  placed->Create();
  EXPECT_EQ(placed->GetWindowRect(), (RECT{10, 20, 110, 70}));
}

TEST_F(WindowSeamsTest, ScrollerClampsToItsRangeAndShiftsPainting) {
  TLoggingWindow w(nullptr, 0, 0, 100, 100);
  w.SetScroller(new TScroller(&w, 10, 10, 50, 30));
  w.Create();
  TScroller& s = *w.GetScroller();
  // The scroller counts in units of 10 pixels, so a window 100 pixels high shows 10 units as its
  // page.
  EXPECT_EQ(s.YPage, 10);
  w.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(s.YPos, 10);
  w.SendMessage(WM_VSCROLL, SB_BOTTOM);
  // The range of 30 units less the page of 10 leaves 20 as the furthest position.
  EXPECT_EQ(s.YPos, 20) << "the last page ends at the range";
  // The thumb's position travels in the high word beside the scroll code and counts in units, not
  // pixels.
  w.SendMessage(WM_HSCROLL, MAKELONG(SB_THUMBTRACK, 7));
  EXPECT_EQ(s.XPos, 7);
  w.SendMessage(WM_HSCROLL, SB_LINEUP);
  EXPECT_EQ(s.XPos, 6);
  EXPECT_TRUE(w.IsInvalid());
  // At positions 6 and 20 the origin is shifted 60 pixels left and 200 up, so the red square
  // misses the window.
  w.UpdateWindow();
  // The paint's square at the origin of what is shown lies above and left of the window.
  EXPECT_NE(w.GetBacking().GetPixel(1, 1), RGB(255, 0, 0));
  s.ScrollTo(0, 0);
  w.UpdateWindow();
  EXPECT_EQ(w.GetBacking().GetPixel(1, 1), RGB(255, 0, 0));
}

// A thumb dragged past 32767 units of a large canvas (a label zoomed in) goes there, though the
// message carries its position in 16 bits, as the bar reports its whole position beside it.
TEST_F(WindowSeamsTest, AThumbPastSixteenBitsScrollsToItsWholePosition) {
  TLoggingWindow w(nullptr, 0, 0, 100, 100);
  w.SetScroller(new TScroller(&w, 1, 1, 100000, 100000));
  w.Create();
  TScroller& s = *w.GetScroller();
  // As a signed 16-bit number 40000 would read as -25536. ThumbPos carries the full value, and -1
  // in it means that there is none.
  s.ThumbPos = 40000;
  w.SendMessage(WM_HSCROLL, MAKELONG(SB_THUMBPOSITION, static_cast<WORD>(40000)));
  EXPECT_EQ(s.XPos, 40000);
  s.ThumbPos = -1;
  w.SendMessage(WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 300));
  EXPECT_EQ(s.YPos, 300) << "without a whole position the message's own counts";
}

TEST_F(WindowSeamsTest, ClipboardKeepsDataByRegisteredFormatName) {
  // Registering is repeatable: the same name gives the same number, in the range from 0xC000 that
  // Windows keeps for registered formats.
  const UINT mine = RegisterClipboardFormat("Kadro Objects");
  EXPECT_EQ(RegisterClipboardFormat("Kadro Objects"), mine);
  EXPECT_GE(mine, 0xC000u);
  EXPECT_NE(RegisterClipboardFormat("Other"), mine);
  EXPECT_EQ(GetClipboardFormatName(mine), "Kadro Objects");
  EXPECT_EQ(ClipboardFormatOfTarget("Kadro Objects"), mine);
  EXPECT_EQ(ClipboardFormatOfTarget("UTF8_STRING"), CF_UNICODETEXT);
  {
    // The block ends this clipboard object before the next is made; what it stored stays and is
    // read back through the second one.
    TClipboard cb;
    cb.EmptyClipboard();
    // The data begins with a zero byte, so its length of 9 is given; built from the bare literal
    // the string would be empty.
    cb.SetClipboardData(mine, std::string("\x00\x01objects", 9));
    cb.SetClipboardData(CF_TEXT, "text \xE2\x82\xAC");
  }
  TClipboard cb;
  EXPECT_EQ(cb.GetClipboardData(mine), std::string("\x00\x01objects", 9));
  // Text stored as CF_TEXT can be asked for as Unicode text and comes back in the same UTF-8
  // bytes.
  EXPECT_EQ(cb.GetClipboardData(CF_UNICODETEXT), "text \xE2\x82\xAC");
  EXPECT_FALSE(cb.IsClipboardFormatAvailable(CF_BITMAP));
  cb.EmptyClipboard();
  EXPECT_FALSE(cb.IsClipboardFormatAvailable(mine));
}

}  // namespace

namespace {

TEST_F(WindowSeamsTest, APopupMenuAnswersOrPostsTheEnabledCommandChosen) {
  TRecorder owner;
  owner.Create();
  TMenu menu;
  menu.AppendItem(301, "First");
  menu.AppendItem(302, "Second");
  menu.FindItem(302)->enabled = false;
  // Without a display nothing is chosen unless a test chooses.
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, POINT{5, 5}, owner), 0u);
  // The responder takes the place of the user's choice and returns the id of the item picked.
  TMenu::SetPopupMenuResponder([](const TMenu&) -> UINT { return 301; });
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, POINT{5, 5}, owner), 301u);
  EXPECT_EQ(app.QueueSize(), 0u) << "an answered command is not posted";
  // Without TPM_RETURNCMD the command is queued for the owner and still returned, so a caller that
  // also acts on the result would run it twice.
  EXPECT_EQ(menu.TrackPopupMenu(0, POINT{5, 5}, owner), 301u);
  EXPECT_EQ(app.QueueSize(), 1u);
  TMenu::SetPopupMenuResponder([](const TMenu&) -> UINT { return 302; });
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, POINT{5, 5}, owner), 0u) << "a disabled item is no answer";
  // The responder is set for the class and not for one menu, so it would go on answering in later
  // tests if it were left in place.
  TMenu::SetPopupMenuResponder(nullptr);
}

}  // namespace

namespace {

// A decorated frame's hint texts: a command's string holds its status hint, a line feed and its
// tooltip; a string without one serves both.
struct THintCase {
  // The size counts the buffer's bytes including the closing zero; text is what must be left after
  // the cut.
  unsigned id;
  int kind;
  int size;
  const char* text;
};

class HintTextTest : public FrameworkTest, public ::testing::WithParamInterface<THintCase> {};

TEST_P(HintTextTest, AHintIsThePartOfTheStringForItsKindCutToTheBuffer) {
  const std::string folder = InHome("hints");
  // The file holds a backslash and an n, which reading turns into the line feed that divides hint
  // and tooltip.
  WriteFile(folder + "/strings.txt",
            "100 = Saves the label.\\nSave\n"
            "101 = Grid\n"
            "102 = Turns the label.\\nTurn \xC3\xA4\\nnot this\n");
  TModule module("hints", std::make_shared<kadro::platform::ResourceModule>(
                              kadro::platform::ResourceModule::FromFolder(folder, "TST")));
  TDecoratedFrame frame(nullptr, "frame", nullptr, false, &module);
  const THintCase& c = GetParam();
  // Filled with x, so a call that writes nothing cannot pass for an empty hint: even the unknown
  // id 999 has to set the closing zero.
  std::vector<char> buffer(static_cast<size_t>(c.size), 'x');
  // The result is the length in bytes after the cut, without the closing zero.
  EXPECT_EQ(frame.GetHintText(c.id, buffer.data(), c.size, c.kind), static_cast<int>(std::strlen(c.text)));
  EXPECT_STREQ(buffer.data(), c.text);
}

// A size of 7 leaves 6 bytes for text: Turn and its blank take 5, and the two bytes of ä no longer
// fit, so both are dropped. A size of 6 holds Saves and the closing zero exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, HintTextTest,
    ::testing::Values(THintCase{100, TDecoratedFrame::htTooltip, 64, "Save"},
                      THintCase{100, TDecoratedFrame::htStatus, 64, "Saves the label."},
                      THintCase{101, TDecoratedFrame::htTooltip, 64, "Grid"},
                      THintCase{101, TDecoratedFrame::htStatus, 64, "Grid"},
                      // Only the first line feed divides; the cut never splits a character.
                      THintCase{102, TDecoratedFrame::htTooltip, 64, "Turn \xC3\xA4\nnot this"},
                      THintCase{102, TDecoratedFrame::htTooltip, 7, "Turn "},
                      THintCase{100, TDecoratedFrame::htStatus, 6, "Saves"},
                      THintCase{999, TDecoratedFrame::htTooltip, 64, ""}));

}  // namespace
