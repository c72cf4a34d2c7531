// Keyboard editing in the label view: keys go first to an in-place text editor; otherwise they
// select, nudge, resize, delete, open properties or context menus and start the hand.
#include <algorithm>

#include "designwin/TOnScreenEdit.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "objects/TObject.h"
#include "platform/framework/TClientDC.h"
#include "platform/utility/DeviceScale.h"
#include "services/TDeskTop.h"

namespace {

// The nudge of an arrow key without grid snapping, in pixels.
constexpr int kKeysStep = 15;
// The keyboard's double click (Enter) is marked by this bit in the keys.
constexpr UINT kKeysKeyboardRequest = 0x1000;

bool KeysDown(int vk) { return kadro::platform::GetKeyState(vk) < 0; }

}  // namespace

POINT kadroView::PointerClient() const { return ScreenToClient(kadro::platform::GetCursorPos()); }

int kadroView::StepFor(UINT key, bool ctrl) const {
  if (ctrl) return 1;
  if (DeskTop.IsSnapToGrid()) {
    const TLabel* label = Label();
    const TSnapPreferences p = label->CurrentSnapPreferences();
    const SIZE s = ToDeviceSize(label->ScreenScale, static_cast<int32_t>(p.GridSizeX), static_cast<int32_t>(p.GridSizeY));
    return key == VK_LEFT || key == VK_RIGHT ? s.cx : s.cy;
  }
  return kKeysStep;
}

void kadroView::KeyResize(UINT key, int step) {
  TLabel* label = Label();
  POINT change = ResizeRemainder;
  if (key == VK_LEFT) change.x -= step;
  if (key == VK_UP) change.y -= step;
  if (key == VK_RIGHT) change.x += step;
  if (key == VK_DOWN) change.y += step;
  if (change.x == 0 && change.y == 0) return;
  EnsureDragDC();
  InvalidateSelection();
  label->BeginResizeSelection(change.x != 0 ? POINT{-1, -1} : POINT{-2, -2});
  POINT applied = change;
  label->ResizeSelectedObjects(*DragDC, applied);
  // What the label could not apply waits for the next repeat of the key.
  ResizeRemainder = POINT{change.x - applied.x, change.y - applied.y};
  label->FinishObjectDrag(*DragDC);
  InvalidateSelection();
  DropDragDC();
  MarkModified();
}

void kadroView::KeyNudge(UINT key, int step, bool ctrl) {
  TLabel* label = Label();
  POINT offset{0, 0};
  if (key == VK_LEFT) offset.x = -step;
  if (key == VK_UP) offset.y = -step;
  if (key == VK_RIGHT) offset.x = step;
  if (key == VK_DOWN) offset.y = step;
  const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
  MoveLockH = horizontal;
  MoveLockV = !horizontal;
  EnsureDragDC();
  InvalidateSelection();
  const bool deskSnap = DeskTop.SnapToGrid;
  if (ctrl) DeskTop.SnapToGrid = false;
  label->BeginMoveSelection();
  label->DragSelectedObjects(*DragDC, offset, MoveLockH, MoveLockV);
  label->FinishObjectDrag(*DragDC);
  DeskTop.SnapToGrid = deskSnap;
  MoveLockH = MoveLockV = false;
  InvalidateSelection();
  DropDragDC();
  MarkModified();
}

void kadroView::ReplayMoveForDrop() {
  if (DropMode == DropNone) return;
  UINT keys = 0;
  if (KeysDown(VK_SHIFT)) keys |= MK_SHIFT;
  if (KeysDown(VK_CONTROL)) keys |= MK_CONTROL;
  EvMouseMove(keys, PointerClient());
}

