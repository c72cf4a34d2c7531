// The label window: its layout, status-bar ownership as windows are switched and closed, the
// toolbar library's messages, and server mode.
#include "designwin/TDimensionsDialog.h"
#include "designwin/TKadroFrame.h"
#include "designwin/TStockView.h"
#include "label/TLabelEditorHooks.h"
#include "labelfile/TStockDocument.h"
#include "platform/gdi/TBitmap.h"
#include "platform/utility/TBitmapButton.h"
#include "tests/labelfile/SampleLabel.h"
#include "tests/designwin/ShellFixture.h"

namespace {

using kadro::test::ShellTest;
namespace tb = kadro::platform::toolbars;

RECT RectOf(const TWindow* w) { return RECT{w->Attr.X, w->Attr.Y, w->Attr.X + w->Attr.W, w->Attr.Y + w->Attr.H}; }

class LabelWindowTest : public ShellTest {};

TEST_F(LabelWindowTest, LayoutPlacesViewRulersButtonAndPanel) {
  kadroChild* child = OpenLabelWindow("one");
  for (const auto& [w, h] : {std::pair{400, 300}, std::pair{250, 120}}) {
    child->MoveWindow(0, 0, w, h);
    const RECT c = child->GetClientRect();
    SCOPED_TRACE(c.Width());
    EXPECT_EQ(RectOf(child->GetClientWindow()), (RECT{20, 20, c.Width(), c.Height()}));
    EXPECT_EQ(RectOf(child->CornerButton), (RECT{0, 0, 19, 19}));
    EXPECT_EQ(RectOf(child->HorizontalRuler), (RECT{19, 0, c.Width(), 20}));
    EXPECT_EQ(RectOf(child->VerticalRuler), (RECT{0, 19, 20, c.Height()}));
    EXPECT_EQ(child->DimensionsPanel->Attr.X, 20);
    EXPECT_EQ(child->DimensionsPanel->Attr.Y, 20);
  }
  // A label view keeps the panel hidden; the sheet layout shows it, disabled, over the view.
  EXPECT_FALSE(child->DimensionsPanel->IsWindowVisible());
  child->SetDimensionsLabel(child->Label);
  EXPECT_TRUE(child->DimensionsPanel->IsWindowVisible());
  EXPECT_FALSE(child->DimensionsPanel->IsWindowEnabled());
  child->HideDimensions();
  EXPECT_FALSE(child->DimensionsPanel->IsWindowVisible());
  EXPECT_EQ(child->CornerButton->GetBitmapResId(), 1595u);
  EXPECT_EQ(child->HorizontalRuler->GetLabel(), child->Label);
  EXPECT_EQ(child->VerticalRuler->GetLabel(), child->Label);
}

// A stock window's panel (or a label's in the sheet layout) is not drawn over the window put in
// front of it: it steps back while another window is active and comes back with its own; a
// panel hidden on purpose stays hidden.
TEST_F(LabelWindowTest, ThePanelStepsBackWhileAnotherWindowIsActive) {
  kadroChild* stock = OpenLabelWindow("stock");
  stock->SetDimensionsLabel(stock->Label);
  ASSERT_TRUE(stock->DimensionsPanel->IsWindowVisible());
  kadroChild* label = OpenLabelWindow("label");
  EXPECT_FALSE(stock->DimensionsPanel->IsWindowVisible()) << "the panel shows over the label in front";
  client->ActivateChild(stock);
  EXPECT_TRUE(stock->DimensionsPanel->IsWindowVisible());
  stock->HideDimensions();
  client->ActivateChild(label);
  client->ActivateChild(stock);
  EXPECT_FALSE(stock->DimensionsPanel->IsWindowVisible());
}

TEST_F(LabelWindowTest, WithoutAViewNothingMovesButTheLibraryLearnsTheActiveWindow) {
  auto* child = new kadroChild(*client, "bare");
  child->Attr.W = 300, child->Attr.H = 200;
  child->Create();
  const RECT ruler = RectOf(child->HorizontalRuler);
  child->MoveWindow(0, 0, 320, 220);
  EXPECT_EQ(RectOf(child->HorizontalRuler), ruler);
  EXPECT_EQ(tb::KBarsState().activeChild, child->GetHandle());
}

TEST_F(LabelWindowTest, ServerModeHasNoPanelAndIgnoresActivation) {
  AutomationStart = true;
  auto* child = new kadroChild(*client, "served");
  EXPECT_EQ(child->DimensionsPanel, nullptr);
  child->SetDimensionsLabel(nullptr);
  child->HideDimensions();
  child->UpdateDimensions();
  const int calls = tb::KBarsState().activeChildCalls;
  child->Create();  // activation by the client
  EXPECT_EQ(tb::KBarsState().activeChildCalls, calls);
  EXPECT_EQ(bar->GetOwner(), nullptr);

  AutomationStart = false;
  JobFileRunning = true;
  auto* second = new kadroChild(*client, "job");
  second->Create();
  EXPECT_EQ(tb::KBarsState().activeChildCalls, calls);
  EXPECT_EQ(bar->GetOwner(), nullptr);
}

TEST_F(LabelWindowTest, SwitchingMovesTheStatusBarAndClosingTheLastClearsIt) {
  kadroChild* a = OpenLabelWindow("a");
  a->ShowPageText("   /labels/a.lbl");
  kadroChild* b = OpenLabelWindow("b");
  EXPECT_EQ(bar->GetOwner(), b);
  EXPECT_EQ(tb::KBarsState().activeChild, b->GetHandle());
  // The page text of a window is shown only while it owns the bar.
  b->ShowPageText("   /labels/b.lbl");
  a->ShowPageText("   /labels/a2.lbl");
  a->ShowMessageText("from a");
  a->ShowDimensions(1, 2, 3, -1, -1, 0);
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::PageId), "   b.lbl");
  EXPECT_EQ(bar->GetText(), "");
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::PositionId), "");

  a->Label->MessagePaneText = "a's selection";
  client->ActivateChild(a);
  EXPECT_EQ(bar->GetOwner(), a);
  EXPECT_EQ(tb::KBarsState().activeChild, a->GetHandle());
  // Activation shows the label's own page text, modified mark and selection status (not the
  // status of the window before).
  EXPECT_EQ(bar->GetText(), "a's selection");
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "");
  docs[0]->SetDirty(true);
  client->ActivateChild(b);
  client->ActivateChild(a);
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "*");
  a->ShowMessageText("from a");
  EXPECT_EQ(bar->GetText(), "from a");

  delete b;  // a stays active
  EXPECT_EQ(bar->GetOwner(), a);
  a->Destroy();
  EXPECT_EQ(bar->GetOwner(), nullptr);
  EXPECT_EQ(bar->GetText(), "");
  for (int id : {1, 2, 3, 4}) EXPECT_EQ(bar->GadgetText(id), "");
  EXPECT_EQ(tb::KBarsState().activeChild, 0u);
}

