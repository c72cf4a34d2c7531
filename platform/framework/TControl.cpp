/*
 * Implements the standard controls as windows that hold their own state and report it two ways: to
 * the display back end, and to the parent as WM_COMMAND through Notify. Setters such as SetCheck
 * and SetSelIndex tell the back end but not the parent, while paths for user actions such as
 * Click, Type and Pick set the state first and then notify. Transfer moves data between a control
 * and a buffer the caller owns: Set fills the control, Get fills the buffer.
 */
#include "platform/framework/TControl.h"

#include "platform/core/TextConv.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/gdi/TDC.h"

#include <algorithm>
#include <tuple>

TControl::TControl(TWindow* parent, int id, const std::string& text, TModule* module) : TWindow(parent, text, module) {
  // This assigns the whole style, so a derived constructor adds its bits afterwards with |=, as
  // TButton does.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  Attr.Id = id;
}

// The id travels in the low word and the code in the high word, so both are cut to 16 bits. A
// control without a parent notifies nobody.
void TControl::Notify(UINT code) {
  if (TWindow* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(GetId()), static_cast<WORD>(code)), GetHandle());
}

// Only the pointer is kept: the buffer must outlive every transfer, or be taken away first with
// null, which also switches transfer off.
void TStatic::SetTransferBuffer(std::string* text) {
  buffer_ = text;
  TransferEnabled = text != nullptr;
}

void TStatic::Transfer(TTransferDirection direction) {
  if (!buffer_) return;
  if (direction == TTransferDirection::Set) SetCaption(*buffer_);
  if (direction == TTransferDirection::Get) *buffer_ = GetCaption();
}

namespace {

// What typing turns `before` into under a limit of `limit` UTF-16 units: the inserted run
// (between the parts the two texts share at the start and at the end) loses what does not fit.
std::string WithinLimit(const std::string& before, const std::string& typed, int limit) {
  // Lengths are compared in UTF-16 units, not bytes; a character outside the basic plane counts as
  // two.
  const std::u16string was = kadro::platform::Utf8ToUtf16(before), now = kadro::platform::Utf8ToUtf16(typed);
  const size_t room = static_cast<size_t>(limit);
  // Text that did not grow passes even when it is over the limit, so an overlong field can still
  // be shortened. Past this line the new text is longer than the old one, which keeps the indexing
  // below in range.
  if (now.size() <= room || now.size() <= was.size()) return typed;
  size_t head = 0;
  while (head < was.size() && now[head] == was[head]) ++head;
  // The tail may use only what the head left of the old text, so the two never overlap: going from
  // "aa" to "aaa" gives head 2 and tail 0.
  size_t tail = 0;
  while (tail < was.size() - head && now[now.size() - 1 - tail] == was[was.size() - 1 - tail]) ++tail;
  const size_t kept = head + tail;  // what stays of the old text
  if (kept >= room) return before;
  // With limit 5, "abcd" becoming "abXYZcd" has head 2 and tail 2, which leaves room for one unit:
  // the result is "abXcd".
  size_t insert = std::min(now.size() - head - tail, room - kept);
  // A surrogate pair stays whole or goes whole.
  if (insert > 0 && now[head + insert - 1] >= 0xD800 && now[head + insert - 1] < 0xDC00) --insert;
  return kadro::platform::Utf16ToUtf8(now.substr(0, head + insert) + now.substr(now.size() - tail));
}

}  // namespace

void TEdit::LimitText(int limit) {
  // Zero means no limit, and negative values become zero. A positive limit also cuts the text the
  // field already holds.
  textLimit_ = limit < 0 ? 0 : limit;
  if (textLimit_ == 0) return;
  const std::u16string wide = kadro::platform::Utf8ToUtf16(GetCaption());
  if (static_cast<int>(wide.size()) <= textLimit_) return;
  // The limit is at least 1 here, so looking at the last kept unit is valid. If limit 3 would end
  // on the first half of a pair, 2 units stay.
  size_t keep = static_cast<size_t>(textLimit_);
  // A surrogate pair stays whole or goes whole.
  if (wide[keep - 1] >= 0xD800 && wide[keep - 1] < 0xDC00) --keep;
  SetCaption(kadro::platform::Utf16ToUtf8(wide.substr(0, keep)));
}

