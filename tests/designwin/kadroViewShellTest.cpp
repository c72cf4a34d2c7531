// The label view inside its label window: the palettes of the toolbar library reach the
// selection, the view's dialogs (new guide line, zoom, align) change the label, and the window's
// modified mark, toolbox and rulers follow what the view does; the client's properties and
// export commands on the active label.
#include "designwin/TDimensionsDialog.h"
#include "designwin/TViewDialogs.h"
#include "designwin/kadroView.h"
#include "label/TLabelEditorHooks.h"
#include "labelsetup/TGuideLineDlg.h"
#include "objects/ObjectKind.h"
#include "objects/TRectangle.h"
#include "objects/TOleObject.h"
#include "objects/TText.h"
#include "richobjects/TRTFText.h"
#include "platform/framework/ModalResponder.h"
#include "platform/core/TextConv.h"
#include "platform/gdi/RichTextDocument.h"
#include "platform/gdi/TBitmap.h"
#include "platform/toolbars/TKBarWindow.h"
#include "platform/utility/DeviceScale.h"
#include "platform/utility/TUnitEdit.h"
#include "services/StringResources.h"
#include "tests/designwin/ShellFixture.h"

namespace {

namespace tb = kadro::platform::toolbars;

class ViewInWindowTest : public kadro::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    InstallViewDialogHooks();
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    kadro::platform::SetKeyState(VK_CONTROL, false);
    ShellTest::TearDown();
    ResModule = nullptr;
  }
  // A label window over a new document with the label view as its client, connected as the
  // application connects a new one.
  kadroView* OpenDesignWindow(const std::string& title) {
    docs.push_back(std::make_unique<kadroDocument>());
    kadroDocument* doc = docs.back().get();
    // A 100 x 60 mm page: big enough that no zoom has to grow it to fill the window.
    TLabelSettings& s = doc->GetLabel()->Settings;
    s.PhysPageSizeX = s.PageSizeX = 10000;
    s.PhysPageSizeY = s.PageSizeY = 6000;
    s.LabelSizeX = 8000;
    s.LabelSizeY = 4000;
    auto* child = new kadroChild(*client, title);
    child->Attr.W = 500, child->Attr.H = 400;
    child->Create();
    auto* view = new kadroView(*doc);
    child->AttachLabelView(*view);
    client->ActivateChild(child);
    return view;
  }
  TRectangle* Box(TLabel* label, bool ellipse) {
    auto* r = new TRectangle(label, label->NewObjectId(), 1000, 1000, 2000, 1000, false, false, ellipse);
    label->AddObject(std::unique_ptr<TObject>(r), false);
    return r;
  }
  TText* Text(TLabel* label) {
    auto* t = new TText(label, label->NewObjectId(), 500, 3000);
    label->AddObject(std::unique_ptr<TObject>(t), false);
    t->SetContents(TKadroContents(u"Shelf"), -1, -1);
    return t;
  }
  static TEdit* EditOf(TWindow& dialog, int id) { return dynamic_cast<TEdit*>(dialog.ChildWithId(id)); }
  // The palette along the frame's right edge, as the main frame makes it.
  tb::TKBarWindow* Palette() {
    if (tb::TKBarWindow* bar = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(tb::KBarsState().bars[2])))
      return bar;
    const HWND made = tb::KBarsCreateRightBar(frame_->GetHandle(), frame_->GetHandle());
    return dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(made));
  }
  // The number the palette's button of a colour sends.
  int PaletteNumber(COLORREF colour) {
    tb::TKBarWindow* palette = Palette();
    for (size_t i = 0; palette != nullptr && i < palette->Buttons().size(); ++i)
      if (palette->Buttons()[i].Action == tb::TKBarWindow::TButton::Colour &&
          static_cast<COLORREF>(palette->Buttons()[i].Id) == colour)
        return palette->PaletteNumberOf(i);
    ADD_FAILURE() << "the palette has no colour " << colour;
    return -1;
  }
};

