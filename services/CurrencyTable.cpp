#include "services/CurrencyTable.h"

#include "services/DataFiles.h"
#include "services/TKadroProfile.h"

#include <charconv>
#include <cstdio>

std::unique_ptr<TEuroCurrency[]> CurrencyTable;
int CurrencyCount = 0;

namespace {

// The C library's reading of a decimal number, independent of the user's locale: the file is
// written with a decimal point. Text that does not start with a number gives 0.
double ParseRate(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return 0.0;
  const char* first = text.data() + start;
  if (*first == '+') ++first;
  double value = 0.0;
  auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() ? value : 0.0;
}

}  // namespace

int ReadCurrencyTable(const std::string& systemFolder) {
  ReleaseCurrencyTable();
  const std::string path = FindDataFile(systemFolder, "EURO.DEF");
  int count = TKadroProfile("GENERAL", path).GetInt("nCurrencies", 0);
  if (count <= 0) return 0;
  // A count no file could mean is a damaged file, not a request for that much memory.
  if (count > 10000) count = 10000;
  CurrencyTable = std::make_unique<TEuroCurrency[]>(static_cast<size_t>(count));
  CurrencyCount = count;
  for (int i = 0; i < count; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "CURRENCY%d", i + 1);
    TKadroProfile profile(section, path);
    TEuroCurrency& c = CurrencyTable[static_cast<size_t>(i)];
    c.Name = profile.ReadString("Name", "").substr(0, 255);
    c.Symbol = profile.ReadString("Symbol", "").substr(0, 255);
    if (c.Symbol.empty()) c.Symbol = c.Name;
    c.Rate = ParseRate(profile.ReadString("Rate", "1"));
  }
  return CurrencyCount;
}

void ReleaseCurrencyTable() {
  CurrencyCount = 0;
  CurrencyTable.reset();
}

const TEuroCurrency* FindCurrency(const std::string& name) {
  for (int i = 0; i < CurrencyCount; ++i)
    if (CurrencyTable[static_cast<size_t>(i)].Name == name) return &CurrencyTable[static_cast<size_t>(i)];
  return nullptr;
}
