/*
 * Finds programs on PATH and starts them directly, without a shell, so arguments need no quoting.
 * The Run calls wait and answer the exit status, or -1 when there is none. The Start calls fork a
 * go-between that launches the program, watches it for a limited time and reports through its own
 * exit status, so the caller waits only for the go-between.
 */
#include "platform/core/SpawnProgram.h"

#include "platform/core/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace kadro::platform {

namespace {

bool IsExecutableFile(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

pid_t Spawn(const std::string& path, const std::vector<std::string>& arguments, bool quiet = false) {
  // Borrows the strings' own storage, so path and arguments must stay unchanged until the spawn
  // call returns.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  // The order matters: output 1 is opened on /dev/null first, then copied to 2, so both are
  // silenced.
  if (quiet) {
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawn returns its error code instead of setting errno.
    SetLastError(static_cast<DWORD>(rc));
    return -1;
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A program killed by a signal has no exit status and answers -1, just like one that never
  // started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
  if (name.empty()) return {};
  // A name with a slash is taken as a path and never searched for.
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry would mean the current folder: never looked in.
    if (!folder.empty() && folder.front() == '/') {
      const std::string candidate = folder + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string path = FindProgramOnPath(program);
  if (path.empty()) return -1;
  const pid_t pid = Spawn(path, arguments);
  return pid < 0 ? -1 : WaitFor(pid);
}

int RunProgramQuietly(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string path = FindProgramOnPath(program);
  if (path.empty()) return -1;
  const pid_t pid = Spawn(path, arguments, true);
  return pid < 0 ? -1 : WaitFor(pid);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // Not watched: the go-between answers once the program is started.
  return StartProgramWatched(program, arguments, 0);
}

bool StartProgramWatched(const std::string& program, const std::vector<std::string>& arguments, int watchMs) {
  const std::string path = FindProgramOnPath(program);
  if (path.empty()) return false;
  // Built before the fork, since allocating in the child could block on a heap lock that another
  // thread held at that moment.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The go-between starts the program, watches it and answers for it with its own exit status;
  // when the go-between ends, a program still running is nobody's child here.
  const pid_t between = ::fork();
  if (between < 0) return false;
  if (between == 0) {
    pid_t pid = 0;
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) ::_exit(1);
    const timespec step{0, 20 * 1000 * 1000};
    // A watchMs of 50 checks three times, at about 0, 20 and 40 ms; 0 skips the loop, so a
    // successful start is enough.
    for (int waited = 0; waited < watchMs; waited += 20) {
      int status = 0;
      // Ending during the watch counts as success only with exit status 0; a program still running
      // afterwards counts as started.
      if (::waitpid(pid, &status, WNOHANG) == pid) ::_exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
      ::nanosleep(&step, nullptr);
    }
    ::_exit(0);
  }
  // Also collects the go-between, so it does not stay behind as a zombie.
  return WaitFor(between) == 0;
}

}  // namespace kadro::platform
