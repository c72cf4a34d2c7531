// Geometry of label objects: the reference point and how it turns, the measurement values,
// hit testing, moving and stepped resizing, quarter turns and the layout after a change.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include "variables/TLabelCore.h"
#include "objects/ObjectTurn.h"
#include "objects/TGroup.h"
#include "objects/TObject.h"
#include "objects/TObjects.h"

namespace {

// Where each index goes after one quarter turn.
constexpr int kHandleTurn[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};
// One counter-clockwise quarter turn on the 3 by 3 grid numbered row by row from the top left: 0
// goes to 6, then 8, then 2. The handle table is its exact inverse, and ResizeTrack relies on the
// two cancelling out.
constexpr int kPointTurn[9] = {6, 3, 0, 7, 4, 1, 8, 5, 2};

bool ShiftHeld(const TLabelCore* label) { return label != nullptr && label->ShiftHeld; }

// The quarter a free angle lies in.
int QuarterOfDegrees(int32_t degrees) {
  // The second modulo brings negative angles into 0 to 359, so -90 becomes 270 and lands in
  // quarter 3.
  const int a = ((degrees % 360) + 360) % 360;
  if (a >= 45 && a <= 134) return 1;
  if (a >= 135 && a <= 224) return 2;
  if (a >= 225 && a <= 314) return 3;
  return 0;
}

}  // namespace

// A RotateFlag of 255 means that Rotation holds free degrees; otherwise it already counts quarter
// turns.
int TObject::GetQuarterTurns() const { return RotateFlag != 255 ? Rotation : QuarterOfDegrees(Rotation); }

// Only an odd number of quarters exchanges width and height. The remainder is compared with zero
// because it can be -1, as for a turn from 3 to 0.
bool TurnsSideways(const TObject& object, int32_t from, int32_t to) {
  if (object.RotateFlag != 255) return ((to - from) % 2) != 0;
  return (QuarterOfDegrees(from) - QuarterOfDegrees(to)) % 2 != 0;
}

// An index outside 0 to 8 is returned as it is; the callers that place the rectangle then fall
// back to 0, the top left.
int TObject::GetRotatedAnchorPoint() const {
  int p = AnchorPoint;
  if (!ResizeData.AxesFollowRotation) return p;
  const int turns = GetQuarterTurns();
  if (p < 0 || p > 8) return p;
  for (int i = 0; i < (turns & 3); ++i) p = kPointTurn[p];
  return p;
}

int TObject::RotateHandleIndex(int handle) const {
  if (!ResizeData.AxesFollowRotation || handle < 0 || handle > 8) return handle;
  const int turns = GetQuarterTurns();
  for (int i = 0; i < (turns & 3); ++i) handle = kHandleTurn[handle];
  return handle;
}

POINT TObject::GetAnchorPosition() const {
  int p = GetRotatedAnchorPoint();
  if (p < 0 || p > 8) p = 0;
  const int row = p / 3, column = p % 3;
  POINT pos;
  pos.x = column == 0 ? Rect.left : column == 1 ? (Rect.left + Rect.right) / 2 : Rect.right;
  pos.y = row == 0 ? Rect.top : row == 1 ? (Rect.top + Rect.bottom) / 2 : Rect.bottom;
  return pos;
}

// Rebuilds Rect from scratch so that the turned anchor point lies on the position. With point 8 at
// (200, 100) and a size of 100 by 40, Rect becomes 100, 60, 200, 100.
void TObject::AlignToAnchor(POINT position, SIZE size) {
  Rect = RECT{position.x, position.y, position.x + size.cx, position.y + size.cy};
  int p = GetRotatedAnchorPoint();
  if (p < 0 || p > 8) p = 0;
  const int row = p / 3, column = p % 3;
  LONG dx = 0, dy = 0;
  if (column == 1) dx = -size.cx / 2;
  if (column == 2) dx = -size.cx;
  if (row == 1) dy = -size.cy / 2;
  if (row == 2) dy = -size.cy;
  Rect.left += dx;
  Rect.right += dx;
  Rect.top += dy;
  Rect.bottom += dy;
}

// The position is read from the old Rect before AlignToAnchor overwrites it, so the anchor point
// stays put while the size changes around it.
void TObject::AlignToAnchorPoint(SIZE size) { AlignToAnchor(GetAnchorPosition(), size); }

// Derives the measurement values from Rect. X and Y describe the anchor point, not the top left
// corner, so they depend on AnchorPoint and the rotation as well.
void TObject::SetupUnits() {
  const int unit = Label ? Label->GetUnit() : UnitMm;
  const int resX = Label ? Label->GetResX() : 0;
  const int resY = Label ? Label->GetResY() : 0;
  const POINT p = GetAnchorPosition();
  XUnit.Setup(unit, p.x, resX);
  YUnit.Setup(unit, p.y, resY);
  WidthUnit.Setup(unit, Width(), resX);
  HeightUnit.Setup(unit, Height(), resY);
  Anchor.SetupUnits();
  UnitsDirty = false;
}

