// The MDI client of the main frame: the label windows, the count of MDI children the
// application keeps, and the pending refresh of the installed-printer list.
#pragma once

#include "platform/framework/TMDIClient.h"

#include <string>

class TLabel;
class kadroView;
struct TPrintOptions;

class kadroClient : public TMDIClient {
 public:
  explicit kadroClient(TModule* module = nullptr) : TMDIClient(module) {}

  // Raised by the application when it makes an MDI child, lowered when a view closes.
  int ChildCount = 0;
  // A settings change asked for a printer-list refresh that timer 1 has not run yet.
  bool PrinterRefreshPending = false;

  // Prints the label's production on its printer (or into the chosen print file) in one job.
  // Run modes 1 and 7 turn an aborted job into TXOwl 6515 and a failed one into TXOwl 32742.
  void RunPrintJob(kadroView* view, TLabel* label, TPrintOptions* options, int runMode, const char* outputFile,
                   int fileVariant);
  // Runs the production without a printer; quiet: every label's values computed page by page.
  void SimulatePrint(kadroView* view, TLabel* label, TPrintOptions* options, int runMode, bool quiet);

  // Print runs under way (raised for the duration of each run).
  static int PrintRuns;
  // The name the next print job takes (set by a job command), used once.
  static std::string PrintJobName;
  // The folder of the last print file chosen.
  static std::string LastPrintFileFolder;
};
