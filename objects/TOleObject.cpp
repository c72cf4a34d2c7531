/*
 * Ties a label object to a document part through a counted holder and keeps their two rectangles
 * in step. Moves and drags push the object's rectangle to the part; painting an object without
 * size pulls the part's rectangle in. Loading restores the name alone, so AttachPart must follow
 * before the object has a part to draw.
 */
#include "objects/TOleObject.h"

#include "services/TIO.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/TDC.h"
#include "services/StringResources.h"
#include "printer/TSVisor.h"
#include "services/MessageIds.h"

TkadroPart::~TkadroPart() {
  if (!Part) return;
  // Objects linked to one part by name each have a holder of their own: the part leaves its
  // document only with the last of them, or the objects left would show a part the file drops.
  const long others = Part.use_count() - 1 - (Part->GetDocument() != nullptr ? 1 : 0);
  // With a document and a use count of 3, others is 3 - 1 - 1 = 1 and the part stays open; with 2
  // it is 0 and the part closes.
  if (others <= 0) Part->Close();
}

TOleObject::TOleObject(TLabelCore* label, uint32_t id) : TObject(label, id) {
  Kind = KindOle;
  MakeDefaultName(nullptr, false, nullptr);
}

TOleObject::TOleObject(const TOleObject& other)
    : TObject(other), PartFound(other.PartFound), PartName(other.PartName), PartHolder(other.PartHolder) {
  // The copy counts as a user of its own, or the first object destroyed would delete the holder
  // under the other.
  if (PartHolder != nullptr) ++PartHolder->UseCount;
}

TOleObject::~TOleObject() { ReleaseHolder(); }

void TOleObject::ReleaseHolder() {
  if (PartHolder == nullptr) return;
  // Deleting the holder runs its destructor, which may close the part.
  if (--PartHolder->UseCount <= 0) delete PartHolder;
  PartHolder = nullptr;
}

void TOleObject::AttachPart(TOcPart* part) {
  if (part == nullptr) throw TXOwl(LoadResString(Msg::EmbeddedObjectCannotAttached), 10009);
  // Binding the part the object already holds changes nothing: giving the holder up first would
  // close that very part and take it out of its document.
  if (GetPart() == part) {
    PartName = part->GetName();
    return;
  }
  // Taken before the old holder goes, so the new part stays alive and a failure here leaves the
  // old binding untouched. Copies sharing the old holder keep the old part.
  std::shared_ptr<TOcPart> keep = part->shared_from_this();
  ReleaseHolder();
  PartHolder = new TkadroPart;
  PartHolder->Part = std::move(keep);
  PartHolder->UseCount = 1;
  PartName = part->GetName();
}

void TOleObject::TakePartRect() {
  TOcPart* part = GetPart();
  if (part == nullptr) return;
  // The label's list is ordered by area at insertion, so the object leaves it while Rect changes
  // and is added back afterwards. Meanwhile owned keeps it alive; when it is null, nothing is
  // added back.
  std::unique_ptr<TObject> owned = Label != nullptr ? Label->RemoveObject(this, false) : nullptr;
  const POINT p = part->GetPos();
  const SIZE s = part->GetSize();
  Rect = RECT{PartToLabel(p.x), PartToLabel(p.y), PartToLabel(p.x + s.cx), PartToLabel(p.y + s.cy)};
  if (owned) Label->AddObject(std::move(owned), false);
}

void TOleObject::GivePartRect() {
  TOcPart* part = GetPart();
  if (part == nullptr) return;
  // Edges are converted first and the size is their difference. Edges 15 and 34 become 1 and 3, a
  // size of 2, where converting the width 19 alone would give 1.
  const int32_t l = LabelToPart(Rect.left), t = LabelToPart(Rect.top);
  const int32_t r = LabelToPart(Rect.right), b = LabelToPart(Rect.bottom);
  part->SetPos(POINT{l, t});
  part->SetSize(SIZE{r - l, b - t});
}

