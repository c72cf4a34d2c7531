/*
 * Defines the shared job state in its idle form: flags down, texts empty, store number 0 and no
 * command runner.
 */
#include "services/JobState.h"

bool JobFileRunning = false;
std::string ForcedPrinter;
bool JobIgnoreErrors = false;
TJobCommandRunner JobCommandRunner;
std::string JobUserName;
std::string JobWorkstation;
std::string ParentPrintJobId;
bool JobPrinting = false;
bool JobClosePending = false;
bool JobReportGuard = false;
bool JobRunFailed = false;
int ExportStoreNumber = 0;
bool PrintingClearedValues = false;
