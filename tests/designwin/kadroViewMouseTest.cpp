// The mouse state machine of the label view: which operation a press starts from each tool,
// what the release leaves, and the feedback drawn on the window's backing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "designwin/TOnScreenEdit.h"
#include "label/TLabelEditorHooks.h"
#include "designwin/TTextFitDialog.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TMenu.h"
#include "printrun/TProduction.h"
#include "richobjects/TGraphics.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "services/CommandIds.h"
#include "variables/TPromptVar.h"
#include "platform/framework/TScroller.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TClientDC.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "tests/support/DialogControls.h"
#include "tests/designwin/ViewFixture.h"

namespace {

class MouseTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    box = Box(1000, 1000, 2000, 1000);
    inside = At(2000, 1500);
    nothing = At(6000, 3500);
  }
  void Select(TObject* o) {
    label->SetObjectSelected(o, true);
    view->Tool = ToolSelected;
  }
  TRectangle* box = nullptr;
  POINT inside{}, nothing{};
};

struct PressCase {
  const char* name;
  int toolBefore;
  bool selected;
  const char* where;  // "inside", "nothing", "handle"
  bool shift, ctrl;
  int toolAfterPress;
  bool captured;
  int toolAfterRelease;
};

// Press and release at the same point, from each selection state.
TEST_F(MouseTest, PressStartsTheOperationOfItsToolAndReleaseEndsIt) {
  const PressCase cases[] = {
      {"band from nothing", ToolSelect, false, "nothing", false, false, ToolBand, true, ToolSelect},
      {"move inside selection", ToolSelected, true, "inside", false, false, ToolMoving, true, ToolSelected},
      // A click band toggles what it touches: the object leaves the selection.
      {"shift inside starts adding band", ToolSelected, true, "inside", true, false, ToolBandAdding, true, ToolSelect},
      {"shift on nothing adds", ToolSelected, true, "nothing", true, false, ToolBandAdding, true, ToolSelected},
      {"nothing deselects then bands", ToolSelected, true, "nothing", false, false, ToolBand, true, ToolSelect},
      {"handle resizes", ToolSelected, true, "handle", false, false, ToolSizing, true, ToolSelected},
      {"ctrl on handle sets the anchor", ToolSelected, true, "handle", false, true, ToolSelected, false, ToolSelected},
      {"zoom tool bands", ToolZoom, false, "nothing", false, false, ToolZoomBand, true, ToolZoom},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    label->DeselectAll();
    view->Tool = c.toolBefore;
    if (c.selected) Select(box);
    const RECT sel = label->GetSelectionRect(false);
    const POINT o = view->GetScrollOffset();
    const POINT handle{sel.right - o.x, sel.bottom - o.y};
    const POINT p = std::string(c.where) == "inside" ? inside : std::string(c.where) == "handle" ? handle : nothing;
    Keys(c.shift, c.ctrl);
    UINT keys = MK_LBUTTON | (c.shift ? MK_SHIFT : 0) | (c.ctrl ? MK_CONTROL : 0);
    view->EvLButtonDown(keys, p);
    EXPECT_EQ(view->Tool, c.toolAfterPress);
    EXPECT_EQ(TWindow::GetCapture() == view.get(), c.captured);
    view->EvLButtonUp(keys & ~MK_LBUTTON, p);
    EXPECT_EQ(view->Tool, c.toolAfterRelease);
    EXPECT_EQ(TWindow::GetCapture(), nullptr);
    EXPECT_FALSE(view->DragDC);
    Keys(false, false);
  }
}

TEST_F(MouseTest, BandSelectsWhatItHoldsAndAnEmptyBandGoesBackToThePointer) {
  Drag(At(500, 500), At(3500, 2500));
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_TRUE(box->IsSelected());
  Drag(At(5000, 3000), At(7000, 3900));
  EXPECT_EQ(view->Tool, ToolSelect);
  EXPECT_FALSE(box->IsSelected());
}

TEST_F(MouseTest, MoveFollowsThePointerAndCtrlKeepsOneAxis) {
  Select(box);
  Drag(inside, Plus(inside, 38, 19));
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_NEAR(box->Rect.left, 2000, 30);
  EXPECT_NEAR(box->Rect.top, 1500, 30);

  // With Ctrl a path of (+10, -10) is vertical: equal magnitudes choose the vertical axis.
  const RECT before = box->Rect;
  const POINT start = At(box->Rect.left + 500, box->Rect.top + 500);
  Keys(false, true);
  view->EvLButtonDown(MK_LBUTTON | MK_CONTROL, start);
  view->EvMouseMove(MK_LBUTTON | MK_CONTROL, Plus(start, 10, -10));
  EXPECT_TRUE(view->MoveLockV);
  EXPECT_FALSE(view->MoveLockH);
  view->EvLButtonUp(MK_CONTROL, Plus(start, 10, -10));
  EXPECT_EQ(box->Rect.left, before.left);
  EXPECT_LT(box->Rect.top, before.top);
  EXPECT_FALSE(view->MoveLockV);
}

TEST_F(MouseTest, ResizeFromTheBottomRightHandleGrowsTheObject) {
  Select(box);
  const RECT sel = label->GetSelectionRect(false);
  const POINT o = view->GetScrollOffset();
  const POINT handle{sel.right - o.x, sel.bottom - o.y};
  Drag(handle, Plus(handle, 38, 19));
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_EQ(box->Rect.left, 1000);
  EXPECT_NEAR(box->Rect.right, 4000, 30);
  EXPECT_NEAR(box->Rect.bottom, 2500, 30);
  EXPECT_TRUE(doc->IsDirty());
}

