// The combo boxes of the wizards:
//  - TExactComboBox finds and selects rows by their whole text, letter case included;
//  - TSortedComboBox keeps its rows in byte order, letter case of ASCII letters ignored;
//  - TUtf8SortedComboBox keeps them in the order of their characters (UTF-8 texts), letter case
//    of Latin letters ignored, so "Émile" sorts with the "E"s and not after "z";
//  - TTrComboBox shows texts of the module by their ids; each row carries its text id.
#pragma once

#include "platform/framework/TControl.h"

#include <cstdint>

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

class TUtf8SortedComboBox : public TSortedComboBox {
 public:
  using TSortedComboBox::TSortedComboBox;

 protected:
  bool Before(const std::string& a, const std::string& b) const override;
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
