// The currencies and exchange rates of "EURO.DEF" in the system folder, read once at start-up
// for the currency-conversion function and released at exit.
#pragma once

#include <memory>
#include <string>

struct TEuroCurrency {
  bool Flag = true;
  std::string Name = "Euro";
  std::string Symbol = "\xE2\x82\xAC";  // the euro sign (narrow text is UTF-8)
  double Rate = 1.0;
};

// The table and its count: count 0 and no table when there is no currency.
extern std::unique_ptr<TEuroCurrency[]> CurrencyTable;
extern int CurrencyCount;

// Reads "EURO.DEF" of the folder into the table (replacing what it held); answers the count.
// A missing file, a count of 0 or below leave the table empty.
int ReadCurrencyTable(const std::string& systemFolder);
// Empties the table.
void ReleaseCurrencyTable();
// The first currency whose Name equals name exactly (letter case counts), or null.
const TEuroCurrency* FindCurrency(const std::string& name);
