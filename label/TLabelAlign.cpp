// Aligning the selected objects on an edge or centre line, or spreading them evenly, relative to
// the selection, the align command's reference rectangle or the label.
#include <algorithm>

#include "label/TLabel.h"
#include "objects/TGroup.h"
#include "objects/TObject.h"
#include "objects/TUndoData.h"

namespace {

bool AlignMovable(const TObject* o) { return !o->bLocked && !o->MarkerLine; }
// Members of a group are left out because they move only along with their group object, never on
// their own.
bool AlignEligible(const TObject* o) { return AlignMovable(o) && o->Group == nullptr; }

// A member of a group stands for its group's rectangle in the reference bounds.
RECT AlignRectOf(const TObject* o) { return o->Group != nullptr ? o->Group->Rect : o->Rect; }

void AlignMoveOne(TObject* o, POINT offset) {
  o->SaveTrackRects();
  o->MoveBy(offset);
  o->SetupUnits();
}

}  // namespace

// Each axis is tested by itself, so an object anchored to the target only horizontally keeps its
// vertical anchor mode. The target's own anchors stay as they are.
void TLabel::ClearAnchorsTo(TObject* target) {
  for (TObject* o : Objects) {
    if (o == target) continue;
    if (o->Anchor.HMode == AnchorToObject && o->Anchor.GetTargetX() == target) o->Anchor.HMode = AnchorNone;
    if (o->Anchor.VMode == AnchorToObject && o->Anchor.GetTargetY() == target) o->Anchor.VMode = AnchorNone;
  }
}

// A group's members get the same offset as the group, which keeps their arrangement. A zero offset
// returns before the anchors are cleared, so other objects stay anchored to one that was already
// in place.
void TLabel::MoveAlignedObject(TObject* o, POINT offset) {
  if (offset.x == 0 && offset.y == 0) return;
  if (o->Kind == KindGroup)
    for (TObject* m : static_cast<TGroup*>(o)->Members) AlignMoveOne(m, offset);
  AlignMoveOne(o, offset);
  ClearAnchorsTo(o);
}

void TLabel::AlignSelectedObjects(unsigned mode) {
  int counted = 0;
  // Group members count here although they are not moved singly. With nothing movable, the return
  // comes before any undo step is saved.
  for (const TObject* o : Selection)
    if (AlignMovable(o)) ++counted;
  if (counted == 0) return;
  // Taken before any object moves, because spreading uses these bounds after the alignment loop
  // has run.
  const RECT S = GetSelectionBounds(false);
  SaveUndo(UndoSelection);
  UndoSnapshotObjects(UndoChange, Selection);
  // Each group of four bits is compared as a whole value, so a spreading bit switches off
  // alignment on its axis: 8 with 1 gives 9, which matches no edge or centre.
  const unsigned vertical = mode & 0x0F;
  const unsigned horizontal = mode & 0xF0;
  const bool toLabel = (mode & 4096) != 0;
  // Reference rectangle and values.
  RECT R{};
  long top = 0, bottom = 0, left = 0, right = 0;
  const long labelX = Settings.LabelSizeX, labelY = Settings.LabelSizeY;
  if (toLabel) {
    R = RECT{0, 0, static_cast<LONG>(labelX), static_cast<LONG>(labelY)};
    top = 0, bottom = labelY, left = 0, right = labelX;
  } else if (!AlignReference.IsEmpty()) {
    R = AlignReference;
    top = R.top, bottom = R.bottom, left = R.left, right = R.right;
  } else {
    R = S;
    bool any = false;
    // Locked objects are not moved but still help to set the edges.
    for (const TObject* o : Selection) {
      const RECT r = AlignRectOf(o);
      top = any ? std::min<long>(top, r.top) : r.top;
      bottom = any ? std::max<long>(bottom, r.bottom) : r.bottom;
      left = any ? std::min<long>(left, r.left) : r.left;
      right = any ? std::max<long>(right, r.right) : r.right;
      any = true;
    }
  }
  const std::vector<TObject*> selected(Selection.begin(), Selection.end());
  for (TObject* o : selected) {
    if (!AlignEligible(o)) continue;
    POINT d{0, 0};
    long y = -1;
    if (vertical == 1) y = top;
    else if (vertical == 4) y = bottom;
    else if (vertical == 2) y = (R.bottom - R.top) / 2 + R.top;
    // A reference above the label's top edge counts as no vertical mode.
    if (y >= 0) {
      // For a centre line at 200, an object with top 120 and height 40 has its middle at 140 and
      // moves by 60.
      if (vertical == 1) d.y = static_cast<LONG>(y - o->Rect.top);
      else if (vertical == 4) d.y = static_cast<LONG>(y - o->Height() - o->Rect.top);
      else if (vertical == 2) d.y = static_cast<LONG>(y - (o->Rect.top + o->Height() / 2));
    }
    if (horizontal == 16) d.x = static_cast<LONG>(left - o->Rect.left);
    else if (horizontal == 64) d.x = static_cast<LONG>(right - o->Width() - o->Rect.left);
    else if (horizontal == 32) d.x = static_cast<LONG>((R.right - R.left) / 2 + R.left - (o->Rect.left + o->Width() / 2));
    MoveAlignedObject(o, d);
  }
  // Spreading.
  if (counted > 1 && (mode & (128 | 8)) != 0) {
    const RECT A = toLabel ? RECT{0, 0, static_cast<LONG>(labelX), static_cast<LONG>(labelY)} : S;
    for (const bool across : {true, false}) {
      if ((mode & (across ? 128u : 8u)) == 0) continue;
      std::vector<TObject*> order;
      for (TObject* o : selected)
        if (AlignEligible(o)) order.push_back(o);
      // Equal edges keep the order in which they were met.
      std::stable_sort(order.begin(), order.end(), [across](const TObject* a, const TObject* b) {
        return across ? a->Rect.left < b->Rect.left : a->Rect.top < b->Rect.top;
      });
      // The earlier count includes group members, so this check is still needed to keep the gap's
      // divisor above zero.
      if (order.size() < 2) continue;
      long total = 0;
      for (const TObject* o : order) total += across ? o->Width() : o->Height();
      const long start = across ? A.left : A.top;
      const long end = across ? A.right : A.bottom;
      // Three objects 20 wide in a span of 100 leave 40, so the gap is 20 and they start at 0, 40
      // and 80. The gap turns negative, and objects overlap, when their sizes exceed the span.
      const long gap = ((end - start) - total) / static_cast<long>(order.size() - 1);
      long p = start;
      for (TObject* o : order) {
        const long size = across ? o->Width() : o->Height();
        const long edge = across ? o->Rect.left : o->Rect.top;
        long d = p - edge;
        // An object that would pass the far end is pulled back to it, while the running position
        // still advances as if it had not been.
        if (edge + d + size > end) d = end - size - edge;
        MoveAlignedObject(o, across ? POINT{static_cast<LONG>(d), 0} : POINT{0, static_cast<LONG>(d)});
        p += size + gap;
      }
    }
  }
  UpdateObjects();
}