bool TOleObject::Activate(std::string& message) {
  TOcPart* part = GetPart();
  if (part == nullptr) {
    message = LoadResString(Msg::EmbeddedObjectCannotAttached);
    return false;
  }
  return part->Activate(message);
}

void TOleObject::Paint(TDC& dc, const RECT& clip) {
  TOcPart* part = GetPart();
  if (part == nullptr || Label == nullptr) return;
  // Both sides zero means the size is still to come from the part. An active part is left alone;
  // if a side is still zero afterwards, EmptyPart is set and nothing is drawn.
  if (Width() == 0 && Height() == 0) {
    if (part->IsActive()) return;
    TakePartRect();
    if (Width() == 0 || Height() == 0) {
      EmptyPart = true;
      return;
    }
  }
  if (ViewState == ViewNormal || ViewState == ViewSelected) {
    const RECT r = DeviceRect();
    if (!part->Draw(dc, r)) {
      // No presentation that can be drawn: a framed box with the part's name.
      dc.SelectObject(TPen(RGB(0, 0, 0), 1, PS_SOLID));
      dc.SelectObject(TBrush::Hollow());
      dc.Rectangle(r);
      dc.TextOut(r.left + 2, r.top + 2, PartName);
      dc.RestorePen();
      dc.RestoreBrush();
    }
    // A clip of four zeros suppresses the frame below, but not the part itself.
    const bool zero = clip.left == 0 && clip.top == 0 && clip.right == 0 && clip.bottom == 0;
    // The frame of the view's show-objects switch: dashed around a linked part, plain around an
    // embedded one.
    if (!zero && !Label->NoDecorations && !Label->DrawsForPrinter() && Label->HasView() && Label->ShowPartFrames) {
      dc.SelectObject(TPen(RGB(0, 0, 0), 1, part->IsLink() ? PS_DASH : PS_SOLID));
      dc.SelectObject(TBrush::Hollow());
      dc.Rectangle(r);
      dc.RestorePen();
      dc.RestoreBrush();
    }
  }
  TObject::Paint(dc, clip);
}

void TOleObject::GetStatusText(std::string& text) {
  text = LoadResString(Msg::OLE);
  if (Status == StatusWarning) text += " / " + LoadResString(Msg::Warning) + ": " + HintText;
  else if (Status == StatusHidden) text += " / " + LoadResString(Msg::Hidden);
}

void TOleObject::Select(bool flag) {
  if (TOcPart* part = GetPart()) {
    part->Select(flag);
    if (!flag && part->IsConnected()) part->Deactivate();
  }
  TObject::Select(flag);
}

void TOleObject::MoveBy(POINT offset) {
  TObject::MoveBy(offset);
  // Only the position is passed on: converting the size again could change it by rounding.
  if (TOcPart* part = GetPart()) part->SetPos(POINT{LabelToPart(Rect.left), LabelToPart(Rect.top)});
}

void TOleObject::AdjustDrag(POINT& delta) {
  TObject::AdjustDrag(delta);
  GivePartRect();
}

void TOleObject::RecalcContents() { RotateFlag = 0; }

void TOleObject::RecalcLayout() {
  // An object still without size is not laid out; Paint fetches the size later.
  if (Width() == 0 && Height() == 0) return;
  TObject::RecalcLayout();
}

void TOleObject::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TObject::Load(io, defaultsOnly, keepNames);
  // Defaults hold no part name; Save leaves it out under the same condition.
  if (defaultsOnly) return;
  char buffer[256] = {};
  io.ReadText(buffer, 256);
  PartName = buffer;
}

void TOleObject::Save(TIO& io, bool defaultsOnly) {
  TObject::Save(io, defaultsOnly);
  if (!defaultsOnly) io.WriteText(PartName.c_str(), nullptr, true);
}

int TOleObject::Print(TDC& dc, const RECT& rect, int) {
  if (Label == nullptr) return 0;
  // Below version 3 the object draws straight into dc, clipped by its own Rect rather than by
  // rect.
  if (Label->GetVisor().GetDriverVersion() < 3) {
    Paint(dc, Rect);
    return 0;
  }
  return PrintAsBitmap(dc, rect, 0);
}
