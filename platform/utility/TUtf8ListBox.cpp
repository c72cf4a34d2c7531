/*
 * Keeps a second copy of the list's strings beside the base control and draws rows from that copy.
 * Adding, inserting and deleting go to the base first; the row it answers then says where texts_
 * and, where rows shift, multiSel_ change, so row i and texts_[i] stay the same item. Painting
 * builds an item record for each visible row and hands it through ODADrawEntire to DrawItem, which
 * cuts the text into columns. Transfers rebuild the list through the same calls, so the stored
 * texts follow there too.
 */
#include "platform/utility/TUtf8ListBox.h"

#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TDC.h"

#include <algorithm>
#include <cstring>

namespace kadro::platform::utf8items {

namespace {
constexpr int kBorderWidth = 1;  // SM_CXBORDER
}

// Without tab stops the text stays whole, TABs included. With them "a\tb\tc\td" gives "a", "b" and
// "c\td", and a text with one TAB gives two parts.
std::vector<std::string> Columns(const std::string& text, bool tabStops) {
  if (!tabStops) return {text};
  const size_t first = text.find('\t');
  if (first == std::string::npos) return {text};
  const size_t second = text.find('\t', first + 1);
  if (second == std::string::npos) return {text.substr(0, first), text.substr(first + 1)};
  return {text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
}

namespace {

// With a base unit of 8, the second column starts at 8 * 80 / 4 = 160 and the third at 8 * 95 / 4
// = 190, both counted from the row's left edge.
int ColumnX(size_t column) {
  if (column == 1) return (DialogBaseUnitX * SecondColumn) / 4;
  if (column == 2) return (DialogBaseUnitX * ThirdColumn) / 4;
  return 0;
}

}  // namespace

void DrawItem(TDC& dc, const DRAWITEMSTRUCT& item, const std::string& text, bool tabStops, bool enabled) {
  // Only the first bytes are drawn, and never half a character.
  const std::string shown(CutUtf8(text, DrawnBytes));
  dc.FillRect(item.rcItem, TBrush(GetSysColor(COLOR_WINDOW)));
  // itemID is unsigned, so the cast turns 0xFFFFFFFF back into -1, the mark for no item; such a
  // call only clears the background.
  if (static_cast<int>(item.itemID) == -1) return;
  const COLORREF oldText = dc.GetTextColor(), oldBack = dc.GetBkColor();
  // Selection is tested before the disabled state, so a selected row of a disabled list still gets
  // highlight colours, not grey text.
  if (item.itemState & ODS_SELECTED) {
    dc.FillRect(item.rcItem, TBrush(GetSysColor(COLOR_HIGHLIGHT)));
    dc.SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!enabled) {
    dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  }
  if (!shown.empty()) {
    const std::vector<std::string> columns = Columns(shown, tabStops);
    for (size_t c = 0; c < columns.size(); ++c)
      dc.TextOut(item.rcItem.left + ColumnX(c), item.rcItem.top, columns[c]);
  }
  // The same dc serves row after row in Paint; without putting the colours back, one highlighted
  // row would tint the rows after it.
  dc.SetTextColor(oldText);
  dc.SetBkColor(oldBack);
  if (item.itemState & ODS_FOCUS) dc.FrameRect(item.rcItem, TBrush(GetSysColor(COLOR_WINDOWTEXT)));
}

int ItemWidth(TDC& dc, const std::string& text, bool tabStops) {
  // Measured as drawn: the columns at their places, in the characters they show.
  const std::vector<std::string> columns = Columns(std::string(CutUtf8(text, DrawnBytes)), tabStops);
  int width = 0;
  // The maximum runs over all columns, not just the last, because columns start at fixed places
  // and a long first part can reach beyond a short third one.
  for (size_t c = 0; c < columns.size(); ++c)
    width = std::max(width, ColumnX(c) + static_cast<int>(dc.GetTextExtent(columns[c]).cx));
  return width + 3 * kBorderWidth;
}

int CopyItem(const std::string& text, char* buffer, size_t size) {
  // Equal sizes are refused as well, since the terminator needs a byte: a 5-byte text takes a
  // buffer of at least 6.
  if (buffer == nullptr || size <= text.size()) return -1;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<int>(text.size());
}

}  // namespace kadro::platform::utf8items

namespace items = kadro::platform::utf8items;

TUtf8ListBox::TUtf8ListBox(TWindow* parent, int id, TModule* module) : TSAListBox(parent, id, module) {
  Attr.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
}

int TUtf8ListBox::AddString(const std::string& text) {
  const int index = TSAListBox::AddString(text);
  if (index < 0) return index;
  // The base may place the string anywhere, as a sorted list does, so the text goes in at the
  // answered index and not at the end. The clamp keeps the iterator within texts_.
  texts_.insert(texts_.begin() + std::min<size_t>(static_cast<size_t>(index), texts_.size()), text);
  WidenFor(text);
  return index;
}

int TUtf8ListBox::InsertString(const std::string& text, int index) {
  const int at = TSAListBox::InsertString(text, index);
  if (at < 0) return at;
  texts_.insert(texts_.begin() + std::min<size_t>(static_cast<size_t>(at), texts_.size()), text);
  // Selected rows at or below the new one move down with their items: {1, 3} becomes {1, 4} after
  // an insert at 2. The new row itself starts unselected.
  std::set<int> moved;
  for (int s : multiSel_) moved.insert(s >= at ? s + 1 : s);
  multiSel_ = moved;
  WidenFor(text);
  return at;
}

int TUtf8ListBox::DeleteString(int index) {
  const int left = TSAListBox::DeleteString(index);
  if (left < 0) return left;
  if (index >= 0 && static_cast<size_t>(index) < texts_.size()) texts_.erase(texts_.begin() + index);
  // The deleted row leaves the selection and later ones move up: {1, 3, 4} without row 3 becomes
  // {1, 3}.
  std::set<int> moved;
  for (int s : multiSel_)
    if (s != index) moved.insert(s > index ? s - 1 : s);
  multiSel_ = moved;
  // The deleted text may have been the widest, so the rest are measured again; texts_ must already
  // be without it.
  RecomputeExtent();
  return left;
}

void TUtf8ListBox::ClearList() {
  TSAListBox::ClearList();
  texts_.clear();
  multiSel_.clear();
}

int TUtf8ListBox::GetString(char* buffer, size_t size, int index) const {
  if (index < 0 || static_cast<size_t>(index) >= texts_.size()) return -1;
  return items::CopyItem(texts_[static_cast<size_t>(index)], buffer, size);
}

void TUtf8ListBox::SetSel(int index, bool selected) {
  if (index < 0 || index >= GetCount()) return;
  if (!IsMultipleSel()) {
    SetSelIndex(selected ? index : -1);
    return;
  }
  if (selected) {
    multiSel_.insert(index);
    SetSelIndex(index);
  } else {
    multiSel_.erase(index);
  }
  Changed(static_cast<int>(TWindowChange::Selection));
  if (IsWindow()) Invalidate();
}

void TUtf8ListBox::SelectAll(bool selected) {
  if (!IsMultipleSel()) return;
  multiSel_.clear();
  if (selected)
    for (int i = 0; i < GetCount(); ++i) multiSel_.insert(i);
  Changed(static_cast<int>(TWindowChange::Selection));
  if (IsWindow()) Invalidate();
}

void TUtf8ListBox::Toggle(int index) {
  if (index < 0 || index >= GetCount()) return;
  SetSel(index, !GetSel(index));
  Notify(LBN_SELCHANGE);
}

LRESULT TUtf8ListBox::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN && IsMultipleSel() && IsOwnerDrawn() && IsWindowEnabled()) {
    SetFocus();
    // The coordinates are signed 16-bit halves of lParam; without the casts to short, a point left
    // of or above the client area would read as a large positive one.
    const int index = ItemFromPoint(POINT{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                                          static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))});
    if (index < 0) return 0;
    const bool extended = (Attr.Style & LBS_EXTENDEDSEL) != 0;
    if (!extended || (wParam & MK_CONTROL) != 0) {
      Toggle(index);
    } else {
      multiSel_.clear();
      SetSel(index, true);
      Notify(LBN_SELCHANGE);
    }
    return 0;
  }
  return TSAListBox::HandleMessage(msg, wParam, lParam);
}

