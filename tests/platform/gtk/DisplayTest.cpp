// The GTK back end on a private X server: what windows paint reaches the screen, input typed and
// clicked through the X server arrives as the system's messages, dialogs run modally with their
// controls, and the clipboard is shared with other programs.
#include "platform/framework/TClientDC.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TDropFiles.h"
#include "platform/framework/TStatusBar.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/resources/ResourceScript.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <sys/wait.h>

#include <cstdio>

namespace {

using kadro::test::GtkTest;

// One recorded message, kept undecoded; the tests take points and wheel turns out of the raw
// parameters themselves.
struct TSeen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A top-level window that paints four coloured quarters and records its input.
class TPainted : public TFrameWindow {
 public:
  // The paint, the click points and the drag distances in the tests all count on this 200 by 120
  // size.
  TPainted() : TFrameWindow(nullptr, "painted") {
    Attr.X = 40, Attr.Y = 60, Attr.W = 200, Attr.H = 120;
    Attr.Style |= WS_VISIBLE;
  }
  // Right and bottom edges are exclusive, so pixel (100,60), where the quarters meet, is yellow
  // and (199,119) is the last one painted. Yellow comes last, and Show waits for it; the band
  // tests rely on red at (50,40).
  void Paint(TDC& dc, bool, const RECT&) override {
    dc.FillRect(RECT{0, 0, 100, 60}, TBrush(RGB(255, 0, 0)));
    dc.FillRect(RECT{100, 0, 200, 60}, TBrush(RGB(0, 128, 0)));
    dc.FillRect(RECT{0, 60, 100, 120}, TBrush(RGB(0, 0, 255)));
    dc.FillRect(RECT{100, 60, 200, 120}, TBrush(RGB(250, 250, 0)));
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_MOUSEWHEEL:
      case WM_CHAR:
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        seen.push_back({msg, wParam, lParam});
        break;
      // Moves count only during a capture. Otherwise the mousemove that places the pointer before
      // each click would fill the record too.
      case WM_MOUSEMOVE:
        if (GetCapture() == this) seen.push_back({msg, wParam, lParam});
        break;
      // The names and the point are read before DragFinish, which ends the use of the drop handle.
      // The message stops here and does not reach the base class.
      case WM_DROPFILES: {
        const HDROP drop = kadro::platform::DropOf(wParam);
        for (unsigned i = 0; i < kadro::platform::DragQueryFileCount(drop); ++i)
          dropped.push_back(kadro::platform::DragQueryFile(drop, i));
        dropPoint = kadro::platform::DragQueryPoint(drop);
        kadro::platform::DragFinish(drop);
        return 0;
      }
      default:
        break;
    }
    if (msg == WM_LBUTTONDOWN && captureOnPress) SetCapture();
    // The release is recorded above before the capture is given up, and a capture held by another
    // window is left alone.
    if (msg == WM_LBUTTONUP && GetCapture() == this) ReleaseCapture();
    return TFrameWindow::HandleMessage(msg, wParam, lParam);
  }
  // Returns copies in order of arrival, so a result stays valid when the test clears the record or
  // more input comes in.
  std::vector<TSeen> Seen(UINT msg) const {
    std::vector<TSeen> out;
    for (const auto& s : seen)
      if (s.msg == msg) out.push_back(s);
    return out;
  }
  std::vector<TSeen> seen;
  // Must be set before the press, as it is read while WM_LBUTTONDOWN is handled.
  bool captureOnPress = false;
  std::vector<std::string> dropped;
  POINT dropPoint{};
};

class TWithCommand : public TPainted {
  DECLARE_RESPONSE_TABLE(TWithCommand);

 public:
  int ran = 0;
  void CmRun() { ++ran; }
};

// The table names TFrameWindow as its base, not TPainted, because TPainted declares no response
// table of its own.
DEFINE_RESPONSE_TABLE1(TWithCommand, TFrameWindow)
  EV_COMMAND(4711, CmRun),
END_RESPONSE_TABLE;

