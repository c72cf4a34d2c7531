// kadro: label designer and print engine.
#include "app/AppMain.h"
#include "app/ModuleRegistration.h"
#include "services/RunLog.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  const int rc = AppMain(argc, argv);
  Registrar.reset();
  if (!RunLogPath.empty()) {
    std::error_code ec;
    const auto where = std::filesystem::absolute(RunLogPath, ec);
    std::printf("Run log: %s\n", ec ? RunLogPath.c_str() : where.c_str());
  }
  return rc;
}