// Takes the complete new text of the field, not the keystroke. It is trimmed to the limit before
// the validator sees it, so the validator judges what would really be stored; a refusal leaves the
// caption alone and the parent unnotified.
void TEdit::Type(const std::string& text) {
  const int limit = TypingLimit();
  std::string typed = limit > 0 ? WithinLimit(GetCaption(), text, limit) : text;
  if (validator_ && !validator_->IsValidInput(typed, false)) return;
  SetCaption(typed);
  Notify(EN_CHANGE);
}

namespace {

int WideLength(const std::string& text) { return static_cast<int>(kadro::platform::Utf8ToUtf16(text).size()); }

// A selection of a field's text: within it, start before end; -1 is the end of the text.
std::pair<int, int> SelectionIn(const std::string& text, int start, int end) {
  // Positions count UTF-16 units. For "hello", (3, -1) gives 3 to 5, (9, 2) gives 2 to 5, and (-1,
  // -1) puts an empty selection at the end.
  const int length = WideLength(text);
  if (start < 0) start = length;
  if (end < 0) end = length;
  return {std::clamp(std::min(start, end), 0, length), std::clamp(std::max(start, end), 0, length)};
}

// The selection a field shows: on a display its own (the user may have moved it), else the one
// kept.
void ShownSelection(const TWindow& field, int keptFrom, int keptTo, int& start, int& end) {
  int from = keptFrom, to = keptTo;
  if (field.IsWindow())
    if (const auto shown = GetWindowBackend().FieldSelection(field)) std::tie(from, to) = *shown;
  // The caption may have become shorter since the selection was kept, so both ends are clamped
  // again, the end never before the start.
  const int length = WideLength(field.GetCaption());
  start = std::clamp(from, 0, length);
  end = std::clamp(to, start, length);
}

}  // namespace

void TEdit::GetSelection(int& start, int& end) const { ShownSelection(*this, selFrom_, selTo_, start, end); }

void TEdit::SetSelection(int start, int end) {
  // The normalised range is kept even without a window, so GetSelection can answer before the
  // field is on a display.
  std::tie(selFrom_, selTo_) = SelectionIn(GetCaption(), start, end);
  if (IsWindow()) GetWindowBackend().SetFieldSelection(*this, selFrom_, selTo_);
}

void TComboBox::GetEditSelection(int& start, int& end) const { ShownSelection(*this, selFrom_, selTo_, start, end); }

void TComboBox::SetEditSelection(int start, int end) {
  std::tie(selFrom_, selTo_) = SelectionIn(GetCaption(), start, end);
  if (IsWindow()) GetWindowBackend().SetFieldSelection(*this, selFrom_, selTo_);
}

// A field without a validator accepts any text. The validator shows its error only on request, so
// callers can also test silently.
bool TEdit::IsValid(bool reportErrors) {
  if (!validator_ || validator_->IsValid(GetCaption())) return true;
  if (reportErrors) validator_->Error(this);
  return false;
}

TButton::TButton(TWindow* parent, int id, const std::string& text, bool isDefault, TModule* module)
    : TControl(parent, id, text, module) {
  if (isDefault) Attr.Style |= BS_DEFPUSHBUTTON;
}

void TButton::Click() {
  if (IsWindowEnabled()) Notify(BN_CLICKED);
}

void TCheckBox::SetCheck(uint16_t state) {
  // An unchanged state sends no notice to the back end.
  if (state_ == state) return;
  state_ = state;
  NotifyBackend(static_cast<int>(TWindowChange::Check));
}

void TCheckBox::Click() {
  if (!IsWindowEnabled()) return;
  // Any state other than checked becomes checked, a third state included.
  SetCheck(state_ == BF_CHECKED ? BF_UNCHECKED : BF_CHECKED);
  Notify(BN_CLICKED);
}

void TCheckBox::SetTransferBuffer(uint16_t* state) {
  buffer_ = state;
  TransferEnabled = state != nullptr;
}

void TCheckBox::Transfer(TTransferDirection direction) {
  if (!buffer_) return;
  if (direction == TTransferDirection::Set) SetCheck(*buffer_);
  if (direction == TTransferDirection::Get) *buffer_ = state_;
}

