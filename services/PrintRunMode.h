// What a print run does with its labels. The run's mode is read well below the print runner (an
// object, a lookup or a GS1 function behaves differently while simulating), so it is named here.
#pragma once

enum PrintRunMode : int {
  RunFromDialog = 0,      // a print the user started from the print dialog
  RunPrint = 1,           // a print for a program (job file, automation, command line)
  RunSimulate = 2,        // the simulation the user steps through
  RunSimulateCheck = 3,   // a simulation that checks the labels without offering to print
  RunWithoutTexts = 4,    // a run that makes no object texts and prepares no variables
  RunComputeQuietly = 7,  // every label's values computed page by page, nothing printed
};

// Runs that must leave the label's values as they were.
inline bool IsSimulation(int mode) { return mode == RunSimulate || mode == RunSimulateCheck; }

// The run a label is in, as the label and its parts see it. The print runner's production is
// one; a label outside a run has none.
struct TLabelRun {
  virtual ~TLabelRun() = default;
  int RunMode = RunFromDialog;
  int GetRunMode() const { return RunMode; }
  // The run's job settings as the label's variables read them: how the quantity is given (2: a
  // variable gives it) and the quantity asked for.
  virtual int QuantityKind() const { return 0; }
  virtual int JobQuantity() const { return 1; }
};
