// The paragraph's record, copy, status text and hint.
#include "richobjects/TParagraph.h"

#include <cstdio>
#include "richobjects/WrapFrame.h"
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "variables/TVar.h"
#include "services/MessageIds.h"

namespace {
// Keeps the paragraph's settings and moves them between the object, its record and the fitting
// dialogue value TTextFitting. Changes to text, box or limits do no fitting themselves: they raise
// FitPending, and the next layout searches for a new size. That layout sets Overflow, from which
// the hint is then worked out. Save and Load form a pair and must handle the same fields in the
// same order, with the three numbered sub-streams after the plain fields.
constexpr int kParagraphStretchStream = 33;
constexpr int kParagraphGrowStream = 35;
constexpr int kParagraphOption56Stream = 56;
constexpr uint32_t kParagraphOverflowMessage = 15025;
}  // namespace

TParagraph::TParagraph(TLabelCore* label, uint32_t id) : TText(label, id) { InitParagraph(); }

TParagraph::TParagraph(TLabelCore* label, uint32_t id, int32_t x, int32_t y) : TText(label, id, x, y) { InitParagraph(); }

// Runs after the TText constructor, because the box is measured from the corner set there. A
// paragraph placed at 500, 300 gets right 2500 and bottom 2300 in logical units.
void TParagraph::InitParagraph() {
  Kind = KindParagraph;
  Justification = 1;
  Rect.right = Rect.left + 2000;
  Rect.bottom = Rect.top + 2000;
  MakeDefaultName(nullptr, false, nullptr);
}

// A field missing from this list silently takes its default from the class in the copy, so each
// new setting has to be added here. EditAfterCreate deliberately starts again at 0.
TParagraph::TParagraph(const TParagraph& other)
    : TText(other),
      EditAfterCreate(0),
      BestFit(other.BestFit),
      ShareFitSize(other.ShareFitSize),
      MinSizeX(other.MinSizeX),
      MinSizeY(other.MinSizeY),
      MaxSizeX(other.MaxSizeX),
      MaxSizeY(other.MaxSizeY),
      MinStretch(other.MinStretch),
      MaxStretch(other.MaxStretch),
      FitPending(other.FitPending),
      FitMode(other.FitMode),
      ReservedFlag(other.ReservedFlag),
      GrowToText(other.GrowToText),
      ReservedInts(other.ReservedInts),
      Overflow(other.Overflow) {
  Kind = KindParagraph;
}

void TParagraph::GetStatusText(std::string& text) {
  std::string base;
  TObject::GetStatusText(base);
  char size[32];
  // PtSizeY counts tenths of a point and is rounded to whole points: 120 shows as 12 and 125 as
  // 13.
  std::snprintf(size, sizeof size, " %dPt ", (PtSizeY + 5) / 10);
  text = LoadResString(Msg::Paragraph) + ": " + Font.lfFaceName + size + base;
}

void TParagraph::Paint(TDC& dc, const RECT& clip) {
  // While a fitting paragraph is dragged its size is not known yet: only the frame shows.
  if (BestFit && (ViewState == ViewMoving || ViewState == ViewResizing)) {
    TObject::Paint(dc, clip);
    return;
  }
  TText::Paint(dc, clip);
  PaintWrapFrame(*this, dc, PrinterFont);
}

void TParagraph::AdjustDrag(POINT& delta) {
  // A handle changes the box, never the point size.
  TObject::AdjustDrag(delta);
  // Both flags are needed: without FitPending the fits only break the lines again at the old size.
  NeedsLayout = true;
  FitPending = true;
}

void TParagraph::Save(TIO& io, bool defaultsOnly) {
  TText::Save(io, defaultsOnly);
  io.WriteBool(BestFit, nullptr);
  io.WriteLong(MinSizeX, nullptr);
  io.WriteLong(MinSizeY, nullptr);
  io.WriteLong(MaxSizeX, nullptr);
  io.WriteLong(MaxSizeY, nullptr);
  io.WriteBool(ShareFitSize, nullptr);
  // These six values go in the order in which Load takes them back; its array s receives the four
  // limits as minimum x, y, then maximum x, y.
  io.WriteSubStream(kParagraphStretchStream, [&] {
    io.WriteBool(ReservedFlag, nullptr);
    io.WriteBool(FitMode, nullptr);
    io.WriteLong(MinStretch.x, nullptr);
    io.WriteLong(MinStretch.y, nullptr);
    io.WriteLong(MaxStretch.x, nullptr);
    io.WriteLong(MaxStretch.y, nullptr);
  });
  io.WriteSubStream(kParagraphGrowStream, [&] { io.WriteBool(GrowToText, nullptr); });
  io.WriteSubStream(kParagraphOption56Stream, [&] {
    for (int32_t v : ReservedInts) io.WriteInt(v, nullptr);
  });
}

