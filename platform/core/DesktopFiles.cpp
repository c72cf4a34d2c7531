#include "platform/core/DesktopFiles.h"

#include "platform/core/Folders.h"
#include "platform/core/SpawnProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace kadro::platform {

namespace {

const char* const kEntries[] = {"kadro.desktop", "kadro-job.desktop"};
const char* const kMimePackage = "kadro.xml";
const char* const kIconNames[] = {"kadro.png", "kadro.svg"};
// The files update-mime-database writes beside packages/ (the media-type folders come on top).
const char* const kMimeDatabaseFiles[] = {"aliases", "generic-icons", "globs",   "globs2", "icons",
                                          "magic",   "mime.cache",    "subclasses", "treemagic",
                                          "types",   "version",       "XMLnamespaces"};

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Canonical(const std::string& path) {
  std::error_code ec;
  auto p = fs::weakly_canonical(path, ec);
  std::string s = ec ? path : p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The share folder of the installation the program runs from (<prefix>/share).
std::string PrefixShareDir() { return Canonical(JoinPath(ProgramDir(), "../share")); }

// The first of the candidates that exists as a file, or "".
std::string FirstFile(std::initializer_list<std::string> candidates) {
  for (const auto& c : candidates)
    if (FileExists(c)) return c;
  return {};
}

// Where the shipped desktop files are: the program data of a build tree or an unpacked folder
// keeps them in desktop/, an installation in the desktop's own folders.
std::string ShippedEntry(const std::string& name) {
  return FirstFile({JoinPath(ProgramDataDir(), "desktop/" + name), JoinPath(PrefixShareDir(), "applications/" + name)});
}

std::string ShippedMimePackage() {
  return FirstFile({JoinPath(ProgramDataDir(), std::string("desktop/") + kMimePackage),
                    JoinPath(PrefixShareDir(), std::string("mime/packages/") + kMimePackage)});
}

std::string ShippedIconTheme() {
  for (const auto& dir : {JoinPath(ProgramDataDir(), "icons/hicolor"), JoinPath(PrefixShareDir(), "icons/hicolor")})
    if (DirExists(dir)) return dir;
  return {};
}

bool ReadAll(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Writes through a temporary file and a rename, so a reader never sees half a file.
bool WriteAll(const std::string& path, const std::string& text) {
  if (!EnsureDir(fs::path(path).parent_path().string())) return false;
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) {
      std::remove(temp.c_str());
      return false;
    }
  }
  ::chmod(temp.c_str(), 0644);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !ec && !fs::exists(fs::symlink_status(path, ec));
}

// Removes a folder when it is empty; true when it is gone.
bool RemoveIfEmpty(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return !fs::exists(dir, ec);
  if (!fs::is_empty(dir, ec) || ec) return false;
  return fs::remove(dir, ec) && !ec;
}

bool HasFileEndingIn(const std::string& dir, const std::string& ending) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) return true;
  }
  return false;
}

// A program argument quoted for an Exec line: inside double quotes, `"`, `` ` ``, `$` and `\` take
// a backslash; then the line, being a string value, doubles every backslash, and `%` doubles as
// the field codes ask.
std::string ExecQuoted(const std::string& program) {
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += "\\\\";
    else if (c == '%') value += "%%";
    else value += c;
  }
  return value;
}

void UpdateMimeDatabase(const std::string& mimeDir) {
  // Without the tool the desktop reads no user types at all; nothing to bring up to date then.
  RunProgramQuietly("update-mime-database", {mimeDir});
}

void UpdateMenuCache(const std::string& applicationsDir) {
  RunProgramQuietly("update-desktop-database", {applicationsDir});
}

// The MIME database of a folder whose packages/ holds nothing more describes nothing: it goes,
// with the folders that held it, unless something else lives there.
void RemoveEmptyMimeDatabase(const std::string& mimeDir) {
  for (const char* name : kMimeDatabaseFiles) RemoveFile(JoinPath(mimeDir, name));
  std::error_code ec;
  std::vector<std::string> mediaDirs;
  for (fs::directory_iterator it(mimeDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory()) mediaDirs.push_back(it->path().string());
  for (const auto& dir : mediaDirs) {
    std::vector<std::string> generated;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".xml") generated.push_back(it->path().string());
    for (const auto& f : generated) RemoveFile(f);
    RemoveIfEmpty(dir);
  }
  RemoveIfEmpty(mimeDir);
}

}  // namespace

std::string UserDesktopDataDir() {
  const std::string home = Env("KADRO_HOME");
  if (!home.empty()) return JoinPath(home, "share");
  const std::string xdg = Env("XDG_DATA_HOME");
  // The base directory specification ignores a relative path.
  if (!xdg.empty() && xdg.front() == '/') return xdg;
  const std::string userHome = Env("HOME");
  return JoinPath(userHome.empty() ? std::string("/tmp") : userHome, ".local/share");
}

