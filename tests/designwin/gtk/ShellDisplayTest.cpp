// The design window on a display: the frame with the toolbar library's bars, two tiled label
// windows with their rulers, the client's gradient, and the user's clicks on a toolbox button
// and double-clicks on the status bar's printer field.
#include "designwin/TKadroFrame.h"
#include "designwin/TSideBarWindow.h"
#include "designwin/kadroView.h"
#include "objects/TRectangle.h"
#include "platform/framework/TScroller.h"
#include "platform/utility/DeviceScale.h"
#include "platform/framework/SysColors.h"
#include "platform/toolbars/TKBarWindow.h"
#include "tests/designwin/ShellFixture.h"
#include "tests/platform/gtk/GtkFixture.h"

namespace {

namespace tb = kadro::platform::toolbars;

// The main frame, keeping the commands that reach it.
class TRecordingFrame : public TKadroFrame {
 public:
  TRecordingFrame(TMDIClient& client) : TKadroFrame("kadro", 0, client, true, nullptr) {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) commands.push_back(static_cast<UINT>(LOWORD(wParam)));
    return TKadroFrame::HandleMessage(msg, wParam, lParam);
  }
  std::vector<UINT> commands;
};

class ShellDisplayTest : public kadro::test::GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    tb::KBarsReset();
    tb::KBarsInit(6, 9, "", 0, "", "");
    client = new kadroClient();
    auto owned = std::make_unique<TRecordingFrame>(*client);
    frame = owned.get();
    frame->Attr.X = 10, frame->Attr.Y = 10, frame->Attr.W = 900, frame->Attr.H = 640;
    frame->Attr.Style |= WS_VISIBLE;
    bar = new TKadroStatusBar(frame, "Sans", -11, 400);
    frame->StatusBar = bar;
    frame->Insert(*bar, TDecoratedFrame::Bottom);
    app_->SetMainWindow(std::move(owned));
    frame->Create();
  }
  void TearDown() override {
    if (app_) app_->DeleteMainWindow();
    docs.clear();
    tb::KBarsReset();
    GtkTest::TearDown();
  }
  kadroChild* Open(const std::string& title) {
    docs.push_back(std::make_unique<kadroDocument>());
    kadroDocument* doc = docs.back().get();
    TLabel& label = *doc->GetLabel();
    label.GetSettings().LabelSizeX = 6000;
    label.GetSettings().LabelSizeY = 3000;
    label.ScreenScale.zoom = 100;
    label.ScreenScale.ppmX = label.ScreenScale.ppmY = 3.8;
    label.SetDrawOrigin(POINT{40, 40});
    auto* child = new kadroChild(*client, title);
    child->Attr.W = 300, child->Attr.H = 200;
    child->Create();
    child->SetClientWindow(new kadro::test::TStandInView(doc));
    child->SetLabel(&label);
    child->Layout(true);
    client->ActivateChild(child);
    return child;
  }
  static bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 12 && std::abs(GetGValue(a) - GetGValue(b)) < 12 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 12;
  }
  bool Shows(const TWindow& w, POINT p, COLORREF colour) {
    return WaitFor([&] {
      const auto pixel = Backend().ScreenPixel(OnScreen(w, p));
      return pixel && Near(*pixel, colour);
    });
  }
  // Whether the display has put a window where the framework has it, before a click aims at it.
  bool Settled(const TWindow& w) {
    return WaitFor([&] {
      const POINT p = OnScreen(w, POINT{0, 0});
      return p.x >= 0 && frame->WindowFromScreenPoint(POINT{p.x + 1, p.y + 1}) == &w;
    });
  }
  // A label window with a real view of an 80 x 40 mm label holding a rectangle.
  std::pair<kadroChild*, kadroView*> OpenDesigned() {
    docs.push_back(std::make_unique<kadroDocument>());
    TLabel& label = *docs.back()->GetLabel();
    TLabelSettings& s = label.GetSettings();
    s.PhysPageSizeX = s.PageSizeX = 10000;
    s.PhysPageSizeY = s.PageSizeY = 6000;
    s.LabelSizeX = 8000;
    s.LabelSizeY = 4000;
    auto* box = new TRectangle(&label, label.NewObjectId(), 1000, 1000, 3000, 1500, false, false, false);
    label.AddObject(std::unique_ptr<TObject>(box), false);
    auto* child = new kadroChild(*client, "designed");
    child->Attr.X = 10, child->Attr.Y = 10, child->Attr.W = 620, child->Attr.H = 420;
    child->Create();
    auto* view = new kadroView(*docs.back());
    child->AttachLabelView(*view);
    client->ActivateChild(child);
    return {child, view};
  }
  void Xdo(POINT at, const std::string& then) {
    Run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " " + then);
  }

  kadroClient* client = nullptr;
  TRecordingFrame* frame = nullptr;
  TKadroStatusBar* bar = nullptr;
  std::vector<std::unique_ptr<kadroDocument>> docs;
};

