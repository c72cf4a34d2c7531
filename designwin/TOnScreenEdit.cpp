/*
 * Edits a text object in place on its label, keeping a caret as line and column over a list of
 * TLine built from text_. A typed key goes from HandleKey to InsertAtCaret or DeleteAtCaret, which
 * build a new text and offer it to TakeText; if that is accepted, the object is laid out anew, the
 * lines are rebuilt and the caret is shown at its new place. CaretPoint turns line and column into
 * a label point for turned text, and PlaceCaretAt goes the other way for a click. The constructor
 * puts the object into editing state, and the destructor reads endResult_ to restore the old text
 * or keep the new one with an undo step.
 */
#include "designwin/TOnScreenEdit.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "labelfile/DocumentHooks.h"
#include "labelfile/kadroDocument.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TCursor.h"
#include "platform/framework/TValidator.h"
#include "platform/framework/TScroller.h"
#include "platform/framework/TWindow.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/utility/DeviceScale.h"
#include "services/TExtKadroError.h"
#include "variables/TVar.h"

namespace {

constexpr char16_t kEditCR = u'\r';
constexpr char16_t kEditLF = u'\n';
// Pixels per scroll unit of the design view: the caret scrolls the view a line per ten pixels.
constexpr int kEditScrollPixels = 10;
// Hebrew and Arabic fonts run right to left.
constexpr int kEditHebrewCharset = 177;
constexpr int kEditArabicCharset = 178;

bool EditIsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool EditIsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
// GetKeyState sets the high bit while a key is down, which makes the signed result negative.
bool EditKeyDown(int vk) { return kadro::platform::GetKeyState(vk) < 0; }

}  // namespace

// --- TLine ------------------------------------------------------------------------------------

TLine::TLine(const std::u16string& text, size_t start, const TText& object, int line) : start_(start) {
  // A line ends before the next CR, and its length leaves the separator out. CR LF counts as one
  // separator of two units, a lone CR as one: in "ab\r\ncd" the first line has length 2 and the
  // next starts at 4.
  const size_t end = text.find(kEditCR, start);
  const size_t stop = end == std::u16string::npos ? text.size() : end;
  length_ = static_cast<int>(stop - start);
  last_ = end == std::u16string::npos;
  if (!last_) next_ = end + 1 < text.size() && text[end + 1] == kEditLF ? end + 2 : end + 1;
  rtl_ = object.Font.lfCharSet == kEditHebrewCharset || object.Font.lfCharSet == kEditArabicCharset;
  // There is one more boundary than there are characters: entry k is the x after k characters.
  // With offset 0 and advances 10 and 12 the entries are 0, 10 and 22; a missing advance counts as
  // 0.
  positions_.assign(static_cast<size_t>(length_) + 1, object.TextBlockOffset);
  starts_.assign(static_cast<size_t>(length_) + 1, 1);
  const std::vector<int32_t>* advances =
      line >= 0 && line < TText::MaxLines ? &object.LineAdvances[static_cast<size_t>(line)] : nullptr;
  for (int k = 1; k <= length_; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    const int advance = advances != nullptr && i < advances->size() ? (*advances)[i] : 0;
    positions_[static_cast<size_t>(k)] = positions_[i] + advance;
  }
  // The boundary between the two halves of a surrogate pair is no character start, so the caret
  // does not stop there. Both ends of the line stay valid stops.
  for (int k = 1; k < length_; ++k)
    if (EditIsLowSurrogate(text[start + static_cast<size_t>(k)]) && EditIsHighSurrogate(text[start + static_cast<size_t>(k) - 1]))
      starts_[static_cast<size_t>(k)] = 0;
}

int TLine::XOf(int column) const {
  // A right-to-left line counts its columns from the right edge: column 0 of a 5-character line
  // takes boundary 5.
  int index = rtl_ ? length_ - column : column;
  index = std::clamp(index, 0, length_);
  return positions_[static_cast<size_t>(index)];
}

bool TLine::IsCharStart(int column) const {
  // Columns outside the line count as starts, so callers may ask about a neighbour without a range
  // test.
  return column < 0 || column > length_ ? true : starts_[static_cast<size_t>(column)] != 0;
}