void TUtf8ListBox::PickRows(const std::vector<int>& rows) {
  if (!IsMultipleSel()) {
    TSAListBox::PickRows(rows);
    return;
  }
  std::set<int> now;
  for (int row : rows)
    if (row >= 0 && row < GetCount()) now.insert(row);
  // The row the click flipped becomes the current one.
  int flipped = -1;
  // Must run before multiSel_ is replaced, as it compares old with new. From {1, 4} to {1, 2, 4}
  // it finds row 2; when several rows differ, the lowest wins.
  for (int i = 0; i < GetCount() && flipped < 0; ++i)
    if ((now.count(i) != 0) != (multiSel_.count(i) != 0)) flipped = i;
  multiSel_ = std::move(now);
  if (flipped >= 0) SetSelIndex(flipped);
  Notify(LBN_SELCHANGE);
}

// The check for index >= 0 keeps GetSel(-1) false when nothing is selected and GetSelIndex is
// itself negative.
bool TUtf8ListBox::GetSel(int index) const { return IsMultipleSel() ? multiSel_.count(index) != 0 : index == GetSelIndex() && index >= 0; }

std::vector<int> TUtf8ListBox::GetSelIndices() const {
  if (!IsMultipleSel()) return GetSelIndex() >= 0 ? std::vector<int>{GetSelIndex()} : std::vector<int>{};
  return std::vector<int>(multiSel_.begin(), multiSel_.end());
}