// A new label window is active before it has a label: the bar shows nothing of the window before
// it, and that window, now behind, cannot write there.
TEST_F(LabelWindowTest, ANewWindowShowsNoneOfTheTextsOfTheWindowBefore) {
  kadroChild* a = OpenLabelWindow("a");
  a->ShowMessageText("Text: Swiss 721 10Pt Variable: Code");
  a->ShowPageText("   /labels/a.lbl");
  kadroChild::ShowModifiedMark(a, true);
  ASSERT_EQ(bar->GetText(), "Text: Swiss 721 10Pt Variable: Code");
  auto* fresh = new kadroChild(*client, "new");
  fresh->Attr.W = 400, fresh->Attr.H = 300;
  fresh->Create();  // activated by the client as it is made
  EXPECT_EQ(bar->GetOwner(), fresh);
  EXPECT_EQ(bar->GetText(), "");
  for (int id : {1, 2, 3, 4}) EXPECT_EQ(bar->GadgetText(id), "") << id;
  a->ShowMessageText("from a");
  EXPECT_EQ(bar->GetText(), "");
}

TEST_F(LabelWindowTest, LibraryMessages) {
  kadroChild* child = OpenLabelWindow("z");
  child->HorizontalRuler->MarkVisible = child->VerticalRuler->MarkVisible = true;
  EXPECT_EQ(child->SendMessage(tb::KBM_ZOOM, 250, 0), 0);
  EXPECT_EQ(child->Label->Zoom, 250);
  EXPECT_FALSE(child->HorizontalRuler->MarkVisible);
  EXPECT_FALSE(child->VerticalRuler->MarkVisible);
  EXPECT_EQ(child->SendMessage(tb::KBM_PALETTECOLOUR, RGB(255, 0, 0), 0), 0);
  EXPECT_EQ(child->SendMessage(tb::KBM_DEFAULTBARCODE, 3, 0), 0);

  auto* bare = new kadroChild(*client, "bare");
  bare->Create();
  EXPECT_EQ(bare->SendMessage(tb::KBM_ZOOM, 300, 0), 0);
}

