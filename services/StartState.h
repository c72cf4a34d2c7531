// Process-wide start state that the services and the model read: set while the program starts
// (AppMain) and read afterwards. The program's own switches are in app/StartFlags.h.
#pragma once

#include <string>

// Whether this user may write under HKEY_LOCAL_MACHINE, tested once at start-up, and its inverse.
extern bool MachineKeyWritable;
extern bool MachineKeyReadOnly;

// The program file's path as the first process argument gave it (at most 260 characters).
extern std::string ProgramPath;
// The folder of that program file (the run log and the help files sit there); the running
// executable's folder when the path names no folder.
std::string ProgramFolder();
// The last option of the command line is "automation" or "embedding".
extern bool AutomationStart;
// Printers of the in-house label-printer driver are driven as plain printers ("nokadro").
extern bool NoKadroDriver;
// An option beginning "silent" was given: no dialogs and no toolbars of the design window.
extern bool SilentSwitch;
// The program was started again after the system closed it with documents open, and brought
// them back: the recent-file list is left alone for the rest of the run.
extern bool RestartRecoveryActive;

// Nobody watches this run: a job run, a silent start, an automation launch, or while an
// automation or job command works. Dialogs answer from their request instead of asking.
bool NobodyWatches();
