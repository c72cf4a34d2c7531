/*
 * Converts one input amount into several currencies through a common base. Evaluate divides the
 * amount by the input currency's rate, multiplies it by each target's rate, has RoundCurrency make
 * the text and hands that to the entry's output. Currencies are kept by name and looked up in the
 * shared table at each evaluation, so no entry holds a rate of its own. Entries only point at
 * their output variables, so those links are saved by name and restored when variables are
 * replaced.
 */
#include "functions/TEuroOperator.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "services/CurrencyTable.h"
#include "functions/TLinFuncOperator.h"
#include "services/TIO.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TXOwl.h"
#include "variables/TVar.h"

namespace {
// More entries than any currency table holds is a damaged record.
constexpr int kMaxEntries = 4096;

// The count of whole steps, truncated toward zero as a 32-bit conversion does; an amount whose
// count does not fit in 32 bits is refused by the caller instead.
bool Steps(long double value, int32_t& n) {
  // Truncation goes toward zero, so -2147483648.9 still fits as -2147483648; the lower limit is
  // therefore one further out than the smallest int32_t.
  if (!std::isfinite(static_cast<double>(value)) || value >= 2147483648.0L || value <= -2147483649.0L) return false;
  n = static_cast<int32_t>(value);
  return true;
}
}  // namespace

const TEuroCurrency* FindCurrencyNoCase(const std::string& name) {
  for (int i = 0; i < CurrencyCount && CurrencyTable; ++i)
    if (kadro::platform::EqualsNoCase(CurrencyTable[i].Name, name)) return &CurrencyTable[i];
  return nullptr;
}

// Rounds to a step by counting steps: with code 1, 12.38 gives 12.38*20 + 0.5 = 248.1, so 248
// steps of 0.05, or "12.40". Codes without a step leave the rounding to FormatFixed. A step count
// that doesn't fit gives an empty string, which Evaluate takes as a failure.
std::string RoundCurrency(double y, int rounding) {
  const long double x = y;
  long double value = x;
  long double step = 0;
  long double factor = 0;
  int decimals = 2;
  bool trailingZero = false;  // one decimal printed, then a 0
  switch (rounding) {
    case 1: factor = 20; step = 0.05L; break;
    case 2: decimals = 1; trailingZero = true; break;
    case 3: factor = 4; step = 0.25L; break;
    case 4: factor = 2; step = 0.5L; decimals = 1; trailingZero = true; break;
    case 5: decimals = 0; break;
    case 6: factor = 0.2L; step = 5; decimals = 0; break;
    case 7: factor = 0.1L; step = 10; decimals = 0; break;
    case 8: factor = 0.02L; step = 50; decimals = 0; break;
    case 9: factor = 0.01L; step = 100; decimals = 0; break;
    default: break;
  }
  if (step != 0) {
    int32_t n = 0;
    if (!Steps(x * factor + 0.5L, n)) return std::string();
    value = n * step;
  }
  std::string text = FormatFixed(static_cast<double>(value), decimals);
  // Code 2 shows 3.14 as "3.1" plus "0": two decimals in the text, though the amount is rounded to
  // tenths.
  if (trailingZero && !text.empty()) text += '0';
  return text;
}

TEuroOperator::TEuroOperator(TLabelCore* label, int id) : TOperator(label, id) { OperatorKind = OpCurrency; }
TEuroOperator::TEuroOperator(const TOperator& common) : TOperator(common) {
  OperatorKind = OpCurrency;
  LinksAreSaved = false;
}

TEuroVar* TEuroOperator::GetCurrencyEntry(int i) {
  // Entries are held by pointer, so one returned earlier stays valid when the list grows;
  // FlushEntries ends its life.
  if (i < 0) return nullptr;
  while (Entries.size() <= static_cast<size_t>(i)) Entries.push_back(std::make_unique<TEuroVar>());
  return Entries[static_cast<size_t>(i)].get();
}

bool TEuroOperator::Save(TIO& io) {
  TOperator::Save(io);
  io.WriteString(InCurrency, "InCurrency");
  io.WriteInt(static_cast<int>(Entries.size()), "nCurrencies");
  BeginList(io, 2, "CurrencyData");
  for (const auto& e : Entries) {
    io.WriteString(e->OutCurrency, "OutCurrency");
    // The linked variable's present ID is preferred, as VarID only keeps the number last loaded or
    // copied.
    io.WriteInt(e->Variable ? e->Variable->ID : e->VarID, "VarID");
  }
  EndList(io);
  io.WriteInt(Rounding, "Rounding");
  return true;
}