void TObject::ConvertUnits(int unit) {
  XUnit.ConvertTo(unit);
  YUnit.ConvertTo(unit);
  WidthUnit.ConvertTo(unit);
  HeightUnit.ConvertTo(unit);
  Anchor.ConvertUnits(unit);
}

void TObject::ResetUnitResolution() {
  const int resX = Label ? Label->GetResX() : 0;
  const int resY = Label ? Label->GetResY() : 0;
  XUnit.SetRes(resX);
  WidthUnit.SetRes(resX);
  YUnit.SetRes(resY);
  HeightUnit.SetRes(resY);
  Anchor.ResetUnitResolution();
}

void TObject::ChangeUnitResolution() {
  const int resX = Label ? Label->GetResX() : 0;
  const int resY = Label ? Label->GetResY() : 0;
  XUnit.ChangeRes(resX);
  WidthUnit.ChangeRes(resX);
  YUnit.ChangeRes(resY);
  HeightUnit.ChangeRes(resY);
  Anchor.ChangeUnitResolution();
}

// The right and bottom edges are outside, so two objects that share an edge are not both hit
// there. A member of a group never reports a hit itself.
bool TObject::HitTest(POINT point) {
  if (point.x < Rect.left || point.x >= Rect.right || point.y < Rect.top || point.y >= Rect.bottom)
    return false;
  if (Label != nullptr &&
      (PageNumber != Label->GetCurrentPage() || !Label->ShowsColourPass(Side)))
    return false;
  return !IsGrouped();
}

void TObject::SaveTrackRects() {
  SavedRect = Rect;
  TrackRect = Rect;
}

// The offset counts from the rectangle kept by SaveTrackRects, not from the last move: two calls
// with (5, 0) move the object by 5, not 10.
void TObject::MoveBy(POINT offset) {
  Rect = RECT{SavedRect.left + offset.x, SavedRect.top + offset.y, SavedRect.right + offset.x,
              SavedRect.bottom + offset.y};
  // Without new offsets, the next Reposition would pull the object back to its old place.
  if (Anchor.IsActive()) Anchor.Update();
}