TEST_F(ViewInWindowTest, APaletteColourChangesTheSelectionInOneUndoStep) {
  kadroView* view = OpenDesignWindow("colours");
  TLabel* label = view->Label();
  TRectangle* rect = Box(label, false);
  TRectangle* ellipse = Box(label, true);
  TText* text = Text(label);
  kadroChild* child = view->Child;
  // Nothing selected: nothing changes and nothing is marked.
  EXPECT_EQ(child->SendMessage(tb::KBM_PALETTECOLOUR, PaletteNumber(RGB(255, 0, 0)), 0), 0);
  EXPECT_EQ(text->Color, RGB(0, 0, 0));
  EXPECT_FALSE(docs[0]->IsDirty());
  // A number the palette has no colour for changes nothing either.
  label->SetObjectSelected(text, true);
  EXPECT_EQ(child->SendMessage(tb::KBM_PALETTECOLOUR, 99, 0), 0);
  EXPECT_EQ(text->Color, RGB(0, 0, 0));
  EXPECT_FALSE(docs[0]->IsDirty());

  struct TCase {
    LPARAM fill;
    bool ctrl;
    COLORREF colour;
    bool shapesFilled;
  };
  const TCase cases[] = {
      {0, false, RGB(255, 0, 0), false},
      {1, false, RGB(0, 128, 0), true},
      {0, true, RGB(0, 0, 255), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.colour);
    const COLORREF rectFill = rect->GetFillColor(), ellipseFill = ellipse->GetFillColor();
    const COLORREF rectLine = rect->Color;
    for (TObject* o : {static_cast<TObject*>(rect), static_cast<TObject*>(ellipse), static_cast<TObject*>(text)})
      label->SetObjectSelected(o, true);
    kadro::platform::SetKeyState(VK_CONTROL, c.ctrl);
    const int number = PaletteNumber(c.colour);
    EXPECT_EQ(child->SendMessage(tb::KBM_PALETTECOLOUR, number, c.fill), 0);
    kadro::platform::SetKeyState(VK_CONTROL, false);
    // A text always takes the colour as its own; the shapes take it as fill or as line; each
    // keeps the palette number it was picked by.
    EXPECT_EQ(text->Color, c.colour);
    for (const TObject* o : {static_cast<TObject*>(rect), static_cast<TObject*>(ellipse), static_cast<TObject*>(text)})
      EXPECT_EQ(o->ColorId, number);
    if (c.shapesFilled) {
      EXPECT_EQ(rect->GetFillColor(), c.colour);
      EXPECT_EQ(ellipse->GetFillColor(), c.colour);
      EXPECT_EQ(rect->Color, rectLine);
    } else {
      EXPECT_EQ(rect->Color, c.colour);
      EXPECT_EQ(rect->GetFillColor(), rectFill);
      EXPECT_EQ(ellipse->GetFillColor(), ellipseFill);
    }
  }
  EXPECT_TRUE(docs[0]->IsDirty());
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "*");

  // One undo takes back the last colour only.
  view->HandleMessage(WM_COMMAND, 24321, 0);
  int texts = 0;
  for (TObject* o : label->GetObjects()) {
    if (o->Kind != KindText) continue;
    ++texts;
    EXPECT_EQ(o->Color, RGB(0, 128, 0));
  }
  EXPECT_EQ(texts, 1);
}

// A rich text takes the colour in every run of its formatted text, so that it is kept in the
// file; its plain text shows in it.
TEST_F(ViewInWindowTest, APaletteColourColoursEveryRunOfARichText) {
  kadroView* view = OpenDesignWindow("rich");
  TLabel* label = view->Label();
  auto* rich = new TRTFText(label, label->NewObjectId(), 500, 500);
  label->AddObject(std::unique_ptr<TObject>(rich), false);
  rich->Rect = RECT{500, 500, 6000, 2500};
  rich->Contents = TKadroContents(std::string("{\\rtf1{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs24 Organic "
                                              "\\b apples\\b0\\par from the valley\\par}"));
  rich->RecalcLayout();
  label->SetObjectSelected(rich, true);
  const int blue = PaletteNumber(RGB(0, 0, 255));
  EXPECT_EQ(view->Child->SendMessage(tb::KBM_PALETTECOLOUR, blue, 0), 0);
  EXPECT_EQ(rich->ColorId, blue);
  EXPECT_TRUE(rich->ColorChanged);
  EXPECT_EQ(rich->TextColor, RGB(0, 0, 255));
  kadro::platform::RichDocument doc = kadro::platform::ReadRtf(rich->Contents.Narrow());
  int runs = 0;
  doc.ForEachRun([&](kadro::platform::RichRun& r) {
    if (r.text.empty()) return;
    ++runs;
    EXPECT_EQ(r.color, RGB(0, 0, 255)) << kadro::platform::Utf16ToUtf8(r.text);
  });
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(kadro::platform::Utf16ToUtf8(doc.PlainText()).substr(0, 30), "Organic apples\rfrom the valley");
}