int TLine::ColumnAt(int x) const {
  // Finds the first boundary at or beyond x, then takes the nearer of it and the one before. With
  // boundaries 0, 10 and 22, x 14 stops at 22, but 4 is less than 8, so the result is column 1. A
  // tie keeps the right one.
  int i = 0;
  while (i <= length_ && positions_[static_cast<size_t>(i)] < x) ++i;
  if (i > length_) {
    i = length_;
  } else if (i > 0) {
    // Moves off the middle of a surrogate pair first; the step back is then 2 across a pair, so
    // both candidates are character starts.
    if (!IsCharStart(i) && i < length_) ++i;
    const int back = i >= 2 && !IsCharStart(i - 1) ? 2 : 1;
    const int before = positions_[static_cast<size_t>(i - back)], at = positions_[static_cast<size_t>(i)];
    if (x - before < at - x) i -= back;
  }
  return rtl_ ? length_ - i : i;
}

// --- construction and end -----------------------------------------------------------------------

TOnScreenEdit::TOnScreenEdit(TLabel* label, TText* object, bool newObject)
    : label_(label), object_(object), newObject_(newObject) {
  SetDocumentDirty(label_->GetDocument(), true);
  // The selected objects are invalidated while the selection still names them; after DeselectAll
  // there would be nothing to go through.
  for (TObject* o : label_->GetSelection()) label_->InvalidateObject(o);
  label_->DeselectAll();
  // The edited object stays in the label's list, marked as edited, so that the label paints it.
  bool listed = false;
  for (TObject* o : label_->GetObjects()) listed = listed || o == object_;
  // The label takes ownership here, so a caller that passes an unlisted object must have given its
  // own ownership up.
  if (!listed) label_->AddObject(std::unique_ptr<TObject>(object_), false);
  original_ = object_->Contents;
  narrow_ = !original_.IsWide();
  text_ = original_.Wide();
  // A variable's text keeps to the variable's rules while it is typed: its picture's (a date's
  // digits and separator, a list's items), else its format's.
  if (object_->Variable != nullptr) validator_ = object_->Variable->MakeInputValidator(nullptr);
  object_->ViewState = ViewEditing;
  UpdateLayout();
  // Texts measure on the printer's device context; without a printer the text object measures
  // on the screen.
  if (!label_->PrintDC && label_->Printer.IsValid()) {
    // Made only when the label has none; ownsPrintDC_ lets the destructor drop this one and leave
    // a context it found in place.
    label_->PrintDC = std::make_unique<TKadroPrintDC>(label_->Printer.GetInfo(), label_->Printer.GetDevMode());
    ownsPrintDC_ = true;
  }
  BuildLines();
  ShowCaret();
  label_->InvalidateObject(object_);
}

// Settles the edit by endResult_: 0 gives the old text back, while another value keeps the new
// text, or removes the object if it was left empty. The object is invalidated first, because some
// branches take it out of the label. In each branch that records undo, SaveUndo comes before the
// snapshot.
TOnScreenEdit::~TOnScreenEdit() {
  lines_.clear();
  HideCaret();
  label_->InvalidateObject(object_);
  const bool changed = !(object_->Contents == original_) || object_->Contents.Wide() != original_.Wide();
  object_->ViewState = ViewNormal;
  if (endResult_ == 0) {
    // Escape: the text goes back to what it was; a new object goes.
    if (newObject_) {
      label_->RemoveObject(object_, true);
    } else {
      if (changed) object_->SetContents(original_, -1, -1);
      label_->SetObjectSelected(object_, true);
    }
  } else if (object_->Contents.IsEmpty()) {
    if (!newObject_) {
      // Undo brings the text back as it was before editing.
      object_->SetContents(original_, -1, -1);
      label_->SetObjectSelected(object_, true);
      label_->SaveUndo(UndoSelection);
      label_->UndoSnapshotObject(UndoDelete, object_);
      label_->SetObjectSelected(object_, false);
    }
    label_->RemoveObject(object_, true);
  } else {
    label_->SetObjectSelected(object_, true);
    if (newObject_) {
      label_->SaveUndo(UndoSelection);
      label_->UndoSnapshotObject(UndoInsert, object_);
    } else if (changed) {
      // The step records the text before editing; the edited text is put back after it.
      const TKadroContents edited = object_->Contents;
      object_->SetContents(original_, -1, -1);
      label_->SaveUndo(UndoSelection);
      label_->UndoSnapshotObject(UndoChange, object_);
      object_->SetContents(edited, -1, -1);
    }
    label_->InvalidateObject(object_);
  }
  if (endResult_ != 0 || newObject_) SetDocumentDirty(label_->GetDocument(), true);
  if (ownsPrintDC_) label_->PrintDC.reset();
  // Whoever ended the editing (a click on the view, a save, a print), the view no longer edits.
  if (auto* view = dynamic_cast<kadroView*>(label_->View); view != nullptr && view->Tool == ToolEditing)
    view->ResetToolAfterEditor();
  if (label_->Window != nullptr) label_->Window->Invalidate(true);
}

