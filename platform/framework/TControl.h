// The common controls of dialogs: static text, edit, push button, check box, radio button,
// group box, list box and combo box. A control bound to a transfer buffer field takes part in
// its dialog's TransferData: Set fills the control from the field, Get copies it back.
#pragma once

#include "platform/framework/TValidator.h"
#include "platform/framework/TWindow.h"
#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TControl : public TWindow {
 public:
  TControl(TWindow* parent, int id, const std::string& text = std::string(), TModule* module = nullptr);
  // The control kind of the dialog template ("PUSHBUTTON", "EDITTEXT", ...).
  virtual const char* Kind() const { return "CONTROL"; }

 protected:
  // Tells the parent, as WM_COMMAND with the id and the notification code.
  void Notify(UINT code);
};

class TStatic : public TControl {
 public:
  TStatic(TWindow* parent, int id, const std::string& text = std::string(), TModule* module = nullptr)
      : TControl(parent, id, text, module) {}
  const char* Kind() const override { return "LTEXT"; }
  void SetText(const std::string& text) { SetCaption(text); }
  std::string GetText() const { return GetCaption(); }
  void SetTransferBuffer(std::string* text);
  void Transfer(TTransferDirection direction) override;

 private:
  std::string* buffer_ = nullptr;
};

class TEdit : public TStatic {
 public:
  TEdit(TWindow* parent, int id, const std::string& text = std::string(), TModule* module = nullptr)
      : TStatic(parent, id, text, module) {}
  const char* Kind() const override { return "EDITTEXT"; }
  // Typing: sets the text and tells the parent (EN_CHANGE); with a validator, a text that it
  // refuses as input is not taken. Under a text limit, what the typing added is cut to the room
  // left (a text that already passes the limit may still shrink).
  void Type(const std::string& text);
  // The most UTF-16 units typing may leave in the edit (0: no limit).
  virtual int TypingLimit() const { return textLimit_ > 0 ? textLimit_ : 0; }
  // The edit's text limit (EM_LIMITTEXT): typing and pasting stop at it (0: none). LimitText
  // also cuts a longer shown text on a character boundary; SetTextLimit only moves the limit.
  void LimitText(int limit);
  int GetTextLimit() const { return textLimit_; }
  void SetTextLimit(int limit) { textLimit_ = limit; }
  // The edit owns its validator (null removes it).
  void SetValidator(std::unique_ptr<TValidator> validator) { validator_ = std::move(validator); }
  TValidator* GetValidator() const { return validator_.get(); }
  // The completed entry: the validator's verdict; a refusal calls its Error.
  bool IsValid(bool reportErrors);
  // Selection in UTF-16 units of the text; start == end is the caret. -1 stands for the end.
  void GetSelection(int& start, int& end) const;
  void SetSelection(int start, int end);

 protected:
  int textLimit_ = 0;

 private:
  std::unique_ptr<TValidator> validator_;
  int selFrom_ = 0, selTo_ = 0;
};

class TButton : public TControl {
 public:
  TButton(TWindow* parent, int id, const std::string& text = std::string(), bool isDefault = false,
          TModule* module = nullptr);
  const char* Kind() const override { return "PUSHBUTTON"; }
  bool IsDefault() const { return (Attr.Style & BS_DEFPUSHBUTTON) != 0; }
  // A click: tells the parent BN_CLICKED (a disabled button does nothing).
  virtual void Click();
};

class TCheckBox : public TButton {
 public:
  TCheckBox(TWindow* parent, int id, const std::string& text = std::string(), TModule* module = nullptr)
      : TButton(parent, id, text, false, module) {}
  const char* Kind() const override { return "CHECKBOX"; }
  uint16_t GetCheck() const { return state_; }
  void SetCheck(uint16_t state);
  void Check() { SetCheck(BF_CHECKED); }
  void Uncheck() { SetCheck(BF_UNCHECKED); }
  void Click() override;
  void SetTransferBuffer(uint16_t* state);
  void Transfer(TTransferDirection direction) override;

 protected:
  uint16_t state_ = BF_UNCHECKED;

 private:
  uint16_t* buffer_ = nullptr;
};

class TRadioButton : public TCheckBox {
 public:
  using TCheckBox::TCheckBox;
  const char* Kind() const override { return "RADIOBUTTON"; }
  // Checks this button and clears the other radio buttons of its run of siblings.
  void Click() override;
};

class TGroupBox : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "GROUPBOX"; }
};

// Transfer data of a list box: the items with one 32-bit value each, and the selection.
struct TListBoxData {
  std::vector<std::string> Strings;
  std::vector<uint32_t> ItemDatas;
  std::vector<int> SelIndices;

