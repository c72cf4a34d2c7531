/*
 * Keeps several label objects together as one, so that selecting, resizing, saving and drawing the
 * group work through its members. The links run both ways, Members in the group and Group in the
 * member, and AddMember and ReleaseMembers set and clear both sides. After Load or a copy only
 * MemberNames is filled, so LinkMembersByName has to run before the group can act on its members.
 * A resize starts from the SavedRect of the group and of its members and scales the members from
 * there. PrepareRendering leaves the picture for dragging in PrintBitmap.
 */
#include "objects/TGroup.h"

#include <algorithm>
#include <cstdlib>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "objects/TRectangle.h"
#include "platform/core/TextConv.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "platform/utility/TMyUIHandle.h"
#include "services/RunLog.h"
#include "services/StringResources.h"
#include "objects/TObjects.h"
#include "objects/PadlockMark.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "services/PictureHelpers.h"
#include "services/TDeskTop.h"
#include "services/MessageIds.h"

namespace {

// a * b / c truncated toward zero, in 64 bits so that large labels cannot overflow; 0 when c is 0
// (a group or member without extent on an axis scales nothing).
int32_t GroupMulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  return static_cast<int32_t>(a * b / c);
}

// Members that draw themselves while they are dragged; the group's picture leaves them out.
bool DrawsItselfWhileDragged(uint32_t kind) {
  // Lines are not in this list and so stay in the group's picture, although they share the class
  // TRectangle with the rectangles.
  return kind == KindParagraph || kind == KindRectangle || kind == KindEllipse || kind == KindCurvedText ||
         kind == KindInverseBox;
}


}  // namespace

TGroup::TGroup(TLabelCore* label, uint32_t id) : TObject(label, id) {
  // Kind has to be set before MakeDefaultName, which chooses the base of the name by it.
  Kind = KindGroup;
  ResizeData.KeepProportionsAtCorners = true;
  ResizeData.AxesFollowRotation = false;
  MakeDefaultName(nullptr, false, nullptr);
}

TGroup::TGroup(const TGroup& other) : TObject(other) {
  // Only names are taken over: a member's Group can point to one group, and AddMember would refuse
  // a member that still belongs to the original.
  for (const TObject* m : other.Members) MemberNames.push_back(m->Name);
}

// Clears the back pointers while the group still exists; otherwise a member destroyed later would
// call RemoveMember on a freed group from its own destructor.
TGroup::~TGroup() { ReleaseMembers(); }

bool TGroup::AddMember(TObject* member) {
  if (member == nullptr || member == this) return false;
  // An object that is already a member counts as a success without a second entry, so a name
  // stored twice does not double its member.
  if (member->Group == this) return true;
  if (member->Group != nullptr) return false;
  Members.push_back(member);
  member->Group = this;
  member->GroupID = 0;
  return true;
}

bool TGroup::RemoveMember(TObject* member) {
  // The member's Group pointer is left as it is, which suits the call from the member's
  // destructor; a caller that keeps the object alive has to clear it.
  auto at = std::find(Members.begin(), Members.end(), member);
  if (at == Members.end()) return false;
  Members.erase(at);
  return true;
}

void TGroup::ReleaseMembers() {
  for (TObject* m : Members) {
    if (m->Group == this) m->Group = nullptr;
    m->GroupID = 0;
  }
  Members.clear();
}

int TGroup::LinkMembersByName() {
  // Without a label there is nothing to search, so the whole list of names counts as missing.
  if (Label == nullptr) return static_cast<int>(MemberNames.size());
  std::vector<TObject*> objects;
  for (TObject* o : Label->GetObjects()) objects.push_back(o);
  return LinkMembersByName(objects);
}

int TGroup::LinkMembersByName(const std::vector<TObject*>& candidates) {
  int missing = 0;
  for (const std::string& name : MemberNames) {
    TObject* found = nullptr;
    for (TObject* o : candidates)
      if (o != this && kadro::platform::EqualsNoCase(o->Name, name)) {
        found = o;
        break;
      }
    // AddMember also refuses an object that belongs to another group, so its name is counted and
    // logged as not found as well.
    if (found == nullptr || !AddMember(found)) {
      ++missing;
      WriteRunLog("Group %s: member %s not found\r\n", Name.c_str(), name.c_str());
      continue;
    }
    // The group goes to the page and side of its members; should they differ, the last one linked
    // decides.
    PageNumber = found->PageNumber;
    Side = found->Side;
  }
  return missing;
}

