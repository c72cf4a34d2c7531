/*
 * Works out where the program's folders are and makes temporary files and folders in them. The
 * functions for settings, data, temporary files, documents and pictures look at KADRO_HOME first,
 * then fall back to the XDG variables, HOME or the place of the executable. ProgramFile and
 * ProgramDir depend on the executable alone, and the data and machine folders build on them. The
 * environment is read anew on each call, so a changed variable shows in the next answer.
 */
#include "platform/core/Folders.h"

#include "platform/core/InstallDirs.h"
#include "platform/core/Process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace kadro::platform {

namespace {

// A variable set to an empty string counts as unset, so an empty KADRO_HOME leaves the normal
// folders in use.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

std::string Home() { return EnvOr("HOME", "/tmp"); }

std::string KadroHome() { return EnvOr("KADRO_HOME", ""); }

// The outcome of EnsureDir is dropped: callers get the path even when the folder could not be
// made, and notice only when they use it.
std::string Ensured(const std::string& dir) {
  EnsureDir(dir);
  return dir;
}

// A folder as the desktop's user-dirs.dirs file names it (XDG_DOCUMENTS_DIR="$HOME/Dokumente"),
// or "".
std::string UserDirsEntry(const std::string& name) {
  const std::string config = EnvOr("XDG_CONFIG_HOME", JoinPath(Home(), ".config"));
  std::ifstream in(JoinPath(config, "user-dirs.dirs"));
  std::string line;
  while (std::getline(in, line)) {
    // With the "=" in the key, a longer name that starts the same does not match. Commented lines
    // fail too, since the key must stand at column 0.
    const std::string key = name + "=";
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With HOME=/home/u, "$HOME/Dokumente" becomes "/home/u/Dokumente"; 5 is the length of
    // "$HOME".
    if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
    // A value that is only $HOME means "no documents folder" in that file's convention.
    if (value.empty() || value == Home() || value == Home() + "/") return {};
    return value;
  }
  return {};
}

}  // namespace

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  // One separator is dropped when both sides bring one: "/a/" and "/b" give "/a/b".
  if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
  return b.front() == '/' ? a + b : a + "/" + b;
}

bool EnsureDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The answer comes from looking at the folder, not from ec, so one that already existed counts
  // as success and a file of that name as failure.
  return DirExists(dir);
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileCanStandAt(const std::string& path) {
  if (DirExists(path)) return false;
  const size_t slash = path.find_last_of('/');
  // At least one character is kept so that "/a.txt", with its slash at 0, asks about "/" and not
  // an empty path.
  return DirExists(slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(1, slash)));
}

std::string ProgramFile() {
  std::error_code ec;
  // The link names the real executable even when the program was started through a symbolic link.
  // On failure the path is empty and ProgramDir answers ".".
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string ProgramDir() {
  std::string f = ProgramFile();
  auto pos = f.rfind('/');
  return pos == std::string::npos ? std::string(".") : f.substr(0, pos);
}

std::string ProgramDataDir() {
  const std::string home = KadroHome();
  if (!home.empty()) {
    const std::string own = JoinPath(home, "share/kadro");
    if (DirExists(own)) return own;
  }
  const std::string exeDir = ProgramDir();
  // bin/ sits beside share/ in an installation and in a build tree.
  const std::string beside = JoinPath(exeDir, "../share/kadro");
  std::error_code ec;
  // Resolves the "..", so /opt/k/bin/../share/kadro becomes /opt/k/share/kadro. The weak form also
  // accepts a path whose last parts do not exist.
  auto canon = fs::weakly_canonical(beside, ec);
  const std::string found = ec ? beside : canon.string();
  // A program copied or linked away from its installation still finds the installed data.
  if (!DirExists(found) && DirExists(InstalledDataDir())) return InstalledDataDir();
  return found;
}

std::string UserConfigDir() {
  const std::string home = KadroHome();
  if (!home.empty()) return Ensured(JoinPath(home, "config"));
  return Ensured(JoinPath(EnvOr("XDG_CONFIG_HOME", JoinPath(Home(), ".config")), "kadro"));
}

std::string SystemDataDir() {
  const std::string home = KadroHome();
  if (!home.empty()) return Ensured(JoinPath(home, "system"));
  return Ensured(JoinPath(JoinPath(EnvOr("XDG_DATA_HOME", JoinPath(Home(), ".local/share")), "kadro"), "system"));
}

std::string MachineConfigDir() {
  const std::string home = KadroHome();
  if (!home.empty()) return Ensured(JoinPath(home, "machine"));
  std::error_code ec;
  auto prefix = fs::weakly_canonical(JoinPath(ProgramDir(), ".."), ec);
  // The file-system hierarchy keeps the configuration of what is installed in /usr in /etc.
  if (!ec && prefix == "/usr") return "/etc/kadro";
  return JoinPath(ec ? JoinPath(ProgramDir(), "..") : prefix.string(), "etc/kadro");
}

std::string TempDir() {
  const std::string home = KadroHome();
  if (!home.empty()) return Ensured(JoinPath(home, "tmp"));
  return Ensured(EnvOr("TMPDIR", "/tmp"));
}

std::string DocumentsDir() {
  const std::string home = KadroHome();
  if (!home.empty()) return Ensured(JoinPath(home, "Documents"));
  const std::string xdg = EnvOr("XDG_DOCUMENTS_DIR", "");
  if (!xdg.empty()) return xdg;
  const std::string fromUserDirs = UserDirsEntry("XDG_DOCUMENTS_DIR");
  if (!fromUserDirs.empty()) return fromUserDirs;
  const std::string docs = JoinPath(Home(), "Documents");
  // Only this default is checked for existence; a folder named by the environment or
  // user-dirs.dirs is returned as it stands.
  return DirExists(docs) ? docs : Home();
}

std::string PicturesDir() {
  const std::string home = KadroHome();
  std::string pictures;
  if (!home.empty()) {
    pictures = JoinPath(home, "Pictures");
  } else {
    pictures = EnvOr("XDG_PICTURES_DIR", "");
    if (pictures.empty()) pictures = UserDirsEntry("XDG_PICTURES_DIR");
    if (pictures.empty()) pictures = JoinPath(Home(), "Pictures");
  }
  return DirExists(pictures) ? pictures : DocumentsDir();
}

std::string MakeTempFile(const std::string& dir, const std::string& prefix) {
  std::string templ = JoinPath(dir, prefix + "XXXXXX.tmp");
  // mkstemps replaces the X's inside templ itself, so templ then holds the real name. The 4 is the
  // length of ".tmp", which tells it where the X's end.
  int fd = ::mkstemps(templ.data(), 4);
  if (fd < 0) {
    SetLastError(static_cast<DWORD>(errno));
    return {};
  }
  ::close(fd);
  return templ;
}

std::string MakeTempFile(const std::string& dir, const std::string& prefix, const std::string& suffix) {
  std::string templ = JoinPath(dir, prefix + "XXXXXX" + suffix);
  // The count must match the suffix exactly, or the six X's are not found and the call fails.
  int fd = ::mkstemps(templ.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    SetLastError(static_cast<DWORD>(errno));
    return {};
  }
  ::close(fd);
  return templ;
}

std::string MakeTempFolder(const std::string& dir, const std::string& prefix) {
  std::string templ = JoinPath(dir, prefix + "XXXXXX");
  // mkdtemp wants the X's at the very end, so a folder name takes no suffix.
  if (!::mkdtemp(templ.data())) {
    SetLastError(static_cast<DWORD>(errno));
    return {};
  }
  return templ;
}

}  // namespace kadro::platform
