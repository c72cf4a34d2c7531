// Keyboard editing in the label view: nudging and sizing with the arrows, the keys that select,
// open menus and properties, the hand, and the drop mode following Ctrl.
#include <gtest/gtest.h>

#include "label/TLabelEditorHooks.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/TScroller.h"
#include "platform/utility/TUnit.h"
#include "tests/designwin/ViewFixture.h"

namespace {

class KeysTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    box = Box(1000, 1000, 2000, 1000);
    label->SetObjectSelected(box, true);
    view->Tool = ToolSelected;
  }
  void Press(UINT key) {
    view->EvKeyDown(key, 1, 0);
  }
  // The object's left edge in view pixels.
  LONG LeftPixels() const { return ToDevicePoint(label->ScreenScale, box->Rect.left, box->Rect.top).x; }
  TRectangle* box = nullptr;
};

TEST_F(KeysTest, ArrowsNudgeByFifteenOneOrGridPixels) {
  struct Case {
    const char* name;
    bool ctrl;
    bool grid;
    UINT key;
    int dx, dy;  // pixels
  } cases[] = {
      {"plain right", false, false, VK_RIGHT, 15, 0},
      {"plain up", false, false, VK_UP, 0, -15},
      {"ctrl left", true, false, VK_LEFT, -1, 0},
      {"grid down", false, true, VK_DOWN, 0, 19},  // 5 mm of grid at 96 dpi
  };
  DeskTop.GridXSize.SetIntValue(500);
  DeskTop.GridYSize.SetIntValue(500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeskTop.SnapToGrid = c.grid;
    box->Rect = RECT{1000, 1000, 3000, 2000};
    const POINT before = ToDevicePoint(label->ScreenScale, box->Rect.left, box->Rect.top);
    Keys(false, c.ctrl);
    Press(c.key);
    Keys(false, false);
    const POINT after = ToDevicePoint(label->ScreenScale, box->Rect.left, box->Rect.top);
    EXPECT_NEAR(after.x - before.x, c.dx, 1);
    EXPECT_NEAR(after.y - before.y, c.dy, 1);
    EXPECT_EQ(DeskTop.SnapToGrid, c.grid);  // Ctrl switches snapping off only for the key
    EXPECT_FALSE(view->DragDC);
  }
  EXPECT_TRUE(doc->IsDirty());
}

TEST_F(KeysTest, CtrlNudgeIsNotSnappedToTheGrid) {
  DeskTop.SnapToGrid = true;
  DeskTop.GridXSize.SetIntValue(500);
  DeskTop.GridYSize.SetIntValue(500);
  const LONG before = LeftPixels();
  Keys(false, true);
  Press(VK_RIGHT);
  EXPECT_EQ(LeftPixels() - before, 1);
}

TEST_F(KeysTest, ShiftArrowResizesAndKeepsTheUnappliedRemainderUntilKeyUp) {
  Keys(true, false);
  const long width = box->Rect.Width();
  Press(VK_RIGHT);
  EXPECT_GT(box->Rect.Width(), width);
  EXPECT_EQ(box->Rect.left, 1000);
  // The label applies whole logical steps: what it hands back waits for the next repeat.
  const POINT remainder = kadroView::ResizeRemainder;
  EXPECT_LE(std::abs(remainder.x), 1);
  Press(VK_RIGHT);
  EXPECT_NEAR(ToDeviceSize(label->ScreenScale, box->Rect.Width() - static_cast<int32_t>(width), 0).cx, 30, 1);
  kadroView::ResizeRemainder = POINT{3, 0};
  view->EvKeyUp(VK_SHIFT, 1, 0);
  EXPECT_EQ(kadroView::ResizeRemainder.x, 0);
  // A key without Shift drops it as well.
  kadroView::ResizeRemainder = POINT{3, 0};
  Keys(false, false);
  Press(VK_RIGHT);
  EXPECT_EQ(kadroView::ResizeRemainder.x, 0);
}

