// The currency conversion function: an amount in one currency converted into each of a list of
// other currencies, one output per currency, rounded to a chosen step. Rates come from the
// program's currency table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "functions/TOperator.h"

struct TEuroCurrency;

class TEuroVar {
 public:
  std::string OutCurrency;
  std::string Symbol;
  TVar* Variable = nullptr;  // one of the function's outputs; not owned
  int32_t VarID = -1;
  std::string LinkName;
};

class TEuroOperator : public TOperator {
 public:
  TEuroOperator(TLabelCore* label, int id);
  explicit TEuroOperator(const TOperator& common);

  std::unique_ptr<TOperator> Clone(TVars& variables) const override;
  bool Load(TIO& io, TVars& variables) override;
  bool Save(TIO& io) override;
  int Evaluate() override;
  void SaveLinksByName() override;
  void RestoreLinksByName() override;
  void RenameSavedLink(const std::string& from, const std::string& to) override;

  // The entry at i; the list grows with empty entries when i is past its end.
  TEuroVar* GetCurrencyEntry(int i);
  void AddEntry(std::unique_ptr<TEuroVar> entry) { Entries.push_back(std::move(entry)); }
  void FlushEntries() { Entries.clear(); }
  std::size_t EntryCount() const { return Entries.size(); }

  std::string InCurrency;
  int32_t Rounding = 0;

 private:
  std::vector<std::unique_ptr<TEuroVar>> Entries;
};

// The text of an amount rounded by the rounding code (0 to 9; any other code as 0).
std::string RoundCurrency(double y, int rounding);
// The currency of the table with that name, letter case ignored; the first one wins.
const TEuroCurrency* FindCurrencyNoCase(const std::string& name);