// Cascade and Tile from the Window menu leave each label window showing its whole label, or its
// whole page, as the "Default Zoom" preference says; a change of the system's colours gives
// every view the "Background" preference again.
TEST_F(ViewInWindowTest, ArrangedWindowsFitTheirLabelsAgainAndTakeTheBackground) {
  kadroView* first = OpenDesignWindow("first");
  kadroView* second = OpenDesignWindow("second");
  const int savedDefault = DeskTop.DefaultZoom;
  struct Case {
    UINT command;
    int defaultZoom;
  };
  for (const Case& c : {Case{24361, 1}, Case{24362, 1}, Case{24363, 2}}) {
    SCOPED_TRACE(c.command);
    DeskTop.DefaultZoom = c.defaultZoom;
    for (kadroView* v : {first, second}) v->Label()->SetZoom(400);
    client->SendMessage(WM_COMMAND, c.command, 0);
    for (kadroView* v : {first, second}) {
      const int arranged = v->Label()->Zoom;
      EXPECT_NE(arranged, 400);
      if (c.defaultZoom == 1) v->CmFitLabel();
      else v->CmFitPage();
      EXPECT_EQ(v->Label()->Zoom, arranged) << "not the zoom of the preference's fit";
    }
  }
  DeskTop.DefaultZoom = savedDefault;

  const COLORREF savedBackground = DeskTop.BackgroundColor;
  DeskTop.BackgroundColor = RGB(10, 20, 30);
  client->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
  for (kadroView* v : {first, second}) EXPECT_EQ(v->GetBackground(), RGB(10, 20, 30));
  DeskTop.BackgroundColor = savedBackground;
}

TEST_F(ViewInWindowTest, ADefaultBarcodeSelectsTheBarcodeToolAndTheToolboxShowsIt) {
  kadroView* view = OpenDesignWindow("codes");
  const long calls = tb::KBarsState().checkCalls;
  EXPECT_EQ(view->Child->SendMessage(tb::KBM_DEFAULTBARCODE, 49, 0), 0);
  EXPECT_EQ(view->Tool, ToolBarcode);
  EXPECT_TRUE(view->Label()->SkipDefaultsOnce);
  EXPECT_EQ(tb::KBarsState().checkedTool, 202);
  EXPECT_EQ(tb::KBarsState().checkCalls, calls + 1);
  // The same button again is not sent again; another one is.
  view->HandleMessage(WM_COMMAND, 209, 0);
  EXPECT_EQ(tb::KBarsState().checkCalls, calls + 1);
  view->HandleMessage(WM_COMMAND, 204, 0);
  EXPECT_EQ(tb::KBarsState().checkedTool, 204);
  EXPECT_EQ(tb::KBarsState().checkCalls, calls + 2);
}

// One toolbox serves every label window: a window closed while a drawing tool is chosen puts it
// back on the pointer; a window closed on the pointer leaves it alone.
TEST_F(ViewInWindowTest, ClosingAWindowWithADrawingToolPutsTheToolboxBackOnThePointer) {
  kadroView* drawing = OpenDesignWindow("drawing");
  drawing->HandleMessage(WM_COMMAND, 201, 0);
  drawing->HandleMessage(WM_COMMAND, 207, 0);
  ASSERT_EQ(tb::KBarsState().checkedTool, 207);
  delete drawing->Child;
  EXPECT_EQ(tb::KBarsState().checkedTool, 201);

  kadroView* pointing = OpenDesignWindow("pointing");
  pointing->HandleMessage(WM_COMMAND, 201, 0);
  const long calls = tb::KBarsState().checkCalls;
  delete pointing->Child;
  EXPECT_EQ(tb::KBarsState().checkCalls, calls);
}