TEST_F(ShellDisplayTest, TheClientShowsAGradientFromWhiteToTheFaceColour) {
  const RECT r = client->GetClientRect();
  EXPECT_TRUE(Shows(*client, POINT{r.right / 2, 1}, RGB(255, 255, 255)));
  EXPECT_TRUE(Shows(*client, POINT{r.right / 2, r.bottom - 2}, GetSysColor(COLOR_3DFACE)));
  // The library's bars sit at the four edges.
  for (TSideBarWindow* side : frame->SideBars) {
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(Shows(*TWindow::FromHandle(side->LibraryBar), POINT{1, 1}, GetSysColor(COLOR_BTNFACE)));
  }
}

TEST_F(ShellDisplayTest, TwoTiledLabelWindowsShowTheirRulers) {
  kadroChild* a = Open("a");
  kadroChild* b = Open("b");
  client->TileChildren();
  for (kadroChild* child : {a, b}) {
    TRuler* ruler = child->HorizontalRuler;
    // The zero tick of the label's origin (40 pixels in) and the band in the label's colour.
    EXPECT_TRUE(Shows(*ruler, POINT{40, 10}, RGB(0, 0, 0))) << child->GetCaption();
    EXPECT_TRUE(Shows(*ruler, POINT{100, 15}, child->Label->LabelColor));
    EXPECT_TRUE(Shows(*child->VerticalRuler, POINT{10, 40}, RGB(0, 0, 0)));
  }
  EXPECT_NE(a->Attr.X, b->Attr.X);
}

TEST_F(ShellDisplayTest, AClickOnABarButtonRunsItsCommand) {
  Open("a");
  auto* top = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[0]->LibraryBar));
  ASSERT_NE(top, nullptr);
  size_t grid = 0;
  while (grid < top->Buttons().size() && top->Buttons()[grid].Id != 123) ++grid;
  ASSERT_LT(grid, top->Buttons().size());
  ASSERT_TRUE(Settled(*top));
  const bool before = DeskTop.GridVisible;
  const RECT r = top->ButtonRect(grid);
  Xdo(OnScreen(*top, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), "click 1");
  EXPECT_TRUE(WaitFor([&] {
    app_->PumpWaitingMessages();
    return DeskTop.GridVisible != before;
  }));
  // The next button pass shows the grid button pressed.
  ButtonPassToggle = false;
  frame->IdleAction(0);
  EXPECT_EQ(top->Buttons()[grid].Checked, DeskTop.GridVisible ? 1 : 0);
  // A tool without a handler yet (no label view answers it) stays disabled and sends nothing.
  auto* toolbox = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[1]->LibraryBar));
  ASSERT_NE(toolbox, nullptr);
  EXPECT_FALSE(toolbox->Buttons()[1].Enabled);
}