// --- layout -----------------------------------------------------------------------------------

void TOnScreenEdit::UpdateLayout() {
  // The line height, spacing and offsets are copies of the object's layout and go stale when its
  // contents change, so TakeText calls this after each accepted text.
  lineHeight_ = object_->LineHeight;
  lineSpacing_ = object_->SpacingY;
  for (int i = 0; i < MaxLines; ++i) lineOffsets_[static_cast<size_t>(i)] = object_->LineOffset[static_cast<size_t>(i)];
}

void TOnScreenEdit::RestoreLines() {
  for (int i = 0; i < MaxLines; ++i) lineOffsets_[static_cast<size_t>(i)] = object_->LineOffset[static_cast<size_t>(i)];
  BuildLines();
}

void TOnScreenEdit::BuildLines() {
  // At least one line results, even for an empty text, so Line(0) exists. A text ending in a
  // separator gets an empty last line, and building stops at MaxLines.
  lines_.clear();
  size_t start = 0;
  for (int i = 0; i < MaxLines; ++i) {
    lines_.push_back(std::make_unique<TLine>(text_, start, *object_, i));
    if (lines_.back()->IsLast()) break;
    start = lines_.back()->NextLine();
  }
}

// With a Windows font Rotation is read as degrees; with other fonts it counts quarter turns, as
// Quarter shows.
bool TOnScreenEdit::FreeAngle() const { return object_->FontKind == TText::WindowsFont; }

// The second remainder brings negative angles into 0 to 359: -90 becomes 270.
int TOnScreenEdit::Angle() const { return ((object_->Rotation % 360) + 360) % 360; }

int TOnScreenEdit::Quarter() const {
  if (!FreeAngle()) return ((object_->Rotation % 4) + 4) % 4;
  const int a = Angle();
  return a < 90 ? 0 : a < 180 ? 1 : a < 270 ? 2 : 3;
}

