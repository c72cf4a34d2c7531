// Finding the object under a point of the design view and stepping the selection through the
// objects of the current page and side with the Tab key.
#include <vector>

#include "label/TLabel.h"
#include "objects/TObject.h"

TObject* TLabel::ObjectAtPoint(POINT devicePoint) {
  const POINT at = ToLogicalPoint(ScreenScale, devicePoint.x, devicePoint.y);
  for (TObject* o : Objects) {
    if (!o->HitTest(at) || o->IsGrouped()) continue;
    // An embedded part under the point belongs to its own server, not to the label's tools.
    return o->Kind == KindOle ? nullptr : o;
  }
  return nullptr;
}

void TLabel::SelectNextObject(bool backward) {
  const RECT before = GetSelectionBounds(false);
  std::vector<TObject*> candidates;
  for (TObject* o : Objects)
    if (o->PageNumber == Settings.CurrentPlane && o->Side == Settings.CurrentSide) candidates.push_back(o);
  if (candidates.empty()) return;

  TObject* next = candidates.front();
  if (!Selection.Empty()) {
    TObject* s = Selection[0];
    next = s;
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (!candidates[i]->HasSameID(*s)) continue;
      if (backward) next = candidates[i == 0 ? candidates.size() - 1 : i - 1];
      else next = candidates[i + 1 == candidates.size() ? 0 : i + 1];
      break;
    }
  }
  DeselectAll();
  next->Select(true);
  if (!Selection.Contains(next)) Selection.Add(next);

  if (before.left != 0 || before.top != 0 || before.right != 0 || before.bottom != 0)
    InvalidateArea(before);
  InvalidateArea(GetSelectionBounds(false));
  const bool shape = next->Kind == KindRectangle || next->Kind == KindLine || next->Kind == KindInverseBox ||
                     next->Kind == KindEllipse;
  ShowSelectionStatus(!shape);
}
