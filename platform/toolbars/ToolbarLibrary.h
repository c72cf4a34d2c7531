// The docking toolbar library of the design window. Its state is set once at start-up; the
// design window asks it for its bars only after that worked.
#pragma once

#include <string>

namespace kadro::platform::toolbars {

// Starts the library for a product. Answers 0 on success.
long KBarsInit(long productCode, long languageId, const std::string& helpFile, long flags,
               const std::string& productKey, const std::string& productTitle);
// Tells the library which edition of the product runs. Answers 0 on success.
long KBarsSetProductID(long productId);

// Tells the library the printer the active label prints on and its printer language (1, 2, 3
// for the three command languages of our label printers, 0 for any other), so that the bars show
// the printer's own tools. Safe to call before the library started: it is then ignored.
long KBarsSetPrinterSafe(const std::string& printerName, long language);

// What the last calls passed (diagnostics and tests); reset by KBarsReset.
struct TToolbarLibraryState {
  bool initialised = false;
  long productCode = 0;
  long languageId = 0;
  std::string helpFile;
  long flags = 0;
  std::string productKey;
  std::string productTitle;
  long productId = 0;
  std::string printerName;
  long printerLanguage = 0;
};
const TToolbarLibraryState& KBarsState();
void KBarsReset();

}  // namespace kadro::platform::toolbars
