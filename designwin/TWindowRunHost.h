// The design window's side of a print run: progress in the main frame's status bar, the print
// file chosen in the print-file dialog, the label's view drawing the simulated sheet and the
// simulation dialog between sheets, and the label's window active again after a run.
#pragma once

#include "printrun/IPrintRunHost.h"

class kadroClient;
class kadroView;

class TWindowRunHost : public IPrintRunHost {
 public:
  // view: the view that follows the run; null: the label's own view.
  explicit TWindowRunHost(kadroClient& client, kadroView* view = nullptr) : client_(client), view_(view) {}

  void ShowProgress(const std::string& text) override;
  std::string AskPrintFile(TLabel& label, const std::string& folder, const std::string& name,
                           const char* extension) override;
  void ShowProduction(TLabel& label, TProduction* production) override;
  void ShowSimulationCount(TLabel& label, int positions) override;
  void SimulationAdvances(TLabel& label) override;
  void SetLook(TLabel& label, TRunLook look) override;
  void RunEnded(TLabel& label) override;
  TSimulationStep AskSimulationStep(TSimulationQuestion& question) override;

 private:
  kadroView* View(TLabel& label) const;

  kadroClient& client_;
  kadroView* view_;
};
