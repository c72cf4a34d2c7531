/*
 * Finds data files whatever the letter case of their names, and fills a data folder with the
 * shipped files it lacks. Seeding looks up each target through the same search, so a file present
 * in another letter case is kept, not doubled.
 */
#include "services/DataFiles.h"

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
  // With no match, the exact path still goes back, so the caller has a place to create the file.
  return exact;
}

int SeedDataFolder(const std::string& folder, const std::string& shipped) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (folder.empty() || shipped.empty() || fs::equivalent(folder, shipped, ec)) return 0;
  int copied = 0;
  for (const auto& entry : fs::directory_iterator(shipped, ec)) {
    std::error_code entryError;
    if (!entry.is_regular_file(entryError)) continue;
    const std::string name = entry.path().filename().string();
    const std::string target = FindDataFile(folder, name);
    if (fs::exists(target, entryError)) continue;
    // Copying under another name and renaming at the end keeps a half-written file from passing
    // the exists test on the next run.
    const std::string partial = target + ".partial";
    if (!fs::copy_file(entry.path(), partial, fs::copy_options::overwrite_existing, entryError)) continue;
    // Installed data is often read-only; the user's copy must take the program's changes.
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, entryError);
    fs::rename(partial, target, entryError);
    if (entryError) {
      fs::remove(partial, entryError);
      continue;
    }
    ++copied;
  }
  return copied;
}