POINT TOnScreenEdit::CaretPoint(int line, int column, int* quarter) const {
  double a = lineHeight_ + lineSpacing_;
  double b = 0;
  if (line >= 0 && line < LineCount()) {
    // a runs along the line, including the offset its alignment gives it; b runs across the lines,
    // one line height plus spacing for each.
    a = Line(line).XOf(column) + lineOffsets_[static_cast<size_t>(line)];
    b = static_cast<double>(lineHeight_ + lineSpacing_) * line;
  }
  const long x0 = object_->Rect.left, y0 = object_->Rect.top;
  const long W = object_->Rect.Width(), H = object_->Rect.Height();
  const double E = object_->TextWidth;
  if (FreeAngle()) {
    const int A = Angle();
    const double rad = (A % 90) * M_PI / 180.0, s = std::sin(rad), c = std::cos(rad);
    // Only the angle within the quarter is used, so sine and cosine are not negative, and each
    // branch below sets the signs and the starting corner for its own quarter.
    long x = 0, y = 0;
    int q = 0;
    // The start that carries the extent term is stored first, then the turned offsets are added.
    if (A < 90) {
      x = x0;
      // Text turned within the first quarter climbs to the right, so its start lies below the top
      // of the box by the text width times the sine: about 100 for a width of 200 at 30 degrees.
      y = static_cast<long>(y0 + E * s);
      x = static_cast<long>(x + a * c + b * s);
      y = static_cast<long>(y + b * c - a * s);
      q = 0;
    } else if (A < 180) {
      x = static_cast<long>(x0 + E * s);
      y = y0 + H - 1;
      x = static_cast<long>(x + b * c - a * s);
      y = static_cast<long>(y - a * c - b * s);
      q = 1;
    } else if (A < 270) {
      x = x0 + W - 1;
      y = static_cast<long>(y0 + H - 1 - E * s);
      x = static_cast<long>(x - a * c - b * s);
      y = static_cast<long>(y - b * c + a * s);
      q = 2;
    } else {
      x = static_cast<long>(x0 + W - 1 - E * s);
      y = y0;
      x = static_cast<long>(x - b * c + a * s);
      y = static_cast<long>(y + a * c + b * s);
      q = 3;
    }
    if (quarter) *quarter = q;
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  }
  const int q = Quarter();
  if (quarter) *quarter = q;
  const long ai = static_cast<long>(a), bi = static_cast<long>(b);
  switch (q) {
    // The text runs upward here: a lowers y from the last row of the box and b moves right. With
    // left 10, top 20, height 100, a 30 and b 0 the point is 10, 89.
    case 1: return POINT{static_cast<LONG>(x0 + bi), static_cast<LONG>(y0 + H - 1 - ai)};
    case 2: return POINT{static_cast<LONG>(x0 + W - 1 - ai), static_cast<LONG>(y0 + H - 1 - bi)};
    case 3: return POINT{static_cast<LONG>(x0 + W - 1 - bi), static_cast<LONG>(y0 + ai)};
    default: return POINT{static_cast<LONG>(x0 + ai), static_cast<LONG>(y0 + bi)};
  }
}

// --- caret ------------------------------------------------------------------------------------

void TOnScreenEdit::MakeCaretBitmap() {
  double s = 0, c = 1;
  if (FreeAngle()) {
    const double rad = (Angle() % 90) * M_PI / 180.0;
    s = std::sin(rad);
    c = std::cos(rad);
  }
  const int q = Quarter();
  const double h = lineHeight_;
  // The caret is a stroke one line high, turned with the text. Unturned it has no width and the
  // full height; a quarter turn swaps the two.
  const long ex = static_cast<long>(q % 2 == 0 ? h * s : h * c), ey = static_cast<long>(q % 2 == 0 ? h * c : h * s);
  const SIZE d = ToDeviceSize(label_->ScreenScale, static_cast<int32_t>(ex), static_cast<int32_t>(ey));
  // The 2 extra pixels keep the bitmap from having a zero side when the stroke is upright or
  // level.
  caretWidth_ = d.cx + 2;
  caretHeight_ = d.cy + 2;
  caretBitmap_ = std::make_shared<TBitmap>(caretWidth_, caretHeight_, 1, 1);
  // Windows draws a caret by inverting: white bits flip the pixels below and black bits leave
  // them, so only the stroke shows.
  caretBitmap_->Fill(RGB(0, 0, 0));
  TMemoryDC dc;
  dc.SelectObject(*caretBitmap_);
  dc.SelectObject(TPen(RGB(255, 255, 255), 3, PS_SOLID));
  // Even quarters slant from top left to bottom right, odd ones from bottom left to top right,
  // which matches the corner PlaceCaret starts from.
  if (q % 2 == 0) {
    dc.MoveTo(0, 0);
    dc.LineTo(caretWidth_ - 2, caretHeight_ - 2);
  } else {
    dc.MoveTo(0, caretHeight_ - 2);
    dc.LineTo(caretWidth_ - 2, 0);
  }
  dc.RestoreObjects();
  dc.RestoreBitmap();
}

