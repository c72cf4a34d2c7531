/*
 * Supplies the behaviour label objects share and the default answers of the virtual methods, which
 * a kind overrides where it differs. Construction takes format, page and side from the label, but
 * Label may be null, and the methods here that use it check for that. Names tie objects together:
 * SetName carries a new name over to the anchors and groups that refer to the old one, which a
 * plain assignment to Name would not do. A grouped object passes selection and repainting on to
 * its group, and Move leaves it where it is.
 */
#include "objects/TObject.h"
#include "services/PrintRunMode.h"

#include <cstdio>
#include <cstring>

#include "functions/ExternalProviderInit.h"
#include "functions/TExternalOperator.h"
#include "services/ErrorReport.h"
#include "services/TExternalOpProvider.h"
#include "services/StringResources.h"
#include "variables/TLabelCore.h"
#include "objects/TGroup.h"
#include "objects/TUndoData.h"
#include "variables/TVarLabelLink.h"
#include "platform/core/Locale.h"
#include "platform/core/TextConv.h"
#include "objects/TObjects.h"
#include "services/MessageIds.h"

namespace {

constexpr WORD kJapaneseLangId = 1041;

void InitBadgeFont(LOGFONT& font) {
  font = LOGFONT{};
  font.lfHeight = 15;
  font.lfWeight = 400;
  font.lfCharSet = 1;
  font.lfOutPrecision = 4;
  font.lfClipPrecision = 0x20;
  font.lfQuality = 1;
  font.lfPitchAndFamily = 2;
  // The face follows the system's language, so that a Japanese system gets a font with Japanese
  // characters for the names.
  const char* face =
      kadro::platform::GetSystemDefaultLangID() == kJapaneseLangId ? "MS UI Gothic" : "Arial";
  // At most LF_FACESIZE - 1 characters are copied into a struct cleared above, so the face name
  // stays terminated.
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
}

// The language's text holds one "%s" for the name. The text is put together here rather than
// handed to printf, so a translation with another conversion in it cannot read past the name.
std::string WithProviderName(std::string format, const std::string& name) {
  // Only the first "%s" is replaced; a text without one is returned as it is, and the name is then
  // not shown.
  const size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  return format.replace(at, 2, name);
}

}  // namespace

// --- construction --------------------------------------------------------------------------

TObject::TObject(TLabelCore* label, uint32_t id)
    : ID(id), ResizeData(label), Anchor(label, this), Label(label) {
  InitFromLabel();
}