// The group is the unbroken run of radio buttons around this one in the parent's child order. With
// children edit, A, B, button, C, a click on B clears A and leaves C alone, so inserting another
// control between two radio buttons splits their group.
void TRadioButton::Click() {
  if (!IsWindowEnabled()) return;
  if (TWindow* parent = GetParent()) {
    const auto& siblings = parent->GetChildren();
    size_t me = 0;
    while (me < siblings.size() && siblings[me] != this) ++me;
    // The run of radio buttons around this one, stopping at other controls.
    size_t first = me, last = me;
    while (first > 0 && dynamic_cast<TRadioButton*>(siblings[first - 1])) --first;
    while (last + 1 < siblings.size() && dynamic_cast<TRadioButton*>(siblings[last + 1])) ++last;
    for (size_t i = first; i <= last && i < siblings.size(); ++i)
      if (siblings[i] != this) static_cast<TRadioButton*>(siblings[i])->SetCheck(BF_UNCHECKED);
  }
  SetCheck(BF_CHECKED);
  // Only the clicked button notifies the parent; the others were cleared through SetCheck, which
  // does not. By now the whole group is up to date for the parent's handler.
  Notify(BN_CLICKED);
}

void TListBoxData::AddString(const std::string& text, bool select) { AddStringItem(text, 0, select); }

// Text and data are added together so that equal positions in the two lists belong to one entry.
void TListBoxData::AddStringItem(const std::string& text, uint32_t itemData, bool select) {
  Strings.push_back(text);
  ItemDatas.push_back(itemData);
  if (select) Select(static_cast<int>(Strings.size()) - 1);
}

// Holds at most one index afterwards: a new choice replaces the old one, and an index outside the
// list leaves nothing selected.
void TListBoxData::Select(int index) {
  SelIndices.clear();
  if (index >= 0 && index < static_cast<int>(Strings.size())) SelIndices.push_back(index);
}

void TListBoxData::Clear() {
  Strings.clear();
  ItemDatas.clear();
  SelIndices.clear();
}

std::string TListBoxData::GetSelString() const {
  const int i = GetSelIndex();
  return i >= 0 && i < static_cast<int>(Strings.size()) ? Strings[i] : std::string();
}

// The rows of an owner-drawn list come from the parent through WM_DRAWITEM, so a change must also
// trigger a repaint here.
void TListBox::Changed(int what) {
  NotifyBackend(what);
  if (IsOwnerDrawn() && IsWindow()) Invalidate();
}

int TListBox::AddString(const std::string& text) {
  items_.push_back({text, 0});
  Changed(static_cast<int>(TWindowChange::Items));
  return static_cast<int>(items_.size()) - 1;
}

int TListBox::InsertString(const std::string& text, int index) {
  // An index outside the list appends instead of failing; the answer is the row really used.
  if (index < 0 || index > static_cast<int>(items_.size())) index = static_cast<int>(items_.size());
  items_.insert(items_.begin() + index, {text, 0});
  // Keeps the selection on the same item: with row 2 selected, inserting at 2 or earlier moves it
  // to 3, inserting at 3 leaves it. No selection (-1) stays as it is, since the index is never
  // negative.
  if (sel_ >= index) ++sel_;
  Changed(static_cast<int>(TWindowChange::Items));
  return index;
}

// Answers the number of rows left, or -1 for an index outside the list.
int TListBox::DeleteString(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return -1;
  items_.erase(items_.begin() + index);
  // Deleting the selected row leaves no selection rather than moving to a neighbour; a selection
  // further down moves up by one.
  if (sel_ == index) sel_ = -1;
  else if (sel_ > index) --sel_;
  // The top row must stay an existing one: with row 4 of five rows on top, deleting any row moves
  // the top to 3.
  if (top_ > 0 && top_ >= static_cast<int>(items_.size())) top_ = static_cast<int>(items_.size()) - 1;
  Changed(static_cast<int>(TWindowChange::Items));
  return static_cast<int>(items_.size());
}

void TListBox::ClearList() {
  items_.clear();
  sel_ = -1;
  top_ = 0;
  Changed(static_cast<int>(TWindowChange::Items));
}

std::string TListBox::GetString(int index) const {
  return index >= 0 && index < GetCount() ? items_[index].text : std::string();
}

uint32_t TListBox::GetItemData(int index) const { return index >= 0 && index < GetCount() ? items_[index].data : 0; }

void TListBox::SetItemData(int index, uint32_t data) {
  if (index < 0 || index >= GetCount() || items_[index].data == data) return;
  items_[index].data = data;
  // An owner-drawn item may show its data.
  if (IsOwnerDrawn() && IsWindow()) Invalidate();
}

// Any index outside the list clears the selection. The parent is not told; Pick does that for
// choices of the user.
void TListBox::SetSelIndex(int index) {
  const int sel = index >= 0 && index < GetCount() ? index : -1;
  if (sel == sel_) return;
  sel_ = sel;
  Changed(static_cast<int>(TWindowChange::Selection));
}

