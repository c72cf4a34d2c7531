// The dialog of the print simulation: which labels the sheet on the view shows, and the steps
// the user takes from there: next sheet, previous sheet, pages advancing every 2 seconds, back
// to the print dialog, or print.
#pragma once

#include "platform/framework/TDialog.h"

#include <string>

class TLabel;
class TProduction;
struct TPrintOptions;

class TSimulateDialog : public TDialog {
 public:
  // Button and static ids of the dialog's template.
  enum : int {
    IdAutoAdvance = 101,
    IdNext = 102,
    IdPrevious = 104,
    IdBackToPrint = 204,
    IdPrint = 205,
    IdLabels = 201,
    IdQuantity = 202,
    IdSpare = 203,
  };
  static constexpr unsigned ResourceId = 17;
  static constexpr unsigned AdvanceMs = 2000;

  // Creating it sets the options' SimulationState to 1 (the user left by cancelling).
  TSimulateDialog(TWindow* parent, TLabel* label, int last, int previousShown, int positions, TPrintOptions* options,
                  TProduction* production, bool& autoAdvance, POINT& corner, int runMode);
  ~TSimulateDialog() override;

  // The first page of the simulation and the last one of the run, as the dialog shows them.
  bool IsFirstPage() const;
  bool IsEndState() const { return endState_; }
  // The text of static 201: the numbers of the labels on the sheet.
  std::string LabelsText() const;

  void EvCommand(UINT id, HWND control, UINT notifyCode) override;

 protected:
  void SetupWindow() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Leave(int id, int state);
  void SetAutoAdvance(bool on);
  int SideOfPositionZero() const;

  TLabel* label_;
  int last_, previousShown_, positions_;
  TPrintOptions* options_;
  TProduction* production_;
  bool& autoAdvance_;
  POINT& corner_;
  int runMode_;
  UINT timerId_ = 0;
  std::string advanceCaption_, stopCaption_;
  bool endState_ = false;
};