TEST_F(KeysTest, TabEscapeSpaceAndTheMenuKeys) {
  Box(5000, 1000, 1000, 1000);
  // Tab steps to the next object and leaves a sticky tool.
  view->StickyTool = ToolRectangle;
  Press(VK_TAB);
  EXPECT_FALSE(box->IsSelected());
  EXPECT_EQ(view->Tool, ToolSelected);
  EXPECT_EQ(view->StickyTool, 0);
  // Esc returns to the pointer; in layout mode it leaves layout mode.
  view->Tool = ToolRectangle;
  Press(VK_ESCAPE);
  EXPECT_EQ(view->Tool, ToolSelected);
  view->LayoutMode = 1;
  label->PageView = true;
  Press(VK_ESCAPE);
  EXPECT_EQ(view->LayoutMode, 0);
  EXPECT_FALSE(label->PageView);
  // Space shows the hand with the pointer tools only, until it is released.
  view->Tool = ToolText;
  Press(VK_SPACE);
  EXPECT_FALSE(view->HandMode);
  view->Tool = ToolSelected;
  Press(VK_SPACE);
  EXPECT_TRUE(view->HandMode);
  EXPECT_EQ(TWindow::GetCapture(), view.get());
  view->EvKeyUp(VK_SPACE, 1, 0);
  EXPECT_FALSE(view->HandMode);
  EXPECT_EQ(TWindow::GetCapture(), nullptr);
  // The menu key opens the context menu at the pointer; Shift+F10 too.
  static int menus;
  menus = 0;
  TMenu::SetPopupMenuResponder([](const TMenu&) -> UINT {
    ++menus;
    return 0;
  });
  Press(VK_APPS);
  Keys(true, false);
  view->EvSysKeyDown(VK_F10, 1, 0);
  TMenu::SetPopupMenuResponder(nullptr);
  EXPECT_EQ(menus, 2);
}

TEST_F(KeysTest, TheHandPansTheViewByWholeScrollUnits) {
  TScroller& s = *view->GetScroller();
  s.SetRange(1000, 1000);
  s.ScrollTo(50, 50);
  const POINT start{300, 200};
  const POINT screen = view->ClientToScreen(start);
  kadro::platform::SetCursorPos(screen.x, screen.y);
  Press(VK_SPACE);
  ASSERT_TRUE(view->HandMode);
  view->EvLButtonDown(MK_LBUTTON, start);
  view->EvMouseMove(MK_LBUTTON, Plus(start, -25, -36));
  // The label follows the hand: 2 units across and 3 down, the rest waits for more movement.
  EXPECT_EQ(s.XPos, 52);
  EXPECT_EQ(s.YPos, 53);
  EXPECT_EQ(view->DragPoint.x, start.x - 20);
  EXPECT_EQ(view->DragPoint.y, start.y - 30);
  EXPECT_EQ(box->Rect.left, 1000);  // nothing moved on the label
  view->EvLButtonUp(0, Plus(start, -25, -36));
  view->EvKeyUp(VK_SPACE, 1, 0);
  EXPECT_FALSE(view->HandMode);
}

TEST_F(KeysTest, EnterAndF2OpenTheEditorsOfTheSelectedObjects) {
  const TLabelEditorHooks saved = LabelEditorHooks();
  static int edited;
  edited = 0;
  TLabelEditorHooks hooks = saved;
  hooks.RectWizard = [](TLabel&, TObject&) {
    ++edited;
    return 2;
  };
  SetLabelEditorHooks(hooks);
  label->SetObjectSelected(Box(5000, 1000, 1000, 1000), true);
  // Enter: every selected object, wherever the pointer is (the keyboard's double click).
  const POINT away = view->ClientToScreen(POINT{630, 390});
  kadro::platform::SetCursorPos(away.x, away.y);
  Press(VK_RETURN);
  EXPECT_EQ(edited, 2);
  // F2: the one selected object, at its top-right corner.
  label->DeselectAll();
  label->SetObjectSelected(box, true);
  edited = 0;
  Press(VK_F2);
  EXPECT_EQ(edited, 1);
  SetLabelEditorHooks(saved);
}

TEST_F(KeysTest, DeleteRemovesTheSelectionAndLeavesNothingSelected) {
  view->SetFocus();
  const uint32_t id = box->ID;
  Press(VK_DELETE);
  EXPECT_EQ(label->FindObjectById(id), nullptr);
  EXPECT_EQ(view->Tool, ToolSelect);
  EXPECT_TRUE(doc->IsDirty());
}

}  // namespace