// Each half is read as a signed 16-bit number, since a captured drag can go left of or above the
// client area: 0xFFFB is -5, not 65531.
POINT PointOf(LPARAM lp) {
  return POINT{static_cast<short>(LOWORD(static_cast<DWORD>(lp))), static_cast<short>(HIWORD(static_cast<DWORD>(lp)))};
}

class DisplayTest : public GtkTest {
 protected:
  // Returns once the yellow quarter can be read from the screen itself, so the window is mapped
  // and painted before a test sends input to it or compares pixels.
  void Show(TPainted& w) {
    w.Create();
    w.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] {
      const auto c = Backend().ScreenPixel(OnScreen(w, POINT{150, 90}));
      return c && *c == RGB(250, 250, 0);
    })) << "the window never showed its paint";
  }
  std::string Xdo(const std::string& args) {
    return "xdotool " + args;
  }
  // The move and the action go into one xdotool call, so the pointer is in place before the action
  // starts. The action may be a chain of xdotool commands, such as keys held around a click.
  void Click(const TPainted& w, POINT client, const std::string& how = "click 1") {
    const POINT s = OnScreen(w, client);
    Run(Xdo("mousemove " + std::to_string(s.x) + " " + std::to_string(s.y) + " " + how));
  }
};

TEST_F(DisplayTest, TheScreenShowsTheBackingAndANotBandDrawnTwiceLeavesNoTrace) {
  TPainted w;
  Show(w);
  const TBitmap& backing = w.GetBacking();
  // One point in each quarter, then the last pixel and the corner where the four quarters meet, to
  // catch an offset of a single pixel.
  for (POINT p : {POINT{5, 5}, POINT{150, 10}, POINT{20, 100}, POINT{199, 119}, POINT{100, 60}}) {
    const auto c = Backend().ScreenPixel(OnScreen(w, p));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, backing.GetPixel(p.x, p.y)) << p.x << "," << p.y;
  }
  // R2_NOT inverts what lies under the outline, and the null brush leaves the inside alone. Each
  // call has its own device context, which is gone when the call returns.
  auto band = [&] {
    TClientDC dc(w);
    dc.SetROP2(R2_NOT);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(50, 30, 150, 90);
  };
  band();
  // Pixel (50,40) lies on the band's left edge: red (255,0,0) inverted is (0,255,255), and
  // inverting that gives red again.
  EXPECT_TRUE(WaitFor([&] { return Backend().ScreenPixel(OnScreen(w, POINT{50, 40})) == RGB(0, 255, 255); }))
      << "the band shows inverted red";
  band();
  EXPECT_TRUE(WaitFor([&] { return Backend().ScreenPixel(OnScreen(w, POINT{50, 40})) == RGB(255, 0, 0); }));
  // The right edge is exclusive, so x = 149 is the band's right side, here over yellow. It needs
  // no wait of its own, as the left side has already been seen restored.
  EXPECT_EQ(Backend().ScreenPixel(OnScreen(w, POINT{149, 80})), RGB(250, 250, 0));
}

// A drag keeps one device context from press to release: what it draws while the mouse moves
// must show then, not when the button is let go.
TEST_F(DisplayTest, DrawingOnAClientContextKeptOverMessagesShowsAfterEachOne) {
  TPainted w;
  Show(w);
  TClientDC dc(w);
  dc.SetROP2(R2_NOT);
  dc.SelectStockObject(NULL_BRUSH);
  // The same rectangle is drawn twice through the one context that stays alive: the first round
  // must show the inverted red, the second the red again.
  for (const COLORREF shown : {RGB(0, 255, 255), RGB(255, 0, 0)}) {
    dc.Rectangle(50, 30, 150, 90);
    // Gives the loop a message to handle after the drawing. With no capture set, TPainted does not
    // record it.
    w.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(150, 90));
    EXPECT_TRUE(WaitFor([&] { return Backend().ScreenPixel(OnScreen(w, POINT{50, 40})) == shown; }));
  }
}

