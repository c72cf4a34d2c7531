/*
 * Hands files to the xdg-email program as attachments; Create looks the program up on the path and
 * yields a mailer only if it is there.
 */
#include "platform/framework/TMailer.h"

#include "platform/core/SpawnProgram.h"

#include <vector>

namespace {
constexpr const char* kMailProgram = "xdg-email";
}  // namespace

std::unique_ptr<TMailer> TMailer::Create() {
  std::string program = kadro::platform::FindProgramOnPath(kMailProgram);
  if (program.empty()) return nullptr;
  return std::unique_ptr<TMailer>(new TMailer(std::move(program)));
}

bool TMailer::IsAvailable() const { return !kadro::platform::FindProgramOnPath(program_).empty(); }

bool TMailer::SendDocuments(HWND, const std::string& paths, const std::string&, int) const {
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < paths.size()) {
    size_t end = paths.find(';', start);
    if (end == std::string::npos) end = paths.size();
    // Empty pieces add nothing: "a.txt;;b.txt;" gives two --attach pairs, and ";" gives none, so
    // nothing is run and the answer is false.
    if (end > start) {
      arguments.push_back("--attach");
      arguments.push_back(paths.substr(start, end - start));
    }
    start = end + 1;
  }
  if (arguments.empty()) return false;
  return kadro::platform::RunProgram(program_, arguments) == 0;
}
