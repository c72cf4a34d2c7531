// Inserting a new object of a kind at a point of the design view: its default size and
// thicknesses, then its wizard, the in-place editor, or the sizing drag that the view finishes.
#include <algorithm>
#include <cmath>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TXOwl.h"
#include "label/PrinterFontSize.h"
#include "richobjects/TBarcode.h"
#include "richobjects/TGraphics.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "variables/TPromptVar.h"

namespace {

constexpr int kPictureNotLoaded = 1013;
constexpr int kHebrewCharset = 177;
constexpr int kArabicCharset = 178;
// A thickness from the driver is never more than 1 mm.
constexpr int32_t kMaxDefaultThickness = 100;

// One set of hooks serves the whole program, not one per label. Being a local static, it is built
// on the first call, so the setter can run during start-up in any order. A hook never installed
// stays empty, which is why each use below tests it first.
TLabelEditorHooks& InsertHooks() {
  static TLabelEditorHooks hooks;
  return hooks;
}

// Reads a signed 16-bit word stored low byte first: the bytes 0x2C 0x01 give 300. A block too
// short to hold the word gives 0, so a driver that reports fewer bytes yields a zero thickness
// instead of a read past the end.
int16_t CapsWord(const uint8_t* caps, size_t size, size_t at) {
  if (at + 2 > size) return 0;
  return static_cast<int16_t>(caps[at] | (caps[at + 1] << 8));
}

bool IsRightToLeft(const TText& t) {
  return t.Font.lfCharSet == kHebrewCharset || t.Font.lfCharSet == kArabicCharset;
}

}  // namespace

// The whole set is replaced, so a caller that wants to change one hook must pass the others again.
void SetLabelEditorHooks(TLabelEditorHooks hooks) { InsertHooks() = std::move(hooks); }
const TLabelEditorHooks& LabelEditorHooks() { return InsertHooks(); }

// Only the upper end is limited. At 300 dpi, 24 dots are about 2 mm and come back as 100, while 0
// passes through unchanged.
int32_t TLabel::DriverDotsToLogical(int16_t dots) const {
  return std::min(ToLogical(PrinterScale, dots, true), kMaxDefaultThickness);
}