void TUtf8ListBox::WidenFor(const std::string& text) {
  if (!IsWindow()) return;
  TClientDC dc(*this);
  extent_ = std::max(extent_, items::ItemWidth(dc, text, (Attr.Style & LBS_USETABSTOPS) != 0));
}

void TUtf8ListBox::RecomputeExtent() {
  int widest = 0;
  if (IsWindow()) {
    TClientDC dc(*this);
    for (const std::string& text : texts_)
      widest = std::max(widest, items::ItemWidth(dc, text, (Attr.Style & LBS_USETABSTOPS) != 0));
  }
  extent_ = widest;
}

void TUtf8ListBox::ODADrawEntire(TDC& dc, const DRAWITEMSTRUCT& item) {
  const auto index = static_cast<int>(item.itemID);
  const std::string text = index >= 0 && static_cast<size_t>(index) < texts_.size() ? texts_[static_cast<size_t>(index)] : std::string();
  items::DrawItem(dc, item, text, (Attr.Style & LBS_USETABSTOPS) != 0, IsWindowEnabled());
}

void TUtf8ListBox::Paint(TDC& dc, bool, const RECT& rect) {
  const int height = GetItemHeight();
  for (int i = GetTopIndex(); i < GetCount(); ++i) {
    // Rows are placed relative to the top one: with height 16 and top row 3, row 5 covers 32 to
    // 48.
    const int y = (i - GetTopIndex()) * height;
    if (y >= Attr.H) break;
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(GetId());
    item.itemID = static_cast<UINT>(i);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (GetSel(i) ? ODS_SELECTED : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED) |
                     (i == GetSelIndex() && GetFocus() == this ? ODS_FOCUS : 0);
    item.hwndItem = GetHandle();
    item.rcItem = RECT{0, y, Attr.W, y + height};
    item.itemData = GetItemData(i);
    if (item.rcItem.bottom <= rect.top || item.rcItem.top >= rect.bottom) continue;
    ODADrawEntire(dc, item);
  }
}

void TUtf8ListBox::SetTransferBuffer(TListBoxData* data) {
  // Only the pointer is kept, so the record must outlive its use by Transfer.
  transfer_ = data;
  TransferEnabled = data != nullptr;
}

void TUtf8ListBox::Transfer(TTransferDirection direction) {
  if (transfer_ != nullptr) TransferData(*transfer_, direction);
}

unsigned TUtf8ListBox::TransferData(TListBoxData& data, TTransferDirection direction) {
  if (direction == TTransferDirection::Get) {
    data.Clear();
    for (size_t i = 0; i < texts_.size(); ++i) data.AddStringItem(texts_[i], GetItemData(static_cast<int>(i)));
    data.SelIndices = GetSelIndices();
  } else if (direction == TTransferDirection::Set) {
    ClearList();
    int remembered = -1;
    const int wanted = data.GetSelIndex();
    for (size_t j = 0; j < data.Strings.size(); ++j) {
      const int at = AddString(data.Strings[j]);
      if (at < 0) continue;
      SetItemData(at, j < data.ItemDatas.size() ? data.ItemDatas[j] : 0);
      if (IsMultipleSel()) {
        if (std::find(data.SelIndices.begin(), data.SelIndices.end(), static_cast<int>(j)) != data.SelIndices.end())
          SetSel(at, true);
      } else if (wanted >= 0 && static_cast<int>(j) == wanted) {
        // A later string may land at or before the wanted one and push it down. With "b", "a" in a
        // sorted list and "b" wanted, "b" lands at 0, then "a" at 0 moves the remembered row to 1.
        // The selection is therefore set only after the loop.
        remembered = at;
      } else if (remembered >= 0 && at <= remembered) {
        ++remembered;
      }
    }
    if (!IsMultipleSel() && remembered >= 0) SetSelIndex(remembered);
  }
  return static_cast<unsigned>(sizeof(TListBoxData));
}
