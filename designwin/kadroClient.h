// The MDI client of the main frame: the label windows, the count of MDI children the
// application keeps, and the pending refresh of the installed-printer list.
#pragma once

#include "platform/framework/TMDIClient.h"

#include <string>

class TLabel;
class kadroView;
struct TPrintOptions;

class kadroClient : public TMDIClient {
  DECLARE_RESPONSE_TABLE(kadroClient);

 public:
  explicit kadroClient(TModule* module = nullptr) : TMDIClient(module) {}

  // The print commands: the quick-print dialog opened for a print (24337) or a simulation
  // (24340) of the active label, enabled while that label can print and no run is under way.
  void CmPrint();
  void CmPrintSimulate();
  void CePrint(TCommandEnabler& ce);
  // The printer set-up (24338) and the printer's document properties (24342) of the active
  // label; enabled while its printer is usable and no run is under way (set-up also not for a
  // label that follows the system's default printer).
  void CmPrinterSetup();
  void CmPrinterProperties();
  void CePrinterSetup(TCommandEnabler& ce);
  void CePrinterProperties(TCommandEnabler& ce);
  // The dialog loop of the print command: the label's last choices offered, then printed,
  // simulated or stored as the user answers, until the dialog is closed. Start mode 1 print,
  // 2 simulation, 3 store; the mode follows the last action.
  void PrintLabel(int startMode);
  // The label of the active MDI child's window, if it shows one.
  TLabel* ActiveLabel() const;
  // Shows a text in the main frame's status bar (the progress of a print run).
  void ShowStatusText(const std::string& text) const;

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