bool DesktopFilesInstalledWithProgram() {
  const std::string share = PrefixShareDir();
  if (!FileExists(JoinPath(share, "applications/kadro.desktop"))) return false;
  std::string dirs = Env("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::stringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty() && Canonical(dir) == share) return true;
  return false;
}

std::string DesktopEntryForProgram(const std::string& shipped, const std::string& program) {
  std::istringstream in(shipped);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    // The shipped entries start their Exec and TryExec lines with the program's bare name.
    for (const std::string key : {"Exec=kadro", "TryExec=kadro"}) {
      if (line.compare(0, key.size(), key) == 0 && (line.size() == key.size() || line[key.size()] == ' ')) {
        line = key.substr(0, key.find('=') + 1) + ExecQuoted(program) + line.substr(key.size());
        break;
      }
    }
    out += line;
    out += '\n';
  }
  return out;
}

bool InstallUserDesktopFiles(const std::string& dataDir, std::vector<std::string>* written, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  const std::string program = ProgramFile();
  std::vector<std::pair<std::string, std::string>> files;  // relative path, contents
  for (const char* name : kEntries) {
    std::string text;
    const std::string from = ShippedEntry(name);
    if (from.empty() || !ReadAll(from, &text)) return fail(std::string("The menu entry ") + name + " is not installed.");
    files.emplace_back(std::string("applications/") + name, DesktopEntryForProgram(text, program));
  }
  {
    std::string text;
    const std::string from = ShippedMimePackage();
    if (from.empty() || !ReadAll(from, &text)) return fail("The file types of kadro (kadro.xml) are not installed.");
    files.emplace_back(std::string("mime/packages/") + kMimePackage, text);
  }
  const std::string theme = ShippedIconTheme();
  std::error_code ec;
  if (!theme.empty()) {
    for (fs::directory_iterator it(theme, ec), end; !ec && it != end; it.increment(ec)) {
      for (const char* icon : kIconNames) {
        const std::string from = JoinPath(it->path().string(), std::string("apps/") + icon);
        std::string data;
        if (FileExists(from) && ReadAll(from, &data))
          files.emplace_back("icons/hicolor/" + it->path().filename().string() + "/apps/" + icon, data);
      }
    }
  }
  for (const auto& [relative, text] : files) {
    if (!WriteAll(JoinPath(dataDir, relative), text)) return fail("Cannot write " + JoinPath(dataDir, relative) + ".");
    if (written) written->push_back(relative);
  }
  UpdateMimeDatabase(JoinPath(dataDir, "mime"));
  UpdateMenuCache(JoinPath(dataDir, "applications"));
  return true;
}

bool RemoveUserDesktopFiles(const std::string& dataDir, std::string* error) {
  bool removed = true;
  std::string failed;
  auto remove = [&](const std::string& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return;
    if (!RemoveFile(path)) {
      removed = false;
      failed = path;
    }
  };
  const std::string applications = JoinPath(dataDir, "applications");
  const std::string mime = JoinPath(dataDir, "mime");
  const std::string packages = JoinPath(mime, "packages");
  const std::string theme = JoinPath(dataDir, "icons/hicolor");
  const bool hadApplications = DirExists(applications);
  const bool hadMime = DirExists(mime);
  for (const char* name : kEntries) remove(JoinPath(applications, name));
  remove(JoinPath(packages, kMimePackage));

  std::error_code ec;
  std::vector<std::string> sizes;
  for (fs::directory_iterator it(theme, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory()) sizes.push_back(it->path().string());
  for (const auto& size : sizes) {
    for (const char* icon : kIconNames) remove(JoinPath(size, std::string("apps/") + icon));
    RemoveIfEmpty(JoinPath(size, "apps"));
    RemoveIfEmpty(size);
  }
  RemoveIfEmpty(theme);
  RemoveIfEmpty(JoinPath(dataDir, "icons"));

  if (hadMime) {
    RemoveIfEmpty(packages);
    if (DirExists(packages)) {
      UpdateMimeDatabase(mime);
      // The tool empties the folder of a media type it no longer holds but leaves it.
      std::vector<std::string> mediaDirs;
      for (fs::directory_iterator it(mime, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory()) mediaDirs.push_back(it->path().string());
      for (const auto& dir : mediaDirs) RemoveIfEmpty(dir);
    } else {
      RemoveEmptyMimeDatabase(mime);
    }
  }
  if (hadApplications) {
    if (HasFileEndingIn(applications, ".desktop")) {
      UpdateMenuCache(applications);
    } else {
      RemoveFile(JoinPath(applications, "mimeinfo.cache"));
      RemoveIfEmpty(applications);
    }
  }
  if (!removed && error) *error = "Cannot remove " + failed + ".";
  return removed;
}

}  // namespace kadro::platform
