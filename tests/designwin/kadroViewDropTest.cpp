// Dragging the selection out of its view with Alt: the drop modes over another label view, over
// the view itself and outside every view, and where the dropped objects land.
#include <gtest/gtest.h>

#include "designwin/kadroClient.h"
#include "platform/framework/TClipboard.h"
#include "tests/designwin/ViewFixture.h"

namespace {

// Two label windows side by side in the MDI client of a frame at the screen's corner.
class DropTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // The base fixture's own view is dropped so that source can take its place on the same
    // document.
    view.reset();
    frame = std::make_unique<TWindow>(nullptr, "frame");
    frame->Attr.W = 900;
    frame->Attr.H = 500;
    client = new kadroClient();
    client->SetParent(frame.get());
    client->Attr.W = 900;
    client->Attr.H = 500;
    for (int i = 0; i < 2; ++i) {
      auto* child = new TWindow(client, "child");
      // The children span 0 to 440 and 450 to 890, so both fit the 900 pixel client without
      // overlapping and a point lies over one view at most.
      child->Attr.X = i * 450;
      child->Attr.W = 440;
      child->Attr.H = 400;
      children[i] = child;
    }
    other = std::make_unique<kadroDocument>();
    // The frame is created before the views, whose own Create needs existing parent windows.
    frame->Create();
    source = MakeChildView(*doc, children[0]);
    target = MakeChildView(*other, children[1]);
    box = Box(1000, 1000, 2000, 1000);
    label->SetObjectSelected(box, true);
    // The box was selected through the label, not by a click, so the view's tool has to be set to
    // match.
    source->Tool = ToolSelected;
  }
  // The views go first: they stand on the frame's children and on the documents, so neither may
  // disappear under them.
  void TearDown() override {
    source.reset();
    target.reset();
    frame.reset();
    other.reset();
    ViewTest::TearDown();
  }
  static std::unique_ptr<kadroView> MakeChildView(kadroDocument& document, TWindow* child) {
    auto v = std::make_unique<kadroView>(document, child);
    v->Attr.W = 440;
    v->Attr.H = 400;
    v->Create();
    v->Label()->DrawOrigin = POINT{100, 100};
    return v;
  }
  // A screen point as a client point of the source view.
  POINT FromScreen(POINT screen) const { return source->ScreenToClient(screen); }

  std::unique_ptr<TWindow> frame;
  kadroClient* client = nullptr;
  TWindow* children[2] = {nullptr, nullptr};
  std::unique_ptr<kadroDocument> other;
  std::unique_ptr<kadroView> source, target;
  TRectangle* box = nullptr;
};

