// Starting outside programs with an argument vector: no shell ever parses what we hand over, so
// a title or path with quotes, blanks or semicolons stays one argument.
#pragma once

#include <string>
#include <vector>

namespace kadro::platform {

// The executable file a program name stands for: a name with a "/" as it is, else the first
// executable of that name in a folder of PATH; "" when there is none.
std::string FindProgramOnPath(const std::string& name);

// Runs the program (a path or a name looked up on PATH) with the arguments and waits for it;
// its exit status, or -1 when it could not be started or did not exit normally.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments);
// The same with the program's standard output and error thrown away (a tool whose notes would
// only confuse the user).
int RunProgramQuietly(const std::string& program, const std::vector<std::string>& arguments);

// Starts the program and lets it run on by itself (no zombie is left behind when it ends);
// true when it was started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
// Starts the program to run on by itself and watches it for up to watchMs milliseconds: false
// when it could not be started, or ended within that time with a failure (an opener that finds
// nothing to open with says so at once); true when it ended well or still runs.
bool StartProgramWatched(const std::string& program, const std::vector<std::string>& arguments, int watchMs);

}  // namespace kadro::platform
