// List and combo controls whose item texts are UTF-8 (database field names and the like): each
// keeps the text of every item in an array in step with the control's items, draws its items
// itself, up to three TAB-separated columns, and widens its horizontal extent to its widest item.
#pragma once

#include "platform/framework/TControl.h"
#include "platform/utility/TSAListBox.h"

#include <set>
#include <string>
#include <vector>

class TDC;

namespace kadro::platform::utf8items {

// The horizontal dialog base unit the columns are placed by.
inline constexpr int DialogBaseUnitX = 8;
// Column starts in dialog units: the second and third TAB-separated parts of an item.
inline constexpr int SecondColumn = 80, ThirdColumn = 95;
// The most bytes of an item that are drawn.
inline constexpr size_t DrawnBytes = 255;

// The columns of an item: with tab stops cut at the first two TABs (the third holds the rest).
std::vector<std::string> Columns(const std::string& text, bool tabStops);
// Draws one item as owner-drawn items are drawn: background, highlight, columns, focus frame.
void DrawItem(TDC& dc, const DRAWITEMSTRUCT& item, const std::string& text, bool tabStops, bool enabled);
// The width an item needs when drawn on dc, its border included.
int ItemWidth(TDC& dc, const std::string& text, bool tabStops);
// Copies text with its terminator into buffer of size bytes; the length, or -1 when it does not
// fit (nothing is written then).
int CopyItem(const std::string& text, char* buffer, size_t size);

}  // namespace kadro::platform::utf8items

class TUtf8ListBox : public TSAListBox {
 public:
  TUtf8ListBox(TWindow* parent, int id, TModule* module = nullptr);

  // The control's answer: the new item's index (the array follows it), negative on failure.
  int AddString(const std::string& text) override;
  int InsertString(const std::string& text, int index) override;
  int DeleteString(int index) override;
  void ClearList() override;
  // The stored text of an item into buffer (size bytes, terminator included): its length in
  // bytes; -1 when there is no such item or the buffer is too small.
  int GetString(char* buffer, size_t size, int index) const;
  std::string GetString(int index) const { return TSAListBox::GetString(index); }
  const std::vector<std::string>& Texts() const { return texts_; }

  // Selection of a list with several selected items (LBS_MULTIPLESEL or LBS_EXTENDEDSEL).
  bool IsMultipleSel() const { return (Attr.Style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  void SetSel(int index, bool selected);
  bool GetSel(int index) const;
  std::vector<int> GetSelIndices() const;
  int GetSelCount() const { return static_cast<int>(GetSelIndices().size()); }
  void SelectAll(bool selected);
  // The user clicks a row of a list of several selections: that row flips (LBN_SELCHANGE).
  void Toggle(int index);
  // The display shows the selected rows and hands back the rows selected after a click.
  bool IsRowSelected(int index) const override { return GetSel(index); }
  void PickRows(const std::vector<int>& rows) override;
  // The list draws its rows itself: a click on a row of a list of several selections flips that
  // row (Ctrl+click in an extended one; a plain click there chooses the row alone).
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  int GetHorizontalExtent() const { return extent_; }
  void SetHorizontalExtent(int extent) { extent_ = extent; }

  // Owner drawing of one item (whole item, focus change, selection change all draw it alike).
  void ODADrawEntire(TDC& dc, const DRAWITEMSTRUCT& item);
  void ODAFocus(TDC& dc, const DRAWITEMSTRUCT& item) { ODADrawEntire(dc, item); }
  void ODASelect(TDC& dc, const DRAWITEMSTRUCT& item) { ODADrawEntire(dc, item); }
  void Paint(TDC& dc, bool erase, const RECT& rect) override;

  // Transfer through a list-box record: the UTF-8 texts, item data and selection.
  void SetTransferBuffer(TListBoxData* data);
  void Transfer(TTransferDirection direction) override;
  using TSAListBox::TransferData;
  unsigned TransferData(TListBoxData& data, TTransferDirection direction);

 protected:
  void SetupWindow() override { TSAListBox::SetupWindow(); }

 private:
  void WidenFor(const std::string& text);
  void RecomputeExtent();

  std::vector<std::string> texts_;
  std::set<int> multiSel_;
  int extent_ = 0;
  TListBoxData* transfer_ = nullptr;
};
