// What a print run asks of whoever started it: where to show its progress, which print file to
// write when the user is to choose one, how the label's window follows a simulation, and which
// step the user takes after each simulated sheet. The design window answers with its status
// bar, its dialogs and its view; a run that nobody watches (a job file, automation, the command
// line) gets the answers of the base class, which need no window.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

class TLabel;
class TProduction;
struct TPrintOptions;

// The step the user takes after a simulated sheet.
enum class TSimulationStep { Previous, Next, Leave };

// The sheet a simulation shows, and the simulation's state the question may change.
struct TSimulationQuestion {
  TLabel& Label;
  int Last;           // the number of the last label on the sheet
  int PreviousShown;  // the labels shown before this sheet
  int Positions;      // positions of the sheet in use
  TPrintOptions& Options;
  TProduction& Production;
  bool& AutoAdvance;  // sheets advance by themselves
  POINT& Corner;      // where the question was shown last
  int RunMode;
};

// The look of the label's window during a run.
enum class TRunLook {
  Simulating,  // the window draws the simulated sheet
  Resumed,     // back to what the window did before the sheet was drawn
  AfterRun,    // the run is over: the window selects again
};

class IPrintRunHost {
 public:
  virtual ~IPrintRunHost() = default;

  // The progress of a long run, besides the run log and a watching terminal.
  virtual void ShowProgress(const std::string& text) { (void)text; }
  // The print file of a run that asks for one: a suggested folder and name, with the extension
  // of what the printer writes; empty when nobody chose one (the run then prints nothing).
  // Without anybody to ask, the suggested file is taken, as an unattended dialog's default
  // answer takes it.
  virtual std::string AskPrintFile(TLabel& label, const std::string& folder, const std::string& name,
                                   const char* extension) {
    (void)label, (void)extension;
    if (name.empty()) return {};
    return folder.empty() ? name : folder + "/" + name;
  }
  // The production the label's window draws from (null: none any more).
  virtual void ShowProduction(TLabel& label, TProduction* production) { (void)label, (void)production; }
  // The positions of the sheet the window draws in a simulation.
  virtual void ShowSimulationCount(TLabel& label, int positions) { (void)label, (void)positions; }
  // A simulation goes on to its next sheet.
  virtual void SimulationAdvances(TLabel& label) { (void)label; }
  virtual void SetLook(TLabel& label, TRunLook look) { (void)label, (void)look; }
  // A print run ended: the label's window comes to the front again.
  virtual void RunEnded(TLabel& label) { (void)label; }
  // After each simulated sheet. Without anybody to ask, the simulation goes on to its end.
  virtual TSimulationStep AskSimulationStep(TSimulationQuestion& question) {
    (void)question;
    return TSimulationStep::Next;
  }
};