TEST_F(LabelWindowTest, UnitsReachBothRulersAndThePanelConvertsItsValues) {
  kadroChild* child = OpenLabelWindow("u");
  TLabel& label = *child->Label;
  TLabelSettings& s = label.GetSettings();
  s.LabelSizeX = 10000, s.LabelSizeY = 5000, s.GapX = 300, s.GapY = 200, s.LabelOffsetX = 150;
  s.LabelOffsetY = 50, s.RadiusX = 400, s.RadiusY = 600, s.WebX = 3, s.WebY = 2;
  s.SetupUnitValues(&label);
  child->SetDimensionsLabel(&label);
  label.CurrUnit = TUnit::Mm;
  child->SetUnit(3);
  EXPECT_EQ(child->HorizontalRuler->GetUnit(), 3);
  EXPECT_EQ(child->VerticalRuler->GetUnit(), 3);
  const auto& t = TDimensionsDialog::Transfer;
  EXPECT_DOUBLE_EQ(t.LabelWidth.GetValue(), 100.0);
  EXPECT_DOUBLE_EQ(t.LabelHeight.GetValue(), 50.0);
  EXPECT_DOUBLE_EQ(t.GapX.GetValue(), 3.0);
  EXPECT_DOUBLE_EQ(t.OffsetY.GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(t.RadiusX.GetValue(), 2.0);  // the radius is kept doubled
  EXPECT_EQ(t.WebX, 3);
  EXPECT_EQ(t.WebY, 2);
  label.CurrUnit = TUnit::In;
  child->SetUnit(1);
  EXPECT_NEAR(t.LabelWidth.GetValue(), 100.0 / 25.4, 1e-9);
  EXPECT_EQ(dynamic_cast<TEdit*>(child->DimensionsPanel->ChildWithId(108))->GetText(), "3.937");
  EXPECT_EQ(dynamic_cast<TEdit*>(child->DimensionsPanel->ChildWithId(114))->GetText(), "3");
  EXPECT_EQ(t.LabelWidth.GetUnit(), TUnit::In);
  EXPECT_EQ(t.WebX, 3);
  child->SetUnit(-1);
  EXPECT_EQ(child->HorizontalRuler->GetUnit(), 2);
}

}  // namespace

#include "designwin/TRuler.h"
#include "designwin/kadroView.h"
#include "objects/TRectangle.h"