TEST_F(ShellDisplayTest, ALabelWindowShowsItsLabelInTheViewAndTheToolboxChangesTheViewsTool) {
  auto [child, view] = OpenDesigned();
  TLabel& label = *view->Label();

  // The view sits inside the caption and border, beside the rulers, and shows the label.
  EXPECT_EQ(view->Attr.X, 20);
  EXPECT_EQ(view->Attr.X + view->Attr.W, child->GetClientRect().right);
  EXPECT_EQ(view->Attr.Y + view->Attr.H, child->GetClientRect().bottom);
  const POINT o = view->GetScrollOffset();
  // The rectangle's 1 mm outline in black, white inside it, and the rulers measure the label
  // from its edge.
  const POINT edge = ToDevicePoint(label.ScreenScale, 1050, 1750);
  const POINT inside = ToDevicePoint(label.ScreenScale, 1300, 1200);
  EXPECT_TRUE(Shows(*view, POINT{edge.x - o.x, edge.y - o.y}, RGB(0, 0, 0)));
  EXPECT_TRUE(Shows(*view, POINT{inside.x - o.x, inside.y - o.y}, RGB(255, 255, 255)));
  EXPECT_EQ(child->HorizontalRuler->GetScroller()->XPos, view->GetScroller()->XPos);
  EXPECT_EQ(child->VerticalRuler->GetScroller()->YPos, view->GetScroller()->YPos);

  // A click on the toolbox's text tool reaches the view through the frame.
  auto* toolbox = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[1]->LibraryBar));
  ASSERT_NE(toolbox, nullptr);
  size_t text = 0;
  while (text < toolbox->Buttons().size() && toolbox->Buttons()[text].Id != 204) ++text;
  ASSERT_LT(text, toolbox->Buttons().size());
  ButtonPassToggle = false;
  frame->IdleAction(0);
  EXPECT_TRUE(toolbox->Buttons()[text].Enabled);
  ASSERT_TRUE(Settled(*toolbox));
  const RECT r = toolbox->ButtonRect(text);
  Xdo(OnScreen(*toolbox, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), "click 1");
  EXPECT_TRUE(WaitFor([&] {
    app_->PumpWaitingMessages();
    return view->Tool == ToolText;
  })) << view->Tool;
}

// The corner between the rulers is the button that turns the label: it shows its picture on the
// face colour within its own 19 pixels (a toolkit button there took the size it wanted and drew
// a white box over the rulers' ends).
TEST_F(ShellDisplayTest, TheCornerBetweenTheRulersShowsItsPictureInItsOwnPlace) {
  auto [child, view] = OpenDesigned();
  (void)view;
  TWindow& corner = *child->CornerButton;
  std::optional<RECT> shown;
  ASSERT_TRUE(WaitFor([&] { return (shown = Backend().ShownRect(corner)).has_value(); }));
  EXPECT_EQ(shown->Width(), 19);
  EXPECT_EQ(shown->Height(), 19);
  EXPECT_TRUE(Shows(corner, POINT{0, 18}, GetSysColor(COLOR_BTNFACE)));
  // The picture's ink: the upright sheet's outline.
  EXPECT_TRUE(WaitFor([&] {
    int ink = 0;
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 19; ++x)
        if (const auto c = Backend().ScreenPixel(OnScreen(corner, POINT{x, y})); c && GetRValue(*c) < 100) ++ink;
    return ink > 10;
  }));
}