// A press on the selection released where it went down moved nothing: the label stays unchanged
// (closing it asks nothing), and one already changed stays changed.
TEST_F(MouseTest, AClickThatMovesNothingLeavesTheLabelAsChangedAsItWas) {
  Select(box);
  for (const bool changedBefore : {false, true}) {
    SCOPED_TRACE(changedBefore ? "changed" : "unchanged");
    doc->SetDirty(changedBefore);
    label->DocumentModified = changedBefore;
    const RECT before = box->Rect;
    Drag(inside, inside);
    EXPECT_EQ(box->Rect, before);
    EXPECT_EQ(doc->IsDirty(), changedBefore);
    EXPECT_EQ(label->DocumentModified, changedBefore);
  }
  // A move that goes somewhere still changes it.
  doc->SetDirty(false);
  Drag(inside, Plus(inside, 38, 19));
  EXPECT_TRUE(doc->IsDirty());
}

// Nor does such a click leave an undo step: undo after it takes back the last real move, and a
// move undone before the click can still be redone.
TEST_F(MouseTest, AClickThatMovesNothingLeavesTheUndoStepsAsTheyWere) {
  // Undo and redo put copies in the objects' places: the box is looked up each time.
  const auto boxRect = [&] {
    for (TObject* o : label->GetObjects())
      if (dynamic_cast<TRectangle*>(o) != nullptr) return o->Rect;
    return RECT{};
  };
  Select(box);
  const RECT start = boxRect();
  Drag(inside, Plus(inside, 38, 19));
  const RECT moved = boxRect();
  ASSERT_NE(moved, start);
  Drag(Plus(inside, 38, 19), Plus(inside, 38, 19));
  ASSERT_TRUE(label->CanUndo());
  view->CmEditUndo();
  EXPECT_EQ(boxRect(), start) << "undo took back a step that changed nothing";

  for (TObject* o : label->GetObjects()) label->SetObjectSelected(o, true);
  view->Tool = ToolSelected;
  Drag(inside, inside);
  EXPECT_EQ(boxRect(), start);
  ASSERT_TRUE(label->CanRedo()) << "a click dropped the move that could be redone";
  view->CmEditRedo();
  EXPECT_EQ(boxRect(), moved);
}

TEST_F(MouseTest, ZoomBandNarrowerThanFourPixelsActsAsAClick) {
  view->Tool = ToolZoom;
  const int zoom = label->Zoom;
  Drag(nothing, Plus(nothing, 3, 50));
  EXPECT_EQ(view->Tool, ToolZoom);
  EXPECT_GT(label->Zoom, zoom);
  EXPECT_FALSE(label->HasZoomHistory());

  const int zoomed = label->Zoom;
  Keys(false, false, true);
  Drag(nothing, Plus(nothing, 2, 2));
  EXPECT_LT(label->Zoom, zoomed);  // Alt zooms out
  Keys(false, false, false);

  view->Tool = ToolZoom;
  Drag(nothing, Plus(nothing, 4, 4));
  EXPECT_TRUE(label->HasZoomHistory());
  EXPECT_EQ(view->Tool, ToolSelect);
}

TEST_F(MouseTest, RightClickWhileMovingEndsTheMoveFirstThenShowsTheObjectMenu) {
  std::vector<std::vector<UINT>> shown;
  static std::vector<std::vector<UINT>>* record;
  record = &shown;
  TMenu::SetPopupMenuResponder([](const TMenu& m) -> UINT {
    record->push_back(m.CommandIds());
    return 0;
  });
  Select(box);
  view->EvLButtonDown(MK_LBUTTON, inside);
  view->EvMouseMove(MK_LBUTTON, Plus(inside, 20, 0));
  view->EvRButtonUp(0, Plus(inside, 20, 0));
  TMenu::SetPopupMenuResponder(nullptr);
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_EQ(TWindow::GetCapture(), nullptr);
  EXPECT_GT(box->Rect.left, 1000);
  EXPECT_EQ(view->LastContextMenu, 650u);
  EXPECT_EQ(view->ContextObject, box);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].empty());

  // Nothing under the pointer: the label's menu; a guide line: the guide-line menu.
  view->EvRButtonUp(0, nothing);
  EXPECT_EQ(view->LastContextMenu, 651u);
  EXPECT_EQ(view->ContextObject, nullptr);
  label->AddGuideLine(false, POINT{5000, 0});
  view->EvRButtonUp(0, At(5000, 3000));
  EXPECT_EQ(view->LastContextMenu, 655u);
}

// Every item of the view's context menus is a command the view answers: an item nothing answers
// would be shown and do nothing.
TEST_F(MouseTest, EveryContextMenuItemHasAHandler) {
  std::function<void(unsigned, const std::vector<kadro::platform::MenuResourceItem>&)> walk =
      [&](unsigned menu, const std::vector<kadro::platform::MenuResourceItem>& items) {
        for (const auto& item : items) {
          if (item.kind == kadro::platform::MenuResourceItem::Popup) walk(menu, item.items);
          if (item.kind == kadro::platform::MenuResourceItem::Item) {
            EXPECT_TRUE(view->HasCommand(item.id)) << "menu " << menu << ", item " << item.id << " " << item.text;
          }
        }
      };
  for (unsigned menu : {650u, 651u, 652u, 655u, 656u, 32405u}) {
    const kadro::platform::MenuResource* res = ResModule->LoadMenu(menu);
    ASSERT_NE(res, nullptr) << menu;
    walk(menu, res->items);
  }
}

