// The printer-check watchdog. The program starts it beside itself while it tests the installed
// printers' drivers and ends it when the test is over:
//
//   kcheck <program> <system folder> <the program's command line>
//
// Should the program end while a printer is being tested (its crash marker "chkprint.inf" is
// still in the system folder), the watchdog starts the program again with the same arguments; that
// start finds the marker, records the printer as bad and goes on without it.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> ArgumentsOf(pid_t pid) {
  std::vector<std::string> args;
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

// The command line as one text, split at blanks; double quotes group.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kcheck <program> <system folder> [command line]\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string marker = std::string(argv[2]) + "/chkprint.inf";
  const pid_t parent = ::getppid();
  std::vector<std::string> args = ArgumentsOf(parent);
  if (args.empty()) {
    args.push_back(program);
    for (const auto& w : Split(argc > 3 ? argv[3] : "")) args.push_back(w);
  }

  // The parent ends the watchdog (SIGTERM) when the check is over; until then it waits for the
  // parent to go away.
  while (::getppid() == parent) ::usleep(100 * 1000);

  struct stat st {};
  if (::stat(marker.c_str(), &st) != 0) return 0;  // the program ended normally
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  ::execv(program.c_str(), cargs.data());
  std::perror("kcheck: cannot start the program again");
  return 1;
}
