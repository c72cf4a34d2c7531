// kadro: label designer and print engine.
#include "app/AppMain.h"
#include "app/CommandLineHelp.h"
#include "app/ExampleLabel.h"
#include "app/ModuleRegistration.h"
#include "services/RunLog.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
// Says where the run log went, when one was written.
void SayWhereTheRunLogWent() {
  if (RunLogPath.empty()) return;
  std::error_code ec;
  const auto where = std::filesystem::absolute(RunLogPath, ec);
  std::printf("Run log: %s\n", ec ? RunLogPath.c_str() : where.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  if (AnswerHelpSwitch(argc, argv)) return 0;
  // "-example" is a job of the command line: build, save and reopen the example label, print its
  // series, say where everything went, and end (without a window, also on a display). It writes
  // the run log too when asked: "-log -example" is the README's first command, and the log is
  // where a failed example says why.
  bool example = false, exampleFailed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg == "-example" || arg == "/example") {
      if (!example) StartRunLogWhenAsked(argc, argv);
      example = true;
      exampleFailed = true;
      std::string error;
      const std::string path = MakeExampleLabel(&error);
      if (path.empty()) {
        std::printf("Example label: %s\n", error.c_str());
        continue;
      }
      std::printf("Example label (a text, a frame, a counter and its barcode), saved and opened again: %s\n",
                  path.c_str());
      ExamplePrintResult printed;
      if (!PrintExampleSeries(path, 10, &printed, &error)) {
        std::printf("Example series: %s\n", error.c_str());
        continue;
      }
      std::printf("Example series of 10 labels printed:\n  as PDF: %s\n  through the label-printer driver: %s\n"
                  "  what that printer printed, one picture per label: %s ...\n",
                  printed.Pdf.c_str(), printed.Stream.c_str(), printed.PicturesFrom.c_str());
      const std::string folder = path.substr(0, path.find_last_of('/'));
      const std::string products = MakeExampleLookupLabel(folder, &error);
      ExamplePrintResult looked;
      if (products.empty() || !PrintExampleLookupSeries(products, 5, &looked, &error)) {
        std::printf("Example lookup series: %s\n", error.c_str());
        continue;
      }
      std::printf("Example series of %d labels whose product names come from a SQLite table (%s/kadro products.db):\n"
                  "  label: %s\n  through the label-printer driver: %s\n  one picture per label: %s ...\n",
                  looked.Labels, folder.c_str(), products.c_str(), looked.Stream.c_str(), looked.PicturesFrom.c_str());
      exampleFailed = false;
    }
  }
  if (example) {
    SayWhereTheRunLogWent();
    std::fflush(stdout);
    return exampleFailed ? 1 : 0;
  }
  const int rc = AppMain(argc, argv);
  Registrar.reset();
  SayWhereTheRunLogWent();
  return rc;
}