// A paragraph's and a rich text's menu offers their text fitting. The dialog opens with the
// object's settings; what it answers fits the text anew (a short text in a large frame grows to
// the largest size that fits, a rich text's frame shrinks to its one line) and is one undo step.
TEST_F(MouseTest, TheTextMenuSetsHowAParagraphOrARichTextFitsItsText) {
  auto* p = new TParagraph(label, label->NewObjectId(), 4000, 1000);
  p->Rect = RECT{4000, 1000, 8000, 4000};
  p->Contents = TKadroContents("Keep dry");
  label->AddObject(std::unique_ptr<TObject>(p), false);
  auto* r = new TRTFText(label, label->NewObjectId(), 1000, 2500);
  r->Rect = RECT{1000, 2500, 3500, 4500};
  r->Contents = TKadroContents("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 Organic\\par}");
  label->AddObject(std::unique_ptr<TObject>(r), false);
  for (TText* t : std::initializer_list<TText*>{p, r}) {
    t->RecalcContents();
    t->RecalcLayout();
  }
  const int32_t sizeBefore = p->PtSizeY;
  const RECT richBefore = r->Rect;

  struct Case {
    TText* object;
    POINT at;
    bool paragraph;
  } const cases[] = {{p, At(6000, 2000), true}, {r, At(2000, 3500), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraph ? "paragraph" : "rich text");
    static std::vector<UINT> offered;
    TMenu::SetPopupMenuResponder([](const TMenu& m) -> UINT {
      offered = m.CommandIds();
      return 0;
    });
    view->EvRButtonUp(0, c.at);
    TMenu::SetPopupMenuResponder(nullptr);
    EXPECT_EQ(view->LastContextMenu, 656u);
    ASSERT_EQ(view->ContextObject, c.object);
    EXPECT_NE(std::find(offered.begin(), offered.end(), Cmd::TextFitting), offered.end());
    bool fitShown = true, byWidthOffered = false;
    SetDialogResponder([&](TWindow& d) {
      fitShown = kadro::test::dialog::Checked(d, TTextFitDialog::FitId);
      byWidthOffered = d.ChildWithId(TTextFitDialog::ByWidthId)->IsWindowEnabled();
      // The paragraph fits its text; the rich text's frame follows its text.
      const int box = c.paragraph ? TTextFitDialog::FitId : TTextFitDialog::GrowId;
      kadro::test::dialog::Click(d, box);
      return IDOK;
    });
    view->HandleMessage(WM_COMMAND, Cmd::TextFitting, 0);
    SetDialogResponder(nullptr);
    EXPECT_FALSE(fitShown);
    EXPECT_EQ(byWidthOffered, c.paragraph);
  }
  EXPECT_TRUE(p->BestFit);
  EXPECT_GT(p->PtSizeY, sizeBefore);
  EXPECT_LE(p->PtSizeY, 480);
  EXPECT_FALSE(p->Overflow);
  EXPECT_TRUE(r->VariableHeight);
  EXPECT_LT(r->Height(), richBefore.bottom - richBefore.top);
  EXPECT_TRUE(doc->IsDirty());

  // Undo takes the rich text's step back, then the paragraph's.
  view->HandleMessage(WM_COMMAND, 24321, 0);
  view->HandleMessage(WM_COMMAND, 24321, 0);
  TParagraph* paragraphBack = nullptr;
  TRTFText* richBack = nullptr;
  for (TObject* o : label->GetObjects()) {
    if (auto* q = dynamic_cast<TParagraph*>(o)) paragraphBack = q;
    if (auto* q = dynamic_cast<TRTFText*>(o)) richBack = q;
  }
  ASSERT_NE(paragraphBack, nullptr);
  ASSERT_NE(richBack, nullptr);
  EXPECT_FALSE(paragraphBack->BestFit);
  EXPECT_EQ(paragraphBack->PtSizeY, sizeBefore);
  EXPECT_FALSE(richBack->VariableHeight);
  EXPECT_EQ(richBack->Rect, richBefore);
}

// The object menu acts on the object right-clicked: one outside the selection becomes the
// selection (Delete then deletes it, not the objects selected before), one inside it keeps the
// selection whole. Each item shows as its enabler answers for that object.
TEST_F(MouseTest, TheObjectMenuActsOnTheObjectRightClickedAndGreysWhatDoesNotApply) {
  TText* first = Text(4000, 1000, u"One");
  TText* second = Text(4000, 2500, u"Two");
  for (TText* t : {first, second}) t->RecalcLayout();
  Select(first);
  Select(second);
  static std::map<UINT, bool> offered;
  TMenu::SetPopupMenuResponder([](const TMenu& m) -> UINT {
    offered.clear();
    for (UINT id : m.CommandIds()) offered[id] = const_cast<TMenu&>(m).FindItem(id)->enabled;
    return 0;
  });
  const auto rightClick = [&](TObject* o) {
    offered.clear();
    view->EvRButtonUp(0, At((o->Rect.left + o->Rect.right) / 2, (o->Rect.top + o->Rect.bottom) / 2));
  };
  rightClick(box);
  EXPECT_EQ(view->ContextObject, box);
  EXPECT_TRUE(box->IsSelected());
  EXPECT_FALSE(first->IsSelected());
  EXPECT_FALSE(second->IsSelected());
  EXPECT_TRUE(offered[Cmd::ObjectProperties]);
  EXPECT_TRUE(offered[Cmd::Delete]);
  EXPECT_FALSE(offered[Cmd::Variable]) << "a frame has no variable";
  view->HandleMessage(WM_COMMAND, Cmd::Delete, 0);
  EXPECT_EQ(view->ContextObject, nullptr) << "the menu's commands would reach the deleted frame";
  const auto has = [&](TObject* o) {
    const auto& all = label->GetObjects();
    return std::find(all.begin(), all.end(), o) != all.end();
  };
  EXPECT_FALSE(has(box));
  EXPECT_TRUE(has(first));
  EXPECT_TRUE(has(second));

  // Right-clicked inside a selection of two, the menu keeps both.
  Select(first);
  Select(second);
  rightClick(second);
  EXPECT_TRUE(first->IsSelected());
  EXPECT_TRUE(second->IsSelected());
  EXPECT_FALSE(offered[Cmd::Variable]) << "a fixed text has no variable";

  // A locked object offers no properties.
  label->DeselectAll();
  first->bLocked = true;
  rightClick(first);
  EXPECT_FALSE(offered[Cmd::ObjectProperties]);
  first->bLocked = false;

  // Variable... needs a variable that takes a value: not an external function's output, not
  // one whose values are refused.
  auto* variable = new TPromptVar(label, 1);
  variable->LongName = "Lot";
  variable->InputType = VarPrompted;
  label->Vars.Add(variable);
  ASSERT_TRUE(second->LinkVariable(variable, false));
  struct Case {
    int kind;
    bool internal;
    bool offered;
  } const cases[] = {{VarPrompted, false, true}, {VarExternalOutput, false, false}, {VarPrompted, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.internal);
    variable->InputType = c.kind;
    variable->IsInternal = c.internal;
    label->DeselectAll();
    rightClick(second);
    EXPECT_EQ(offered[Cmd::Variable], c.offered);
  }
  TMenu::SetPopupMenuResponder(nullptr);
}