namespace {

// While an object is moved, sized or a band drawn, each ruler marks where it lies.
TEST_F(LabelWindowTest, TheRulersMarkWhatTheMouseMovesOrSpans) {
  kadroChild* child = OpenLabelWindow("marks");
  kadroDocument& doc = *docs.back();
  TLabel* label = doc.GetLabel();
  TLabelSettings& s = label->Settings;
  s.PhysPageSizeX = s.PageSizeX = 10000;
  s.PhysPageSizeY = s.PageSizeY = 6000;
  s.LabelSizeX = 8000;
  s.LabelSizeY = 4000;
  s.CurrentPlane = 1;
  auto* view = new kadroView(doc, child);
  view->Create();
  child->AttachLabelView(*view);
  auto* box = new TRectangle(label, label->NewObjectId(), 1000, 1000, 2000, 1000, false, false, false);
  label->AddObject(std::unique_ptr<TObject>(box), false);
  label->SetObjectSelected(box, true);
  view->Tool = ToolSelected;
  const POINT o = view->GetScrollOffset();
  const RECT sel = label->GetSelectionRect(false);
  const POINT inside{(sel.left + sel.right) / 2 - o.x, (sel.top + sel.bottom) / 2 - o.y};

  // Pointing: a line at the pointer.
  view->EvMouseMove(0, inside);
  EXPECT_TRUE(child->HorizontalRuler->MarkVisible);
  EXPECT_EQ(child->HorizontalRuler->MarkPosition, inside.x);
  EXPECT_EQ(child->VerticalRuler->MarkPosition, inside.y);
  EXPECT_EQ(child->HorizontalRuler->MarkLength, 1);

  // Moving: a band over the selection where it is dragged to.
  view->EvLButtonDown(MK_LBUTTON, inside);
  view->EvMouseMove(MK_LBUTTON, POINT{inside.x + 30, inside.y + 12});
  EXPECT_EQ(child->HorizontalRuler->MarkPosition, sel.left - o.x + 30);
  EXPECT_EQ(child->HorizontalRuler->MarkLength, sel.right - sel.left);
  EXPECT_EQ(child->VerticalRuler->MarkPosition, sel.top - o.y + 12);
  EXPECT_EQ(child->VerticalRuler->MarkLength, sel.bottom - sel.top);
  view->EvLButtonUp(0, POINT{inside.x + 30, inside.y + 12});

  // A band: its span on each ruler.
  label->DeselectAll();
  view->Tool = ToolSelect;
  const POINT from{5, 5}, to{45, 25};
  view->EvLButtonDown(MK_LBUTTON, from);
  view->EvMouseMove(MK_LBUTTON, to);
  EXPECT_EQ(child->HorizontalRuler->MarkPosition, 5);
  EXPECT_EQ(child->HorizontalRuler->MarkLength, 40);
  EXPECT_EQ(child->VerticalRuler->MarkLength, 20);
  view->EvLButtonUp(0, to);
}

}  // namespace

