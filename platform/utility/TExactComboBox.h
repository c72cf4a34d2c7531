// The combo boxes of the wizards:
//  - TExactComboBox finds and selects rows by their whole text, letter case included;
//  - TSortedComboBox keeps its rows in byte order, letter case of ASCII letters ignored;
//  - TUtf8SortedComboBox keeps them in the order of their characters (UTF-8 texts), letter case
//    of Latin letters ignored, so "Émile" sorts with the "E"s and not after "z";
//  - TTrComboBox shows texts of the module by their ids; each row carries its text id.
#pragma once

#include "platform/framework/TControl.h"

#include <cstdint>
#include <string>
#include <vector>

class TExactComboBox : public TComboBox {
 public:
  using TComboBox::TComboBox;
  // The row whose text equals text exactly; -1 when none.
  int FindExact(const std::string& text) const { return FindExactString(text); }
  // Selects the row with exactly that text; answers the row (-1: none, selection cleared).
  int SelectExact(const std::string& text);
};

class TSortedComboBox : public TExactComboBox {
 public:
  using TExactComboBox::TExactComboBox;
  // Inserts the text at its place in the order; answers the row.
  int AddSorted(const std::string& text, uint32_t itemData = 0);

 protected:
  // Whether a sorts before b.
  virtual bool Before(const std::string& a, const std::string& b) const;
};

// Keeps the UTF-8 text of each row in an array in step with the rows (a sorted insert puts the
// text where the row went) and draws its rows itself (TUtf8ListBox.h).
class TUtf8SortedComboBox : public TSortedComboBox {
 public:
  // textLimit: the most characters of the edit field (0: none).
  TUtf8SortedComboBox(TWindow* parent, int id, int textLimit = 0, TModule* module = nullptr);

  // Adds at the row's place in the order; the row, negative on failure.
  int AddString(const std::string& text) override;
  int InsertString(const std::string& text, int index) override;
  int DeleteString(int index) override;
  void ClearList() override;
  // The stored text of a row into buffer (size bytes, terminator included): its length, or -1
  // when there is no such row or the buffer is too small.
  int GetString(char* buffer, size_t size, int index) const;
  std::string GetString(int index) const { return TSortedComboBox::GetString(index); }
  const std::vector<std::string>& Texts() const { return texts_; }
  int GetTextLimit() const { return textLimit_; }
  int GetHorizontalExtent() const { return extent_; }

  void ODADrawEntire(TDC& dc, const DRAWITEMSTRUCT& item);
  void ODAFocus(TDC& dc, const DRAWITEMSTRUCT& item) { ODADrawEntire(dc, item); }
  void ODASelect(TDC& dc, const DRAWITEMSTRUCT& item) { ODADrawEntire(dc, item); }
  void Paint(TDC& dc, bool erase, const RECT& rect) override;

 protected:
  bool Before(const std::string& a, const std::string& b) const override;

 private:
  std::vector<std::string> texts_;
  int textLimit_;
  int extent_ = 0;
};

class TTrComboBox : public TComboBox {
 public:
  using TComboBox::TComboBox;
  // Adds the text of a string id of the dialog's module (the id itself when the module has no
  // such text); the row's item data is the id.
  int AddTextId(unsigned textId);
  // Selects the row of a text id; answers the row (-1: none).
  int SelectTextId(unsigned textId);
  // The text id of the selected row, def when none.
  unsigned GetSelTextId(unsigned def = 0) const;
};
