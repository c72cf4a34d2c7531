/*
 * Sets print options to their starting values and writes them out as text in two forms. Both forms
 * take their keys, order and number formats from DialogChoices, so a choice added there appears in
 * both. They differ in framing: one line of comma-separated pairs, or one pair to a line.
 */
#include "printrun/TPrintOptions.h"

#include "services/TDeskTop.h"
#include "services/TextConversions.h"

#include <utility>
#include <vector>

void InitPrintOptions(TPrintOptions& options) {
  // The reset comes first, as it would wipe the two flags set from the bits below. QuickPrintBits
  // 2, for example, leaves PrintToFile false and sets CloseAfterPrint.
  options = TPrintOptions();
  options.PrintToFile = (DeskTop.QuickPrintBits & 1) != 0;
  options.CloseAfterPrint = (DeskTop.QuickPrintBits & 2) != 0;
}

namespace {

// The dialog's choices in the order both texts write them; ReadQuickPrintReply reads the same
// keys back.
std::vector<std::pair<const char*, std::string>> DialogChoices(const TPrintOptions& o) {
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  return {
      {"SkipLabels", std::to_string(o.SkipLabels)},
      {"NumberOfLabelSets", std::to_string(o.NumberOfLabelSets)},
      {"ProdKind", std::to_string(o.ProdKind)},
      {"Quantity", std::to_string(o.Quantity)},
      {"nCopies", std::to_string(o.nCopies)},
      // The profile reader reads signed numbers: bit 31 travels as a minus sign.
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
  for (const auto& [key, value] : DialogChoices(options)) {
    std::string pair = std::string(key) + "=" + value;
    // The whole pair is handed over, key included, before the separating comma is added outside
    // it.
    QuoteValue(pair);
    if (!text.empty()) text += ',';
    text += pair;
  }
  return text;
}

std::string PrintOptionsToText(const TPrintOptions& options) {
  std::string text;
  // Values go out unquoted here, and the last line ends in a line break too: a Quantity of 5
  // becomes "Quantity=5\r\n".
  for (const auto& [key, value] : DialogChoices(options)) text += std::string(key) + "=" + value + "\r\n";
  return text;
}