// Fits a picture larger than the page into the label, keeping its proportions, centred on p.
void TLabel::FitInsertedPicture(TObject& picture, POINT p) {
  // An object that is not a picture, or a picture without pixels, keeps the rectangle it has.
  const auto* g = dynamic_cast<const TGraphics*>(&picture);
  const TDib* dib = g != nullptr ? g->GetDib() : nullptr;
  if (dib == nullptr) return;
  const SIZE size = ToLogicalSize(PrinterScale, dib->Width(), dib->Height());
  long w = size.cx, h = size.cy;
  const long pageX = Settings.PageSizeX, pageY = Settings.PageSizeY;
  // True as soon as the shorter page side is less than the longer picture side, whichever way
  // either lies. On a page of 10000 by 6000, a picture of 7000 by 2000 is refitted although it
  // would fit lying down. The test ignores rotation, so it can stand before the swap.
  if (!(pageX < w || pageX < h || pageY < w || pageY < h)) return;
  // Turned a quarter, the picture covers its height across and its width down, so the proportions
  // below must be those of the turned picture.
  if (picture.Rotation == 90 || picture.Rotation == 270) std::swap(w, h);
  const long L = Settings.LabelSizeX, H = Settings.LabelSizeY;
  const TXY& view = CurrentScale != nullptr ? *CurrentScale : ScreenScale;
  // Margins in logical units for the scale in use: one pixel at the left and top, two at the right
  // and bottom. They apply only on the axis that the picture fills.
  const long px1x = ToLogical(view, 1, true), px2x = ToLogical(view, 2, true);
  const long px1y = ToLogical(view, 1, false), px2y = ToLogical(view, 2, false);
  RECT box{};
  auto fullHeight = [&](long wide) {
    box = RECT{static_cast<LONG>((L - wide) / 2), static_cast<LONG>(px1y), static_cast<LONG>(wide + (L - wide) / 2),
               static_cast<LONG>(H - px2y)};
  };
  auto fullWidth = [&](long high) {
    box = RECT{static_cast<LONG>(px1x), static_cast<LONG>((H - high) / 2), static_cast<LONG>(L - px2x),
               static_cast<LONG>(high + (H - high) / 2)};
  };
  // A height of 0 would divide by zero; the picture is then treated as square.
  const double ratio = h == 0 ? 1.0 : static_cast<double>(w) / static_cast<double>(h);
  // The longer side is tried first, and the other axis is filled if the result overflows. On a
  // label of 10000 by 6000, a picture of 12000 by 9000 would need a height of 7500 at full width,
  // so it takes the full height and a width of 8000.
  if (h >= w) {
    const long wide = static_cast<long>(std::trunc(H * ratio));
    if (wide > L) fullWidth(static_cast<long>(std::trunc(L / ratio)));
    else fullHeight(wide);
  } else {
    const long high = static_cast<long>(std::trunc(L / ratio));
    if (high > H) fullHeight(static_cast<long>(std::trunc(H * ratio)));
    else fullWidth(high);
  }
  const long cx = static_cast<long>(std::trunc(L / 2.0)) - static_cast<long>(std::trunc(box.right / 2.0));
  const long cy = static_cast<long>(std::trunc(H / 2.0)) - static_cast<long>(std::trunc(box.bottom / 2.0));
  const LONG dx = static_cast<LONG>(p.x - cx), dy = static_cast<LONG>(p.y - cy);
  picture.Rect = RECT{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

// The object goes on the label selected (state 1) as one undo step of an insertion.
void TLabel::AddInsertedObject(std::unique_ptr<TObject> object, bool selected, bool undo) {
  // Must come before DeselectAll, or the undo entry would record an empty selection.
  SaveUndo(UndoSelection);
  DeselectAll();
  // The font size is matched on computed contents, and the layout is computed last because it
  // depends on the size that the match may have changed.
  object->RecalcContents();
  MatchPrinterFontSize(*object);
  object->RecalcLayout();
  object->ViewState = selected ? ViewSelected : ViewNormal;
  object->SetupUnits();
  // Ownership passes to the label here and the local pointer is empty afterwards, so the undo
  // snapshot works on the returned pointer.
  TObject* added = AddObject(std::move(object), false);
  if (undo) UndoSnapshotObject(UndoInserted, added);
  added->Invalidate();
}

// The object goes on the label in the sizing state: the view drags out its size with the handle.
void TLabel::AddSizingObject(std::unique_ptr<TObject> object, int handle) {
  // Callers save the undo selection and deselect everything first, so that the new object is alone
  // in the selection. Unlike AddInsertedObject, this path records no UndoInserted entry.
  object->ViewState = ViewResizing;
  object->DragHandle = handle;
  object->SaveTrackRects();
  object->SetupUnits();
  TObject* added = AddObject(std::move(object), false);
  // Being sized counts as selected: the view's drag works on the selection.
  if (added != nullptr && !Selection.Contains(added)) Selection.Add(added);
  SizingNewObject = true;
}

// The point comes in device pixels. The result is -1 only when a TXOwl was reported; a cancelled
// wizard returns 0 just as a finished insertion does.
int TLabel::InsertNewObject(int kind, POINT at, unsigned flags, unsigned format) {
  const TLabelEditorHooks& hooks = InsertHooks();
  // Preparation.
  POINT p = ToLogicalPoint(ScreenScale, at.x, at.y);
  // Guide lines win over the grid. Bit 1 means y was moved to a horizontal guide, bit 2 that x was
  // moved to a vertical one, and 3 leaves nothing for the grid. With a result of 1, y stays on its
  // guide and an x of 1030 on a grid of 500 from 0 goes to 1000.
  const int snapped = SnapToGuideLines(p);
  if (snapped != 3 && CurrentSnapPreferences().SnapToGrid) SnapToGrid(p, (snapped & 1) != 0, (snapped & 2) != 0);
  // Starting size of the shapes: a label of 10000 by 6000 gives 2000 by 1200.
  const int32_t dx = static_cast<int32_t>(Settings.LabelSizeX / 5), dy = static_cast<int32_t>(Settings.LabelSizeY / 5);
  const uint32_t id = NewObjectId();
  // Hands the id back by counting down, which is right only while it is the last one given out.
  // Each path that ends without an object must do this exactly once.
  auto giveUp = [this] { --LastId; };
  int result = 0;
  try {
    switch (kind) {
      case KindText: {
        auto text = std::make_unique<TText>(this, id, p.x, p.y);
        text->RotateFlag = 255;
        text->SetupUnits();
        text->ApplyDefaults();
        text->RecalcContents();
        // Tested after ApplyDefaults, so that a character set coming from the defaults counts.
        if (IsRightToLeft(*text)) {
          text->AnchorPoint = 2;
          text->Justification = 3;
          text->bRTL = true;
        }
        if (flags & InsertRfid) text->RfidRole = 450;
        // A text being typed elsewhere is finished before the new one comes.
        CloseInPlaceEditor();
        if (flags & InsertFromClipboard) {
          TClipboard clipboard(Window != nullptr ? Window->GetHandle() : 0);
          const auto bytes = clipboard.GetClipboardData(format == CF_TEXT ? CF_TEXT : CF_UNICODETEXT);
          // With no text on the clipboard the object is still added, with empty contents.
          text->Contents = TKadroContents(bytes.value_or(std::string()));
          AddInsertedObject(std::move(text), true, true);
          break;
        }
        // Typing in place needs inPlace true and wizard false; each other combination ends at the
        // wizard hook. With DefaultOSE on and the wizard bit clear, the text is typed in place and
        // Ctrl brings the wizard. With both on it is the other way round.
        bool inPlace = DeskTop.DefaultOSE;
        bool wizard = (DeskTop.WizardUsage & 2) != 0;
        if (flags & InsertInPlace) inPlace = true, wizard = false;
        if (CtrlHeld) {
          if (wizard) wizard = false;
          else inPlace = !inPlace;
        }
        // Stands after the flag and the Ctrl key because it overrules both: a masked text, an RFID
        // text or one from a source is not typed in place.
        if (!text->ContentsMask.empty() || (flags & (InsertRfid | InsertFromSource))) inPlace = false;
        if (inPlace && !wizard && hooks.InPlaceEditor) {
          text->RecalcContents();
          MatchPrinterFontSize(*text);
          text->RecalcLayout();
          // The editor takes ownership of the text. Nothing is added to the label and no undo step
          // is saved here.
          hooks.InPlaceEditor(*this, std::move(text));
          break;
        }
        // Only an answer of 1 accepts. The text is not on the label yet, so leaving the case
        // destroys it, and the selection is still untouched. Without a hook the text is added as
        // it stands.
        if (hooks.TextWizard && hooks.TextWizard(*this, *text, (flags & InsertFromSource) != 0) != 1) {
          giveUp();
          break;
        }
        AddInsertedObject(std::move(text), true, true);
        PropagateVariable(nullptr, true, true);
        if (Window != nullptr) Window->Invalidate(true);
        break;
      }
      case KindParagraph:
      case KindRichText: {
        std::unique_ptr<TObject> o;
        if (kind == KindParagraph) o = std::make_unique<TParagraph>(this, id, p.x, p.y);
        else o = std::make_unique<TRTFText>(this, id, p.x, p.y);
        o->RotateFlag = 255;
        o->SetupUnits();
        o->ApplyDefaults();
        o->RecalcContents();
        if (kind == KindParagraph) {
          auto* paragraph = static_cast<TParagraph*>(o.get());
          // Hebrew and Arabic read from the right: the lines hang from the right edge.
          if (IsRightToLeft(*paragraph)) {
            paragraph->Justification = 3;
            paragraph->bRTL = true;
            paragraph->AnchorPoint = 2;
          }
          // Typed into once its size is dragged out (FinishObjectDrag).
          paragraph->EditAfterCreate = 1;
        }
        CloseInPlaceEditor();
        SaveUndo(UndoSelection);
        DeselectAll();
        o->RecalcLayout();
        AddSizingObject(std::move(o), 8);
        if (kind == KindParagraph) PropagateVariable(nullptr, true, true);
        break;
      }
      case KindRectangle: {
        int32_t w = dx, h = dy;
        if (flags & InsertFromSource) {
          // Must be read before DeselectAll below empties the selection. Only the size is taken
          // from it; the rectangle still starts at p.
          const RECT b = GetSelectionBounds(false);
          w = b.right - b.left;
          h = b.bottom - b.top;
        }
        auto r = std::make_unique<TRectangle>(this, id, p.x, p.y, w, h, false, false, false);
        r->RecalcContents();
        r->RotateFlag = 7;
        const auto& caps = Visor.GetBoxCaps();
        r->ThicknessX = DriverDotsToLogical(CapsWord(caps.data(), caps.size(), 12));
        r->ThicknessY = DriverDotsToLogical(CapsWord(caps.data(), caps.size(), 14));
        r->PenWidth = r->ThicknessX;
        r->ApplyDefaults();
        // The outline needs room for its opposite strokes. With both thicknesses at 50, a box of
        // 80 by 1200 fails the test, and 100 is then passed for both axes, not just for the short
        // one.
        if (r->Width() < 2 * r->ThicknessY || r->Height() < 2 * r->ThicknessX) {
          r->AlignToAnchorPoint(SIZE{2 * r->ThicknessY, 2 * r->ThicknessX});
          r->RecalcContents();
          r->RecalcLayout();
        }
        SaveUndo(UndoSelection);
        DeselectAll();
        if (CtrlHeld && !NoShapeWizard) {
          r->SetupUnits();
          if (hooks.RectWizard && hooks.RectWizard(*this, *r) != 1) {
            // The selection was cleared before the wizard opened, so cancelling gives back the id
            // but does not restore the selection. The ellipse and the barcode behave alike.
            giveUp();
            break;
          }
          r->ViewState = ViewSelected;
          r->RecalcLayout();
          AddObject(std::move(r), false);
        } else if (flags & InsertFromSource) {
          // A frame around a source gets lines of one printer dot, replacing the driver's
          // thicknesses. Each axis is converted by itself, as the two resolutions can differ.
          r->ThicknessX = ToLogical(PrinterScale, 1, true);
          r->ThicknessY = ToLogical(PrinterScale, 1, false);
          r->SetupUnits();
          AddObject(std::move(r), false);
        } else {
          AddSizingObject(std::move(r), 8);
        }
        break;
      }
      case KindLine:
      case KindInverseBox: {
        const bool line = kind == KindLine;
        // The last three arguments choose the shape: line, inverse box, ellipse, and a plain
        // rectangle when all are false. A line starts 100 units deep, which is 1 mm.
        auto r = std::make_unique<TRectangle>(this, id, p.x, p.y, dx, line ? 100 : dy, line, !line, false);
        r->RecalcContents();
        r->RotateFlag = 7;
        const auto& caps = Visor.GetLineCaps();
        r->PenWidth = DriverDotsToLogical(CapsWord(caps.data(), caps.size(), 12));
        r->ApplyDefaults();
        SaveUndo(UndoSelection);
        DeselectAll();
        // In the row-by-row count from 0 that HitTestHandles uses, 5 is the middle of the right
        // edge and 8 the lower right corner.
        AddSizingObject(std::move(r), line ? 5 : 8);
        break;
      }
      case KindEllipse: {
        // The smaller side serves for both axes, so the ellipse starts as a circle: 2000 by 1200
        // gives 1200 by 1200.
        const int32_t m = std::min(dx, dy);
        auto r = std::make_unique<TRectangle>(this, id, p.x, p.y, m, m, false, false, true);
        r->RecalcContents();
        r->RotateFlag = 7;
        const auto& caps = Visor.GetEllipseCaps();
        r->PenWidth = DriverDotsToLogical(CapsWord(caps.data(), caps.size(), 12));
        r->ApplyDefaults();
        SaveUndo(UndoSelection);
        DeselectAll();
        if (CtrlHeld) {
          r->SetupUnits();
          if (hooks.EllipseWizard && hooks.EllipseWizard(*this, *r) != 1) {
            giveUp();
            break;
          }
          r->ViewState = ViewSelected;
          r->RecalcLayout();
          AddObject(std::move(r), false);
        } else {
          AddSizingObject(std::move(r), 8);
        }
        break;
      }
      case KindBarcode: {
        auto b = std::make_unique<TBarcode>(this, id, p.x, p.y);
        b->RotateFlag = 7;
        b->SetupUnits();
        if (flags & InsertRfid) b->RfidRole = 450;
        SaveUndo(UndoSelection);
        DeselectAll();
        if (hooks.BarcodeWizard && hooks.BarcodeWizard(*this, *b, (flags & InsertFromSource) != 0) != 1) {
          giveUp();
          break;
        }
        // Read after the wizard, which may have changed the description. A description without
        // flags leaves the object's own in force.
        b->RotateFlag = b->Description.RotateFlags != 0 ? b->Description.RotateFlags : b->RotateFlag;
        b->ResizeFlag = b->Description.ResizeFlags != 0 ? b->Description.ResizeFlags : b->ResizeFlag;
        b->RecalcLayout();
        b->ViewState = ViewSelected;
        TObject* added = AddObject(std::move(b), false);
        UndoSnapshotObject(UndoInserted, added);
        // Settled before PropagateVariable runs: a prompted variable starts from its default value
        // if it has a default type, and otherwise from empty contents.
        if (TVar* v = added->Variable; v != nullptr && v->InputType == VarPrompted && PropagationMode == 1) {
          const auto* prompted = dynamic_cast<const TPromptVar*>(v);
          v->Value = prompted != nullptr && prompted->DefaultType != 0 ? v->DefaultValue : TKadroContents();
        }
        PropagateVariable(nullptr, true, true);
        if (Window != nullptr) Window->Invalidate(true);
        break;
      }
      case KindPicture:
        // Passes both the snapped logical point and the raw device point, because the picture
        // wizard is given the latter.
        result = InsertPicture(id, p, at, flags, format);
        break;
      default:
        // Kinds without a tool of their own make nothing; the number stays used.
        break;
    }
  } catch (const TXOwl& e) {
    giveUp();
    // One that carries only its text says it, never "error 0".
    ReportError(Window, e.ResId() != 0 ? static_cast<int>(e.ResId()) : -2, nullptr, e.ResId() != 0 ? nullptr : e.what());
    result = -1;
  }
  // Reached after a cancelled wizard and a reported error too, not only after an insertion.
  if (!ReplacementMode) {
    UpdateObjects();
    const bool shape = kind == KindRectangle || kind == KindLine || kind == KindInverseBox || kind == KindEllipse;
    ShowSelectionStatus(!shape);
  }
  return result;
}

// Gives the id back itself when it ends without a picture, and returns 0 in that case too. If
// something throws, InsertNewObject gives the id back, so no path here may do so before a call
// that can throw.
int TLabel::InsertPicture(uint32_t id, POINT p, POINT at, unsigned flags, unsigned format) {
  const TLabelEditorHooks& hooks = InsertHooks();
  if (flags & InsertFromClipboard) {
    auto g = std::make_unique<TGraphics>(this, id, p.x, p.y, std::string());
    const TClipboard clipboard(Window != nullptr ? Window->GetHandle() : 0);
    // Nothing to paste raises 1014: no empty picture is left behind, and the insert reports it.
    g->LoadFromClipboard(clipboard, format);
    AddInsertedObject(std::move(g), true, true);
    return 0;
  }
  if ((flags & InsertClipArt) || ReplacementMode) {
    const bool clipArt = (flags & InsertClipArt) != 0;
    const std::string file =
        hooks.PictureFileDialog ? hooks.PictureFileDialog(*this, clipArt, LastPictureFolder) : std::string();
    if (file.empty()) {
      --LastId;
      return 0;
    }
    if (!clipArt) {
      // Both kinds of separator count, and the last one is kept: "C:/pics/a.png" remembers
      // "C:/pics/". A bare file name leaves the remembered folder alone, as does clip art.
      const size_t slash = file.find_last_of("/\\");
      if (slash != std::string::npos) LastPictureFolder = file.substr(0, slash + 1);
    }
    auto g = std::make_unique<TGraphics>(this, id, p.x, p.y, file);
    // A replacement file is refused with the picture's own reason (a file without pixels is
    // not an unreadable one); clip art, and a picture that gave none, with the general one.
    const int ownReason = clipArt ? 0 : static_cast<int>(g->PendingMessage);
    // A picture that does not carry the requested file name afterwards counts as not loaded. It is
    // destroyed on return, before the undo state or the selection has been touched.
    if (ownReason != 0 || g->FileName != file) {
      --LastId;
      ReportError(Window, ownReason != 0 ? ownReason : kPictureNotLoaded);
      return 0;
    }
    g->ApplyDefaults();
    SaveUndo(UndoSelection);
    DeselectAll();
    g->RecalcContents();
    // Needs the rotation and pixels in place, and must come before the layout that
    // AddInsertedObject computes from the rectangle.
    FitInsertedPicture(*g, p);
    // Clip art arrives selected; a replacement picture does not.
    AddInsertedObject(std::move(g), clipArt, true);
    return 0;
  }
  // The picture wizard makes, places and adds the picture itself.
  const int answer = hooks.PictureWizard ? hooks.PictureWizard(*this, at, nullptr) : 0;
  // An answer of 0 means that no picture was made, which also covers a missing hook.
  if (answer == 0) --LastId;
  return 0;
}
