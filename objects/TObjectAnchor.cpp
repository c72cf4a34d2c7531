/*
 * Ties an object's anchor position to an edge of the label or of another object found by name,
 * with a separate rule for each axis. Reposition goes from the stored rule to a place: it finds
 * the edge, adds the offset and moves the owner. Update goes the other way and measures the
 * offsets from where the owner stands now. Each offset is held twice, as a whole count in label
 * units and as a TUnit, and SetupUnits rebuilds the second from the first. Targets are looked up
 * by name at each use, so no pointer to another object is kept here.
 */
#include "objects/TObjectAnchor.h"

#include <algorithm>
#include <vector>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "objects/TObject.h"

namespace {

constexpr int kAnchorStream = 34;

}  // namespace

TObjectAnchor::TObjectAnchor(TLabelCore* label, TObject* owner) : Owner(owner), Label(label) {
  if (Label != nullptr) {
    HOffset.Setup(Label->GetUnit(), 0, Label->GetResX());
    VOffset.Setup(Label->GetUnit(), 0, Label->GetResY());
  }
}

// Copies the rule but not Owner or Label, so the anchor assigned to goes on serving its own object
// on its own label.
TObjectAnchor& TObjectAnchor::operator=(const TObjectAnchor& other) {
  if (this == &other) return *this;
  HMode = other.HMode;
  VMode = other.VMode;
  HTarget = other.HTarget;
  VTarget = other.VTarget;
  HEdge = other.HEdge;
  VEdge = other.VEdge;
  HOffset = other.HOffset;
  VOffset = other.VOffset;
  HOffsetLogical = other.HOffsetLogical;
  VOffsetLogical = other.VOffsetLogical;
  return *this;
}

void TObjectAnchor::Reset() {
  HMode = VMode = AnchorNone;
  HTarget.clear();
  VTarget.clear();
  HEdge = VEdge = 0;
  HOffsetLogical = VOffsetLogical = 0;
  HOffset = TUnit();
  VOffset = TUnit();
  if (Label != nullptr) {
    HOffset.Setup(Label->GetUnit(), 0, Label->GetResX());
    VOffset.Setup(Label->GetUnit(), 0, Label->GetResY());
  }
}

// The reads must keep the order in which Save writes, since nothing in the calls identifies a
// value. Everything is read into locals first and then stored in the members.
void TObjectAnchor::Load(TIO& io) {
  const bool read = io.ReadSubStream(kAnchorStream, [&] {
    int hMode = 0, vMode = 0, hEdge = 0, vEdge = 0;
    std::string hTarget, vTarget;
    double hValue = 0, vValue = 0;
    long hLogical = 0, vLogical = 0;
    io.ReadInt(hMode);
    io.ReadInt(vMode);
    io.ReadString(hTarget);
    io.ReadString(vTarget);
    io.ReadInt(hEdge);
    io.ReadInt(vEdge);
    io.ReadDouble(hValue);
    io.ReadDouble(vValue);
    io.ReadLong(hLogical);
    io.ReadLong(vLogical);
    HMode = static_cast<uint32_t>(hMode);
    VMode = static_cast<uint32_t>(vMode);
    HTarget = std::move(hTarget);
    VTarget = std::move(vTarget);
    HEdge = static_cast<uint32_t>(hEdge);
    VEdge = static_cast<uint32_t>(vEdge);
    // The stored offsets carry no unit of their own and are taken in the label's unit, so the
    // label must already have its unit and resolution when its objects load.
    const int unit = Label ? Label->GetUnit() : UnitMm;
    HOffset = TUnit(unit, hValue, Label ? Label->GetResX() : 0);
    VOffset = TUnit(unit, vValue, Label ? Label->GetResY() : 0);
    HOffsetLogical = static_cast<int32_t>(hLogical);
    VOffsetLogical = static_cast<int32_t>(vLogical);
  });
  // An older record without the anchor: not anchored.
  if (!read) Reset();
}

void TObjectAnchor::Save(TIO& io) const {
  io.WriteSubStream(kAnchorStream, [&] {
    io.WriteInt(static_cast<int>(HMode), nullptr);
    io.WriteInt(static_cast<int>(VMode), nullptr);
    io.WriteString(HTarget, nullptr, true);
    io.WriteString(VTarget, nullptr, true);
    io.WriteInt(static_cast<int>(HEdge), nullptr);
    io.WriteInt(static_cast<int>(VEdge), nullptr);
    io.WriteDouble(HOffset.GetValue(), nullptr);
    io.WriteDouble(VOffset.GetValue(), nullptr);
    io.WriteLong(HOffsetLogical, nullptr);
    io.WriteLong(VOffsetLogical, nullptr);
  });
}