void TOnScreenEdit::ShowCaret() {
  // The bitmap is made afresh each time, since the line height and angle it depends on may have
  // changed.
  MakeCaretBitmap();
  if (label_->Window != nullptr) {
    kadro::platform::CreateCaret(*label_->Window, caretWidth_, caretHeight_, caretBitmap_);
    kadro::platform::ShowCaret(label_->Window);
    caretShown_ = true;
  }
  PlaceCaret();
}

void TOnScreenEdit::HideCaret() {
  // Clears caretShown_ below, so code that hides the caret for a while has to note the flag first,
  // as the insert and delete methods do.
  if (caretShown_ && label_->Window != nullptr) {
    kadro::platform::HideCaret(label_->Window);
    kadro::platform::DestroyCaret();
  }
  caretShown_ = false;
  caretBitmap_.reset();
}

void TOnScreenEdit::PlaceCaret() {
  int q = 0;
  const POINT logical = CaretPoint(caretLine_, caretColumn_, &q);
  const POINT origin = label_->GetOrigin();
  const POINT d = ToDevicePoint(label_->ScreenScale, logical.x, logical.y);
  POINT client{d.x - origin.x, d.y - origin.y};
  TWindow* window = label_->Window;
  if (window != nullptr && window->GetScroller() != nullptr) {
    const RECT view = window->GetClientRect();
    if (client.x < 0 || client.y < 0 || client.x >= view.right || client.y >= view.bottom) {
      TScroller& s = *window->GetScroller();
      const RECT r = ToDeviceRect(label_->ScreenScale, object_->Rect);
      // Beyond an edge of the view, the object's own edge on that side replaces the caret as the
      // target, so the step is large enough to bring more of the object in.
      POINT p = client;
      if (p.x < 0) p.x = r.left - origin.x;
      if (p.x > view.right) p.x = r.right - origin.x;
      if (p.y < 0) p.y = r.top - origin.y;
      if (p.y > view.bottom) p.y = r.bottom - origin.y;
      const auto step = [](long coordinate, long extent, long line, long page) -> long {
        if (coordinate < 0) return std::clamp(line * (coordinate / kEditScrollPixels), -page, -line);
        if (coordinate > extent) return std::clamp(line * ((coordinate - extent) / kEditScrollPixels), line, page);
        return 0;
      };
      const long dx = step(p.x, view.right, s.XLine, s.XPage), dy = step(p.y, view.bottom, s.YLine, s.YPage);
      if (dx != 0 || dy != 0) {
        s.ScrollTo(s.XPos + dx, s.YPos + dy);
        // Taken from where the scroller stands after the call, and the origin is read again, so
        // that the caret is placed against the scrolled view.
        label_->ScrollPosition = POINT{static_cast<LONG>(s.XPos * s.XUnit), static_cast<LONG>(s.YPos * s.YUnit)};
        const POINT moved = label_->GetOrigin();
        client = POINT{d.x - moved.x, d.y - moved.y};
      }
    }
  }
  // The caret is positioned by its top left corner, but turned text starts its stroke at another
  // one: bottom left for quarter 1, bottom right for 2, top right for 3.
  switch (q) {
    case 1: client.y -= caretHeight_; break;
    case 2:
      client.x -= caretWidth_;
      client.y -= caretHeight_;
      break;
    case 3: client.x -= caretWidth_; break;
    default: break;
  }
  kadro::platform::SetCaretPos(client.x, client.y);
}

