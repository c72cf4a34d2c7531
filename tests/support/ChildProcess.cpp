/*
 * Starts a program with fork and execv and waits for it by polling, with a time limit. Exit codes
 * 126 and 127 in the child mean that an output file could not be opened or the program could not
 * be run.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace kadro::test {

namespace {

void RedirectTo(const std::string& path, int fd) {
  if (path.empty()) return;
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) ::_exit(126);
  ::dup2(file, fd);
  ::close(file);
}

}  // namespace

pid_t StartChild(const std::vector<std::string>& args, const std::string& out, const std::string& err,
                 const std::function<void()>& inChild) {
  if (args.empty()) return -1;
  // Built before the fork; the pointers borrow from args, which outlives their use.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  RedirectTo(out, 1);
  RedirectTo(err, 2);
  // Runs after the redirection, so its output goes to the files too.
  if (inChild) inChild();
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

std::optional<int> WaitForChild(pid_t pid, int boundSeconds) {
  // Fifty polls of 20 ms make a second: a bound of 10 gives 500 tries.
  for (int i = 0; i < boundSeconds * 50; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

int ExitCodeOf(pid_t pid, int boundSeconds) {
  const std::optional<int> status = WaitForChild(pid, boundSeconds);
  if (!status) return -1;
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

}  // namespace kadro::test