bool TEuroOperator::Load(TIO& io, TVars& variables) {
  if (!TOperator::Load(io, variables)) return false;
  OperatorKind = OpCurrency;
  io.ReadString(InCurrency);
  int count = 0;
  io.ReadInt(count);
  if (count < 0 || count > kMaxEntries) throw TXIO("currency function of " + std::to_string(count) + " entries");
  Entries.clear();
  BeginList(io, 2, "CurrencyData");
  for (int i = 0; i < count; ++i) {
    auto e = std::make_unique<TEuroVar>();
    io.ReadString(e->OutCurrency);
    const TEuroCurrency* c = FindCurrencyNoCase(e->OutCurrency);
    e->Symbol = c ? c->Symbol : std::string();
    io.ReadInt(e->VarID);
    e->Variable = FindVarByID(OutVars, e->VarID);
    // An entry whose output isn't found is dropped, but only after both its fields are read, so
    // that the next entry starts at the right place.
    if (e->Variable) Entries.push_back(std::move(e));
  }
  EndList(io);
  io.ReadInt(Rounding);
  return true;
}

int TEuroOperator::Evaluate() {
  TVar* in = FirstInput();
  if (!in) return kNoSource;
  const TEuroCurrency* from = FindCurrencyNoCase(InCurrency);
  // A rate of 0 would divide by zero: such a table entry converts nothing.
  if (!from || from->Rate == 0) return kNoSource;
  // An amount of 10 at rate 2 gives a base of 5; a target rate of 3 then gives 15.
  const long double base = static_cast<long double>(in->GetNumber()) / from->Rate;
  for (const auto& e : Entries) {
    const TEuroCurrency* to = FindCurrencyNoCase(e->OutCurrency);
    if (!e->Variable || !to) return kNoSource;
    const long double y = base * to->Rate;
    if (!std::isfinite(static_cast<double>(y))) return kNoSource;
    const std::string text = RoundCurrency(static_cast<double>(y), Rounding);
    if (text.empty()) return kNoSource;
    // Outputs are filled one by one, so a failure at a later entry leaves the earlier outputs with
    // their new values.
    if (const int r = GiveOutputNumber(e->Variable, TKadroContents(text)); r != 0) return r;
  }
  return 0;
}

void TEuroOperator::SaveLinksByName() {
  for (auto& e : Entries) e->LinkName = e->Variable ? e->Variable->LongName : std::string();
  LinksAreSaved = true;
}

void TEuroOperator::RestoreLinksByName() {
  if (!LinksAreSaved) return;
  for (auto& e : Entries) e->Variable = e->LinkName.empty() ? nullptr : FindVarByName(OutVars, e->LinkName, -1);
  LinksAreSaved = false;
}

void TEuroOperator::RenameSavedLink(const std::string& from, const std::string& to) {
  for (auto& e : Entries)
    if (e->LinkName == from) e->LinkName = to;
}

std::unique_ptr<TOperator> TEuroOperator::Clone(TVars& variables) const {
  auto base = TOperator::Clone(variables);
  auto copy = std::make_unique<TEuroOperator>(*base);
  copy->InCurrency = InCurrency;
  copy->Rounding = Rounding;
  for (TVar* in : InVars) {
    TVar* clone = in->Clone().release();
    variables.Append(clone);
    copy->AddInput(clone);
  }
  for (const auto& e : Entries) {
    auto entry = std::make_unique<TEuroVar>();
    entry->OutCurrency = e->OutCurrency;
    entry->Symbol = e->Symbol;
    entry->VarID = e->VarID;
    // Outputs are cloned through the entries rather than through OutVars, so each copied entry
    // points to its own new variable. An entry without a variable is copied unlinked.
    if (e->Variable) {
      TVar* clone = e->Variable->Clone().release();
      variables.Append(clone);
      copy->AddOutput(clone);
      entry->Variable = clone;
    }
    copy->AddEntry(std::move(entry));
  }
  return copy;
}