  void AddString(const std::string& text, bool select = false);
  void AddStringItem(const std::string& text, uint32_t itemData, bool select = false);
  void Select(int index);
  void Clear();
  int GetSelIndex() const { return SelIndices.empty() ? -1 : SelIndices.front(); }
  std::string GetSelString() const;
};

// What the parent of an owner-drawn item gets with WM_DRAWITEM (lParam): the device context to
// draw into, the item's rectangle in it, and the item's state. WM_MEASUREITEM asks the parent for
// the items' height before the first is drawn.
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  HWND hwndItem = 0;
  HDC hDC = 0;
  RECT rcItem{};
  uint32_t itemData = 0;
};

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  uint32_t itemData = 0;
};

class TListBox : public TControl {
 public:
  TListBox(TWindow* parent, int id, TModule* module = nullptr) : TControl(parent, id, std::string(), module) {}
  const char* Kind() const override { return "LISTBOX"; }
  // The list's item operations are virtual so that a list keeping more per item stays in step.
  virtual int AddString(const std::string& text);
  // Inserts before the item at index (-1 or past the end: at the end); answers the new index.
  virtual int InsertString(const std::string& text, int index);
  // Takes the item out; the number of items left, or -1 when there is no such item.
  virtual int DeleteString(int index);
  virtual void ClearList();
  int GetCount() const { return static_cast<int>(items_.size()); }
  std::string GetString(int index) const;
  uint32_t GetItemData(int index) const;
  void SetItemData(int index, uint32_t data);
  int GetSelIndex() const { return sel_; }
  // Selects an item (-1: none) without telling the parent.
  void SetSelIndex(int index);
  // Finds an item's text exactly; -1 when none.
  int FindExactString(const std::string& text) const;
  // The user picks an item: selection and LBN_SELCHANGE.
  void Pick(int index);
  // The user double-clicks an item: it is picked (when it was not, in a list of one selection)
  // and the parent hears LBN_DBLCLK.
  void DoubleClick(int index);
  // Lists in which the user selects several rows at once (LBS_EXTENDEDSEL, LBS_MULTIPLESEL): a
  // display shows every selected row and hands the user's choice over as a whole. A list class
  // that keeps several selected rows answers for them; this one keeps only its current row.
  bool SelectsSeveral() const { return (Attr.Style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0; }
  virtual bool IsRowSelected(int index) const { return index >= 0 && index == sel_; }
  virtual void PickRows(const std::vector<int>& rows) { Pick(rows.empty() ? -1 : rows.front()); }
  void SetTransferBuffer(TListBoxData* data);
  void Transfer(TTransferDirection direction) override;

  // Owner-drawn (LBS_OWNERDRAWFIXED): the list paints itself by asking its parent to draw each
  // item, and a press picks the item under it.
  bool IsOwnerDrawn() const { return (Attr.Style & LBS_OWNERDRAWFIXED) != 0; }
  int GetItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);
  // The first item shown at the top, and the item at a client point (-1: none).
  int GetTopIndex() const { return top_; }
  void SetTopIndex(int index);
  int ItemFromPoint(POINT p) const;
  void Paint(TDC& dc, bool erase, const RECT& rect) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void SetupWindow() override;
  // Replaces the list with the strings and their item data (0 where none is given).
  void SetItems(const std::vector<std::string>& strings, const std::vector<uint32_t>& itemDatas);

  struct Item {
    std::string text;
    uint32_t data = 0;
  };
  std::vector<Item> items_;
  int sel_ = -1;
  int itemHeight_ = 16;
  int top_ = 0;
  // Shows a change of the items or the selection: the back end hears it, and an owner-drawn
  // list paints again.
  void Changed(int what);

 private:
  TListBoxData* buffer_ = nullptr;
};

struct TComboBoxData {
  std::vector<std::string> Strings;
  std::vector<uint32_t> ItemDatas;
  std::string Selection;
  int SelIndex = -1;

  void AddString(const std::string& text, bool select = false);
  void Select(int index);
  void Clear();
};

class TComboBox : public TListBox {
 public:
  TComboBox(TWindow* parent, int id, TModule* module = nullptr) : TListBox(parent, id, module) {}
  const char* Kind() const override { return "COMBOBOX"; }
  void SetTransferBuffer(TComboBoxData* data);
  void Transfer(TTransferDirection direction) override;
  // Selection in the text field of a combo box that has one (UTF-16 units; -1 the end).
  void GetEditSelection(int& start, int& end) const;
  void SetEditSelection(int start, int end);

 private:
  TComboBoxData* comboBuffer_ = nullptr;
  int selFrom_ = 0, selTo_ = 0;
};
