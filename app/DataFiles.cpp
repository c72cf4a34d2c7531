/*
 * Resolves a file name in a folder: an exact match wins, then the first entry that matches
 * ignoring case; failing both, the exact path is returned although nothing exists there.
 */
#include "app/DataFiles.h"

#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"

#include <filesystem>

std::string FindDataFile(const std::string& folder, const std::string& name) {
  const std::string exact = kadro::platform::JoinPath(folder, name);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string candidate = entry.path().filename().string();
    if (kadro::platform::EqualsNoCase(candidate, name)) return entry.path().string();
  }
  return exact;
}
