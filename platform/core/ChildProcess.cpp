/*
 * Starts programs with posix_spawn and ends them by signal, using the process id itself as the
 * handle. ShellExecute splits its parameter text into arguments and passes them to
 * StartChildProcess, which leaves the error number in SetLastError when it fails.
 */
#include "platform/core/ChildProcess.h"

#include "platform/core/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kadro::platform {

namespace {
void (*beforeChildProcess)() = nullptr;
}  // namespace

void SetBeforeChildProcessHook(void (*hook)()) { beforeChildProcess = hook; }

HANDLE StartChildProcess(const std::string& path, const std::vector<std::string>& arguments) {
  if (::access(path.c_str(), X_OK) != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return 0;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Runs after the access test, so a path that is not executable never triggers the hook.
  if (beforeChildProcess) beforeChildProcess();
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns its error number, so errno is not read here.
  if (rc != 0) {
    SetLastError(static_cast<DWORD>(rc));
    return 0;
  }
  return static_cast<HANDLE>(pid);
}

bool TerminateChildProcess(HANDLE process, int) {
  if (!process) return false;
  const pid_t pid = static_cast<pid_t>(process);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return true;
}

HANDLE ShellExecute(const std::string& file, const std::string& parameters) {
  std::vector<std::string> args;
  std::string word;
  // any marks that a word has begun, even an empty one: -f "a b" "" gives three arguments, the
  // last of them empty. Quote marks themselves are dropped.
  bool quoted = false, any = false;
  for (char c : parameters) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) args.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) args.push_back(word);
  return StartChildProcess(file, args);
}

}  // namespace kadro::platform