// The palette shows the selection's colour pressed; several colours, or none, press none. An
// inverse box has no say in it.
TEST_F(ViewInWindowTest, ThePaletteShowsTheSelectionsColour) {
  kadroView* view = OpenDesignWindow("colours");
  TLabel* label = view->Label();
  tb::TKBarWindow* palette = Palette();
  ASSERT_NE(palette, nullptr);
  auto pressed = [&] {
    std::vector<COLORREF> colours;
    for (const auto& b : palette->Buttons())
      if (b.Action == tb::TKBarWindow::TButton::Colour && b.Checked) colours.push_back(static_cast<COLORREF>(b.Id));
    return colours;
  };
  TRectangle* red = Box(label, false);
  red->Color = RGB(255, 0, 0);
  TRectangle* black = Box(label, true);
  auto* inverse = new TRectangle(label, label->NewObjectId(), 0, 0, 500, 500, false, true, false);
  label->AddObject(std::unique_ptr<TObject>(inverse), false);
  ASSERT_EQ(inverse->Kind, static_cast<uint32_t>(KindInverseBox));
  inverse->Color = RGB(0, 0, 255);
  struct Case {
    std::vector<TObject*> selected;
    std::vector<COLORREF> pressed;
  } cases[] = {
      {{red}, {RGB(255, 0, 0)}},
      {{red, inverse}, {RGB(255, 0, 0)}},
      {{red, black}, {}},
      {{inverse}, {}},
      {{black}, {RGB(0, 0, 0)}},
  };
  for (const Case& c : cases) {
    label->DeselectAll();
    for (TObject* o : c.selected) label->SetObjectSelected(o, true);
    label->ShowSelectionStatus(true);
    EXPECT_EQ(pressed(), c.pressed) << c.selected.size();
  }
}

TEST_F(ViewInWindowTest, ANewGuideLineComesFromItsDialogAndItsPropertiesEditIt) {
  kadroView* view = OpenDesignWindow("guides");
  TLabel* label = view->Label();
  DeskTop.GuidelinesVisible = true;
  int shown = 0;
  SetDialogResponder([&](TWindow& d) {
    ++shown;
    auto& dialog = dynamic_cast<TGuideLineDlg&>(d);
    dialog.PositionEdit()->Type("2.5");
    return IDOK;
  });
  view->HandleMessage(WM_COMMAND, 809, 0);
  ASSERT_EQ(label->Settings.GuideLines.size(), 1u);
  EXPECT_TRUE(label->Settings.GuideLines[0].Horizontal);
  EXPECT_EQ(label->Settings.GuideLines[0].y, 2500);
  EXPECT_TRUE(docs[0]->IsDirty());
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "*");

  // Cancel adds nothing.
  SetDialogResponder([&](TWindow&) { return ++shown, IDCANCEL; });
  view->HandleMessage(WM_COMMAND, 809, 0);
  EXPECT_EQ(label->Settings.GuideLines.size(), 1u);

  // The label's properties command on the line opens the same dialog through the installed hook:
  // OK moves the line, Delete removes it.
  SetDialogResponder([&](TWindow& d) {
    ++shown;
    dynamic_cast<TGuideLineDlg&>(d).PositionEdit()->Type("3");
    return IDOK;
  });
  label->EditObjectProperties(ToDevicePoint(label->ScreenScale, 4000, 2500), false, false);
  ASSERT_EQ(label->Settings.GuideLines.size(), 1u);
  EXPECT_EQ(label->Settings.GuideLines[0].y, 3000);
  SetDialogResponder([&](TWindow&) { return ++shown, TGuideLineDlg::DeleteId; });
  label->EditObjectProperties(ToDevicePoint(label->ScreenScale, 4000, 3000), false, false);
  EXPECT_TRUE(label->Settings.GuideLines.empty());
  EXPECT_EQ(shown, 4);
}

