/*
 * Writes a print request as text in two forms from one list of key and value pairs, so both hold
 * the same keys in the same order. A key added to PrintOptionPairs appears in both texts, and
 * ReadQuickPrintReply needs a matching line to take it back.
 */
#include "services/PrintOptionsText.h"

#include "services/TPrintOptions.h"
#include "services/TextConversions.h"

#include <utility>
#include <vector>

namespace {

// The keys in the order both texts write them, with the value of each. The reply reader takes
// the same keys.
std::vector<std::pair<const char*, std::string>> PrintOptionPairs(const TPrintOptions& o) {
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  // SetupFlags is written as a signed 32-bit number, so a value with the top bit set comes out
  // negative: 0x80000000 becomes -2147483648.
  return {
      {"SkipLabels", std::to_string(o.SkipLabels)},
      {"NumberOfLabelSets", std::to_string(o.NumberOfLabelSets)},
      {"ProdKind", std::to_string(o.ProdKind)},
      {"Quantity", std::to_string(o.Quantity)},
      {"nCopies", std::to_string(o.nCopies)},
      {"SetupFlags", std::to_string(static_cast<int32_t>(o.SetupFlags))},
      {"PrintToFile", flag(o.PrintToFile)},
      {"CanSendRFIDDataToPrinter", flag(o.CanSendRFIDDataToPrinter)},
      {"bUsesRFID", flag(o.bUsesRFID)},
      {"UseCurrProdInfo", flag(o.UseCurrProdInfo)},
      {"PagesSet", flag(o.PagesSet)},
      {"CurrentTab", std::to_string(o.CurrentTab)},
      {"CurrentPrintType", std::to_string(o.CurrentPrintType)},
      {"CurrentPrintSlot", o.CurrentPrintSlot},
      {"bSavePrintMode", flag(o.bSavePrintMode)},
      {"CloseAfterPrint", flag(o.CloseAfterPrint)},
      {"ClearValuesAfterPrint", flag(o.ClearValuesAfterPrint)},
  };
}

}  // namespace

std::string BuildQuickPrintSettings(const TPrintOptions& options) {
  std::string text;
  for (const auto& [key, value] : PrintOptionPairs(options)) {
    std::string pair = std::string(key) + "=" + value;
    // The quoting covers the whole pair, key included, and comes before the joining comma is
    // added.
    QuoteValue(pair);
    if (!text.empty()) text += ',';
    text += pair;
  }
  return text;
}

std::string PrintOptionsToText(const TPrintOptions& options) {
  std::string text;
  // Values go out unquoted here, since the line break ends each pair.
  for (const auto& [key, value] : PrintOptionPairs(options)) text += std::string(key) + "=" + value + "\r\n";
  return text;
}