TEST_F(DropTest, DropModeFollowsWhatLiesUnderThePointer) {
  // Drop points are client points of the source even when they lie over another window, hence the
  // way through screen coordinates.
  const POINT inTarget = FromScreen(target->ClientToScreen(POINT{200, 200}));
  const POINT inSource = POINT{200, 200};
  // The frame covers 900 by 500 from the corner, so (2000, 2000) is outside every view.
  const POINT desktop = FromScreen(POINT{2000, 2000});
  struct Case {
    const char* name;
    POINT at;
    // Over the view itself the drop is refused, yet that view is still reported as the target;
    // outside every view the target is null.
    UINT keys;
    int mode;
    kadroView* target;
  } cases[] = {
      {"another view", inTarget, 0, DropMove, target.get()},
      {"another view with ctrl", inTarget, MK_CONTROL, DropCopy, target.get()},
      {"the view itself", inSource, 0, DropRefused, source.get()},
      {"the desktop", desktop, 0, DropDelete, nullptr},
      {"the desktop with ctrl", desktop, MK_CONTROL, DropRefused, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source->TrackDropTarget(c.keys, c.at);
    EXPECT_EQ(source->DropMode, c.mode);
    EXPECT_EQ(source->DropTarget, c.target);
  }
  // A selection the label cannot copy is never dropped anywhere.
  label->DeselectAll();
  source->TrackDropTarget(0, inTarget);
  EXPECT_EQ(source->DropMode, DropRefused);
  label->SetObjectSelected(box, true);
  // A view outside an MDI client has no other views to drop on.
  ViewTest::view = MakeView(*other);
  view->TrackDropTarget(0, POINT{-50, -50});
  EXPECT_EQ(view->DropMode, DropRefused);
  // This view stands on other, which TearDown frees before the base fixture cleans up, so it has
  // to go here.
  view.reset();
}

TEST_F(DropTest, ADropKeepsTheGrabOffsetInLabelUnitsAtTheTargetsZoom) {
  // The target's zoom alone is changed, so a distance in source pixels and the same distance in
  // target pixels differ.
  target->Label()->ScreenScale.zoom = 200;
  const RECT sel = label->GetSelectionRect(false);
  const POINT o = source->GetScrollOffset();
  // Grabbed 20 pixels right of and 10 below the selection's corner.
  source->DragStart = POINT{sel.left - o.x + 20, sel.top - o.y + 10};
  const POINT pointer = FromScreen(target->ClientToScreen(POINT{150, 120}));
  source->TrackDropTarget(0, pointer);
  const POINT at = source->DropPastePoint(pointer);
  const POINT to = target->GetScrollOffset();
  // The 20 by 10 pixel grab offset becomes 40 by 20 at the target's zoom and is taken off the
  // pointer, in the target's scrolled pixels. One pixel is left for rounding.
  EXPECT_NEAR(at.x, 150 + to.x - 40, 1);
  EXPECT_NEAR(at.y, 120 + to.y - 20, 1);
}

TEST_F(DropTest, AltDragOutOfEveryViewDeletesTheSelection) {
  source->SetFocus();
  // The ID is kept because box must not be used once the drop has deleted the object.
  const uint32_t id = box->ID;
  // (2000, 1500) is the middle of the box; taking off the scroll offset turns it into the client
  // point a mouse message carries.
  const POINT d = ToDevicePoint(label->ScreenScale, 2000, 1500);
  const POINT start{d.x - source->GetScrollOffset().x, d.y - source->GetScrollOffset().y};
  // Code 1 means the press lands on the selected object, so it starts a move and not a resize or a
  // band.
  ASSERT_EQ(label->HitTestHandles(POINT{start.x + source->GetScrollOffset().x, start.y + source->GetScrollOffset().y}), 1);
  const POINT desktop = FromScreen(POINT{2000, 2000});
  source->EvLButtonDown(MK_LBUTTON, start);
  // Mouse messages have no flag for Alt, so it is set in the key state, here after the press.
  Keys(false, false, true);
  source->EvMouseMove(MK_LBUTTON, desktop);
  EXPECT_EQ(source->DropMode, DropDelete);
  source->EvLButtonUp(0, desktop);
  Keys(false, false, false);
  EXPECT_EQ(label->FindObjectById(id), nullptr);
  EXPECT_EQ(source->DropMode, DropNone);
}

TEST_F(DropTest, ACtrlAltCopyLandsWhereTheSameDragWithoutCtrlLands) {
  // Ctrl pins a move inside its own view to one axis; a copy dropped into another view is not
  // pinned: it lands where a plain Alt move to the same pointer lands.
  source->SetFocus();
  const POINT d = ToDevicePoint(label->ScreenScale, 2000, 1500);
  const POINT start{d.x - source->GetScrollOffset().x, d.y - source->GetScrollOffset().y};
  const POINT pointer = FromScreen(target->ClientToScreen(POINT{150, 260}));
  // On the same row, a copy pinned to the horizontal axis would land in the right place too, and
  // the comparison would prove nothing.
  ASSERT_NE(pointer.y, start.y);
  std::vector<RECT> landed;
  // The copy runs first because it leaves the box in the source for the second round; the move
  // takes it away.
  for (const bool ctrl : {true, false}) {
    SCOPED_TRACE(ctrl);
    label->DeselectAll();
    label->SetObjectSelected(box, true);
    source->Tool = ToolSelected;
    const UINT keys = ctrl ? MK_CONTROL : 0;
    source->EvLButtonDown(MK_LBUTTON, start);
    Keys(false, ctrl, true);
    source->EvMouseMove(MK_LBUTTON | keys, pointer);
    ASSERT_EQ(source->DropMode, ctrl ? DropCopy : DropMove);
    source->EvLButtonUp(keys, pointer);
    Keys(false, false, false);
    // The drop selects what it brought: one object in the second round too, although the target
    // then holds two.
    TObjects& dropped = target->Label()->GetSelection();
    ASSERT_EQ(dropped.Size(), 1u);
    landed.push_back(dropped[0]->Rect);
  }
  EXPECT_EQ(landed[0], landed[1]);
}

TEST_F(DropTest, MoveAndCopyIntoAnotherViewLeaveTheClipboardAsItWas) {
  {
    // The block ends this clipboard object's life before the drops run.
    TClipboard clipboard;
    clipboard.EmptyClipboard();
    clipboard.SetClipboardData(CF_UNICODETEXT, "copied by the user");
  }
  source->SetFocus();
  struct Case {
    UINT keys;
    // The counts build up over the rounds: the copy gives 1 and 1, then the move empties the
    // source and leaves 2 in the target.
    size_t sourceAfter, targetAfter;
  } cases[] = {{MK_CONTROL, 1, 1}, {0, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    label->DeselectAll();
    label->SetObjectSelected(box, true);
    const POINT pointer = FromScreen(target->ClientToScreen(POINT{150, 120}));
    // No button press happens here, so the drag's start is set by hand; TrackDropTarget then has
    // to set mode and target before DropSelection acts on them.
    source->DragStart = POINT{0, 0};
    source->TrackDropTarget(c.keys, pointer);
    source->DropSelection(pointer);
    EXPECT_EQ(label->GetObjects().Size(), c.sourceAfter);
    EXPECT_EQ(target->Label()->GetObjects().Size(), c.targetAfter);
    EXPECT_EQ(target->Tool, ToolSelected);
    EXPECT_EQ(source->DropMode, DropNone);
    // The next round selects through box, so it is fetched anew from the label; after the move
    // there is nothing left to fetch.
    if (c.sourceAfter == 1) box = static_cast<TRectangle*>(*label->GetObjects().begin());
  }
  TClipboard clipboard;
  EXPECT_EQ(clipboard.GetClipboardData(CF_UNICODETEXT).value_or(""), "copied by the user");
  EXPECT_TRUE(other->IsDirty());
}

TEST_F(DropTest, CtrlPressedDuringTheDragTurnsAMoveIntoACopy) {
  const POINT screen = target->ClientToScreen(POINT{200, 200});
  // A key message carries no pointer position, so the real cursor has to lie over the target when
  // the mode is worked out again.
  kadro::platform::SetCursorPos(screen.x, screen.y);
  source->TrackDropTarget(0, FromScreen(screen));
  ASSERT_EQ(source->DropMode, DropMove);
  // Puts the view in the middle of a move without a press.
  source->Tool = ToolMoving;
  Keys(false, true, true);
  source->EvKeyDown(VK_CONTROL, 1, 0);
  EXPECT_EQ(source->DropMode, DropCopy);
  // The key state changes before the key-up message, so the handler already finds Ctrl released
  // and Alt still down.
  Keys(false, false, true);
  source->EvKeyUp(VK_CONTROL, 1, 0);
  EXPECT_EQ(source->DropMode, DropMove);
  Keys(false, false, false);
}

}  // namespace