void TListBox::SetItemHeight(int height) {
  // The height must stay above zero, because ItemFromPoint divides by it.
  if (height <= 0 || height == itemHeight_) return;
  itemHeight_ = height;
  if (IsOwnerDrawn() && IsWindow()) Invalidate();
}

void TListBox::SetTopIndex(int index) {
  const int top = std::clamp(index, 0, std::max(0, GetCount() - 1));
  if (top == top_) return;
  top_ = top;
  if (IsOwnerDrawn() && IsWindow()) Invalidate();
}

// With top row 10 and rows 20 high, a point at y 45 is on row 12. Points outside the control or
// below the last row give -1.
int TListBox::ItemFromPoint(POINT p) const {
  if (p.x < 0 || p.y < 0 || p.x >= Attr.W || p.y >= Attr.H) return -1;
  const int index = top_ + static_cast<int>(p.y) / itemHeight_;
  return index < GetCount() ? index : -1;
}

void TListBox::SetupWindow() {
  TControl::SetupWindow();
  if (!IsOwnerDrawn() || !GetParent()) return;
  // The parent says how high its items are before any is drawn.
  MEASUREITEMSTRUCT measure;
  measure.CtlType = ODT_LISTBOX;
  measure.CtlID = static_cast<UINT>(GetId());
  measure.itemWidth = static_cast<UINT>(std::max(0, Attr.W));
  // The parent receives the current height as a default and may leave it untouched; an answer of 0
  // is ignored below.
  measure.itemHeight = static_cast<UINT>(itemHeight_);
  GetParent()->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(GetId()), reinterpret_cast<LPARAM>(&measure));
  if (measure.itemHeight > 0) itemHeight_ = static_cast<int>(measure.itemHeight);
}

void TListBox::Paint(TDC& dc, bool erase, const RECT& rect) {
  if (!IsOwnerDrawn() || !GetParent()) {
    TControl::Paint(dc, erase, rect);
    return;
  }
  for (int i = top_; i < GetCount(); ++i) {
    const int y = (i - top_) * itemHeight_;
    // Rows start at the top row, so the first one that begins below the control ends the drawing;
    // one that is only partly visible is still drawn.
    if (y >= Attr.H) break;
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(GetId());
    item.itemID = static_cast<UINT>(i);
    item.itemAction = ODA_DRAWENTIRE;
    // The focus mark goes only to the selected row, and only while this list has the focus.
    item.itemState = (i == sel_ ? ODS_SELECTED : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED) |
                     (i == sel_ && GetFocus() == this ? ODS_FOCUS : 0);
    item.hwndItem = GetHandle();
    item.hDC = dc.GetHDC();
    item.rcItem = RECT{0, y, Attr.W, y + itemHeight_};
    item.itemData = items_[i].data;
    // Rows that do not touch the rectangle to be painted are not sent to the parent.
    if (item.rcItem.bottom <= rect.top || item.rcItem.top >= rect.bottom) continue;
    GetParent()->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(GetId()), reinterpret_cast<LPARAM>(&item));
  }
}

LRESULT TListBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsWindowEnabled() && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)) {
    // Each half is a signed 16-bit value: a point just left of the control arrives as 0xFFFF and
    // must become -1, which ItemFromPoint rejects, not 65535.
    const POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                  static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
    // Only an owner-drawn list handles a press itself; for other lists it goes on to the base
    // class. Pressing the row already selected sends no second LBN_SELCHANGE.
    if (msg == WM_LBUTTONDOWN && IsOwnerDrawn()) {
      SetFocus();
      if (const int index = ItemFromPoint(p); index >= 0 && index != sel_) Pick(index);
      return 0;
    }
    // A double click on an item, in any list: its parent hears it (a display's own list tells it
    // through DoubleClick).
    if (msg == WM_LBUTTONDBLCLK) {
      if (ItemFromPoint(p) >= 0) Notify(LBN_DBLCLK);
      return 0;
    }
  }
  return TControl::HandleMessage(msg, wParam, lParam);
}

// In a single-selection list the row is picked before LBN_DBLCLK goes out, so the parent's handler
// finds it selected. The parent may therefore get LBN_SELCHANGE first.
void TListBox::DoubleClick(int index) {
  if (index < 0 || index >= GetCount() || !IsWindowEnabled()) return;
  // A list of several selections keeps what its clicks chose.
  if (!SelectsSeveral() && !IsRowSelected(index)) Pick(index);
  Notify(LBN_DBLCLK);
}