void TGroup::Select(bool flag) {
  TObject::Select(flag);
  for (TObject* m : Members) {
    // Ends the mutual calls between group and member: TObject::Select on a member calls the group
    // only while their states differ, and the group passes over members that already have its
    // state. When the selection starts at a member, that member is therefore skipped here and not
    // entered in the label's selection by this loop.
    if (m->ViewState == ViewState) continue;
    m->Select(flag);
    if (Label == nullptr) continue;
    if (flag) {
      if (!Label->GetSelection().Contains(m)) Label->GetSelection().Add(m);
    } else {
      Label->GetSelection().Detach(m);
    }
  }
}

void TGroup::SaveTrackRects() {
  TObject::SaveTrackRects();
  // AdjustDrag computes from the saved rectangles of the group and of its members, so the members
  // have to take part in the saving.
  for (TObject* m : Members) m->SaveTrackRects();
}

void TGroup::RecalcLayout() {
  const int32_t groupW = Width(), groupH = Height();
  bool first = true;
  RECT u{};
  for (const TObject* m : Members) {
    const RECT& r = m->Rect;
    // While the area so far is empty both ways, the next rectangle replaces it; joined instead, an
    // empty rectangle at 0,0 would stretch the group to that point. A line without height is not
    // empty in this sense and counts.
    if (first || (u.right <= u.left && u.bottom <= u.top)) {
      u = r;
      first = false;
      continue;
    }
    u = RECT{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
             std::max(u.bottom, r.bottom)};
  }
  if (!Members.empty()) Rect = u;

  int32_t minX = 10, minY = 10;
  for (const TObject* m : Members) {
    int32_t mx = 10, my = 10;
    // Minimum is read only for a member without size steps; one with steps enters with 10.
    if (!m->ResizeData.HSizes.HasSteps()) mx = m->ResizeData.HSizes.Minimum;
    if (!m->ResizeData.VSizes.HasSteps()) my = m->ResizeData.VSizes.Minimum;
    if (m->Kind == KindRectangle) {
      const auto* box = static_cast<const TRectangle*>(m);
      // A frame needs its thickness on both sides: a ThicknessY of 8 raises a minimum width of 10
      // to 16.
      mx = std::max(mx, 2 * box->ThicknessY);
      my = std::max(my, 2 * box->ThicknessX);
    }
    // Rounded to the nearest unit: the member's minimum in the group's proportion.
    const int32_t w = m->Width(), h = m->Height();
    // The group width at which this member reaches its own minimum: in a group 400 wide, a member
    // 100 wide with minimum 10 gives 40. The largest such value over the members becomes the
    // group's minimum. A member without width sets no demand.
    const int32_t sx = w != 0 ? static_cast<int32_t>(static_cast<double>(groupW) * mx / w + 0.5) : 0;
    const int32_t sy = h != 0 ? static_cast<int32_t>(static_cast<double>(groupH) * my / h + 0.5) : 0;
    minX = std::max(minX, sx);
    minY = std::max(minY, sy);
  }
  TObject::RecalcLayout();
  // Written after the base call, so that the minimums found here are the ones that stand.
  ResizeData.HSizes.Minimum = minX;
  ResizeData.VSizes.Minimum = minY;
}