TObject::TObject(TLabelCore* label, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : ID(id), Rect{x, y, x + width, y + height}, ResizeData(label), Anchor(label, this),
      Label(label) {
  InitFromLabel();
}

void TObject::InitFromLabel() {
  if (Label != nullptr) {
    // A new object starts with the label's format 0 and on the page and side being worked on. The
    // page is raised to 1 when the label reports none; without a label these fields keep their
    // initial values.
    Format = FindLabelFormat(Label, 0);
    FormatID = 0;
    PageNumber = Label->GetCurrentPage();
    if (PageNumber < 1) PageNumber = 1;
    Side = Label->GetCurrentSide();
  }
  InitBadgeFont(BadgeFont);
  UnitsDirty = true;
}

// Fields are copied by this list, so a new field has to be added here or copies lose it without
// notice. Group, HintText, PrintBitmap and ValueCache are left out on purpose of the copy being
// unlinked and drawn anew. Anchor is built with the copy as its object and takes the original's
// settings by assignment in the body.
TObject::TObject(const TObject& o)
    : TAutoServed(),  // a copy is a new object to clients: handles on the original never reach it
      Name(o.Name),
      PrintPacketCount(o.PrintPacketCount),
      MarkerLine(o.MarkerLine),
      ID(o.ID),
      ExtraFlag(o.ExtraFlag),
      Kind(o.Kind),
      Status(o.Status),
      PendingMessage(o.PendingMessage),
      Rect(o.Rect),
      Color(o.Color),
      ColorId(o.ColorId),
      ViewState(o.ViewState),
      ResizeData(o.ResizeData),
      ResizeFlag(o.ResizeFlag),
      DragHandle(o.DragHandle),
      RotateFlag(o.RotateFlag),
      Rotation(o.Rotation),
      RotationTarget(o.RotationTarget),
      SavedRect(o.SavedRect),
      TrackRect(o.TrackRect),
      bLocked(o.bLocked),
      AnchorPoint(o.AnchorPoint),
      AnchorElementID(o.AnchorElementID),
      AnchorLevel(o.AnchorLevel),
      Variable(o.Variable),
      SecondVariable(o.SecondVariable),
      VariableID(o.VariableID),
      Format(o.Format),
      FormatID(o.FormatID),
      RunFlag(o.RunFlag),
      RunValue1(o.RunValue1),
      RunValue2(o.RunValue2),
      RunFlag2(o.RunFlag2),
      RunValue3(o.RunValue3),
      PrinterCounter(o.PrinterCounter),
      CounterFlagMissing(o.CounterFlagMissing),
      ZOrder(o.ZOrder),
      PageNumber(o.PageNumber),
      Side(o.Side),
      PlaneIndex(o.PlaneIndex),
      BadgeFont(o.BadgeFont),
      TextFlags(o.TextFlags),
      Anchor(o.Label, this),
      Label(o.Label),
      RfidRole(o.RfidRole),
      RfidFieldType(o.RfidFieldType),
      RfidSubType(o.RfidSubType),
      RfidDataField(o.RfidDataField),
      RfidStart(o.RfidStart),
      RfidLength(o.RfidLength),
      RfidExtra(o.RfidExtra),
      PrinterSideVariable(o.PrinterSideVariable),
      PrinterAlignment(o.PrinterAlignment) {
  std::memcpy(RunCounts, o.RunCounts, sizeof RunCounts);
  // The flag after the counter flag is the layout mark, which a copy starts with set anyway.
  Anchor = o.Anchor;
  // These marks are set whatever the original's state, so that the copy's units, layout and
  // contents are worked out again.
  UnitsDirty = true;
  NeedsLayout = true;
  ContentsChanged = true;
}

TObject::~TObject() {
  // A member leaves its group, so that the group never keeps a pointer to a freed object. A copy
  // is never linked (it keeps only the group's ID), so copies reach no group here.
  if (Group != nullptr) Group->RemoveMember(this);
  ExtraAnchor.reset();
  ValueCache.reset();
  PrintBitmap.reset();
}

// --- identity --------------------------------------------------------------------------------

bool TObject::IsBefore(const TObject& other) const {
  // The smaller area comes first and equal areas go by ID. The product is taken in 64 bits, as
  // 50000 x 50000 is 2.5 billion and already beyond int32_t. An object is not before itself, as a
  // sort requires.
  const int64_t a = static_cast<int64_t>(Width()) * Height();
  const int64_t b = static_cast<int64_t>(other.Width()) * other.Height();
  if (a != b) return a < b;
  return ID < other.ID;
}

// A given name is used unchanged while it is free. Otherwise numbers from 1 are tried until one is
// free: with "Logo" and "Logo1" taken, "Logo" becomes "Logo2". A base taken from the kind gets a
// number even for the first object. Without a label nothing happens and the name stays.
void TObject::MakeDefaultName(const char* givenName, bool keepReferences, const char* leadingText) {
  if (Label == nullptr) return;
  std::string base;
  if (givenName != nullptr) {
    base = givenName;
  } else if (unsigned textId = DefaultNameTextId(Kind); textId != 0) {
    base = LoadResString(textId);
  }
  if (leadingText != nullptr) base = std::string(leadingText) + base;

  auto taken = [this](const std::string& candidate) {
    for (const TObject* o : Label->GetObjects())
      if (o != this && o->Name == candidate) return true;
    return false;
  };
  // Names are not limited in length here: the candidate grows with its number.
  std::string candidate;
  if (givenName != nullptr && !taken(base)) {
    candidate = base;
  } else {
    for (unsigned n = 1;; ++n) {
      candidate = base + std::to_string(n);
      if (!taken(candidate)) break;
    }
  }
  SetName(candidate, keepReferences);
}

void TObject::SetName(const std::string& newName, bool keepReferences) {
  if (Label != nullptr) {
    for (const TObject* o : Label->GetObjects()) {
      // Compared by ID and not by address, so a copy carrying this object's ID does not count as a
      // clash. On a clash the user is told and the old name stays; callers get no answer and have
      // to look at Name.
      if (o->ID != ID && o->Name == newName) {
        ReportError(nullptr, Msg::ObjectNameTaken);
        return;
      }
    }
    // Has to come before the assignment, because the references are found by the old name.
    if (!keepReferences) RenameReferences(*Label, Name, newName);
  }
  Name = newName;
}

// An empty old name is turned away, since it would match every anchor target left empty and fill
// it with the new name. Horizontal and vertical targets are compared separately, because an anchor
// may refer to two different objects.
void TObject::RenameReferences(TLabelCore& label, const std::string& oldName, const std::string& newName) {
  // Names are unique in a label (in any letter case): a reference to the old name is one to the
  // renamed object.
  if (oldName.empty() || oldName == newName) return;
  for (TObject* o : label.GetObjects()) {
    TObjectAnchor& a = o->Anchor;
    if (a.HasObjectTarget()) {
      if (kadro::platform::EqualsNoCase(a.HTarget, oldName)) a.HTarget = newName;
      if (kadro::platform::EqualsNoCase(a.VTarget, oldName)) a.VTarget = newName;
    }
    // The cast relies on the kind code: an object with KindGroup has to be a TGroup. The stored
    // names are changed even for a linked group, so that a later link by name still finds the
    // object.
    if (o->Kind == KindGroup)
      for (std::string& member : static_cast<TGroup*>(o)->MemberNames)
        if (kadro::platform::EqualsNoCase(member, oldName)) member = newName;
  }
}

void TObject::Move(int32_t x, int32_t y) {
  // A member keeps its place within the group, so a move of its own is ignored, without an undo
  // step.
  if (IsGrouped()) return;
  if (Label != nullptr) {
    // The undo state has to be taken before Rect changes, or Undo would bring back the new
    // position.
    Label->SaveUndo(UndoSelection);
    Label->UndoSnapshotObject(UndoChanged, this);
  }
  // Called before and after the change, so that both the area left behind and the new one are
  // repainted.
  Invalidate();
  const int32_t w = Width(), h = Height();
  Rect = RECT{x, y, x + w, y + h};
  if (Anchor.IsActive()) Anchor.Update();
  Invalidate();
  if (Label != nullptr) Label->UpdateObjects();
}

void TObject::FreePrintBitmap() { PrintBitmap.reset(); }

// --- virtual operations with their base bodies ---------------------------------------------

uint32_t TObject::CheckVariableLink(int exportVariant) {
  if (Variable == nullptr || PrinterCounter) return 0;
  // The variable's own answer goes first: a non-zero value is returned before the kind of the
  // object is looked at.
  if (uint32_t answer = LinkedVariableCheck(Variable, exportVariant); answer != 0) return answer;
  switch (Kind) {
    case KindText:
    case KindBarcode:
    case KindRichText:
    case KindTextLike:
    case KindCurvedText:
      return 0;
    case KindParagraph:
      // A paragraph takes a variable unless it is printer native; that is asked through the
      // virtual method, so a derived kind decides.
      return IsPrinterNative() ? 1616 : 0;
    default:
      return 1604;
  }
}

void TObject::SetPrinterSideVariable(bool flag) {
  // For another kind, or while no variable is linked, the call is ignored without notice; the
  // variable therefore has to be linked before the flag is set.
  if ((Kind == KindText || Kind == KindBarcode) && Variable != nullptr) PrinterSideVariable = flag;
}

bool TObject::GetPrinterSideVariable() { return PrinterSideVariable; }

// A stored value from 0 up is reduced to 0, 1 or 2 (7 gives 1); a negative one means that none is
// set, and the alignment is derived.
int TObject::GetPrinterAlignment() const { return PrinterAlignment >= 0 ? PrinterAlignment % 3 : DerivedPrinterAlignment(); }

int TObject::GetAnchorColumn(int pointIndex) {
  // The nine points are numbered row by row from 0, so the column is the remainder by 3 plus 1:
  // point 5 lies in column 3.
  switch (pointIndex) {
    case 0: case 3: case 6: return 1;
    case 1: case 4: case 7: return 2;
    case 2: case 5: case 8: return 3;
    default: return -1;
  }
}

bool TObject::IsEngineKind() { return false; }
void TObject::RefreshEngineData(std::vector<std::unique_ptr<TObject>>&) {}
int TObject::GetExtraValue() { return 0; }

bool TObject::GetExtraText(std::string& text) {
  text.clear();
  return true;
}

// A derived class has to override this: the base version would copy only the TObject part and
// return an object of the wrong class.
std::unique_ptr<TObject> TObject::Clone() { return std::make_unique<TObject>(*this); }

void TObject::RecalcSize() {}

void TObject::Invalidate() {
  if (Label == nullptr) return;
  Label->InvalidateObject(this);
  // The group's frame and handles surround the member: a member that changes may move them.
  if (IsGrouped()) Label->InvalidateObject(Group);
}


void TObject::GetStatusText(std::string& text) {
  text.clear();
  if (Variable == nullptr) {
    text = LoadResString(Msg::Fixed);
  } else if (TOperator* function = FindExternalFunction()) {
    // The provider's name stands for the variable; a provider no longer installed says nothing.
    auto* external = dynamic_cast<TExternalOperator*>(function);
    if (TExternalOpProvider* provider = external ? FindExtProvider(external->ProviderName) : nullptr)
      text = WithProviderName(LoadResString(Msg::VariableFromProvider), provider->ContentsProviderName);
  } else if (LinksFixedPrompt()) {
    text = LoadResString(Msg::Fixed);
  } else {
    text = LoadResString(Msg::Variable) + ": " + LinkedVariableName(Variable);
  }
  if (Status == StatusWarning) {
    // A copy brought back by Undo keeps the warning but not its reason: the reason is found again.
    if (HintText.empty()) UpdateHint();
    text += " / " + LoadResString(Msg::Warning);
    if (!HintText.empty()) text += ": " + HintText;
  } else if (Status == StatusHidden) {
    text += " / " + LoadResString(Msg::Hidden);
  }
}

int TObject::GetDataLength() { return -1; }
void TObject::Edit(bool) {}
bool TObject::IsPrinterNative() { return false; }

bool TObject::IsRunPrinting() {
  // Having a production is not enough: a simulated run has one as well but does not count as
  // printing.
  if (Label == nullptr || Label->GetProduction() == nullptr) return false;
  return !IsSimulation(Label->GetRunMode());
}

void TObject::PaintOutline(TDC& memoryDc, const RECT& clip) { Paint(memoryDc, clip); }
// A member does not take the hit itself.
bool TObject::AcceptsHit(POINT) { return !IsGrouped(); }

void TObject::Select(bool flag) {
  // The state is set before the group is called. The group then finds this member up to date and
  // passes over it, which keeps the two from calling each other without end.
  ViewState = flag ? ViewSelected : ViewNormal;
  if (IsGrouped()) {
    if (Group->ViewState != ViewState) Group->Select(flag);
  }
}

bool TObject::IsGrouped() { return Group != nullptr; }
bool TObject::IsEditable() { return true; }
void TObject::RecalcContents() {}

bool TObject::UpdateHint() {
  // With nothing to report HintText is left alone; an earlier hint is not cleared here.
  if (!SpansSeveralBands()) return false;
  HintText = LoadResString(Msg::ObjectLiesAcrossBandLimit);
  return true;
}

bool TObject::SpansSeveralBands() const {
  if (Label == nullptr) return false;
  const TLabelSettings& s = Label->Settings;
  const int n = s.NumberOfBands;
  if (!s.IsMultiband || n <= 1) return false;
  const bool landscape = Label->GetOrientation() == 2;
  const long length = landscape ? s.LabelSizeY : s.LabelSizeX;
  const long d = s.Overlap;
  // Width of one band, chosen so that n bands, each overlapping the next by d, cover the length.
  // For length 10000, two bands and overlap 400 it is (400 + 10000) / 2 = 5200, which gives bands
  // from 0 to 5200 and from 4800 to 10000.
  const long c = ((n - 1) * d + length) / n;
  int touched = 0;
  for (int i = 0; i < n; ++i) {
    const long start = i * (c - d);
    const long end = start + c;
    // Bands follow one another along Y in landscape and along X otherwise, so the object is
    // measured on the same axis as the length above.
    const long lo = landscape ? Rect.top : Rect.left;
    const long hi = landscape ? Rect.bottom : Rect.right;
    // Merely touching a band's edge does not count. With the bands above, an object from 5200 to
    // 6000 lies in the second only, while one from 5000 to 5600 reaches into both.
    if (lo < end && hi > start) ++touched;
  }
  return touched > 1;
}


void TObject::BackupContents() {}
void TObject::RestoreContents() {}
bool TObject::IsEmpty() { return false; }
// The base has no contents: what it is given is dropped, and the answer is still true.
bool TObject::SetContents(const TKadroContents&, int, int) { return true; }


void TObject::ApplyPicture(int) {}
void TObject::FitToNewSize() {}
void TObject::ForgetDragTurn() {}
// An object prints under its own kind unless its class overrides this, for instance to print as a
// bitmap under 303.
uint32_t TObject::GetPrintKind() { return Kind; }
int TObject::Print(TDC&, const RECT&, int) { return 0; }
bool TObject::IsMultiColor() { return false; }
COLORREF TObject::GetPlaneColor(int) { return Color; }
int TObject::GetPlaneIndex(int) { return PlaneIndex; }
bool TObject::CopyToClipboard(TClipboard&) { return true; }
int TObject::PrepareDriverData(bool) { return 0; }

std::string TObject::GetDefaultsFileName() { return {}; }
HGLOBAL TObject::GetDefaultsBlock(bool) { return 0; }

void TObject::SaveContentsForPrint() {}
void TObject::PrepareContentsForPrint() {}
void TObject::RestoreContentsAfterPrint() {}
TAutoObject* TObject::GetAutomationObject() { return nullptr; }

int TObject::ExtraHook(int, int, int) { return 0; }

TVarObjectView TObject::VariableView() {
  // The view is filled by value at each call and does not follow later changes of the object.
  // Printer nativeness and the printer-side option come from virtual methods, so a derived kind's
  // answers go in; the variable pointers still refer to the object's own variables.
  TVarObjectView v;
  v.FirstVariable = Variable;
  v.SecondVariable = SecondVariable;
  v.Kind = static_cast<int>(Kind);
  v.Status = Status;
  v.PrinterNative = IsPrinterNative();
  v.VariableOption = GetPrinterSideVariable();
  v.PrinterCounterMark = PrinterCounter;
  v.AnchorPoint = AnchorPoint;
  v.Name = GetName();
  return v;
}