TEST_F(ViewInWindowTest, APressOnARulerPullsANewGuideLineIntoTheView) {
  kadroView* view = OpenDesignWindow("rulers");
  TLabel* label = view->Label();
  kadroChild* child = view->Child;
  ASSERT_EQ(label->View, view);
  // Without guide lines shown the ruler does nothing.
  DeskTop.GuidelinesVisible = false;
  child->HorizontalRuler->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, LPARAM{(5 << 16) | 30});
  EXPECT_EQ(view->Tool, ToolSelect);

  DeskTop.GuidelinesVisible = true;
  struct TCase {
    TRuler* ruler;
    int tool;
    bool horizontal;
  };
  for (const TCase& c : {TCase{child->HorizontalRuler, ToolGuideH, true}, TCase{child->VerticalRuler, ToolGuideV, false}}) {
    SCOPED_TRACE(c.tool);
    const size_t before = label->Settings.GuideLines.size();
    c.ruler->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, LPARAM{(5 << 16) | 30});
    EXPECT_EQ(view->Tool, c.tool);
    EXPECT_EQ(TWindow::GetCapture(), view);
    view->EvMouseMove(MK_LBUTTON, POINT{120, 90});
    view->EvLButtonUp(0, POINT{120, 90});
    ASSERT_EQ(label->Settings.GuideLines.size(), before + 1);
    const TGuideLine& line = label->Settings.GuideLines.back();
    EXPECT_EQ(line.Horizontal, c.horizontal);
    const POINT o = view->GetScrollOffset();
    const POINT at = ToLogicalPoint(label->ScreenScale, 120 + o.x, 90 + o.y);
    EXPECT_EQ(line.GetPosition(), c.horizontal ? at.y : at.x);
    EXPECT_EQ(TWindow::GetCapture(), nullptr);
  }
  // A line let go outside the view is not added.
  child->VerticalRuler->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, LPARAM{(30 << 16) | 5});
  view->EvMouseMove(MK_LBUTTON, POINT{-30, 40});
  view->EvLButtonUp(0, POINT{-30, 40});
  EXPECT_EQ(label->Settings.GuideLines.size(), 2u);
}

TEST_F(ViewInWindowTest, TheZoomDialogSetsTheZoomAndTheRulersRedrawTheirMarks) {
  kadroView* view = OpenDesignWindow("zoom");
  TLabel* label = view->Label();
  kadroChild* child = view->Child;
  // The label starts fitted to its window: a percent the user names ends the fitting.
  label->SetZoomMode(1);
  struct TCase {
    const char* typed;
    int answer;
    int zoom;
    bool marksForgotten;
  };
  const TCase cases[] = {{"250", IDOK, 250, true}, {"400", IDCANCEL, 250, false}, {nullptr, TZoomDialog::Zoom100, 100, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer);
    child->HorizontalRuler->MarkVisible = child->VerticalRuler->MarkVisible = true;
    SetDialogResponder([&](TWindow& d) {
      if (c.typed) EditOf(d, 101)->Type(c.typed);
      if (c.answer == TZoomDialog::Zoom100) {
        d.SendMessage(WM_COMMAND, TZoomDialog::Zoom100, 0);
        return 0;
      }
      return c.answer;
    });
    view->HandleMessage(WM_COMMAND, 114, 0);
    EXPECT_EQ(label->Zoom, c.zoom);
    EXPECT_EQ(child->HorizontalRuler->MarkVisible, !c.marksForgotten);
    EXPECT_EQ(child->VerticalRuler->MarkVisible, !c.marksForgotten);
  }
}