int TOnScreenEdit::PlaceCaretAt(POINT p) {
  const RECT& r = object_->Rect;
  // A click outside the object's box leaves the caret alone and answers 2, which keeps the text
  // when the editor ends.
  if (p.x < r.left || p.y < r.top || p.x >= r.right || p.y >= r.bottom) {
    endResult_ = 2;
    return 2;
  }
  if (FreeAngle() && Angle() % 90 != 0) {
    // The nearest boundary to the point moved by half a caret toward the line's middle.
    int q = 0;
    CaretPoint(caretLine_, caretColumn_, &q);
    const SIZE half = ToLogicalSize(label_->ScreenScale, caretWidth_ / 2, caretHeight_ / 2);
    if (q == 0) p.y -= half.cy;
    else if (q == 1) p.x -= half.cx;
    else if (q == 2) p.y += half.cy;
    else p.x += half.cx;
    double best = static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y;
    for (int l = 0; l < LineCount(); ++l)
      for (int c = 0; c <= Line(l).Length(); ++c) {
        const POINT b = CaretPoint(l, c, nullptr);
        const double dx = b.x - p.x, dy = b.y - p.y;
        const double dist = dx * dx + dy * dy;
        if (dist < best) {
          best = dist;
          caretLine_ = l;
          caretColumn_ = c;
        }
      }
  } else {
    long rx = p.x - r.left, ry = p.y - r.top;
    const long W = r.Width(), H = r.Height();
    // Turns the point back into unturned text, rx along the line and ry across the lines, undoing
    // CaretPoint. For quarter 1 and height 100, a point 69 below the top gives rx 30. The pair is
    // built before the assignment, so neither value is overwritten too early.
    switch (Quarter()) {
      case 1: std::tie(rx, ry) = std::make_pair(H - ry - 1, rx); break;
      case 2: std::tie(rx, ry) = std::make_pair(W - rx - 1, H - ry - 1); break;
      case 3: std::tie(rx, ry) = std::make_pair(ry, W - rx - 1); break;
      default: break;
    }
    // Held to at least 1, because a negative spacing could otherwise bring the divisor to 0 or
    // below.
    const long pitch = std::max(1, lineHeight_ + lineSpacing_);
    int line = static_cast<int>(std::max(0L, ry / pitch));
    if (line >= LineCount()) line = LineCount() - 1;
    caretLine_ = line;
    // ColumnAt knows only the line's own boundaries, so the alignment offset that CaretPoint adds
    // is taken off here.
    caretColumn_ = Line(line).ColumnAt(static_cast<int>(rx - lineOffsets_[static_cast<size_t>(line)]));
  }
  PlaceCaret();
  endResult_ = 1;
  return 1;
}

// --- keys -------------------------------------------------------------------------------------

size_t TOnScreenEdit::CaretIndex() const {
  // The line's own start: every separator counts with its real length.
  return Line(caretLine_).Start() + static_cast<size_t>(std::min(caretColumn_, Line(caretLine_).Length()));
}

void TOnScreenEdit::StepLeft() {
  // Stays within the line, and steps over both halves of a surrogate pair at once.
  const TLine& line = Line(caretLine_);
  if (caretColumn_ > line.Length()) caretColumn_ = line.Length();
  if (caretColumn_ > 0) --caretColumn_;
  if (caretColumn_ > 0 && !line.IsCharStart(caretColumn_)) --caretColumn_;
}

void TOnScreenEdit::StepRight() {
  const TLine& line = Line(caretLine_);
  if (caretColumn_ < line.Length()) ++caretColumn_;
  if (caretColumn_ < line.Length() && !line.IsCharStart(caretColumn_)) ++caretColumn_;
}