void TGroup::AdjustDrag(POINT& delta) {
  const int h = DragHandle;
  const RECT s = SavedRect;
  const int32_t ws = s.right - s.left, hs = s.bottom - s.top;
  const long dx = delta.x, dy = delta.y;
  const long dL = h % 3 == 0 ? dx : 0, dR = h % 3 == 2 ? dx : 0;
  const long dT = h / 3 == 0 ? dy : 0, dB = h / 3 == 2 ? dy : 0;
  TObject::AdjustDrag(delta);
  // For a side or corner handle the pointer's own movement cancels out, and what remains is how
  // far the edges really moved once the base class had adjusted the drag. The members thus follow
  // the frame and not the mouse.
  const long qx = dx - dL - dR + (Rect.left - s.left) + (Rect.right - s.right);
  const long qy = dy - dT - dB + (Rect.top - s.top) + (Rect.bottom - s.bottom);

  // The loop runs over a copy, because members are taken out of the label and put back on the way,
  // which must not disturb the iteration.
  const std::vector<TObject*> members = Members;
  for (TObject* m : members) {
    const RECT& ms = m->SavedRect;
    const int32_t mw = ms.right - ms.left, mh = ms.bottom - ms.top;
    POINT shift{0, 0}, grow{0, 0};
    // The edge opposite the handle stays fixed and the distances from it are scaled. With the
    // right handle, a group from 0 to 200 and qx 50, a member from 100 to 160 gets a shift of 100
    // * 50 / 200 = 25 and a growth of 60 * 50 / 200 = 15, so it ends at 125 to 200.
    if (h == 0 || h == 3 || h == 6) {
      shift.x = GroupMulDiv(s.right - ms.left, qx, ws);
      grow.x = GroupMulDiv(mw, -qx, ws);
    } else if (h == 2 || h == 5 || h == 8) {
      shift.x = GroupMulDiv(ms.left - s.left, qx, ws);
      grow.x = GroupMulDiv(mw, qx, ws);
    }
    if (h == 0 || h == 1 || h == 2) {
      shift.y = GroupMulDiv(s.bottom - ms.top, qy, hs);
      grow.y = GroupMulDiv(mh, -qy, hs);
    } else if (h == 6 || h == 7 || h == 8) {
      shift.y = GroupMulDiv(ms.top - s.top, qy, hs);
      grow.y = GroupMulDiv(mh, qy, hs);
    }
    m->ViewState = ViewNormal;
    // The label gives up ownership for the time of the change, and owned keeps the member alive
    // until AddObject takes it back. Without a label the member is changed where it is.
    std::unique_ptr<TObject> owned = Label != nullptr ? Label->RemoveObject(m, false) : nullptr;
    m->MoveBy(shift);
    m->AdjustDrag(grow);
    if (owned) Label->AddObject(std::move(owned), true);
    m->ViewState = ViewResizing;
  }
  NeedsLayout = true;
}

void TGroup::Load(TIO& io, bool, bool) {
  int count = 0;
  io.ReadInt(count);
  // Thrown before the names and links are touched, so a refused record leaves those of the group
  // as they were.
  if (count < 0) throw TXIO("a group with a negative member count");
  // Each name is read before the next is asked for: a count larger than the stream ends in the
  // stream's own exception, never in a large allocation.
  MemberNames.clear();
  ReleaseMembers();
  const bool profile = Label != nullptr && Label->IsProfileMode();
  auto* text = profile ? dynamic_cast<TProfileIO*>(&io) : nullptr;
  // Save starts the counter at the same place with the same value, after the count and before the
  // first name; the two methods have to change together.
  if (text != nullptr) text->StartCounter(1);
  for (int i = 0; i < count; ++i) {
    std::string name;
    io.ReadString(name);
    MemberNames.push_back(std::move(name));
  }
  if (text != nullptr) text->StopCounter();
}

void TGroup::Save(TIO& io, bool) {
  // A group never linked (a record read and written again untouched) keeps its stored names.
  std::vector<std::string> names;
  if (!Members.empty())
    for (const TObject* m : Members) names.push_back(m->Name);
  else
    names = MemberNames;
  // The live members' names come first, since an object may have been renamed after linking; Load
  // expects the count ahead of the names.
  io.WriteInt(static_cast<int>(names.size()), nullptr);
  const bool profile = Label != nullptr && Label->IsProfileMode();
  auto* text = profile ? dynamic_cast<TProfileIO*>(&io) : nullptr;
  if (text != nullptr) text->StartCounter(1);
  for (const std::string& n : names) io.WriteString(n, nullptr, true);
  if (text != nullptr) text->StopCounter();
}

void TGroup::GetStatusText(std::string& text) {
  text = LoadResString(Msg::Group);
  if (Status == StatusWarning) text += " / " + LoadResString(Msg::Warning) + ": " + HintText;
  else if (Status == StatusHidden) text += " / " + LoadResString(Msg::Hidden);
}