// The comparison is exact, case included, and the first of several equal texts wins.
int TListBox::FindExactString(const std::string& text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (items_[i].text == text) return i;
  return -1;
}

void TListBox::Pick(int index) {
  SetSelIndex(index);
  Notify(LBN_SELCHANGE);
}

void TListBox::SetItems(const std::vector<std::string>& strings, const std::vector<uint32_t>& itemDatas) {
  ClearList();
  for (size_t i = 0; i < strings.size(); ++i) {
    // The data goes to the row AddString answers, not to position i, so it stays with its text
    // wherever the row was put. Missing data counts as 0.
    const int at = AddString(strings[i]);
    SetItemData(at, i < itemDatas.size() ? itemDatas[i] : 0);
  }
}

void TListBox::SetTransferBuffer(TListBoxData* data) {
  buffer_ = data;
  TransferEnabled = data != nullptr;
}

void TListBox::Transfer(TTransferDirection direction) {
  if (!buffer_) return;
  if (direction == TTransferDirection::Set) {
    // The rows go in first, because refilling clears the selection and SetSelIndex accepts only
    // rows that exist.
    SetItems(buffer_->Strings, buffer_->ItemDatas);
    SetSelIndex(buffer_->GetSelIndex());
  } else if (direction == TTransferDirection::Get) {
    buffer_->Strings.clear();
    buffer_->ItemDatas.clear();
    for (const auto& item : items_) {
      buffer_->Strings.push_back(item.text);
      buffer_->ItemDatas.push_back(item.data);
    }
    // This must come after the strings are copied: Select checks the index against them and would
    // otherwise drop it.
    buffer_->Select(sel_);
  }
}

void TComboBoxData::AddString(const std::string& text, bool select) {
  Strings.push_back(text);
  ItemDatas.push_back(0);
  if (select) Select(static_cast<int>(Strings.size()) - 1);
}

void TComboBoxData::Select(int index) {
  // Index and text are set as a pair: an index outside the entries gives -1 and an empty text.
  SelIndex = index >= 0 && index < static_cast<int>(Strings.size()) ? index : -1;
  Selection = SelIndex >= 0 ? Strings[SelIndex] : std::string();
}

void TComboBoxData::Clear() {
  Strings.clear();
  ItemDatas.clear();
  Selection.clear();
  SelIndex = -1;
}

void TComboBox::SetTransferBuffer(TComboBoxData* data) {
  comboBuffer_ = data;
  TransferEnabled = data != nullptr;
}

// A sorted combo puts its rows in an order of its own: the buffer's entries and the rows are
// matched by text and item data, never by position.
void TComboBox::Transfer(TTransferDirection direction) {
  if (!comboBuffer_) return;
  TComboBoxData& b = *comboBuffer_;
  // The buffer's data list may be shorter than its strings; a missing value counts as 0, matching
  // what SetItems stores in the row.
  auto dataOf = [&](size_t i) { return i < b.ItemDatas.size() ? b.ItemDatas[i] : uint32_t{0}; };
  if (direction == TTransferDirection::Set) {
    SetItems(b.Strings, b.ItemDatas);
    int row = -1;
    if (b.SelIndex >= 0 && static_cast<size_t>(b.SelIndex) < b.Strings.size()) {
      const size_t i = static_cast<size_t>(b.SelIndex);
      // Entries with equal text are told apart by their data; if both agree, the first row wins.
      // With entries "b", "a" and entry 0 chosen, a sorted combo selects row 1, and Get turns that
      // back into entry 0.
      for (int r = 0; r < GetCount() && row < 0; ++r)
        if (GetString(r) == b.Strings[i] && GetItemData(r) == dataOf(i)) row = r;
    }
    SetSelIndex(row);
    // Without a matching row the buffer's own text is shown, so typed text that is not in the list
    // survives the transfer.
    SetCaption(row >= 0 ? GetString(row) : b.Selection);
  } else if (direction == TTransferDirection::Get) {
    const int row = GetSelIndex();
    // Unlike the list box, the combo leaves the buffer's entries alone and writes back only the
    // choice. If a selected row matches no entry, the index stays -1 while Selection still
    // receives the row's text.
    b.SelIndex = -1;
    if (row >= 0) {
      const std::string text = GetString(row);
      for (size_t i = 0; i < b.Strings.size() && b.SelIndex < 0; ++i)
        if (b.Strings[i] == text && dataOf(i) == GetItemData(row)) b.SelIndex = static_cast<int>(i);
    }
    b.Selection = row >= 0 ? GetString(row) : GetCaption();
  }
}