// Edit > Drop picture links is offered only while a picture without a variable still names its
// file.
TEST_F(MouseTest, DroppingPictureLinksIsOfferedOnlyWhileAPictureNamesItsFile) {
  const auto offered = [&] {
    TCommandEnabler ce(Cmd::DropPictureLinks);
    view->CeDropPictureLinks(ce);
    return ce.Enabled;
  };
  EXPECT_FALSE(offered()) << "no picture";
  auto* picture = new TGraphics(label, label->NewObjectId());
  picture->Rect = RECT{5000, 1000, 6000, 2000};
  label->AddObject(std::unique_ptr<TObject>(picture), false);
  EXPECT_FALSE(offered()) << "a picture without a file name";
  picture->FileName = InHome("logo.png");
  EXPECT_TRUE(offered());
  picture->FileName.clear();
  EXPECT_FALSE(offered()) << "the links were dropped";
}

TEST_F(MouseTest, LinesAndInverseBoxesLoseTwoItemsOfTheObjectMenu) {
  static size_t count;
  TMenu::SetPopupMenuResponder([](const TMenu& m) -> UINT {
    count = m.Items().size();
    return 0;
  });
  view->EvRButtonUp(0, inside);
  const size_t full = count;
  auto* line = new TRectangle(label, label->NewObjectId(), 1000, 3000, 3000, 20, true, false, false);
  label->AddObject(std::unique_ptr<TObject>(line), false);
  view->EvRButtonUp(0, At(2000, 3010));
  TMenu::SetPopupMenuResponder(nullptr);
  EXPECT_EQ(view->ContextObject, line);
  EXPECT_EQ(count + 2, full);
}

TEST_F(MouseTest, WheelScrollsThreeLinesAndZoomsWithCtrlWithoutScrolling) {
  TScroller& s = *view->GetScroller();
  s.SetRange(1000, 1000);
  s.ScrollTo(50, 50);
  const auto wheel = [&](UINT keys, int notches) {
    view->EvMouseWheel((keys & 0xFFFF) | (static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA))) << 16));
  };
  wheel(0, -1);
  EXPECT_EQ(s.YPos, 50 + 3 * s.YLine);
  EXPECT_EQ(s.XPos, 50);
  wheel(MK_SHIFT, 1);
  EXPECT_EQ(s.XPos, 50 - 3 * s.XLine);
  // With Ctrl the wheel zooms; the view moves only as the zoom itself moves it.
  const int zoom = label->Zoom;
  const long x = s.XPos, y = s.YPos;
  wheel(MK_CONTROL, 1);
  EXPECT_GT(label->Zoom, zoom);
  const long zoomedX = s.XPos, zoomedY = s.YPos;
  label->SetZoom(zoom);
  s.ScrollTo(x, y);
  label->ZoomIn(true);
  EXPECT_EQ(s.XPos, zoomedX);
  EXPECT_EQ(s.YPos, zoomedY);
}

TEST_F(MouseTest, GuideLineDraggedInsideMovesAndDraggedOutIsDeleted) {
  label->AddGuideLine(true, POINT{0, 3000});
  const POINT on = At(6000, 3000);
  view->EvLButtonDown(MK_LBUTTON, on);
  EXPECT_EQ(view->Tool, ToolGuideH);
  EXPECT_TRUE(label->Settings.GuideLines.empty());  // out of the label while dragged
  view->EvMouseMove(MK_LBUTTON, Plus(on, 0, 20));
  view->EvLButtonUp(0, Plus(on, 0, 20));
  ASSERT_EQ(label->Settings.GuideLines.size(), 1u);
  EXPECT_NEAR(label->Settings.GuideLines[0].y, 3000 + ToLogical(label->ScreenScale, 20, false), 30);
  EXPECT_EQ(view->Tool, ToolSelect);

  const POINT again = At(6000, label->Settings.GuideLines[0].y);
  view->EvLButtonDown(MK_LBUTTON, again);
  view->EvMouseMove(MK_LBUTTON, POINT{again.x, 500});
  view->EvLButtonUp(0, POINT{again.x, 500});
  EXPECT_TRUE(label->Settings.GuideLines.empty());
}

