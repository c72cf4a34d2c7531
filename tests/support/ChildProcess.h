// The program run as a child process from a test, as a user or a service manager starts it:
// its output to files, and a bounded wait for its end.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kadro::test {

// Starts args[0] with args; standard output and standard error go to the files when named.
// inChild runs in the child before the program (a resource limit, say). Answers -1 when the
// child could not be made.
pid_t StartChild(const std::vector<std::string>& args, const std::string& out = std::string(),
                 const std::string& err = std::string(), const std::function<void()>& inChild = {});

// The child's wait status once it ended; nullopt when it still ran after the bound (it is then
// killed and reaped, so no test leaves a program behind).
std::optional<int> WaitForChild(pid_t pid, int boundSeconds);

// The exit code, 128 + the signal for a child a signal ended, or -1 when it ran past the bound.
int ExitCodeOf(pid_t pid, int boundSeconds);

}  // namespace kadro::test