TEST_F(ShellDisplayTest, AGuideLineIsPulledOutOfTheRulerIntoTheLabel) {
  DeskTop.GuidelinesVisible = true;
  auto [child, view] = OpenDesigned();
  TLabel& label = *view->Label();
  ASSERT_TRUE(label.Settings.GuideLines.empty());
  TRuler& ruler = *child->HorizontalRuler;
  const POINT drop{200, 110};
  // The display shows both where the pointer goes.
  POINT from{}, to{};
  ASSERT_TRUE(WaitFor([&] {
    from = OnScreen(ruler, POINT{200, 10});
    to = OnScreen(*view, drop);
    return Backend().ScreenPixel(from) == ruler.GetBacking().GetPixel(200, 10) &&
           Backend().ScreenPixel(to) == view->GetBacking().GetPixel(drop.x, drop.y);
  }));
  auto pumped = [&](const std::function<bool()>& done, int maxMs = 3000) {
    return WaitFor([&] {
      app_->PumpWaitingMessages();
      return done();
    }, maxMs);
  };
  Xdo(from, "mousedown 1");
  ASSERT_TRUE(pumped([&] { return view->Tool == ToolGuideH; })) << view->Tool;
  // The view holds the drag: the pointer travels over the ruler's edge into the label.
  Run("xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y + 20) + " sleep 0.05 mousemove " +
      std::to_string(to.x) + " " + std::to_string(to.y - 10) + " sleep 0.05 mousemove " + std::to_string(to.x) + " " +
      std::to_string(to.y));
  pumped([] { return false; }, 300);
  Run("xdotool mouseup 1");
  ASSERT_TRUE(pumped([&] { return label.Settings.GuideLines.size() == 1; }));
  EXPECT_NEAR(label.Settings.GuideLines[0].y, view->ToLogical(drop).y, ToLogical(label.ScreenScale, 2, false));
  EXPECT_EQ(view->Tool, ToolSelect);
}

TEST_F(ShellDisplayTest, BarButtonsShowTheirPicturesAndATipWhereThePointerRests) {
  auto* toolbox = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[1]->LibraryBar));
  ASSERT_NE(toolbox, nullptr);
  auto indexOf = [&](int id) {
    size_t i = 0;
    while (i < toolbox->Buttons().size() && toolbox->Buttons()[i].Id != id) ++i;
    return i;
  };
  const size_t text = indexOf(204), barcode = indexOf(202);
  ASSERT_LT(barcode, toolbox->Buttons().size());
  // With no label open the tools are greyed from the start; with one, as here, they are usable.
  OpenDesigned();
  frame->ButtonPass();
  ASSERT_TRUE(toolbox->Buttons()[text].Enabled);
  toolbox->Invalidate(false);
  ASSERT_TRUE(Settled(*toolbox));
  // The screen shows the button as the bar painted it, a picture and not a caption: the letter's
  // strokes in black cover more than a caption's would.
  const RECT r = toolbox->ButtonRect(text);
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) dark += toolbox->GetBacking().GetPixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
  EXPECT_GT(dark, 30);
  EXPECT_TRUE(WaitFor([&] {
    for (int y = r.top; y < r.bottom; y += 3)
      for (int x = r.left; x < r.right; x += 3)
        if (Backend().ScreenPixel(OnScreen(*toolbox, POINT{x, y})) != toolbox->GetBacking().GetPixel(x, y)) return false;
    return true;
  }));
  for (const auto& [index, tip] : {std::pair<size_t, std::string>{text, "Text"}, {barcode, "Barcode"}}) {
    const RECT b = toolbox->ButtonRect(index);
    Xdo(OnScreen(*toolbox, POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2}), "sleep 0.05 mousemove_relative 1 1");
    EXPECT_TRUE(WaitFor([&] { return Backend().LastToolTip() == tip; }, 4000)) << Backend().LastToolTip();
  }
}

TEST_F(ShellDisplayTest, DoubleClicksOnThePrinterFieldOpenThePrinterCommands) {
  ASSERT_TRUE(Settled(*bar));
  const RECT printer = bar->GadgetRect(TKadroStatusBar::PrinterId);
  const POINT at = OnScreen(*bar, POINT{(printer.left + printer.right) / 2, 8});
  Xdo(at, "click --repeat 2 --delay 80 1");
  EXPECT_TRUE(WaitFor([&] {
    app_->PumpWaitingMessages();
    return std::find(frame->commands.begin(), frame->commands.end(), 24342u) != frame->commands.end();
  }));
  WaitFor([] { return false; }, 800);  // apart from the first pair, not a third click
  Xdo(at, "keydown ctrl click --repeat 2 --delay 80 1 keyup ctrl");
  EXPECT_TRUE(WaitFor([&] {
    app_->PumpWaitingMessages();
    return std::find(frame->commands.begin(), frame->commands.end(), 24338u) != frame->commands.end();
  }));
}

}  // namespace