// NOT-mode feedback: drawing it a second time gives back the window's bits.
TEST_F(MouseTest, BandAndGuideLineFeedbackDrawnTwiceLeavesTheBackingAsItWas) {
  Select(box);
  view->UpdateWindow();
  const std::vector<uint8_t> before = view->GetBacking().GetBitmapBits();
  view->DragRect = RECT{150, 120, 320, 260};
  view->DrawBand();
  const std::vector<uint8_t> banded = view->GetBacking().GetBitmapBits();
  EXPECT_NE(banded, before);
  view->DrawBand();
  EXPECT_EQ(view->GetBacking().GetBitmapBits(), before);
  view->DrawGuideLine(ToolGuideV, POINT{200, 0});
  EXPECT_NE(view->GetBacking().GetBitmapBits(), before);
  view->DrawGuideLine(ToolGuideV, POINT{200, 0});
  view->DropDragDC();
  EXPECT_EQ(view->GetBacking().GetBitmapBits(), before);
}

// A drag step repaints only around each dragged object: nothing of the old places stays behind,
// and an object between two dragged ones is left as it was.
TEST_F(MouseTest, ADragStepRepaintsEachDraggedObjectsOldAndNewPlaceOnly) {
  TRectangle* far = Box(6000, 3000, 1000, 600);
  TRectangle* middle = Box(3500, 2000, 1000, 600);  // between the two, not selected
  Select(box);
  label->SetObjectSelected(far, true);
  view->Invalidate(true);
  view->UpdateWindow();
  const LONG width = view->GetBacking().Width();
  std::vector<uint8_t> bits;
  const auto pixel = [&](POINT p) {
    const size_t at = (static_cast<size_t>(p.y) * static_cast<size_t>(width) + static_cast<size_t>(p.x)) * 4;
    return std::vector<uint8_t>(bits.begin() + static_cast<long>(at), bits.begin() + static_cast<long>(at) + 3);
  };
  const auto area = [&](const TObject* o) {
    const POINT a = At(o->Rect.left, o->Rect.top), b = At(o->Rect.right, o->Rect.bottom);
    std::vector<std::vector<uint8_t>> out;
    for (LONG y = a.y - 3; y <= b.y + 3; ++y)
      for (LONG x = a.x - 3; x <= b.x + 3; ++x) out.push_back(pixel(POINT{x, y}));
    return out;
  };
  // The strip along an object's left edge that the step uncovers.
  const POINT empty = At(5200, 1000);
  const auto strip = [&](const TObject* o) {
    const POINT a = At(o->Rect.left, o->Rect.top), b = At(o->Rect.left, o->Rect.bottom);
    int drawn = 0;
    for (LONG y = a.y + 8; y < b.y - 8; ++y)
      for (LONG x = a.x - 1; x <= a.x + 2; ++x) drawn += pixel(POINT{x, y}) != pixel(empty) ? 1 : 0;
    return drawn;
  };
  bits = view->GetBacking().GetBitmapBits();
  const auto middleBefore = area(middle);
  const TRectangle oldBox = *box, oldFar = *far;
  ASSERT_GT(strip(&oldBox), 0);
  ASSERT_GT(strip(&oldFar), 0);
  view->EvLButtonDown(MK_LBUTTON, inside);
  view->EvMouseMove(MK_LBUTTON, Plus(inside, 15, 0));
  bits = view->GetBacking().GetBitmapBits();
  EXPECT_EQ(strip(&oldBox), 0);
  EXPECT_EQ(strip(&oldFar), 0);
  EXPECT_EQ(area(middle), middleBefore);
  view->EvLButtonUp(0, Plus(inside, 15, 0));
}

// The view paints what the label paints at the view's scroll position, pixel for pixel.
TEST_F(MouseTest, PaintShowsTheLabelAtTheScrollPosition) {
  Select(box);
  view->GetScroller()->SetRange(100, 100);
  for (long pos : {0L, 3L}) {
    SCOPED_TRACE(pos);
    view->GetScroller()->ScrollTo(pos, pos);
    view->Invalidate(true);
    view->UpdateWindow();
    TBitmap expected(640, 400);
    TWindowDC dc(expected);
    dc.FillRect(RECT{0, 0, 640, 400}, TBrush(view->GetBackground()));
    label->ScrollPosition = POINT{static_cast<LONG>(pos * 10), static_cast<LONG>(pos * 10)};
    const POINT o = label->GetOrigin();
    label->Painter.Paint(dc, RECT{o.x, o.y, o.x + 640, o.y + 400});
    EXPECT_EQ(view->GetBacking().GetBitmapBits(), expected.GetBitmapBits());
  }
}