// Takes characters when isChar is set and virtual keys otherwise. The answer is 0 for Escape, 1 to
// go on editing, 2 for Ctrl with Return, 3 for Tab and 4 for Shift with Tab.
int TOnScreenEdit::HandleKey(UINT key, int repeat, bool isChar) {
  const int oldLine = caretLine_, oldColumn = caretColumn_;
  // Moves the caret only if its line or column changed; inserting and deleting show it again
  // themselves.
  const auto follow = [&] {
    if (caretLine_ != oldLine || caretColumn_ != oldColumn) PlaceCaret();
  };
  if (isChar) {
    for (int n = 0; n < std::max(1, repeat); ++n) {
      const char16_t ch = static_cast<char16_t>(key);
      if (ch == 8) {
        const TLine& line = Line(caretLine_);
        if (caretColumn_ > line.Length()) caretColumn_ = line.Length();
        if (caretColumn_ == 0 && caretLine_ == 0) {
          endResult_ = 1;
          break;
        }
        // Backspace steps back and then deletes forward. At the start of a line it goes to the end
        // of the line above, where the delete removes the separator: "ab\r\ncd" becomes "abcd".
        if (caretColumn_ == 0) {
          --caretLine_;
          caretColumn_ = Line(caretLine_).Length();
        } else {
          StepLeft();
        }
        DeleteAtCaret();
      } else if (ch == kEditCR || ch == kEditLF) {
        // VK_RETURN below puts the line break in; taking its character as well would insert a
        // second one.
        endResult_ = 1;
      } else if (EditIsHighSurrogate(ch)) {
        // The first half of a character beyond the basic plane waits for its second.
        pendingHigh_ = ch;
      } else {
        InsertAtCaret(ch);
      }
    }
    endResult_ = 1;
    follow();
    return endResult_;
  }
  switch (key) {
    case VK_TAB:
      endResult_ = EditKeyDown(VK_SHIFT) ? 4 : 3;
      return endResult_;
    case VK_RETURN:
      if (EditKeyDown(VK_CONTROL)) {
        endResult_ = 2;
        return endResult_;
      }
      // A variable limited to one line takes no break; Return then answers 3, as Tab does.
      if (object_->Variable != nullptr && !object_->Variable->MultiLine) return 3;
      for (int n = 0; n < std::max(1, repeat); ++n) InsertAtCaret(kEditCR);
      break;
    case VK_ESCAPE:
      endResult_ = 0;
      return 0;
    case VK_END: caretColumn_ = Line(caretLine_).Length(); break;
    case VK_HOME: caretColumn_ = 0; break;
    case VK_LEFT:
      for (int n = 0; n < std::max(1, repeat); ++n) StepLeft();
      break;
    case VK_RIGHT:
      for (int n = 0; n < std::max(1, repeat); ++n) StepRight();
      break;
    case VK_UP:
    case VK_DOWN: {
      const int to = caretLine_ + (key == VK_UP ? -1 : 1);
      if (to < 0 || to >= LineCount()) break;
      // Up and down keep the place on screen rather than the column: x 30 in a line offset by 20
      // is 50, so a line offset by 5 is searched at 45.
      const int x = Line(caretLine_).XOf(caretColumn_) + lineOffsets_[static_cast<size_t>(caretLine_)];
      caretLine_ = to;
      caretColumn_ = Line(to).ColumnAt(x - lineOffsets_[static_cast<size_t>(to)]);
      break;
    }
    case VK_DELETE:
      for (int n = 0; n < std::max(1, repeat); ++n) {
        if (caretColumn_ > Line(caretLine_).Length()) caretColumn_ = Line(caretLine_).Length();
        DeleteAtCaret();
      }
      break;
    default:
      endResult_ = 1;
      return 1;
  }
  endResult_ = 1;
  follow();
  return 1;
}

bool TOnScreenEdit::TakeText(const std::u16string& typed) {
  std::u16string text = typed;
  if (validator_ != nullptr) {
    // The validator may refuse the text, or break an overlong line (the caret follows the wrap).
    std::string checked = kadro::platform::Utf16ToUtf8(text);
    // The check may rewrite the string it is given, so the text is read back from it. A refusal
    // leaves text_, the lines and the object untouched.
    if (!validator_->IsValidInput(checked, false)) return false;
    text = kadro::platform::Utf8ToUtf16(checked);
  }
  // A text that was narrow when editing began is stored narrow again.
  const TKadroContents contents = narrow_ ? TKadroContents(TKadroContents(text).Narrow()) : TKadroContents(text);
  if (!object_->SetContents(contents, -1, -1)) {
    // A text the object refuses leaves the old one; its reasons are not shown.
    ExtKadroError().Clear();
    return false;
  }
  label_->InvalidateObject(object_);
  // text_ has to be set before RestoreLines, which cuts the lines out of it using the object's new
  // advances.
  text_ = text;
  UpdateLayout();
  RestoreLines();
  return true;
}