TEST_F(DisplayTest, ClicksDoubleClicksWheelAndModifiersArriveAsMouseMessages) {
  TPainted w;
  Show(w);
  Click(w, POINT{30, 20});
  // The release is the last message of a click, so once it is here the press can be checked
  // without waiting.
  ASSERT_TRUE(WaitFor([&] { return w.Seen(WM_LBUTTONUP).size() == 1; }));
  ASSERT_EQ(w.Seen(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(PointOf(w.Seen(WM_LBUTTONDOWN)[0].lParam), (POINT{30, 20}));
  EXPECT_EQ(w.Seen(WM_LBUTTONDOWN)[0].wParam, MK_LBUTTON);
  // A press carries its own button in wParam; at the release no button is down any more, which
  // leaves 0.
  EXPECT_EQ(w.Seen(WM_LBUTTONUP)[0].wParam, 0u);

  w.seen.clear();
  Click(w, POINT{60, 70}, "click --repeat 2 --delay 40 1");
  ASSERT_TRUE(WaitFor([&] { return w.Seen(WM_LBUTTONUP).size() == 2; }));
  // The second press comes as WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN: two clicks
  // make one press, one double click and two releases.
  EXPECT_EQ(w.Seen(WM_LBUTTONDOWN).size(), 1u);
  ASSERT_EQ(w.Seen(WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(PointOf(w.Seen(WM_LBUTTONDBLCLK)[0].lParam), (POINT{60, 70}));

  w.seen.clear();
  // X reports the wheel as buttons, 5 for down and 4 for up. A notch down is -120 and one up is
  // 120, held as a signed number in the high word of wParam.
  Click(w, POINT{10, 10}, "click 5 click 5 click 4");
  ASSERT_TRUE(WaitFor([&] { return w.Seen(WM_MOUSEWHEEL).size() == 3; }));
  std::vector<int> notches;
  for (const auto& s : w.Seen(WM_MOUSEWHEEL)) notches.push_back(static_cast<short>(HIWORD(static_cast<DWORD>(s.wParam))));
  EXPECT_EQ(notches, (std::vector<int>{-120, -120, 120}));

  w.seen.clear();
  // The modifiers are let go in the same command, so they do not stay down on the X server for
  // later input.
  Click(w, POINT{15, 15}, "keydown shift keydown ctrl click 3 keyup ctrl keyup shift");
  ASSERT_TRUE(WaitFor([&] { return w.Seen(WM_RBUTTONDOWN).size() == 1; }));
  EXPECT_EQ(w.Seen(WM_RBUTTONDOWN)[0].wParam, MK_RBUTTON | MK_SHIFT | MK_CONTROL);
}

// A key let go in another program's window (the browser the help opened, a message box) is not
// held down for good: it is let go when the focus leaves.
TEST_F(DisplayTest, AKeyLetGoInAnotherProgramsWindowIsNotLeftDown) {
  TPainted w;
  Show(w);
  // F1 is pressed and not released, so it is still down when the focus moves away.
  Run(Xdo("search --name '^painted$' windowfocus --sync keydown F1"));
  // A negative key state means the key is down.
  ASSERT_TRUE(WaitFor([] { return kadro::platform::GetKeyState(VK_F1) < 0; }));
  std::string pid;
  Run("xmessage -title other-program hello >/dev/null 2>&1 & echo $!", &pid);
  // The second --sync waits for the focus to change before keyup, so the release goes to the other
  // program and the painted window gets no key-up of its own. The status serves only to explain a
  // failure.
  const int moved = Run(Xdo("search --sync --name '^other-program$' windowfocus --sync keyup F1"));
  EXPECT_TRUE(WaitFor([] { return kadro::platform::GetKeyState(VK_F1) >= 0; }, 5000)) << "moved: " << moved;
  Run("kill " + pid);
}

TEST_F(DisplayTest, ADragBeyondTheWindowStaysWithTheCaptureHolder) {
  TPainted w;
  w.captureOnPress = true;
  Show(w);
  const POINT from = OnScreen(w, POINT{20, 20});
  Run(Xdo("mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1"));
  WaitFor([&] { return w.Seen(WM_LBUTTONDOWN).size() == 1; });
  Run(Xdo("mousemove " + std::to_string(from.x + 30) + " " + std::to_string(from.y + 25)));
  // The result is not checked: this only gives the loop up to half a second to deliver the move
  // inside the window before the pointer leaves it.
  WaitFor([&] { return w.Seen(WM_MOUSEMOVE).size() >= 1; }, 500);
  Run(Xdo("mousemove " + std::to_string(from.x + 300) + " " + std::to_string(from.y + 250) + " mouseup 1"));
  ASSERT_TRUE(WaitFor([&] { return w.Seen(WM_LBUTTONUP).size() == 1; }));
  const auto moves = w.Seen(WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  // The drag starts at client (20,20) and ends 300 right and 250 down, at (320,270), well outside
  // the 200 by 120 window.
  EXPECT_EQ(PointOf(moves.back().lParam), (POINT{320, 270}));
  EXPECT_EQ(moves.back().wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(PointOf(w.Seen(WM_LBUTTONUP)[0].lParam), (POINT{320, 270}));
  // TPainted gives the capture up when it handles the release.
  EXPECT_EQ(TWindow::GetCapture(), nullptr);
}

TEST_F(DisplayTest, TypedTextArrivesAsCharactersAndAltDigitRunsItsAccelerator) {
  const std::string folder = InHome("module");
  WriteFile(folder + "/accelerators.txt", "ACCELERATORS 100\n  4711 Alt+1\nEND\n");
  TModule module("test", std::make_shared<kadro::platform::ResourceModule>(
                             kadro::platform::ResourceModule::FromFolder(folder, "TST")));
  // Made with new because the application takes it as its main window and DeleteMainWindow
  // destroys it at the end.
  auto* main = new TWithCommand;
  TWithCommand& w = *main;
  // The module comes first, as the accelerator table is a resource looked up by its number.
  w.SetModule(&module);
  w.SetAcceleratorTable(100);
  app_->SetMainWindow(main);
  Show(w);
  w.SetFocus();
  Click(w, POINT{5, 5});
  // Typing goes to the window that has the keyboard: on a loaded machine the click may not have
  // reached it yet.
  ASSERT_TRUE(WaitFor([&] { return !w.Seen(WM_LBUTTONUP).empty(); }));
  // Six UTF-8 bytes for three characters: one byte for a, two for U+00E4 and three for U+20AC.
  // Each character must come as a single WM_CHAR holding its code, not as one message per byte.
  Run(Xdo("type --delay 30 'a\xC3\xA4\xE2\x82\xAC'"));
  ASSERT_TRUE(WaitFor([&] { return w.Seen(WM_CHAR).size() == 3; }));
  std::vector<WPARAM> chars;
  for (const auto& s : w.Seen(WM_CHAR)) chars.push_back(s.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0xE4, 0x20AC}));

  Run(Xdo("key alt+1"));
  EXPECT_TRUE(WaitFor([&] { return w.ran == 1; }));
  // The window goes before the module it reads its resources from.
  app_->DeleteMainWindow();
}

TEST_F(DisplayTest, KeysWithoutCharactersArriveAsTheirVirtualKeys) {
  TPainted w;
  Show(w);
  w.SetFocus();
  Click(w, POINT{5, 5});
  ASSERT_TRUE(WaitFor([&] { return !w.Seen(WM_LBUTTONUP).empty(); }));
  const struct {
    const char* key;
    WPARAM vk;
  } cases[] = {{"Menu", VK_APPS}, {"Delete", VK_DELETE}, {"F5", VK_F1 + 4}, {"Page_Down", VK_NEXT}};
  for (const auto& c : cases) {
    // Cleared for each key, so that the first WM_KEYDOWN found belongs to the key just sent.
    w.seen.clear();
    Run(Xdo(std::string("key ") + c.key));
    ASSERT_TRUE(WaitFor([&] { return !w.Seen(WM_KEYDOWN).empty(); })) << c.key;
    EXPECT_EQ(w.Seen(WM_KEYDOWN)[0].wParam, c.vk) << c.key;
  }
}

TEST_F(DisplayTest, FilesDraggedInFromAnotherProgramArriveAsADropList) {
  TPainted w;
  w.DragAcceptFiles(true);
  Show(w);
  // Names a file manager has to quote in its URIs: a blank, a letter outside ASCII, a '#'.
  const std::vector<std::string> files = {InHome("Box label \xC3\xA4.lbl"), InHome("second #2.lbl")};
  // Outside the window, which covers x 40 to 240 and y 60 to 180, so the drag has to enter it from
  // elsewhere.
  const POINT from{900, 700};
  const POINT to = OnScreen(w, POINT{150, 90});
  std::string command = "/usr/bin/python3 " + kadro::test::FixturesDir() + "/display/drag-files.py " +
                        std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(to.x) + " " +
                        std::to_string(to.y);
  for (const std::string& f : files) command += " '" + f + "'";
  const int status = Run(command);
  // Exit code 3 is the script's sign that it cannot run here, so the test is skipped rather than
  // failed.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no GTK for Python to drag from";
  EXPECT_EQ(status, 0) << "the other program's drag found no taker";
  ASSERT_TRUE(WaitFor([&] { return !w.dropped.empty(); }));
  // The names must come back unescaped, whole and in the order they were given.
  EXPECT_EQ(w.dropped, files);
  EXPECT_NEAR(w.dropPoint.x, 150, 3);
  EXPECT_NEAR(w.dropPoint.y, 90, 3);
}

TEST_F(DisplayTest, AWindowThatTakesNoFilesRefusesADrag) {
  TPainted w;
  Show(w);
  const POINT to = OnScreen(w, POINT{150, 90});
  const int status = Run("/usr/bin/python3 " + kadro::test::FixturesDir() + "/display/drag-files.py 900 700 " +
                         std::to_string(to.x) + " " + std::to_string(to.y) + " '" + InHome("a.lbl") + "'");
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no GTK for Python to drag from";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The condition is never true, so the loop runs for the full 300 ms and a drop that arrives late
  // would still be recorded.
  WaitFor([] { return false; }, 300);
  EXPECT_TRUE(w.dropped.empty());
}

}  // namespace

namespace {

TEST_F(DisplayTest, ADecoratedFrameShowsItsStatusBarBelowTheClient) {
  auto* client = new TWindow(nullptr, "client");
  TDecoratedFrame frame(nullptr, "decorated", client);
  frame.Attr.X = 10, frame.Attr.Y = 10, frame.Attr.W = 300, frame.Attr.H = 200;
  frame.Attr.Style |= WS_VISIBLE;
  auto* bar = new TStatusBar(&frame);
  frame.Insert(*bar, TDecoratedFrame::Bottom);
  frame.Create();
  bar->SetText("Ready");
  // The frame spans y 10 to 210 and the bar takes the bottom 22 rows, so the client ends at 188,
  // where the bar begins.
  EXPECT_EQ(client->GetWindowRect(), (RECT{10, 10, 310, 188}));
  EXPECT_EQ(bar->GetWindowRect(), (RECT{10, 188, 310, 210}));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Points are relative to the frame: y = 195 is 205 on the screen, inside the bar, while y = 100
  // below falls in the client.
  EXPECT_TRUE(WaitFor([&] { return Backend().ScreenPixel(OnScreen(frame, POINT{250, 195})) == face; }));
  EXPECT_EQ(Backend().ScreenPixel(OnScreen(frame, POINT{250, 100})), GetSysColor(COLOR_WINDOW));
  // The user makes the window larger: the bar stays at the bottom.
  frame.MoveWindow(10, 10, 400, 300);
  // The bar keeps its 22 rows and takes the new width: the bottom is 10 + 300 = 310, so it starts
  // at 288.
  EXPECT_EQ(bar->GetWindowRect(), (RECT{10, 288, 410, 310}));
  EXPECT_TRUE(WaitFor([&] { return Backend().ScreenPixel(OnScreen(frame, POINT{350, 295})) == face; }));
  // Moves and enlarges the frame at once. The bar now starts at 720 - 22 = 698, so y = 710 must
  // show its face colour.
  frame.MoveWindow(0, 0, 900, 720);
  EXPECT_TRUE(WaitFor([&] { return Backend().ScreenPixel(OnScreen(frame, POINT{850, 710})) == face; }));
  EXPECT_EQ(Backend().ScreenPixel(OnScreen(frame, POINT{850, 100})), GetSysColor(COLOR_WINDOW));
}

}  // namespace