TEST_F(MouseTest, ANewRectangleWaitsForItsSizeWithThePointerOnItsCorner) {
  const POINT press = At(5000, 2500);
  const POINT screen = view->ClientToScreen(press);
  kadro::platform::SetCursorPos(screen.x, screen.y);
  view->Tool = ToolRectangle;
  view->EvLButtonDown(MK_LBUTTON, press);
  EXPECT_EQ(view->Tool, ToolSizing);
  EXPECT_EQ(TWindow::GetCapture(), view.get());
  EXPECT_EQ(view->HitCode, 11);  // the bottom-right handle
  const POINT moved = view->ScreenToClient(kadro::platform::GetCursorPos());
  EXPECT_EQ(moved.x, view->DragStart.x);
  EXPECT_GT(moved.x, press.x);
  // Released without moving: the default size (a fifth of the label) stays.
  view->EvLButtonUp(0, press);
  EXPECT_EQ(view->Tool, ToolSelected);
  ASSERT_EQ(label->GetSelection().Size(), 1u);
  TObject* placed = label->GetSelection()[0];
  EXPECT_EQ(placed->Kind, static_cast<uint32_t>(KindRectangle));
  EXPECT_EQ(placed->Rect.Width(), 1600);
  EXPECT_EQ(placed->Rect.Height(), 800);
  EXPECT_TRUE(label->CanUndo());

  // With Shift the tool stays for the next one.
  view->Tool = ToolRectangle;
  view->StickyTool = ToolRectangle;
  Drag(At(1000, 3000), Plus(At(1000, 3000), 0, 0));
  EXPECT_EQ(view->Tool, ToolRectangle);
}

TEST_F(MouseTest, TheTextToolPlacesANewTextInTheInPlaceEditor) {
  InstallInPlaceEditorHook();
  const size_t before = label->GetObjects().Size();
  view->Tool = ToolText2;
  view->EvLButtonDown(MK_LBUTTON, At(5000, 3000));
  view->EvLButtonUp(0, At(5000, 3000));
  ASSERT_TRUE(label->IsEditingInPlace());
  EXPECT_EQ(view->Tool, ToolEditing);
  for (char16_t c : std::u16string(u"Hi")) view->EvChar(c, 1, 0);
  view->EndInPlaceEditing();
  ASSERT_EQ(label->GetObjects().Size(), before + 1);
  TObject* added = label->FindObjectById(static_cast<uint32_t>(label->LastId));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(static_cast<TText*>(added)->Contents.Wide(), u"Hi");
}

TEST_F(MouseTest, ThePrintSimulationDrawsTheLabelsOfOneSheet) {
  label->Settings.WebX = label->Settings.WebY = 2;
  label->Settings.LabelSizeX = 3000;
  label->Settings.LabelSizeY = 2000;
  TProduction production(view.get(), &label->GetPrinter(), label, 2, nullptr, nullptr);
  view->SetProduction(&production);
  view->Tool = ToolSimulation;
  for (auto [count, drawn] : {std::pair{5, 4}, std::pair{3, 3}}) {
    view->SimulationCount = count;
    view->Invalidate(true);
    view->UpdateWindow();
    EXPECT_EQ(view->SimulationDrawn, drawn) << count;
    EXPECT_EQ(label->Painter.SimulationPass, 0);
  }
  // The fourth position shows: the sheet of four differs from the sheet of three.
  view->SimulationCount = 4;
  view->Invalidate(true);
  view->UpdateWindow();
  const std::vector<uint8_t> four = view->GetBacking().GetBitmapBits();
  view->SimulationCount = 3;
  view->Invalidate(true);
  view->UpdateWindow();
  EXPECT_NE(view->GetBacking().GetBitmapBits(), four);
  view->SetProduction(nullptr);
  view->Tool = ToolSelect;
}

// On a label with separator sides each simulated position shows the side its state names: the
// front, the second side of a separator, or nothing where the production leaves it empty. The
// colour the view shows and its side stay as they were.
TEST_F(MouseTest, ThePrintSimulationShowsEachPositionsSide) {
  TLabelSettings& s = label->Settings;
  s.WebX = 2;
  s.WebY = 1;
  s.LabelSizeX = 4000;
  s.LabelSizeY = 3000;
  s.Plane2 = true;
  s.CurrentPlane = 1;
  s.CurrentSide = 0;
  Box(200, 200, 600, 600)->PageNumber = 2;
  TProduction production(view.get(), &label->GetPrinter(), label, 2, nullptr, nullptr);
  view->SetProduction(&production);
  view->Tool = ToolSimulation;
  view->SimulationCount = 2;
  std::vector<std::vector<uint8_t>> sheets;
  for (const std::vector<int>& states : {std::vector<int>{1, 1}, std::vector<int>{2, 1}, std::vector<int>{0, 1}}) {
    production.PositionStates = states;
    view->Invalidate(true);
    view->UpdateWindow();
    EXPECT_EQ(view->SimulationDrawn, 2);
    EXPECT_EQ(s.CurrentPlane, 1);
    EXPECT_EQ(s.CurrentSide, 0);
    sheets.push_back(view->GetBacking().GetBitmapBits());
  }
  EXPECT_NE(sheets[1], sheets[0]) << "the separator's side in the first position";
  EXPECT_NE(sheets[2], sheets[0]) << "an empty first position";
  EXPECT_NE(sheets[2], sheets[1]);
  view->SetProduction(nullptr);
  view->Tool = ToolSelect;
}

TEST_F(MouseTest, LayoutMarkersDragTheLabelWidthWithFeedbackThatErasesItself) {
  view->HandleMessage(WM_COMMAND, 105, 0);
  ASSERT_EQ(view->LayoutMode, 1);
  // The width marker: 10 mm above the paper at the label's right edge.
  const TLabelSettings& s = label->Settings;
  const long edge = s.LabelOffsetX + s.LabelSizeX;
  const POINT d = ToDevicePoint(label->ScreenScale, static_cast<int32_t>(edge - s.LabelOffsetX),
                                static_cast<int32_t>(-1000 - s.LabelOffsetY));
  const POINT o = view->GetScrollOffset();
  const POINT marker{d.x - o.x, d.y - o.y};
  view->EvLButtonDown(MK_LBUTTON, marker);
  ASSERT_EQ(view->HitCode, 3);
  view->UpdateWindow();
  const std::vector<uint8_t> shown = view->GetBacking().GetBitmapBits();
  label->DrawLayoutMarker(*view->DragDC, 3);
  EXPECT_NE(view->GetBacking().GetBitmapBits(), shown);
  label->DrawLayoutMarker(*view->DragDC, 3);
  EXPECT_EQ(view->GetBacking().GetBitmapBits(), shown);
  const long width = s.LabelSizeX;
  view->EvMouseMove(MK_LBUTTON, Plus(marker, 38, 0));
  view->EvLButtonUp(0, Plus(marker, 38, 0));
  EXPECT_NEAR(s.LabelSizeX, width + 1000, 30);
  EXPECT_EQ(view->HitCode, 0);
  EXPECT_FALSE(view->DragDC);
  EXPECT_TRUE(doc->IsDirty());
}