void TOnScreenEdit::DeleteAtCaret() {
  const TLine& line = Line(caretLine_);
  if (line.IsLast() && caretColumn_ >= line.Length()) return;
  // The index and count are worked out before TakeText, which rebuilds the lines and so ends the
  // life of the one that line refers to.
  const size_t index = CaretIndex();
  size_t count = 1;
  // At the end of a line the whole separator goes, joining it to the next; elsewhere one unit
  // goes, or two when the caret stands before a surrogate pair.
  if (caretColumn_ >= line.Length()) count = static_cast<size_t>(line.SeparatorLength());
  else if (!line.IsCharStart(caretColumn_ + 1)) count = 2;
  std::u16string text = text_;
  text.erase(index, std::min(count, text.size() - index));
  const bool shown = caretShown_;
  HideCaret();
  // Invalidates the area of the old layout; TakeText does the same for the new one, which may be
  // smaller.
  label_->InvalidateObject(object_);
  TakeText(text);
  // Joining lines can leave fewer of them than the caret's line number allows.
  caretLine_ = std::min(caretLine_, LineCount() - 1);
  // Shown again where the new layout puts it: a centred or right-aligned line moves under a
  // caret whose column stays.
  if (shown) ShowCaret();
}

void TOnScreenEdit::InsertAtCaret(char16_t ch) {
  std::u16string insertion;
  // The waiting first half is used only if its second follows, and is dropped otherwise. Both
  // halves go in together: D83D then DE00 makes one insertion of two units.
  if (pendingHigh_ != 0) {
    if (EditIsLowSurrogate(ch)) insertion.push_back(pendingHigh_);
    pendingHigh_ = 0;
  }
  if (ch < 32 && ch != kEditCR) return;
  if (ch == kEditCR) {
    insertion = u"\r\n";
    // The text object lays out at most this many lines: one more is refused.
    if (LineCount() >= MaxLines) return;
  } else {
    insertion.push_back(ch);
  }
  // The limit counts UTF-16 units, so a line break or a surrogate pair takes two.
  if (text_.size() + insertion.size() > static_cast<size_t>(MaxChars)) return;
  const size_t index = CaretIndex();
  std::u16string text = text_;
  text.insert(index, insertion);
  const bool shown = caretShown_;
  HideCaret();
  label_->InvalidateObject(object_);
  if (TakeText(text)) {
    if (ch == kEditCR) {
      ++caretLine_;
      caretColumn_ = 0;
    } else {
      caretColumn_ += static_cast<int>(insertion.size());
    }
    if (caretLine_ >= LineCount()) {
      caretLine_ = LineCount() - 1;
      caretColumn_ = Line(caretLine_).Length();
    } else if (Line(caretLine_).Length() < caretColumn_ && !Line(caretLine_).IsLast()) {
      // The validator broke the line, so the caret carries its surplus to the next: column 12 in a
      // line cut to 10 becomes column 2 below.
      caretColumn_ -= Line(caretLine_).Length();
      ++caretLine_;
    }
  }
  if (shown) ShowCaret();
}

TOnScreenEdit* EditorOn(const TLabel* label) {
  // The cast is unchecked and relies on the label's editor being a TOnScreenEdit, the type the
  // hook below opens; null stays null.
  return static_cast<TOnScreenEdit*>(label->InPlaceEditor());
}

void InstallInPlaceEditorHook() {
  // Starts from the hooks already set, so that the ones not replaced here stay in force.
  TLabelEditorHooks hooks = LabelEditorHooks();
  hooks.InPlaceEditor = [](TLabel& label, std::unique_ptr<TObject> object) {
    // An object that is not a text is destroyed on return, since the hook owns it.
    if (dynamic_cast<TText*>(object.get()) == nullptr) return;
    // Gives up ownership because the TOnScreenEdit constructor adds the object to the label, which
    // owns it from then on.
    auto* text = static_cast<TText*>(object.release());
    // One editor per label: the one before ends with its text kept.
    label.CloseInPlaceEditor();
    label.OpenInPlaceEditor(std::make_unique<TOnScreenEdit>(&label, text, true));
  };
  // A new paragraph is typed into on the view that shows its label.
  hooks.NewParagraphEditor = [](TLabel& label, TObject& paragraph) {
    // Without a design view as the label's window nothing is opened.
    if (auto* view = dynamic_cast<kadroView*>(label.Window)) view->EditNewParagraph(paragraph);
  };
  SetLabelEditorHooks(std::move(hooks));
}