namespace {

// The layout mode shows the whole page fitted into the window, and its panel shows the label's
// figures from the start and while a marker is dragged.
TEST_F(LabelWindowTest, TheLayoutModeFitsThePageAndItsPanelFollowsTheMarkers) {
  kadroChild* child = OpenLabelWindow("layout");
  kadroDocument& doc = *docs.back();
  TLabel* label = doc.GetLabel();
  TLabelSettings& s = label->Settings;
  s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 10000;
  s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 6000;
  s.LabelOffsetX = s.LabelOffsetY = 1000;
  s.LabelSizeX = 4000;
  s.LabelSizeY = 3000;
  s.SheetPaper = false;
  s.CurrentPlane = 1;
  s.SetupUnitValues(label);
  label->CurrUnit = TUnit::Mm;
  auto* view = new kadroView(doc, child);
  view->Create();
  child->AttachLabelView(*view);
  child->SetUnit(3);
  label->SetZoom(400);

  view->HandleMessage(WM_COMMAND, 105, 0);
  ASSERT_EQ(view->LayoutMode, 1);
  const int layoutZoom = label->Zoom;
  EXPECT_LT(layoutZoom, 400);
  auto* width = dynamic_cast<TEdit*>(child->DimensionsPanel->ChildWithId(108));
  ASSERT_NE(width, nullptr);
  TUnit before = s.ULabelSizeX;
  before.ConvertTo(TUnit::Mm);
  ASSERT_DOUBLE_EQ(before.GetValue(), 40.0);
  EXPECT_EQ(width->GetText(), before.Format());

  // The width marker stands above the label's right edge, outside the paper.
  const POINT device = ToDevicePoint(label->ScreenScale, s.LabelSizeX, -1000 - s.LabelOffsetY);
  const POINT o = view->GetScrollOffset();
  const POINT marker{device.x - o.x, device.y - o.y};
  view->EvLButtonDown(MK_LBUTTON, marker);
  view->EvMouseMove(MK_LBUTTON, POINT{marker.x + 20, marker.y});
  EXPECT_GT(s.LabelSizeX, 4000);
  EXPECT_NE(width->GetText(), before.Format());
  view->EvLButtonUp(0, POINT{marker.x + 20, marker.y});
  TUnit shown = s.ULabelSizeX;
  shown.ConvertTo(TUnit::Mm);
  EXPECT_EQ(width->GetText(), shown.Format()) << s.LabelSizeX;

  view->HandleMessage(WM_COMMAND, 105, 0);
  EXPECT_EQ(view->LayoutMode, 0);
  EXPECT_FALSE(child->DimensionsPanel->IsWindowVisible());
  // The layout mode's page has room for the markers around it: it is no larger than the page
  // fitted by its own command, and entering again after a zoom fits it the same way.
  view->HandleMessage(WM_COMMAND, 116, 0);
  EXPECT_GE(label->Zoom, layoutZoom);
  label->SetZoom(400);
  view->HandleMessage(WM_COMMAND, 105, 0);
  EXPECT_EQ(label->Zoom, layoutZoom);
}

// The dimensions panel lies over the view's top-left corner: the fitted page of the layout mode
// lies right of it, so that each marker, the top-left ones too, is in sight and takes a press.
TEST_F(LabelWindowTest, EveryLayoutMarkerLiesOutsideTheDimensionsPanel) {
  kadroChild* child = OpenLabelWindow("markers");
  // The panel as large as its dialog template makes it in the program.
  child->DimensionsPanel->MoveWindow(20, 20, 255, 180, true);
  child->MoveWindow(RECT{0, 0, 760, 520}, true);
  kadroDocument& doc = *docs.back();
  TLabel* label = doc.GetLabel();
  TLabelSettings& s = label->Settings;
  s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 10000;
  s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 6000;
  s.LabelOffsetX = s.LabelOffsetY = 1000;
  s.LabelSizeX = 4000;
  s.LabelSizeY = 2500;
  s.GapX = s.GapY = 500;
  s.RadiusX = s.RadiusY = 600;
  s.SheetPaper = true;
  s.WebX = 2;
  s.SetupUnitValues(label);
  auto* view = new kadroView(doc, child);
  view->Create();
  child->AttachLabelView(*view);
  view->HandleMessage(WM_COMMAND, 105, 0);
  ASSERT_EQ(view->LayoutMode, 1);
  const TWindow& panel = *child->DimensionsPanel;
  ASSERT_TRUE(panel.IsWindowVisible());
  // The panel in the view's client coordinates.
  const RECT covered{panel.Attr.X - view->Attr.X, panel.Attr.Y - view->Attr.Y,
                     panel.Attr.X + panel.Attr.W - view->Attr.X, panel.Attr.Y + panel.Attr.H - view->Attr.Y};
  const RECT client = view->GetClientRect();
  // Paper points of a marker of each kind: above or left of the paper, or on the label's corner.
  const long lx = s.LabelOffsetX, ly = s.LabelOffsetY;
  const struct {
    int kind;
    long x, y;
  } cases[] = {
      {1, lx, -1000},
      {2, -1000, ly},
      {3, lx + s.LabelSizeX, -1000},
      {4, -1000, ly + s.LabelSizeY},
      {5, lx + s.LabelSizeX + s.GapX, -1000},
      {6, -1000, ly + s.LabelSizeY + s.GapY},
      {7, lx + s.RadiusX / 2, ly},
      {8, lx, ly + s.RadiusY / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const POINT d = ToDevicePoint(label->ScreenScale, static_cast<int32_t>(c.x - lx), static_cast<int32_t>(c.y - ly));
    const POINT o = view->GetScrollOffset();
    const POINT at{d.x - o.x, d.y - o.y};
    EXPECT_TRUE(at.x >= client.left && at.x < client.right && at.y >= client.top && at.y < client.bottom);
    EXPECT_FALSE(at.x >= covered.left - 5 && at.x < covered.right + 5 && at.y >= covered.top - 5 &&
                 at.y < covered.bottom + 5)
        << "under the panel at " << at.x << "," << at.y;
    EXPECT_EQ(label->HitTestHandles(POINT{at.x + o.x, at.y + o.y}), c.kind);
  }
  // Out of the layout mode the label view has the whole window again.
  view->HandleMessage(WM_COMMAND, 105, 0);
  EXPECT_EQ(label->CoveredViewLeft, 0);
}

// A drag of the label's left offset moves the label's corner on the page: the rulers, whose zero
// sits on that corner, show it at its new place as soon as the drag ends.
TEST_F(LabelWindowTest, TheRulersFollowTheEndOfALayoutDrag) {
  const TLabelEditorHooks saved = LabelEditorHooks();
  InstallLabelSetupBarsHook();
  kadroChild* child = OpenLabelWindow("corner");
  kadroDocument& doc = *docs.back();
  TLabel* label = doc.GetLabel();
  TLabelSettings& s = label->Settings;
  s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = 10000;
  s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = 6000;
  s.LabelOffsetX = s.LabelOffsetY = 1000;
  s.LabelSizeX = 4000;
  s.LabelSizeY = 3000;
  s.SheetPaper = true;
  s.SetupUnitValues(label);
  auto* view = new kadroView(doc, child);
  view->Create();
  child->AttachLabelView(*view);
  view->HandleMessage(WM_COMMAND, 105, 0);
  ASSERT_EQ(view->LayoutMode, 1);
  // The view as shown, its rulers in step with it.
  view->UpdateWindow();
  TRuler& ruler = *child->HorizontalRuler;
  ruler.UpdateWindow();

  // The left-offset marker stands above the label's left edge, outside the paper.
  const POINT device = ToDevicePoint(label->ScreenScale, 0, -1000 - s.LabelOffsetY);
  const POINT o = view->GetScrollOffset();
  const POINT marker{device.x - o.x, device.y - o.y};
  view->EvLButtonDown(MK_LBUTTON, marker);
  view->EvMouseMove(MK_LBUTTON, POINT{marker.x + 30, marker.y});
  view->EvLButtonUp(0, POINT{marker.x + 30, marker.y});
  ASSERT_GT(s.LabelOffsetX, 1000);
  ruler.UpdateWindow();
  const std::vector<uint8_t> shown = ruler.GetBacking().GetBitmapBits();
  ruler.Invalidate(true);
  ruler.UpdateWindow();
  EXPECT_EQ(ruler.GetBacking().GetBitmapBits(), shown) << "the ruler still showed the old corner";
  view->HandleMessage(WM_COMMAND, 105, 0);
  SetLabelEditorHooks(saved);
}

// A stock's window shows its printer and page in the status bar when it takes the focus, as a
// label's window does.
class StockWindowTest : public kadro::test::ShellTest {};

TEST_F(StockWindowTest, ShowsItsPrinterAndPageWhenFocused) {
  kadro::test::DeclareDefaultLabelPrinter(InHome("dock.prn"));
  JobFileRunning = false;
  TStockDocument stock;
  TLabel* label = stock.GetLabel();
  label->GetPrinter() = TKadroPrinter("Dock 203");
  ASSERT_TRUE(label->GetPrinter().IsValid());
  auto* child = new kadroChild(*client, "stock");
  child->Attr.W = 400, child->Attr.H = 300;
  child->Create();
  auto* view = new TStockView(stock, child);
  view->Child = child;
  child->SetClientWindow(view);
  client->ActivateChild(child);
  view->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::PrinterId), label->ShowPrinterName());
  EXPECT_FALSE(bar->GadgetText(TKadroStatusBar::PrinterId).empty());
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::PageId), TKadroStatusBar::FormatPageText(label->ShowPageStatus()));
  child->Destroy();
  kadro::test::ForgetLabelPrinters();
}

}  // namespace

namespace {

// A double click on the status bar's position shows the next unit in the active label window.
TEST_F(LabelWindowTest, ADoubleClickOnThePositionShowsTheNextUnit) {
  kadroChild* child = OpenLabelWindow("units");
  bar->SetActiveView(child);
  child->SetUnit(3);
  const auto doubleClick = [&] {
    const RECT r = bar->GadgetRect(TKadroStatusBar::PositionId);
    bar->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELONG((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  };
  for (int expected : {0, 1, 2, 3}) {
    doubleClick();
    EXPECT_EQ(child->HorizontalRuler->GetUnit(), expected);
    EXPECT_EQ(child->VerticalRuler->GetUnit(), expected);
  }
  // Another window's bar text: nothing to change.
  bar->SetActiveView(nullptr);
  doubleClick();
  EXPECT_EQ(child->HorizontalRuler->GetUnit(), 3);
}

}  // namespace