// Only a press on a marker drags the sheet layout: a pointer that rested on a selected object
// before the mode was switched on moves over the page without changing anything, and a drag
// changes the layout once, between its press and its release.
TEST_F(MouseTest, TheSheetLayoutChangesOnlyBetweenAPressOnAMarkerAndItsRelease) {
  Select(box);
  view->EvMouseMove(0, inside);
  ASSERT_EQ(view->HitCode, 1) << "the pointer rests on the selected object";
  const TLabelSettings& s = label->Settings;
  const auto layout = [&] {
    return std::vector<long>{s.LabelOffsetX, s.LabelOffsetY, s.LabelSizeX, s.LabelSizeY, s.GapX, s.GapY,
                             s.RadiusX,      s.RadiusY,      s.WebX,      s.WebY,      s.PhysPageSizeX, s.PhysPageSizeY};
  };
  const std::vector<long> before = layout();
  const bool dirty = doc->IsDirty();
  view->HandleMessage(WM_COMMAND, 105, 0);
  ASSERT_EQ(view->LayoutMode, 1);
  for (const POINT p : {Plus(inside, 40, 0), Plus(inside, 40, 60), Plus(inside, -30, 90)}) view->EvMouseMove(0, p);
  view->EvLButtonUp(0, Plus(inside, -30, 90));
  EXPECT_EQ(layout(), before);
  EXPECT_FALSE(label->PageDragActive);
  EXPECT_FALSE(view->DragDC);
  EXPECT_EQ(doc->IsDirty(), dirty);

  // The width marker: 10 mm above the paper at the label's right edge.
  const POINT d = ToDevicePoint(label->ScreenScale, static_cast<int32_t>(s.LabelSizeX),
                                static_cast<int32_t>(-1000 - s.LabelOffsetY));
  const POINT o = view->GetScrollOffset();
  const POINT marker{d.x - o.x, d.y - o.y};
  view->EvLButtonDown(MK_LBUTTON, marker);
  EXPECT_TRUE(label->PageDragActive);
  view->EvMouseMove(MK_LBUTTON, Plus(marker, 38, 0));
  view->EvLButtonUp(0, Plus(marker, 38, 0));
  const std::vector<long> dragged = layout();
  EXPECT_NE(dragged, before);
  EXPECT_FALSE(label->PageDragActive);
  // After the release the pointer only hovers again.
  view->EvMouseMove(0, Plus(marker, 90, 0));
  EXPECT_EQ(layout(), dragged);
  view->HandleMessage(WM_COMMAND, 105, 0);
}

TEST_F(MouseTest, RefusedEditsKeepSelectionToolsIdle) {
  label->Settings.Locked = true;
  Select(box);
  view->EvLButtonDown(MK_LBUTTON, inside);
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_EQ(TWindow::GetCapture(), nullptr);
  view->EvLButtonUp(0, inside);
  EXPECT_EQ(box->Rect.left, 1000);
}

// One press on an object that is not selected selects it, and the same drag moves it; a press
// on nothing still starts a band, and Shift still adds by band. (The boxes are filled: an
// unfilled one is taken by its edges only, below.)
TEST_F(MouseTest, OnePressAndDragSelectsAndMovesAnObjectThatWasNotSelected) {
  box->FillStyle = 2;
  ASSERT_FALSE(box->IsSelected());
  view->Tool = ToolSelect;
  Drag(inside, Plus(inside, 38, 19));
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_TRUE(box->IsSelected());
  EXPECT_NEAR(box->Rect.left, 2000, 30);
  EXPECT_NEAR(box->Rect.top, 1500, 30);
  EXPECT_TRUE(doc->IsDirty());

  // With another object selected, a press on this one takes it instead.
  TRectangle* other = Box(5000, 2500, 1000, 1000);
  label->DeselectAll();
  Select(other);
  const RECT before = box->Rect;
  const POINT on = At(box->Rect.left + 500, box->Rect.top + 500);
  Drag(on, Plus(on, -19, 0));
  EXPECT_TRUE(box->IsSelected());
  EXPECT_FALSE(other->IsSelected());
  EXPECT_LT(box->Rect.left, before.left);
  EXPECT_EQ(other->Rect.left, 5000);

  // An object lying on another one is the one taken, as it is the one seen.
  label->DeselectAll();
  TRectangle* above = Box(box->Rect.left + 200, box->Rect.top + 200, 500, 500);
  above->FillStyle = 2;
  const POINT onAbove = At(above->Rect.left + 250, above->Rect.top + 250);
  Drag(onAbove, Plus(onAbove, 19, 0));
  EXPECT_TRUE(above->IsSelected());
  EXPECT_FALSE(box->IsSelected());
}