TObject* TObjectAnchor::GetTargetX() const {
  if (HMode != AnchorToObject || Label == nullptr) return nullptr;
  return Label->FindObjectByName(HTarget);
}

TObject* TObjectAnchor::GetTargetY() const {
  if (VMode != AnchorToObject || Label == nullptr) return nullptr;
  return Label->FindObjectByName(VTarget);
}

// Tells whether the owner can be placed now: false while a target on either axis still has
// AnchorPlaced off. A name that finds no object does not hold the owner back.
bool TObjectAnchor::CheckTarget() const {
  if (!IsActive() || !HasObjectTarget()) return true;
  const TObject* x = GetTargetX();
  if (x != nullptr && !x->AnchorPlaced) return false;
  const TObject* y = GetTargetY();
  if (y != nullptr && !y->AnchorPlaced) return false;
  return true;
}

RECT TObjectAnchor::LabelRect() const {
  if (Label == nullptr) return RECT{};
  return RECT{0, 0, static_cast<LONG>(Label->GetWidth()), static_cast<LONG>(Label->GetHeight())};
}

// Gives the coordinate the owner's anchor point should take on one axis; an edge value outside the
// four returns `present`, which leaves the axis alone. With a target spanning 100 to 300, the
// right edge and an offset of 20, the answer is 320.
long TObjectAnchor::EdgeCoordinate(uint32_t edge, long present, const RECT& r, long offset,
                                   TObject* target) const {
  bool empty = false;
  // Emptiness counts only during a print run or a rendered preview; at other times the target's
  // full rectangle is used.
  if (target != nullptr && Label != nullptr && target->Variable != nullptr &&
      (Label->GetProduction() != nullptr || Label->IsRenderingPreview())) {
    empty = VariablePrintsEmpty(target->Variable, Label->GetProduction() != nullptr);
  }
  // An empty target shrinks to its own anchor point and the offset is dropped, so the owner closes
  // the gap. In the example above, a target anchored at 100 puts the owner at 100 instead of 320.
  if (empty) {
    const POINT p = target->GetAnchorPosition();
    switch (edge) {
      case EdgeLeft: case EdgeRight: return p.x;
      case EdgeTop: case EdgeBottom: return p.y;
      default: return present;
    }
  }
  switch (edge) {
    case EdgeLeft: return r.left + offset;
    case EdgeTop: return r.top + offset;
    case EdgeRight: return r.right + offset;
    case EdgeBottom: return r.bottom + offset;
    default: return present;
  }
}

void TObjectAnchor::Reposition() {
  if (!IsActive() || Owner == nullptr) return;
  // Starts from the present position, so an axis with no anchor, or whose target is not found,
  // keeps its coordinate.
  POINT p = Owner->GetAnchorPosition();
  const SIZE size{Owner->Width(), Owner->Height()};
  if (HMode == AnchorToObject) {
    if (TObject* t = GetTargetX(); t != nullptr)
      p.x = EdgeCoordinate(HEdge, p.x, t->Rect, HOffset.GetIntValue(), t);
  } else if (HMode == AnchorToLabel) {
    p.x = EdgeCoordinate(HEdge, p.x, LabelRect(), HOffset.GetIntValue(), nullptr);
  }
  if (VMode == AnchorToObject) {
    if (TObject* t = GetTargetY(); t != nullptr)
      p.y = EdgeCoordinate(VEdge, p.y, t->Rect, VOffset.GetIntValue(), t);
  } else if (VMode == AnchorToLabel) {
    p.y = EdgeCoordinate(VEdge, p.y, LabelRect(), VOffset.GetIntValue(), nullptr);
  }
  Owner->AlignToAnchor(p, size);
  Owner->UnitsDirty = true;
}

namespace {

bool EdgeOf(uint32_t edge, const RECT& r, long& value) {
  switch (edge) {
    case EdgeLeft: value = r.left; return true;
    case EdgeTop: value = r.top; return true;
    case EdgeRight: value = r.right; return true;
    case EdgeBottom: value = r.bottom; return true;
    default: return false;
  }
}

}  // namespace