// The rulers mark the object being moved; a new object placed after it takes those marks off
// the rulers at once.
TEST_F(ViewInWindowTest, PlacingANewObjectErasesTheRulersMarks) {
  kadroView* view = OpenDesignWindow("marks");
  TLabel* label = view->Label();
  kadroChild* child = view->Child;
  TRectangle* box = Box(label, false);
  box->FillStyle = 2;  // taken anywhere inside, not by its edges only
  for (TRuler* ruler : {child->HorizontalRuler, child->VerticalRuler}) ruler->UpdateWindow();
  const POINT o = view->GetScrollOffset();
  const POINT inside = ToDevicePoint(label->ScreenScale, 2000, 1500);
  const POINT press{inside.x - o.x, inside.y - o.y};
  view->EvLButtonDown(MK_LBUTTON, press);
  view->EvMouseMove(MK_LBUTTON, POINT{press.x + 10, press.y + 5});
  view->EvLButtonUp(0, POINT{press.x + 10, press.y + 5});
  ASSERT_TRUE(box->IsSelected());
  ASSERT_TRUE(child->HorizontalRuler->MarkVisible || child->VerticalRuler->MarkVisible);

  view->Tool = ToolRectangle;
  const POINT free = ToDevicePoint(label->ScreenScale, 6000, 3000);
  std::vector<std::vector<uint8_t>> marked;
  std::vector<bool> visible;
  for (TRuler* ruler : {child->HorizontalRuler, child->VerticalRuler}) {
    marked.push_back(ruler->GetBacking().GetBitmapBits());
    visible.push_back(ruler->MarkVisible);
  }
  view->EvLButtonDown(MK_LBUTTON, POINT{free.x - o.x, free.y - o.y});
  size_t i = 0;
  for (TRuler* ruler : {child->HorizontalRuler, child->VerticalRuler}) {
    EXPECT_FALSE(ruler->MarkVisible);
    // What was drawn for the mark is drawn over again, and so gone.
    if (visible[i]) {
      EXPECT_NE(ruler->GetBacking().GetBitmapBits(), marked[i]) << "the mark stays on ruler " << i;
    }
    ++i;
  }
  view->EvLButtonUp(0, POINT{free.x - o.x, free.y - o.y});
}

// A new label is set up in its wizard after its window opened: the window then measures in the
// unit the label was set up in, the one it will show when opened again.
TEST_F(ViewInWindowTest, TheWindowTakesTheUnitTheLabelWasSetUpIn) {
  kadroView* view = OpenDesignWindow("unit");
  TLabel* label = view->Label();
  kadroChild* child = view->Child;
  child->SetUnit(0);
  TLabelEditorHooks hooks;
  hooks.LabelSetupWizard = [](TLabel& l, bool) {
    l.Settings.LabelDimensionsUnit = 3;
    l.CurrUnit = 3;
    return 1;
  };
  SetLabelEditorHooks(hooks);
  view->HandleMessage(WM_COMMAND, 113, 0);
  SetLabelEditorHooks({});
  EXPECT_EQ(label->GetUnit(), 3);
  EXPECT_EQ(child->HorizontalRuler->GetUnit(), 3);
  EXPECT_EQ(child->VerticalRuler->GetUnit(), 3);
  EXPECT_EQ(view->Unit, 3);
}

// The container's refresh of the parts: a part the label has no object for becomes one, which
// is then the selected one, and the label counts as changed.
TEST_F(ViewInWindowTest, TheOleRefreshGivesANewPartItsObject) {
  kadroView* view = OpenDesignWindow("parts");
  TLabel* label = view->Label();
  docs[0]->GetOcDocument().MakePart("OcPart.1");
  ASSERT_EQ(label->FindOleObjectOfPart("OcPart.1"), nullptr);
  view->SendMessage(kViewOleRefresh, 0, 0);
  TOleObject* made = label->FindOleObjectOfPart("OcPart.1");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsSelected());
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_TRUE(docs[0]->IsDirty());
}

TEST_F(ViewInWindowTest, TheAlignDialogLinesUpTheSelectionOnlyWhenSomethingIsSelected) {
  kadroView* view = OpenDesignWindow("align");
  TLabel* label = view->Label();
  TRectangle* a = Box(label, false);
  TRectangle* b = Box(label, false);
  b->Rect = RECT{3000, 2000, 4000, 2500};
  TCommandEnabler before(108);
  view->DispatchCommandEnable(before);
  EXPECT_FALSE(before.Enabled);
  label->SetObjectSelected(a, true);
  label->SetObjectSelected(b, true);
  TCommandEnabler after(108);
  view->DispatchCommandEnable(after);
  EXPECT_TRUE(after.Enabled);
  SetDialogResponder([](TWindow& d) {
    dynamic_cast<TButton*>(d.ChildWithId(111))->Click();  // right edges
    return IDOK;
  });
  view->HandleMessage(WM_COMMAND, 108, 0);
  EXPECT_EQ(a->Rect.right, b->Rect.right);
  EXPECT_TRUE(docs[0]->IsDirty());
}

