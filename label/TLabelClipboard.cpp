// Copy, cut and paste of label objects: the private block (the selection's corner, then the
// variables, functions and objects it needs, in the binary stream form), the pictures of the
// selection in the standard formats, and the internal transfer buffer of a drag between views.
#include "label/TLabelClipboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "label/PrinterChecks.h"
#include "label/TLabel.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/core/GlobalMemory.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TWindow.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/DibMetafiles.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "label/PrinterFontSize.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "services/TextHelpers.h"
#include "label/TLabelDocument.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"

namespace {

constexpr int kCopyFailed = 1113;
constexpr int kPasteFailed = 1118;
constexpr int kMergeRefused = 1124;
// A paste without a point and without keeping the position lands 2 mm right and down.
constexpr long kPasteShift = 200;
constexpr size_t kClipboardBlockSize = 1024;

// The drag between two views: at most one block in flight.
HGLOBAL gTransferBuffer = 0;

std::string ClipBlockBytes(HGLOBAL block) {
  const size_t size = GlobalSize(block);
  const void* data = GlobalLock(block);
  std::string bytes;
  if (data != nullptr) bytes.assign(static_cast<const char*>(data), size);
  GlobalUnlock(block);
  return bytes;
}

HGLOBAL ClipBlockOf(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GHND, std::max<size_t>(bytes.size(), 1));
  if (block == 0) return 0;
  if (void* data = GlobalLock(block)) {
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

// The fixed contents of a text or barcode object.
const TKadroContents* ClipFixedContents(TObject* o) {
  if (auto* t = dynamic_cast<TText*>(o)) return &t->Contents;
  if (auto* b = dynamic_cast<TBarcode*>(o)) return &b->Contents;
  return nullptr;
}

RECT ClipShift(const RECT& r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

UINT KadroClipboardFormat() {
  static const UINT format = RegisterClipboardFormat("TessalyPro6");
  return format;
}

bool HasTransferBlock() { return gTransferBuffer != 0; }

bool TLabelClipboard::Copy() {
  label_.CopyingToClipboard = true;
  HGLOBAL block = GlobalAlloc(GHND, kClipboardBlockSize);
  TIO io;
  bool ok = block != 0;
  TVars vars(&label_, false);
  std::vector<TOperator*> functions;
  const RECT bounds = label_.GetSelectionBounds(false);
  const POINT P{bounds.left, bounds.top};
  const std::vector<TObject*> selected(label_.Selection.begin(), label_.Selection.end());
  // Rectangles relative to the corner, and no anchor in the copy.
  for (TObject* o : selected) {
    if (o->Variable != nullptr) CollectVariableClosure(o->Variable, vars, functions);
    o->Rect = ClipShift(o->Rect, -P.x, -P.y);
    o->SetupUnits();
    if (o->Anchor.IsActive()) {
      o->ExtraAnchor = std::make_unique<TObjectAnchor>(&label_, o);
      *o->ExtraAnchor = o->Anchor;
      o->Anchor.Reset();
    }
  }
  if (ok) {
    try {
      io.SetMemoryHandle(&block);
      io.Open();
      io.Rewind();
      io.WriteLong(P.x);
      io.WriteLong(P.y);
      ok = label_.Registry.WriteVariables(vars, io, true) && label_.Registry.WriteFunctions(functions, io, true) && label_.WriteObjects(selected, io, true);
      if (ok) {
        io.Close();
        io.Strip();
      }
    } catch (const TXOwl&) {
      ok = false;
    }
  }
  // Back where they were, whatever happened.
  for (TObject* o : selected) {
    o->Rect = ClipShift(o->Rect, P.x, P.y);
    if (o->ExtraAnchor) {
      o->Anchor = *o->ExtraAnchor;
      o->ExtraAnchor.reset();
    }
    o->SetupUnits();
  }
  if (!ok) {
    if (block != 0) GlobalFree(block);
    label_.CopyingToClipboard = false;
    TransferViaBuffer = false;
    ReportError(label_.Window, kCopyFailed);
    return false;
  }
  if (TransferViaBuffer) {
    if (gTransferBuffer != 0) GlobalFree(gTransferBuffer);
    gTransferBuffer = block;
    TransferViaBuffer = false;
    label_.CopyingToClipboard = false;
    return true;
  }
  const HWND owner = label_.Window != nullptr ? label_.Window->GetHandle() : 0;
  const std::string bytes = ClipBlockBytes(block);
  GlobalFree(block);
  {
    TClipboard clipboard(owner);
    clipboard.EmptyClipboard();
    clipboard.SetClipboardData(KadroClipboardFormat(), bytes);
    PutSelectionPictures(clipboard, bounds);
    // A lone object also goes as what other programs take of it (a text as its plain text).
    if (selected.size() == 1) selected.front()->CopyToClipboard(clipboard);
  }
  label_.CopyingToClipboard = false;
  // The clipboard must hold the block once it is closed: a cut or an insertion deletes what
  // it copied only when the copy can be pasted.
  if (TClipboard(owner).GetClipboardData(KadroClipboardFormat()) != bytes) {
    ReportError(label_.Window, kCopyFailed);
    return false;
  }
  return true;
}

bool TLabelClipboard::Cut() {
  if (!Copy()) return false;
  const bool deleted = label_.DeleteSelection();
  label_.ShowSelectionStatus(true);
  return deleted;
}

void TLabelClipboard::PutSelectionPictures(TClipboard& clipboard, const RECT& bounds) {
  namespace kp = kadro::platform;
  const std::vector<TObject*> selected(label_.Selection.begin(), label_.Selection.end());
  auto put = [&clipboard](UINT format, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) clipboard.SetClipboardData(format, std::string(bytes.begin(), bytes.end()));
  };
  if (selected.size() == 1 && selected[0]->Kind == KindPicture) {
    // A lone picture goes as what it holds, not as a rendering.
    auto* picture = static_cast<TGraphics*>(selected[0]);
    if (picture->HasClipboardPicture()) {
      picture->CopyToClipboard(clipboard);
      return;
    }
  }
  std::optional<TDib> dib = RenderSelection(bounds);
  if (!dib) return;
  const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  const bool lonePicture = selected.size() == 1 && selected[0]->Kind == KindPicture;
  if (!lonePicture) {
    put(CF_ENHMETAFILE, kp::MakeEnhMetafileOfDib(*dib, w, h, u"KADRO Label"));
    const std::vector<uint8_t> wmf = kp::MakeWindowsMetafileOfDib(*dib);
    if (!wmf.empty()) put(CF_METAFILEPICT, kp::MakeMetafilePict(wmf, kp::kMapModeAnisotropic, w, h));
  }
  put(CF_DIB, dib->Packed());
  put(CF_BITMAP, kp::imaging::EncodePng(*dib));
}

std::optional<TDib> TLabelClipboard::RenderSelection(const RECT& bounds) {
  const RECT R{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
  TXY scale = label_.PrinterScale;
  if (scale.ppmX <= 0.0 || scale.ppmY <= 0.0) {
    // A label without a bound printer renders at the screen's resolution.
    scale = label_.ScreenScale;
    scale.zoom = 100;
  }
  const RECT D = ToDeviceRect(scale, R);
  const int w = static_cast<int>(D.right), h = static_cast<int>(D.bottom);
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > 64LL * 1024 * 1024) return std::nullopt;
  const POINT keptOrigin = label_.PrintOrigin;
  const TXY keptPrinter = label_.PrinterScale;
  TXY* const keptScale = label_.CurrentScale;
  const bool keptPlain = label_.Painter.PlainRendering, keptDecorations = label_.NoDecorations;
  // The selection's corner lands on the bitmap's first pixel.
  const POINT corner = ToDevicePoint(scale, bounds.left, bounds.top);
  label_.PrinterScale = scale;
  label_.PrintOrigin = POINT{-corner.x - label_.PrintExtent.x, -corner.y - label_.PrintExtent.y};
  TMemoryDC dc;
  TBitmap bitmap(w, h);
  dc.SelectObject(bitmap);
  dc.FillRect(RECT{0, 0, w, h}, TBrush(RGB(255, 255, 255)));
  label_.Painter.PlainRendering = true;
  label_.NoDecorations = true;
  label_.CurrentScale = &label_.PrinterScale;
  label_.Painter.Paint(dc, RECT{0, 0, w, h});
  label_.CurrentScale = keptScale;
  label_.NoDecorations = keptDecorations;
  label_.Painter.PlainRendering = keptPlain;
  label_.PrintOrigin = keptOrigin;
  label_.PrinterScale = keptPrinter;
  dc.RestoreBitmap();
  TDib dib(bitmap, 24);
  const auto perMetre = static_cast<LONG>(scale.dpiX * 100 * (1 / 2.54));
  dib.SetResolution(perMetre, static_cast<LONG>(scale.dpiY * 100 * (1 / 2.54)));
  return dib;
}

void TLabelClipboard::Paste(int format, const POINT* at, bool keepPosition) {
  // Text becomes a new text object.
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    const POINT device = at != nullptr ? ToDevicePoint(label_.ScreenScale, at->x, at->y) : POINT{0, 0};
    label_.InsertNewObject(KindText, device, InsertFromClipboard, static_cast<unsigned>(format));
    label_.ShowSelectionStatus(true);
    label_.UpdateObjects();
    return;
  }
  label_.ReadingPaste = true;
  const bool fromBuffer = TransferViaBuffer;
  HGLOBAL block = 0;
  if (fromBuffer) {
    block = gTransferBuffer;
    gTransferBuffer = 0;
  } else {
    TClipboard clipboard(label_.Window != nullptr ? label_.Window->GetHandle() : 0);
    // A block cut short would read as fewer objects than were copied: it is refused whole.
    auto bytes = clipboard.GetClipboardData(KadroClipboardFormat());
    if (bytes && TIO::IsCompleteContainer(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()))
      block = ClipBlockOf(*bytes);
  }
  TransferViaBuffer = false;
  TOwnedObjects objects;
  TVars vars(&label_, true);
  TOperators functions(&label_);
  label_.PastedVars = &vars;
  bool ok = block != 0;
  bool merged = false;
  TIO io;
  try {
    if (!ok) throw TXIO("no label objects on the clipboard");
    io.SetMemoryHandle(&block);
    io.Open();
    io.Rewind();
    long X = 0, Y = 0;
    io.ReadLong(X);
    io.ReadLong(Y);
    POINT T{static_cast<LONG>(X), static_cast<LONG>(Y)};
    if (at != nullptr) T = *at;
    else if (!keepPosition) T = POINT{static_cast<LONG>(X + kPasteShift), static_cast<LONG>(Y + kPasteShift)};
    // A reader reports its own failure; the paste then reports its own as well.
    const bool silent = SilentMode;
    SilentMode = true;
    ok = label_.Registry.ReadVariables(vars, io, true) && label_.Registry.ReadFunctions(functions, io, true) && label_.ReadObjects(objects, io, true);
    SilentMode = silent;
    if (ok) {
      AddFixedValueVariables(objects);
      PlacePastedObjects(objects, T);
      for (TOperator* f : functions.All()) f->SaveLinksByName();
      merged = MergePastedDefinitions(objects, vars, functions);
      if (merged) {
        AdoptPastedItems(objects, vars, functions);
        // The pasted objects, now the selection, lie above everything the label had.
        label_.BringSelectionToFront();
      }
      for (TOperator* f : label_.Functions.All()) f->RestoreLinksByName();
      for (TOperator* f : functions.All()) f->RestoreLinksByName();
      if (!merged) ReportError(label_.Window, kMergeRefused);
    }
  } catch (const TXOwl&) {
    ok = false;
  }
  // What joined the label's own items, or everything after a failure. A pasted object whose
  // variables go with the failed paste must not keep pointing at them.
  for (TObject* o : objects) {
    o->Variable = nullptr;
    o->SecondVariable = nullptr;
  }
  objects.Flush();
  functions.Flush();
  if (!merged) DropFixedValueVariables();
  vars.DeleteAll();
  PastedFixedVars.clear();
  label_.PastedVars = nullptr;
  if (block != 0) GlobalFree(block);
  if (!ok) {
    label_.ReadingPaste = false;
    ReportError(label_.Window, kPasteFailed);
    label_.ShowSelectionStatus(true);
    label_.UpdateObjects();
    return;
  }
  if (merged) label_.UndoSnapshotObjects(UndoInserted, label_.Selection);
  label_.ReadingPaste = false;
  label_.ShowSelectionStatus(true);
  label_.UpdateObjects();
}

void TLabelClipboard::AddFixedValueVariables(TOwnedObjects& objects) {
  for (TObject* o : objects) {
    if (o->Kind != KindText && o->Kind != KindBarcode) continue;
    if (o->Variable != nullptr || o->SecondVariable != nullptr) continue;
    const TKadroContents* contents = ClipFixedContents(o);
    auto* v = new TPromptVar(&label_, NextFreeVarID(label_.Vars, 0));
    v->LongName = o->Name;
    v->Description = o->Name;
    const TKadroContents value = EncodeSpecialChars(contents ? *contents : TKadroContents(), false, false);
    v->Value = value;
    v->DefaultValue = value;
    v->DefaultType = 2;
    v->InputType = VarPrompted;
    v->Length = static_cast<int32_t>(value.Wide().size());
    v->HasMinValue = v->HasMaxValue = false;
    v->MinValue = v->MaxValue = TKadroContents();
    label_.Vars.Add(v);
    PastedFixedVars.push_back(v);
    o->SecondVariable = v;
  }
}

void TLabelClipboard::DropFixedValueVariables() {
  // A refused paste leaves no fixed value behind that no object of the label uses.
  for (TVar* v : PastedFixedVars) label_.Vars.Remove(v, true);
  PastedFixedVars.clear();
}

void TLabelClipboard::PlacePastedObjects(TOwnedObjects& objects, POINT T) {
  int n = 1;
  for (TObject* o : objects) {
    bool printerSide = false;
    if ((o->Kind == KindText || o->Kind == KindBarcode) && o->Variable != nullptr &&
        o->Variable->VarIncrement.IncrementType == 1) {
      o->RecalcContents();
      if (CheckObjectForPrinter(label_.Visor, *o, *o->Variable, false, true, n)) {
        ++n;
        printerSide = true;
      }
    }
    if (!printerSide) {
      o->PrinterSideVariable = false;
      // Left on, the barcode engine would still be asked for a value the printer fills in.
      if (auto* barcode = dynamic_cast<TBarcode*>(o)) barcode->Description.RequestBits &= ~uint32_t{BarRequestPrinterValue};
    }
    o->PageNumber = label_.Settings.CurrentPlane;
    o->Side = label_.Settings.CurrentSide;
    o->Rect = ClipShift(o->Rect, T.x, T.y);
    o->RecalcContents();
    MatchPrinterFontSize(*o);
    o->ResetUnitResolution();
    o->RecalcLayout();
    if (o->Kind == KindPicture && o->Variable != nullptr) {
      auto* picture = static_cast<TGraphics*>(o);
      TKadroContents value;
      o->Variable->ComputeValue(value, 0, false);
      picture->FileName = value.Narrow();
      try {
        picture->LoadPicture(true);
      } catch (const TXOwl&) {
        // The picture stays without data; the paste goes on.
      }
      o->RecalcContents();
      o->RecalcLayout();
      o->SetupUnits();
      o->Invalidate();
    }
  }
}

void TLabelClipboard::CopyForDrag() {
  TransferViaBuffer = true;
  Copy();
}

void TLabelClipboard::PasteAt(POINT p) {
  const POINT origin = label_.GetOrigin();
  label_.InvalidAreas.push_back(ClipShift(label_.GetSelectionRect(true), -origin.x, -origin.y));
  label_.DeselectAll();
  TransferViaBuffer = true;
  const POINT at = ToLogicalPoint(label_.ScreenScale, p.x, p.y);
  Paste(0, &at, false);
  label_.InvalidAreas.push_back(ClipShift(label_.GetSelectionRect(true), -origin.x, -origin.y));
  if (label_.Window != nullptr) label_.Window->Invalidate(true);
  label_.DocumentModified = true;
  SetDocumentDirty(label_.Document, true);
}

bool TLabelClipboard::CanCopy() const {
  if (label_.Selection.Size() == 0) return false;
  if (label_.Selection.Size() == 1) return true;
  for (const TObject* o : label_.Selection)
    if (o->Kind == KindOle) return false;
  return true;
}