void TParagraph::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  TText::Load(io, defaultsOnly, keepNames);
  Kind = KindParagraph;
  long v = 0;
  io.ReadBool(BestFit);
  io.ReadLong(v), MinSizeX = static_cast<int32_t>(v);
  io.ReadLong(v), MinSizeY = static_cast<int32_t>(v);
  io.ReadLong(v), MaxSizeX = static_cast<int32_t>(v);
  io.ReadLong(v), MaxSizeY = static_cast<int32_t>(v);
  io.ReadBool(ShareFitSize);
  // The size in the record is only a starting point; a fitting paragraph searches anew at its next
  // layout.
  FitPending = true;
  long s[4] = {};
  if (!io.ReadSubStream(kParagraphStretchStream, [&] {
        io.ReadBool(ReservedFlag);
        io.ReadBool(FitMode);
        for (long& x : s) io.ReadLong(x);
      })) {
    // A file from before the stretch limits existed.
    ReservedFlag = false;
    // The fallback is a fit by point size, with both stretch limits at 10 instead of the class
    // defaults of 20 and 200.
    FitMode = true;
    MinStretch = POINT{10, 10};
    MaxStretch = POINT{10, 10};
  } else {
    MinStretch = POINT{static_cast<LONG>(s[0]), static_cast<LONG>(s[1])};
    MaxStretch = POINT{static_cast<LONG>(s[2]), static_cast<LONG>(s[3])};
  }
  if (!io.ReadSubStream(kParagraphGrowStream, [&] { io.ReadBool(GrowToText); })) GrowToText = false;
  // The text's own flag, read before, comes first in that stream; the ints follow it.
  std::array<int, 6> ints{};
  if (io.ReadSubStream(kParagraphOption56Stream, [&] {
        for (int& x : ints) io.ReadInt(x);
      }))
    std::copy(ints.begin(), ints.end(), ReservedInts.begin());
  else
    ReservedInts.fill(0);
}

void TParagraph::RestoreContents() {
  if (BestFit) FitPending = true;
  Contents = ContentsBackup;
  RecalcLayout();
  // RecalcLayout may just have raised a warning; it is dropped here, while a hidden object stays
  // hidden.
  if (Status != StatusHidden) Status = StatusNormal;
  BackupValid = false;
}

bool TParagraph::SetContents(const TKadroContents& text, int valueNumber, int slot) {
  if (BestFit) FitPending = true;
  bool ok = TText::SetContents(text, valueNumber, slot);
  if (Status == StatusWarning) {
    const std::string message = LoadResString(kParagraphOverflowMessage);
    // A warning can have other causes, so the hint text decides whether this one is the overflow.
    // If so, the call reports failure even when TText accepted the value.
    if (HintText == message) {
      ExtKadroError().AddEntry(kParagraphOverflowMessage, TKadroContents(""));
      ok = false;
    }
  }
  return ok;
}

// The base object's hint wins. Then, for a paragraph with a variable but no production, overflow
// counts only if the variable is an external output; otherwise option flag 56 silences it.
bool TParagraph::UpdateHint() {
  if (TObject::UpdateHint()) return true;
  if (Variable != nullptr && Label != nullptr && Label->GetProduction() == nullptr)
    return Variable->InputType == VarExternalOutput && Overflow;
  if (Overflow && GetOptionFlag56()) return false;
  return Overflow;
}

TTextFitting TParagraph::GetFitting() const {
  return TTextFitting{BestFit, FitMode, MinSizeY, MaxSizeY, MinStretch.x, MaxStretch.x, ShareFitSize, GrowToText};
}

// MinSizeX and MaxSizeX are not part of the settings and keep their values.
void TParagraph::SetFitting(const TTextFitting& f) {
  BestFit = f.BestFit;
  FitMode = f.BySize;
  MinSizeY = f.MinSize;
  MaxSizeY = f.MaxSize;
  // Only the widths across take part in the fit; the second values go along for the file.
  MinStretch = POINT{f.MinWidth, f.MinWidth};
  MaxStretch = POINT{f.MaxWidth, f.MaxWidth};
  ShareFitSize = f.ShareSize;
  GrowToText = f.GrowToText;
  FitPending = true;
  NeedsLayout = true;
}

void TParagraph::RenderIfFitting(TDC& dc, const RECT& rect, bool force, bool dither) {
  // A fitted paragraph changes its size with every value, so its bitmap is made afresh; others
  // keep the bitmap they have unless the caller asks.
  if (BestFit || force) RenderToBitmap(dc, rect, true, dither, GetPlaneColor(0));
}