// Measures the offsets again from the present positions, the inverse of Reposition: an owner at
// 320 beside a right edge at 300 gets 20. An axis whose target or edge cannot be resolved keeps
// its former offset.
void TObjectAnchor::Update() {
  if (!IsActive() || Owner == nullptr) return;
  const POINT p = Owner->GetAnchorPosition();
  const int unit = Label ? Label->GetUnit() : UnitMm;
  auto take = [&](uint32_t mode, const std::string& target, uint32_t edge, long present,
                  int32_t& logical, TUnit& offset, int res) {
    RECT r;
    if (mode == AnchorToObject) {
      TObject* t = Label ? Label->FindObjectByName(target) : nullptr;
      if (t == nullptr) return;
      r = t->Rect;
    } else if (mode == AnchorToLabel) {
      r = LabelRect();
    } else {
      return;
    }
    long e = 0;
    if (!EdgeOf(edge, r, e)) return;
    logical = static_cast<int32_t>(present - e);
    offset.Setup(unit, logical, res);
  };
  take(HMode, HTarget, HEdge, p.x, HOffsetLogical, HOffset, Label ? Label->GetResX() : 0);
  take(VMode, VTarget, VEdge, p.y, VOffsetLogical, VOffset, Label ? Label->GetResY() : 0);
}

// Follows the anchors from object to object until one is tied to the label's right edge
// (orientation 2) or bottom edge (any other). Label must not be null; IsAnchoredToLabelEnd checks
// that first.
bool TObjectAnchor::ChainReachesLabelEnd(const TObject* object, int) const {
  std::vector<const TObject*> seen;
  const TObject* current = object;
  while (current != nullptr) {
    // Objects may be anchored in a ring, such as A to B and B to A; meeting one a second time ends
    // the walk, which would otherwise never stop.
    if (std::find(seen.begin(), seen.end(), current) != seen.end()) return false;
    seen.push_back(current);
    const TObjectAnchor& a = current->Anchor;
    const bool landscape = Label->GetOrientation() == 2;
    if (landscape ? (a.HMode == AnchorToLabel && a.HEdge == EdgeRight)
                  : (a.VMode == AnchorToLabel && a.VEdge == EdgeBottom))
      return true;
    // One link is followed per object: the horizontal target, or the vertical one when there is no
    // horizontal target.
    const TObject* next = a.GetTargetX();
    if (next == nullptr) next = a.GetTargetY();
    current = next;
  }
  return false;
}

bool TObjectAnchor::IsAnchoredToLabelEnd() const {
  if (Label == nullptr || Owner == nullptr || !Label->Settings.VariableSizing) return false;
  return ChainReachesLabelEnd(Owner, 0);
}

// Turns the rule with its object: modes and targets change axis, and each edge becomes the one it
// lands on. For 3 turns top becomes right and left becomes top; for any other value top becomes
// left and left becomes bottom. The offsets are not touched here.
void TObjectAnchor::SwapAxes(int quarterTurns) {
  std::swap(HMode, VMode);
  std::swap(HTarget, VTarget);
  // Both old edges are saved because each new edge is worked out from the other axis's old one.
  const uint32_t oldH = HEdge, oldV = VEdge;
  if (quarterTurns == 3) {
    HEdge = oldV == EdgeTop ? EdgeRight : EdgeLeft;
    VEdge = oldH == EdgeLeft ? EdgeTop : EdgeBottom;
  } else {
    HEdge = oldV == EdgeTop ? EdgeLeft : EdgeRight;
    VEdge = oldH == EdgeLeft ? EdgeBottom : EdgeTop;
  }
}

void TObjectAnchor::SetupUnits() {
  if (Label == nullptr) return;
  HOffset.Setup(Label->GetUnit(), HOffsetLogical, Label->GetResX());
  VOffset.Setup(Label->GetUnit(), VOffsetLogical, Label->GetResY());
}

void TObjectAnchor::ConvertUnits(int unit) {
  HOffset.ConvertTo(unit);
  VOffset.ConvertTo(unit);
}

void TObjectAnchor::ResetUnitResolution() {
  if (Label == nullptr) return;
  HOffset.SetRes(Label->GetResX());
  VOffset.SetRes(Label->GetResY());
}

void TObjectAnchor::ChangeUnitResolution() {
  if (Label == nullptr) return;
  HOffset.ChangeRes(Label->GetResX());
  VOffset.ChangeRes(Label->GetResY());
}