void kadroView::EvKeyDown(UINT key, UINT repeat, UINT) {
  TLabel* label = Label();
  if (!label) return;
  if (key == VK_F1) return;
  // The in-place editor first; a key it does not take ends the editing.
  if (label->IsEditingInPlace()) {
    const int answer = EditorOn(label)->HandleKey(key, static_cast<int>(repeat), false);
    if (answer == 1) {
      TakeInvalidAreas();
      return;
    }
    EndInPlaceEditing();
    return;
  }
  const bool shift = KeysDown(VK_SHIFT), ctrl = KeysDown(VK_CONTROL);
  if (!shift) ResizeRemainder = POINT{0, 0};
  const POINT pointer = PointerClient();
  switch (key) {
    case VK_TAB:
      if (CanEdit(false, false) && (Tool == ToolSelect || Tool == ToolSelected)) {
        InvalidateSelection();
        label->SelectNextObject(shift);
        InvalidateSelection();
        Tool = SelectionTool();
        CheckPointerTool();
        StickyTool = 0;
      }
      break;
    case VK_RETURN:
      EvLButtonDblClk(kKeysKeyboardRequest, pointer);
      break;
    case VK_ESCAPE:
      if (LayoutMode != 0) CmLayoutMode();
      else CmPointerTool();
      return;
    case VK_SPACE:
      if (!HandMode && (Tool == ToolSelect || Tool == ToolSelected)) {
        HandMode = true;
        DragPoint = DragStart = pointer;
        SetCapture();
        EvSetCursor();
      }
      break;
    case VK_DELETE:
      CmEditDelete();
      break;
    case VK_APPS:
      EvRButtonUp(0, pointer);
      break;
    case VK_F2:
      if (label->GetSelection().Size() == 1) {
        TObject* o = label->GetSelection()[0];
        const POINT corner = ToDevicePoint(label->ScreenScale, o->Rect.right, o->Rect.top);
        if (corner.x != 0 && corner.y != 0) {
          const POINT off = GetScrollOffset();
          const POINT at{corner.x - off.x - 2, corner.y - off.y + 2};
          const bool text = (o->Kind == KindText || o->Kind == KindRichText) && o->Variable == nullptr;
          EvLButtonDblClk(text ? MK_CONTROL : 0, at);
        }
      }
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (label->GetSelection().Empty() || !CanEdit(false, false)) break;
      if (shift) KeyResize(key, StepFor(key, ctrl));
      else KeyNudge(key, StepFor(key, ctrl), ctrl);
      break;
    default:
      // Style keys reach the text bar; with Ctrl or Alt they are the menus' and accelerators'.
      if (!shift && !ctrl && !KeysDown(VK_MENU) && (key == 'B' || key == 'I' || key == 'U')) KeyToTextBar(key);
      break;
  }
  ReplayMoveForDrop();
  ShowDimensions();
  TakeInvalidAreas();
}

void kadroView::EvKeyUp(UINT key, UINT, UINT) {
  ResizeRemainder = POINT{0, 0};
  TLabel* label = Label();
  if (!label || label->IsEditingInPlace()) return;
  if (key == VK_SPACE && (Tool == ToolSelect || Tool == ToolSelected) && HandMode) {
    HandMode = false;
    TWindow::ReleaseCapture();
    EvSetCursor();
  }
  ReplayMoveForDrop();
  ShowDimensions();
}

void kadroView::EvChar(UINT ch, UINT repeat, UINT) {
  TLabel* label = Label();
  if (!label) return;
  // "<" and ">" step the text size. They are taken as the signs typed, whatever key and Shift
  // type them on the keyboard's layout (the keys have no code of their own).
  if (!label->IsEditingInPlace() && (ch == '<' || ch == '>') && !KeysDown(VK_CONTROL) && !KeysDown(VK_MENU)) {
    KeyToTextBar(ch);
    return;
  }
  if (!label->IsEditingInPlace()) return;
  if (EditorOn(label)->HandleKey(ch, static_cast<int>(repeat), true) != 1) EndInPlaceEditing();
  TakeInvalidAreas();
}

LRESULT kadroView::EvImeChar(UINT ch, UINT flags) {
  EvChar(ch, 1, flags);
  return 0;
}

void kadroView::EvSysKeyDown(UINT key, UINT, UINT) {
  if (key == VK_F10 && KeysDown(VK_SHIFT)) {
    EvRButtonUp(0, PointerClient());
    return;
  }
  if (Tool == ToolZoom || Tool == ToolZoomBand) EvSetCursor();
}

void kadroView::EvSysKeyUp(UINT, UINT, UINT) {
  if (Tool == ToolZoom || Tool == ToolZoomBand) EvSetCursor();
}