// An unfilled frame lies around a text and over it: a press on the text takes the text (the
// frame is only its edges), a press on the frame's empty inside starts a band, one on its edge
// takes the frame; a double click on the text opens the text's properties, not the frame's.
TEST_F(MouseTest, APressOnATextInsideAnUnfilledFrameTakesTheText) {
  label->RemoveObject(box, true);
  TText* text = Text(2000, 1500, u"Inside");
  text->RecalcLayout();
  TRectangle* frame = Box(1000, 1000, 6000, 2500);  // added last: above the text
  ASSERT_EQ(frame->FillStyle, 0u);
  const POINT onText = At((text->Rect.left + text->Rect.right) / 2, (text->Rect.top + text->Rect.bottom) / 2);
  const RECT textBefore = text->Rect;
  Drag(onText, Plus(onText, 38, 19));
  EXPECT_TRUE(text->IsSelected());
  EXPECT_FALSE(frame->IsSelected());
  EXPECT_GT(text->Rect.left, textBefore.left);
  EXPECT_EQ(frame->Rect, (RECT{1000, 1000, 7000, 3500})) << "the frame moved";

  label->DeselectAll();
  view->Tool = ToolSelect;
  view->EvLButtonDown(MK_LBUTTON, At(6000, 3000));
  EXPECT_EQ(view->Tool, ToolBand) << "the frame's empty inside starts a band";
  view->EvLButtonUp(0, At(6000, 3000));

  label->DeselectAll();
  view->Tool = ToolSelect;
  Drag(At(1010, 2000), Plus(At(1010, 2000), 19, 0));
  EXPECT_TRUE(frame->IsSelected()) << "the frame's edge takes it";
  EXPECT_GT(frame->Rect.left, 1000);

  // The double click after a click on the text edits the text alone.
  std::vector<int> edited;
  const TLabelEditorHooks saved = LabelEditorHooks();
  TLabelEditorHooks hooks = saved;
  hooks.RectWizard = [&](TLabel&, TObject& o) {
    edited.push_back(o.Kind);
    return 2;
  };
  hooks.TextWizard = [&](TLabel&, TObject& o, bool) {
    edited.push_back(o.Kind);
    return 2;
  };
  SetLabelEditorHooks(hooks);
  label->DeselectAll();
  view->Tool = ToolSelect;
  const POINT onTextNow = At((text->Rect.left + text->Rect.right) / 2, (text->Rect.top + text->Rect.bottom) / 2);
  view->EvLButtonDown(MK_LBUTTON, onTextNow);
  view->EvLButtonUp(0, onTextNow);
  view->EvLButtonDblClk(MK_LBUTTON, onTextNow);
  SetLabelEditorHooks(saved);
  EXPECT_EQ(edited, std::vector<int>{KindText});
}

// A rectangle dragged out next to a guide line: the guide takes the axis it lies across and the
// grid (1 cm) the other one.
TEST_F(MouseTest, AGuideLineSnapsItsOwnAxisAndTheGridTheOther) {
  DeskTop.SnapToGrid = true;
  DeskTop.GridXSize.SetIntValue(1000);
  DeskTop.GridYSize.SetIntValue(1000);
  struct Case {
    const char* name;
    bool horizontal;
    POINT guide;      // where the guide line lies
    POINT releaseAt;  // where the corner is dragged to
    POINT corner;     // where it ends
  };
  const Case cases[] = {
      {"horizontal guide at 2.55 cm", true, POINT{0, 2550}, POINT{3400, 2530}, POINT{3000, 2550}},
      {"vertical guide at 4.55 cm", false, POINT{4550, 0}, POINT{4530, 2400}, POINT{4550, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label->Settings.GuideLines.clear();
    label->AddGuideLine(c.horizontal, c.guide);
    label->DeselectAll();
    view->Tool = ToolRectangle;
    view->EvLButtonDown(MK_LBUTTON, At(1000, 1000));
    ASSERT_EQ(view->Tool, ToolSizing);
    ASSERT_EQ(label->GetSelection().Size(), 1u);
    TObject* drawn = label->GetSelection()[0];
    view->EvMouseMove(MK_LBUTTON, At(c.releaseAt.x, c.releaseAt.y));
    view->EvLButtonUp(0, At(c.releaseAt.x, c.releaseAt.y));
    // The corner lands on the snapped point to the pixel the view can show it at.
    const long pixel = ToLogical(label->ScreenScale, 1, true) + 1;
    EXPECT_NEAR(drawn->Rect.right, c.corner.x, pixel);
    EXPECT_NEAR(drawn->Rect.bottom, c.corner.y, pixel);
  }
}

// A label in two colours shows the objects of its second colour on the screen too: a band takes
// them and a press drags them.
TEST_F(MouseTest, TheSecondColourIsShownAndTakenOnTheScreen) {
  box->FillStyle = 2;  // taken anywhere inside, not by its edges only
  label->Settings.TwoSided = true;
  label->Settings.CurrentSide = 0;
  box->Side = 1;
  Drag(At(500, 500), At(3500, 2500));
  EXPECT_TRUE(box->IsSelected());
  label->DeselectAll();
  view->Tool = ToolSelect;
  Drag(inside, Plus(inside, 38, 0));
  EXPECT_TRUE(box->IsSelected());
  EXPECT_NEAR(box->Rect.left, 2000, 30);

  // The view draws it: the label painted without it differs.
  label->DeselectAll();
  view->Invalidate(true);
  view->UpdateWindow();
  const std::vector<uint8_t> shown = view->GetBacking().GetBitmapBits();
  box->PageNumber = 2;
  view->Invalidate(true);
  view->UpdateWindow();
  EXPECT_NE(view->GetBacking().GetBitmapBits(), shown) << "the second colour is not drawn";
}

}  // namespace