TEST_F(ViewInWindowTest, ClientCommandsReachTheClientOnceFromTheFocusedView) {
  kadroView* view = OpenDesignWindow("focus");
  view->SetFocus();
  // The frame's route starts at the focused view, which hands the client's commands on; the
  // client must answer them itself rather than route them back to the view.
  TCommandEnabler ce(123);
  frame_->EvCommandEnable(ce);
  EXPECT_TRUE(ce.Enabled);
  const bool grid = DeskTop.GridVisible;
  frame_->HandleMessage(WM_COMMAND, 123, 0);
  EXPECT_NE(DeskTop.GridVisible, grid);
  frame_->HandleMessage(WM_COMMAND, 123, 0);
  EXPECT_EQ(DeskTop.GridVisible, grid);
}

TEST_F(ViewInWindowTest, TheSheetLayoutModeShowsTheDimensionsPanelOnlyMeanwhile) {
  kadroView* view = OpenDesignWindow("sheet");
  TDimensionsDialog* panel = view->Child->DimensionsPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsWindowVisible());
  view->HandleMessage(WM_COMMAND, 105, 0);
  EXPECT_EQ(view->LayoutMode, 1);
  EXPECT_TRUE(panel->IsWindowVisible());
  view->HandleMessage(WM_COMMAND, 105, 0);
  EXPECT_EQ(view->LayoutMode, 0);
  EXPECT_FALSE(panel->IsWindowVisible());
}

TEST_F(ViewInWindowTest, PropertiesOfTheActiveLabelMarkItModifiedOnlyOnOk) {
  kadroView* view = OpenDesignWindow("props");
  TCommandEnabler ce(718);
  client->DispatchCommandEnable(ce);
  EXPECT_TRUE(ce.Enabled);
  int shown = 0;
  SetDialogResponder([&](TWindow&) { return ++shown, IDCANCEL; });
  client->HandleMessage(WM_COMMAND, 718, 0);
  EXPECT_FALSE(docs[0]->IsDirty());
  SetDialogResponder([&](TWindow&) { return ++shown, IDOK; });
  client->HandleMessage(WM_COMMAND, 718, 0);
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(docs[0]->IsDirty());
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "*");
  (void)view;
}

TEST_F(ViewInWindowTest, ASaveThatReachesTheFileTakesTheModifiedMarkAwayAndAFailedOneKeepsIt) {
  kadroView* view = OpenDesignWindow("saved");
  kadroDocument& doc = *docs[0];
  Box(view->Label(), false);
  doc.SetDirty(true);
  kadroChild::ShowModifiedMark(view->Child, true);
  ASSERT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "*");

  doc.SetDocPath(InHome("no such folder/saved.lbl"));
  EXPECT_FALSE(doc.Commit(true));
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "*");

  doc.SetDocPath(InHome("saved.lbl"));
  EXPECT_TRUE(doc.Commit(true));
  EXPECT_FALSE(doc.IsDirty());
  EXPECT_EQ(bar->GadgetText(TKadroStatusBar::ModifiedId), "");
}

TEST_F(ViewInWindowTest, AnExportInStoreModeGoesToTheLabelsOwnLocationWithoutAsking) {
  kadroView* view = OpenDesignWindow("export");
  TLabel* label = view->Label();
  int shown = 0;
  SetDialogResponder([&](TWindow&) { return ++shown, IDCANCEL; });
  label->StoreRecallPhase = 1;
  label->SavedStoreLocation = 3;
  EXPECT_EQ(client->ChooseExportStore(*label), 3);
  label->CurrentStoreLocation = 5;
  EXPECT_EQ(client->ChooseExportStore(*label), 5);
  label->CurrentStoreLocation = label->SavedStoreLocation = -1;
  EXPECT_EQ(client->ChooseExportStore(*label), 1);
  // Outside store mode a printer with one store is not asked about.
  label->StoreRecallPhase = 0;
  EXPECT_EQ(client->ChooseExportStore(*label), 0);
  EXPECT_EQ(shown, 0);
  // The plain label printer offers no export into its store.
  TCommandEnabler ce(147);
  client->DispatchCommandEnable(ce);
  EXPECT_FALSE(ce.Enabled);
}

}  // namespace
