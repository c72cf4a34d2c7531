// The working data of the GS1-128 wizard: the rows of application identifiers that will become
// the label's GS1-128 function, the prompted variables that carry their values, the bracket
// characters of the human-readable text and the two sample texts. The barcode wizard owns it and
// turns it into the function after the GS1-128 wizard has closed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "functions/TAppIDData.h"
#include "variables/TVars.h"

class TLabel;

class TEanWizData {
 public:
  // As many rows as the GS1-128 function takes.
  static constexpr std::size_t MaxRows = 512;

  explicit TEanWizData(TLabel* label);
  // Drops every row with its variable, then frees the remaining work variables except those in
  // use or of another kind than prompted (they belong to the label by then).
  ~TEanWizData();
  TEanWizData(const TEanWizData&) = delete;
  TEanWizData& operator=(const TEanWizData&) = delete;

  // Appends a row and takes it over; false (the row is destroyed) when the data is full.
  bool AddRow(std::unique_ptr<TAppIDData> row);
  // Inserts at a position (0 to RowCount()); false (the row is destroyed) when the data is full.
  bool InsertRow(std::size_t at, std::unique_ptr<TAppIDData> row);
  // Takes a row out and hands it back (later rows move up).
  std::unique_ptr<TAppIDData> TakeRow(std::size_t at);
  void DestroyRow(std::size_t at) { TakeRow(at); }
  // The position of a row, -1 when it is not here.
  int IndexOf(const TAppIDData* row) const;
  TAppIDData* Row(std::size_t at) const { return at < rows_.size() ? rows_[at].get() : nullptr; }
  std::size_t RowCount() const { return rows_.size(); }
  void SwapRows(std::size_t a, std::size_t b) { std::swap(rows_.at(a), rows_.at(b)); }
  // Puts the rows in a new order; `order` lists each present row once.
  void Reorder(const std::vector<TAppIDData*>& order);

  TLabel* Label;
  TVars WorkVars;
  char OpenBracket = '(';
  char CloseBracket = ')';
  std::string DataText;
  std::string HumanText;
  bool SsccRequired = false;

 private:
  std::vector<std::unique_ptr<TAppIDData>> rows_;
};