void TObject::AdjustDrag(POINT& delta) {
  const int h = DragHandle;
  long a = delta.x, b = delta.y;
  const bool keeps = ResizeData.KeepProportionsAlways || ResizeData.KeepProportionsAtCorners;
  // Even handles are the corners. Shift, stepped sizes and group membership each switch off this
  // correction; stepped axes get their proportions in ResizeTrack instead.
  if (!ShiftHeld(Label) && h % 2 == 0 && keeps && !ResizeData.HSizes.HasSteps() &&
      !ResizeData.VSizes.HasSteps() && !IsGrouped()) {
    const auto sign = [](long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    // Handles 0 and 8 grow or shrink the frame only when both deltas have the same sign, 2 and 6
    // only when the signs differ. A contradictory drag is dropped and Rect keeps its last size.
    if (h % 8 == 0 && sign(a) * sign(b) < 0) {
      delta = POINT{0, 0};
      return;
    }
    if ((h - 2) % 4 == 0 && sign(a) * sign(b) > 0) {
      delta = POINT{0, 0};
      return;
    }
    const long f = SavedRect.right - SavedRect.left;
    const long e = SavedRect.bottom - SavedRect.top;
    if (f != 0 && e != 0) {
      // The axis that moved less, measured against the proportions, decides. For a 200 by 100
      // frame dragged by (60, 20), m is 30; 20 is less, so a becomes 40 and the frame 240 by 120.
      // Dragged by (60, 50), b becomes 30 instead.
      long m = std::labs(a * e / f);
      if (b <= 0) m = -m;
      if (std::labs(b) < std::labs(m)) {
        long na = std::labs(f * b / e);
        a = a <= 0 ? -na : na;
      } else {
        b = m;
      }
    }
    if (a == 0 || b == 0) {
      delta = POINT{0, 0};
      return;
    }
  }
  // Each call starts again from the saved rectangle, so the delta is the whole drag so far. The
  // handle's column picks the left or right edge and its row the top or bottom one.
  TrackRect = SavedRect;
  if (h % 3 == 0) TrackRect.left = SavedRect.left + a;
  if (h % 3 == 2) TrackRect.right = SavedRect.right + a;
  if (h / 3 == 0) TrackRect.top = SavedRect.top + b;
  if (h / 3 == 2) TrackRect.bottom = SavedRect.bottom + b;
  ResizeTrack();
  delta = POINT{0, 0};
}

void TObject::ResolveAxis(TWAxisData& axis, int32_t& size, bool keepCurrent) {
  if (!axis.HasSteps()) return;
  if (keepCurrent) return;
  const int32_t i = axis.NearestStep(size);
  size = axis.Steps[static_cast<size_t>(i)];
  axis.Current = i;
}

void TObject::ResizeTrack() {
  const int h = DragHandle;
  const int savedAnchor = AnchorPoint;
  // The handle opposite the dragged one stays in place.
  AnchorPoint = RotateHandleIndex(8 - h);
  // The handle turn above and the point turn inside this call cancel out, so p is the corner of
  // Rect opposite the dragged handle at every quarter turn. It must be read before AlignToAnchor
  // replaces Rect.
  const POINT p = GetAnchorPosition();
  int32_t sx = TrackRect.right - TrackRect.left;
  int32_t sy = TrackRect.bottom - TrackRect.top;
  // The size limits belong to the object's own axes. On its side they are exchanged, so that hx
  // serves the width on screen, and they must be exchanged back before returning.
  const bool swapped = (Rotation == 1 || Rotation == 3) && ResizeData.AxesFollowRotation;
  if (swapped) ResizeData.SwapAxes();

  TWAxisData& hx = ResizeData.HSizes;
  TWAxisData& vy = ResizeData.VSizes;
  // Shift on an edge handle of a text leaves its own horizontal axis at the dragged size instead
  // of a step; that axis is vy when the axes are swapped.
  const bool shiftEdge = ShiftHeld(Label) && Kind == KindText && h % 2 == 1;
  const int32_t oldX = hx.Current, oldY = vy.Current;
  int32_t newX = oldX, newY = oldY;
  if (hx.HasSteps()) {
    if (shiftEdge && !swapped) {
      sx = TrackRect.right - TrackRect.left;
    } else {
      newX = hx.NearestStep(sx);
    }
  }
  if (vy.HasSteps()) {
    if (shiftEdge && swapped) {
      sy = TrackRect.bottom - TrackRect.top;
    } else {
      newY = vy.NearestStep(sy);
    }
  }
  const bool proportional = ResizeData.KeepProportionsAlways ||
                            (ResizeData.KeepProportionsAtCorners && h % 2 == 0);
  // Both axes must advance by the same number of steps, the smaller of the two. From steps 3 and 3
  // with nearest steps 6 and 5, both become 5; with 6 and 3 neither moves.
  if (!shiftEdge && hx.HasSteps() && vy.HasSteps() && proportional) {
    const int32_t dx = newX - oldX, dy = newY - oldY;
    if ((dx < 0 && dy < 0) || (dx > 0 && dy > 0)) {
      const int32_t k = std::min(std::abs(dx), std::abs(dy));
      const int32_t dir = dx > 0 ? 1 : -1;
      newX = oldX + dir * k;
      newY = oldY + dir * k;
    } else {
      newX = oldX;
      newY = oldY;
    }
  }
  if (hx.HasSteps()) {
    if (!(shiftEdge && !swapped)) sx = hx.Steps[static_cast<size_t>(newX)];
    // On a stepped axis Current is an index into Steps; RecalcLayout stores the size itself there
    // when the axis has no steps.
    hx.Current = newX;
  } else {
    sx = hx.Clamp(sx);
  }
  if (vy.HasSteps()) {
    if (!(shiftEdge && swapped)) sy = vy.Steps[static_cast<size_t>(newY)];
    vy.Current = newY;
  } else {
    sy = vy.Clamp(sy);
  }
  AlignToAnchor(p, SIZE{sx, sy});
  AnchorPoint = savedAnchor;
  if (swapped) ResizeData.SwapAxes();
}

void TObject::Rotate90(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  RotationTarget = (RotationTarget + 1) % 4;
  const bool savedFollow = ResizeData.AxesFollowRotation;
  // Forced on so that the anchor index turns with the object: the position read before the turn
  // and the one set after it then concern the same corner of the content.
  ResizeData.AxesFollowRotation = true;
  const POINT c{(left + right) / 2, (top + bottom) / 2};
  const POINT p = GetAnchorPosition();
  const POINT d{c.x - p.x, c.y - p.y};
  auto exchangeSize = [this]() {
    const LONG w = Width(), h = Height();
    Rect.right = Rect.left + h;
    Rect.bottom = Rect.top + w;
  };
  if (RotateFlag == 255) {
    const int32_t from = Rotation;
    Rotation = (Rotation + 90) % 360;
    if (TurnsSideways(*this, from, Rotation)) exchangeSize();
  } else {
    // Step through the allowed quarter turns towards the target. A target that the allowed
    // turns exclude would be stepped towards for ever; the turn then ends at the next allowed
    // quarter turn, which becomes the target, so repeated turns cycle through the allowed ones.
    const auto allowed = [this](int k) { return k == 0 || (RotateFlag & (1 << (k - 1))) != 0; };
    const bool reachable = allowed(RotationTarget);
    int i = 0;
    while (Rotation != RotationTarget) {
      ++i;
      const int k = (Rotation + i) % 4;
      // Rotation stays while i grows, so forbidden quarters are passed over. With RotateFlag 2
      // only the half turn is allowed besides 0: from 0 with target 1, k = 1 is skipped, k = 2 is
      // taken and becomes the target.
      if (!allowed(k)) continue;
      const int32_t from = Rotation;
      Rotation = k;
      if (TurnsSideways(*this, from, k)) exchangeSize();
      i = 0;
      if (!reachable) {
        RotationTarget = Rotation;
        break;
      }
    }
  }
  // Turns the anchor point counter-clockwise about the centre of the given rectangle. With the
  // centre at (100, 100) and the point at (80, 90), d is (20, 10) and the new point is (90, 120).
  const POINT np{c.x - d.y, c.y + d.x};
  AlignToAnchor(np, SIZE{Width(), Height()});
  ResizeData.AxesFollowRotation = savedFollow;
  if (d.x != 0 || d.y != 0) UnitsDirty = true;
}

bool TObject::IsHorizontal() {
  if (RotateFlag != 255) return Rotation % 2 == 0;
  const int a = ((Rotation % 360) + 360) % 360;
  return a < 45 || (a >= 135 && a <= 224) || a > 314;
}

void TObject::RecalcLayout() {
  if (Status != StatusHidden) Status = StatusNormal;
  ResizeData.Recalc();
  // For an object on its side, the frame's height is its own width. A 40 by 100 frame is measured
  // as 100 by 40 here, and the result is exchanged back before it is aligned.
  const bool odd = ResizeData.AxesFollowRotation && (Rotation % 2) != 0;
  TWAxisData& hx = ResizeData.HSizes;
  TWAxisData& vy = ResizeData.VSizes;
  if (!hx.HasSteps()) {
    int32_t w = odd ? Height() : Width();
    if (!NoSizeClamp) w = hx.Clamp(w);
    hx.Current = w;
  }
  if (!vy.HasSteps()) {
    int32_t hgt = odd ? Width() : Height();
    if (!NoSizeClamp) hgt = vy.Clamp(hgt);
    vy.Current = hgt;
  }
  SIZE s = ResizeData.GetStepSize();
  if (odd) std::swap(s.cx, s.cy);
  AlignToAnchorPoint(s);
  // A group in another view state, such as resizing, is not laid out again from its members.
  if (IsGrouped() && (Group->ViewState == ViewNormal || Group->ViewState == ViewSelected))
    Group->RecalcLayout();
  NeedsLayout = false;
}

// --- anchor queries --------------------------------------------------------------------------

bool TObject::IsAnchoredTo(TObject* other, bool record) {
  if (other == nullptr || Label == nullptr || !other->Anchor.HasObjectTarget()) return false;
  bool tied = false;
  if (other->Anchor.HMode == AnchorToObject && other->Anchor.GetTargetX() == this) tied = true;
  else if (other->Anchor.VMode == AnchorToObject && other->Anchor.GetTargetY() == this) tied = true;
  if (tied && record) Label->AddAnchorName(other->Name);
  return tied;
}

bool TObject::HasAnchoredObjects() {
  if (Label == nullptr) return false;
  for (TObject* o : Label->GetObjects())
    if (o != this && IsAnchoredTo(o, false)) return true;
  return false;
}

namespace {

// The starting object's own variable is not looked at, only those of its targets, followed through
// both axes. An object already seen adds nothing.
bool ChainHasVariable(TObject* object, std::vector<const TObject*>& seen) {
  if (std::find(seen.begin(), seen.end(), object) != seen.end()) return false;
  seen.push_back(object);
  TObjectAnchor& a = object->Anchor;
  if (a.HasObjectTarget()) {
    for (TObject* target : {a.GetTargetX(), a.GetTargetY()}) {
      if (target == nullptr) continue;
      if (target->Variable != nullptr || ChainHasVariable(target, seen)) return true;
    }
    return false;
  }
  // A chain without further object targets still counts as variable when it ends at the far end of
  // a label whose length follows its content.
  return a.IsAnchoredToLabelEnd();
}

}  // namespace

bool TObject::AnchorChainHasVariable() {
  // Each object is visited once, so a cycle of anchors ends the walk.
  std::vector<const TObject*> seen;
  return ChainHasVariable(this, seen);
}

// Leaves the dependent objects where they are and takes their offsets again, so that they keep
// their places after this object has changed. Objects further along the chain are not touched
// here.
void TObject::UpdateDependentAnchors() {
  if (Label == nullptr) return;
  for (TObject* o : Label->GetObjects())
    if (o != this && o->Anchor.IsActive() && IsAnchoredTo(o, false)) o->Anchor.Update();
}
