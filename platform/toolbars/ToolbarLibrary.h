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

// The recent-file list, kept in the user's registry under the product key given at start-up,
// section "MRU": "Count" is the list's room (4 unless set, at most 16) and "MRU0", "MRU1", ...
// hold the paths, the newest first. Each call answers 1 before the library started.
//
// The text of item `index` (from 0) into `buffer` (cut to `size` - 1 characters, terminated):
// its length, or 0 when there is no such item.
long KBarsGetMRUText(long index, char* buffer, long size);
// Takes a path off the list; 0 also when it was not on it.
long KBarsRemoveMRUItem(const std::string& path);
// Puts a path at the top of the list; the oldest drops off when the list is full.
long KBarsAddMRUItem(const std::string& path);
// Shows `toolId` as the toolbox's current tool.
long KBarsCheckToolbox(long toolId);
// Closes the bars at the end of the program; the library must be started again afterwards.
long KBarsCloseBars();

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
  long checkedTool = 0;
  long checkCalls = 0;
};
const TToolbarLibraryState& KBarsState();
void KBarsReset();

}  // namespace kadro::platform::toolbars
