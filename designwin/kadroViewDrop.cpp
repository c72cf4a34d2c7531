// Dragging the selection out of its view with Alt held: into another label view (move, or copy
// with Ctrl), outside every label view (the selection is deleted), or nowhere it may go.
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "platform/utility/DeviceScale.h"

bool kadroView::ContainsClientPoint(POINT point) const {
  const RECT c = GetClientRect();
  return point.x >= c.left && point.y >= c.top && point.x < c.right && point.y < c.bottom;
}

void kadroView::TrackDropTarget(UINT modKeys, POINT point) {
  DropTarget = nullptr;
  // A selection that cannot be copied never lands anywhere.
  if (!Label()->Clipboard.CanCopy()) {
    DropMode = DropRefused;
    EvSetCursor();
    return;
  }
  // The label window under the pointer: a label view inside an MDI child of our MDI client.
  const POINT screen = ClientToScreen(point);
  TWindow* child = GetParent();
  auto* client = child != nullptr ? dynamic_cast<kadroClient*>(child->GetParent()) : nullptr;
  if (client == nullptr) {
    DropMode = DropRefused;
    EvSetCursor();
    return;
  }
  for (TWindow* w = client->WindowFromScreenPoint(screen); w != nullptr && w != client; w = w->GetParent()) {
    if (auto* view = dynamic_cast<kadroView*>(w)) {
      DropTarget = view;
      break;
    }
    if (w->GetParent() == client) {
      for (TWindow* c : w->GetChildren())
        if (auto* view = dynamic_cast<kadroView*>(c)) DropTarget = view;
      break;
    }
  }
  const bool ctrl = (modKeys & MK_CONTROL) != 0;
  if (DropTarget == this) {
    DropMode = DropRefused;
  } else if (DropTarget != nullptr && !DropTarget->ContainsClientPoint(DropTarget->ScreenToClient(screen))) {
    DropMode = DropRefused;
  } else if (ctrl) {
    // Copying to nowhere is refused.
    DropMode = DropTarget != nullptr ? DropCopy : DropRefused;
  } else {
    DropMode = DropTarget != nullptr ? DropMove : DropDelete;
  }
  EvSetCursor();
}

POINT kadroView::DropPastePoint(POINT point) const {
  const TLabel* label = Label();
  // The grab offset is kept in label units, so that it scales with the target's zoom.
  const POINT o = GetScrollOffset();
  const RECT selection = label->GetSelectionRect(false);
  const SIZE grab = ToLogicalSize(label->ScreenScale, selection.left - o.x - DragStart.x, selection.top - o.y - DragStart.y);
  const POINT screen = ClientToScreen(point);
  if (DropTarget == nullptr) return screen;
  const POINT at = DropTarget->ScreenToClient(screen);
  const POINT to = DropTarget->GetScrollOffset();
  const SIZE scaled = ToDeviceSize(DropTarget->Label()->ScreenScale, grab.cx, grab.cy);
  return POINT{at.x + to.x + scaled.cx, at.y + to.y + scaled.cy};
}

void kadroView::DropSelection(POINT point) {
  switch (DropMode) {
    case DropMove:
    case DropCopy: {
      if (DropTarget == nullptr) break;
      const POINT at = DropPastePoint(point);
      // The objects travel through the label's transfer buffer, so the clipboard keeps what the
      // user copied; an OLE part travels the same way.
      Label()->Clipboard.CopyForDrag();
      TLabel* target = DropTarget->Label();
      target->Clipboard.PasteAt(at);
      DropTarget->Tool = target->GetSelection().Empty() && DropTarget->GetSelectedPart() == nullptr ? ToolSelect
                                                                                                    : ToolSelected;
      DropTarget->TakeInvalidAreas();
      if (DropMode == DropMove) CmEditDelete();
      break;
    }
    case DropDelete:
      CmEditDelete();
      break;
    default:
      break;
  }
  DropMode = DropNone;
}
