// The program's main function: failure handling, the command-line passes and whole-text
// searches that set the start flags, the registration switches, and the run of the application
// through the registrar.
#pragma once

// Answers the exit code: 0 after a registration request, -1 when an error escaped, else the
// result of the application's message loop.
int AppMain(int argc, char** argv);

// The "log" switch: the run log "KADRORUN.LOG" beside the program, else in the temporary folder.
void StartRunLog();
// Starts it when the command line has the switch ("-log" or "/log", in any case).
void StartRunLogWhenAsked(int argc, char** argv);

// The stderr-and-run-log display of message boxes for a run without display.
void InstallHeadlessMessageDisplay();
