// Child programs: started with a command line, ended on request, and the shell's "open a
// program with parameters".
#pragma once

#include "platform/core/WinTypes.h"

#include <string>
#include <vector>

namespace kadro::platform {

// Starts a program with its arguments (argv[0] = path); 0 when it cannot be started (no such
// executable file). The program's own folder need not be on the search path.
HANDLE StartChildProcess(const std::string& path, const std::vector<std::string>& arguments);
// Ends a started child with the exit code and forgets its handle.
bool TerminateChildProcess(HANDLE process, int exitCode);
// Starts a program file with a parameter text split at blanks (quotes group); answers the
// process handle or 0.
HANDLE ShellExecute(const std::string& file, const std::string& parameters);

// Called before every child process starts, so that what the child reads (the settings kept in
// memory by a batch) is on disk first. One hook; null removes it.
void SetBeforeChildProcessHook(void (*hook)());

}  // namespace kadro::platform
