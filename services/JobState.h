// Program-wide state of the job commands (a job file, an automation call on a label) that the
// label reader and the print runs consult.
#pragma once

#include <functional>
#include <string>

// Raised while a job file's commands run and while an automation call on a label runs: a label
// opened meanwhile asks nobody and falls back to the default printer.
extern bool JobFileRunning;
// The printer a job command forced (empty: none); every label read meanwhile binds to it.
extern std::string ForcedPrinter;

// Set by IGNOREERROR: the job commands' reports are silenced and a refused SET reads as done.
// Kept from job file to job file for the whole run.
extern bool JobIgnoreErrors;
// The print-job identification a job file gives (USERNAME, WORKSTATION, PARENTPRINTJOBID).
// The user name is identification only: it never goes to a log or a message.
extern std::string JobUserName;
extern std::string JobWorkstation;
extern std::string ParentPrintJobId;
// Raised by PRINT while it prints and by SESSIONSTART until SESSIONEND: a FILECLOSE meanwhile
// waits until the print returns (JobClosePending).
extern bool JobPrinting;
extern bool JobClosePending;
// Keeps the syntax reports of job lines from nesting.
extern bool JobReportGuard;
// Raised when a line of a job file failed (the job file stopped there); an unattended run then
// ends with a non-zero exit code.
extern bool JobRunFailed;
// The printer store location an export into the printer stores the label under.
extern int ExportStoreNumber;
// Raised while command 706 prints a label with every variable's list of values emptied.
extern bool PrintingClearedValues;

// Carries out one job-command line the way a job file would (mode, the line, whether it is in the
// system code page). The program's top installs it; the automation of a document hands it the
// commands that reach outside the label. Not installed: nothing runs.
using TJobCommandRunner = std::function<bool(int mode, const std::u16string& line, bool oemFlag)>;
extern TJobCommandRunner JobCommandRunner;
