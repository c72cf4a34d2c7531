// Program-wide state of the job commands (a job file, an automation call on a label) that the
// label reader and the print runs consult.
#pragma once

#include <string>

// Raised while a job file's commands run and while an automation call on a label runs: a label
// opened meanwhile asks nobody and falls back to the default printer.
extern bool JobFileRunning;
// The printer a job command forced (empty: none); every label read meanwhile binds to it.
extern std::string ForcedPrinter;
// A print session runs for a print job that carries an original or a parent print-job id (set
// when a label document's session starts, cleared when it ends).
extern bool PrintSessionActive;