void TGroup::Paint(TDC& dc, const RECT&) {
  if (Label == nullptr) return;
  // Frame and padlock belong to the design view only: they are left out in production, when
  // drawing for the printer and where decorations are switched off.
  const bool design = !Label->NoDecorations && Label->GetProduction() == nullptr &&
                      !Label->DrawsForPrinter();
  if (design && (ViewState == ViewNormal || ViewState == ViewSelected)) {
    dc.SelectObject(TPen(RGB(0, 0, 255), 1, PS_DOT));
    dc.SelectObject(TBrush::Hollow());
    dc.Rectangle(DeviceRect().Grown(2));
    // Pen and brush only: the caller's bitmap stays in a memory DC, for the objects drawn next.
    dc.RestorePen();
    dc.RestoreBrush();
  } else {
    const int rop = dc.GetROP2();
    if (ViewState == ViewMoving) {
      TMyUIHandle(DeviceRect().Grown(2), 2, 10, 255, -1).Paint(dc);
      for (TObject* m : Members) TMyUIHandle(m->DeviceRect().Grown(1), 2, 10, ResizeFlag, -1).Paint(dc);
    } else if (ViewState == ViewResizing) {
      TMyUIHandle(DeviceRect().Grown(1), 137, 10, ResizeFlag, -1).Paint(dc);
      for (TObject* m : Members) TMyUIHandle(m->DeviceRect(), 2, 10, ResizeFlag, -1).Paint(dc);
    }
    dc.SetROP2(rop);
  }
  // Starts afresh at each painting, or the marks would wander to the left; each mark drawn adds
  // its width, so a following one would stand beside it.
  MarkOffset = 0;
  // A locked group's mark in its bottom-right corner, where the marks of objects go.
  if (design && DeskTop.ViewLocked && bLocked && (ViewState == ViewNormal || ViewState == ViewSelected)) {
    const RECT r = DeviceRect();
    if (r.right - r.left >= MarkOffset + PadlockSize && r.bottom - r.top >= PadlockSize) {
      PaintPadlock(dc, r.right - MarkOffset - PadlockSize, r.bottom - PadlockSize);
      MarkOffset += PadlockSize;
    }
  }
}

void TGroup::RenderToBitmap(TDC& dc, const RECT& rect, bool forPrint, bool dither, COLORREF planeColor) {
  if (forPrint) {
    TObject::RenderToBitmap(dc, rect, forPrint, dither, planeColor);
    return;
  }
  PrepareRendering(dc, rect, false, dither);
}

void TGroup::PrepareRendering(TDC& dc, const RECT& rect, bool force, bool option) {
  if (force) {
    TObject::RenderToBitmap(dc, rect, true, option, Color);
    return;
  }
  // Dropped first, so that without a label no outdated picture remains.
  FreePrintBitmap();
  if (Label == nullptr) return;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  int zoom = Label->ScreenScale.zoom;
  if (width > 1000) {
    // Scaled down by the larger side, so that the picture keeps the group's proportions.
    const int larger = width > height ? width : height;
    width = static_cast<int>(static_cast<long long>(width) * 1000 / larger);
    height = static_cast<int>(static_cast<long long>(height) * 1000 / larger);
    // The zoom shrinks with the bitmap so that the members still fit it: 2000 x 1000 pixels at
    // zoom 200 become 1000 x 500 at zoom 100. It does not go below 3.
    zoom = std::max(3, static_cast<int>(static_cast<long long>(zoom) * 1000 / larger));
  }
  width = std::max(1, width);
  height = std::max(1, height);

  TXY* const savedScale = Label->CurrentScale;
  const int savedPreviewZoom = Label->PreviewScale.zoom;
  Label->PreviewScale = Label->ScreenScale;
  Label->PreviewScale.zoom = zoom;
  // Members are painted through the label's current scale, so it points to the preview scale while
  // the bitmap is filled. PlaceAtDeviceOrigin follows the switch and RestoreOrigin precedes the
  // switch back, so both work with the same scale.
  Label->CurrentScale = &Label->PreviewScale;
  const SavedOrigin origin = PlaceAtDeviceOrigin(POINT{0, 0});

  auto bitmap = std::make_shared<TBitmap>(dc, width, height);
  bitmap->Fill(RGB(255, 255, 255));
  {
    TMemoryDC memory(dc);
    memory.SelectObject(*bitmap);
    memory.SelectStockObject(WHITE_BRUSH);
    memory.SelectStockObject(WHITE_PEN);
    for (TObject* m : Members)
      if (!DrawsItselfWhileDragged(m->Kind)) m->Paint(memory, Rect);
    if (option) {
      if (const std::unique_ptr<TDib> lighter = AdjustDibBrightness(TDib(*bitmap, 24), 100))
        memory.SetDIBitsToDevice(0, 0, *lighter);
    }
    // The bitmap is released from the memory DC before it is handed to PrintBitmap, so no DC holds
    // it when it is drawn later.
    memory.RestoreObjects();
    memory.RestoreBitmap();
  }
  PrintBitmap = std::move(bitmap);

  RestoreOrigin(origin);
  Label->PreviewScale.zoom = savedPreviewZoom;
  Label->CurrentScale = savedScale;
}
