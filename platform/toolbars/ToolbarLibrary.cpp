#include "platform/toolbars/ToolbarLibrary.h"

namespace kadro::platform::toolbars {

namespace {
TToolbarLibraryState& State() {
  static TToolbarLibraryState state;
  return state;
}
}  // namespace

long KBarsInit(long productCode, long languageId, const std::string& helpFile, long flags,
               const std::string& productKey, const std::string& productTitle) {
  TToolbarLibraryState& s = State();
  s.initialised = true;
  s.productCode = productCode;
  s.languageId = languageId;
  s.helpFile = helpFile;
  s.flags = flags;
  s.productKey = productKey;
  s.productTitle = productTitle;
  return 0;
}

long KBarsSetProductID(long productId) {
  if (!State().initialised) return 1;
  State().productId = productId;
  return 0;
}

long KBarsSetPrinterSafe(const std::string& printerName, long language) {
  if (!State().initialised) return 1;
  State().printerName = printerName;
  State().printerLanguage = language;
  return 0;
}

const TToolbarLibraryState& KBarsState() { return State(); }

void KBarsReset() { State() = TToolbarLibraryState{}; }

}  // namespace kadro::platform::toolbars
