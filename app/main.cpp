// kadro: label designer and print engine.
#include "app/RunLog.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The "log" switch: the run log goes beside the program, or to the temporary folder when the
// program folder cannot take it.
void StartRunLog() {
  using namespace kadro::platform;
  RunLogPath = JoinPath(ProgramDir(), "KADRORUN.LOG");
  int fd = ::open(RunLogPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    RunLogPath = JoinPath(TempDir(), "KADRORUN.LOG");
  else
    ::close(fd);
  WriteRunLog("LOG FILE BEGIN\r\n");
  WriteRunLog("Program version: %d.%d.%d Build: %d\r\n", KADRO_VERSION_MAJOR, KADRO_VERSION_MINOR,
              KADRO_VERSION_PATCH, KADRO_BUILD_NUMBER);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg[0] == '-' || arg[0] == '/') && kadro::platform::EqualsNoCase(arg.substr(1), "log")) StartRunLog();
  }
  if (!RunLogPath.empty()) std::printf("Run log: %s\n", RunLogPath.c_str());
  return 0;
}
