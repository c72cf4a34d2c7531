#include "platform/core/ConfinedFiles.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/OutputFailure.h"
#include "platform/core/StopSignals.h"

namespace kadro::platform {

namespace {

// The confinement of the program's thread. A thread handed work never reads it: what it writes
// goes through the folders it was handed with the work (TWriteFoldersOfWork).
std::atomic<const TWriteConfinement*> g_current{nullptr};
// The work this thread is doing, when it was handed some.
thread_local const TWriteFoldersOfWork* t_work = nullptr;

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? path : (cwd / path).string();
}

// The rest after prefix, with "." and ".." folded; false when path is not under prefix or the
// rest climbs above it. Folding ".." by the names is sound here only because no link on the way
// is ever followed.
bool RestUnder(const std::vector<std::string>& path, const std::vector<std::string>& prefix,
               std::vector<std::string>& rest) {
  if (prefix.size() > path.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (path[i] != prefix[i]) return false;
  rest.clear();
  for (size_t i = prefix.size(); i < path.size(); ++i) {
    if (path[i] == ".") continue;
    if (path[i] == "..") {
      if (rest.empty()) return false;
      rest.pop_back();
      continue;
    }
    rest.push_back(path[i]);
  }
  return true;
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += (i ? "/" : "") + parts[i];
  return out.empty() ? "." : out;
}

// Opens the folder rest[0..count) below dirFd, following no link and never leaving dirFd.
int OpenBeneath(int dirFd, const std::vector<std::string>& rest, size_t count) {
  const std::string relative = Join(rest, count);
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, dirFd, relative.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  // A kernel without openat2 (or a sandbox that refuses it): one name at a time.
  int current = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  for (size_t i = 0; i < count && current >= 0; ++i) {
    const int next = ::openat(current, rest[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    ::close(current);
    errno = saved;
    current = next;
  }
  return current;
}

bool IsLink(int dirFd, const std::string& name) {
  struct stat st {};
  return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// A regular file with a second name may be a hard link planted in the folder to a file elsewhere:
// writing it would write that file, so it is refused as a symbolic link is.
bool IsSharedFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink > 1; }

bool IsSharedFileAt(int dirFd, const std::string& name) {
  struct stat st {};
  return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsSharedFile(st);
}

struct TPlaceCloser {
  TWriteFolders::Place& place;
  ~TPlaceCloser() {
    if (place.ParentFd >= 0) ::close(place.ParentFd);
    place.ParentFd = -1;
  }
};

int FlagsOf(OutputMode mode) {
  switch (mode) {
    case OutputMode::Replace: return O_WRONLY | O_CREAT | O_TRUNC;
    case OutputMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    case OutputMode::Update: return O_RDWR | O_CREAT | O_APPEND;
    case OutputMode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_WRONLY;
}

}  // namespace

TWriteFolders::TWriteFolders(const std::vector<std::string>& folders) {
  for (const std::string& named : folders) {
    if (named.empty()) continue;
    const std::string absolute = Absolute(named);
    char real[PATH_MAX];
    if (::realpath(absolute.c_str(), real) == nullptr) continue;
    Folder f;
    f.Fd = ::open(real, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (f.Fd < 0) continue;
    f.RealPath = real;
    f.Real = Components(real);
    std::vector<std::string> spelled;
    // The named form, with "." and ".." folded as written, matches paths built from the name.
    if (RestUnder(Components(absolute), {}, spelled)) f.Spelled = spelled;
    else f.Spelled = f.Real;
    folders_.push_back(std::move(f));
  }
}

TWriteFolders::~TWriteFolders() {
  for (Folder& f : folders_) ::close(f.Fd);
}

namespace {
// The folders this thread's writes go through: those of the work it was handed, else those of
// the program thread's confinement; null for none. Held by the work or the confinement.
const std::shared_ptr<const TWriteFolders>& HeldInForce() {
  static const std::shared_ptr<const TWriteFolders> none;
  if (t_work != nullptr) return t_work->Folders();
  const TWriteConfinement* confinement = g_current;
  return confinement == nullptr ? none : confinement->Folders();
}
}  // namespace

TWriteConfinement::TWriteConfinement(const std::vector<std::string>& folders)
    : folders_(std::make_shared<const TWriteFolders>(folders)), outer_(g_current) {
  g_current = this;
}

TWriteConfinement::~TWriteConfinement() { g_current = outer_; }

const TWriteConfinement* TWriteConfinement::Current() { return g_current; }

std::shared_ptr<const TWriteFolders> TWriteConfinement::InForce() { return HeldInForce(); }

TWriteFoldersOfWork::TWriteFoldersOfWork(std::shared_ptr<const TWriteFolders> folders)
    : folders_(std::move(folders)), outer_(t_work) {
  t_work = this;
}

TWriteFoldersOfWork::~TWriteFoldersOfWork() { t_work = outer_; }


bool TWriteFolders::Locate(const std::string& path, const Folder*& folder, std::vector<std::string>& rest) const {
  const std::vector<std::string> parts = Components(Absolute(path));
  for (const Folder& f : folders_) {
    if ((RestUnder(parts, f.Real, rest) || RestUnder(parts, f.Spelled, rest)) && !rest.empty()) {
      folder = &f;
      return true;
    }
  }
  return false;
}

ConfinedCheck TWriteFolders::Check(const std::string& path, std::string* resolved) const {
  if (path.empty()) return ConfinedCheck::Outside;
  // Resolved once, here: ".." and the links of the folders on the way, as their owner set them,
  // are followed; the file's own name never is (a link there is refused below). What is opened
  // later is this resolved path, reached again with no link followed.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path absolute = fs::path(Absolute(path));
  const fs::path name = absolute.filename();
  fs::path real;
  if (name.empty() || name == "." || name == "..") real = fs::weakly_canonical(absolute, ec);
  else real = fs::weakly_canonical(absolute.parent_path(), ec) / name;
  if (ec) return ConfinedCheck::Outside;
  const Folder* folder = nullptr;
  std::vector<std::string> rest;
  if (!Locate(real.string(), folder, rest)) return ConfinedCheck::Outside;
  const std::string inside = folder->RealPath + (folder->RealPath == "/" ? "" : "/") + Join(rest, rest.size());
  Place place;
  TPlaceCloser closer{place};
  if (!Reach(inside, place)) {
    if (errno == ELOOP) return ConfinedCheck::LinkInTheWay;
    // A folder on the way that is not there: the path is inside, and writing it will fail.
    if (errno != ENOENT) return ConfinedCheck::Outside;
  } else if (IsLink(place.ParentFd, place.Name) || IsSharedFileAt(place.ParentFd, place.Name)) {
    // A link as the file itself, dangling or not, symbolic or hard, would be written through.
    return ConfinedCheck::LinkInTheWay;
  }
  if (resolved != nullptr) *resolved = inside;
  return ConfinedCheck::Inside;
}

bool TWriteFolders::Reach(const std::string& path, Place& place) const {
  const Folder* folder = nullptr;
  std::vector<std::string> rest;
  if (!Locate(path, folder, rest)) {
    errno = EACCES;
    return false;
  }
  place.ParentFd = OpenBeneath(folder->Fd, rest, rest.size() - 1);
  if (place.ParentFd < 0) {
    // A folder on the way that is missing stays ENOENT; anything that would leave the folder
    // or follow a link is a link in the way.
    if (errno == EXDEV || errno == ENOTDIR) errno = ELOOP;
    return false;
  }
  place.Name = rest.back();
  return true;
}

int OpenOutputFile(const std::string& path, OutputMode mode) {
  const TWriteFolders* confinement = HeldInForce().get();
  if (confinement == nullptr) return ::open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, 0666);
  TWriteFolders::Place place;
  TPlaceCloser closer{place};
  if (!confinement->Reach(path, place)) return -1;
  // Emptied only once it is known to be no hard link to a file elsewhere.
  const int fd = ::openat(place.ParentFd, place.Name.c_str(), (FlagsOf(mode) & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || IsSharedFile(st) || (mode == OutputMode::Replace && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)) {
    const int saved = IsSharedFile(st) ? ELOOP : errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

namespace {

// What a path names now, with no link followed; false when nothing is there.
bool StatOutputPath(const std::string& path, struct stat& st) {
  const TWriteFolders* confinement = HeldInForce().get();
  if (confinement == nullptr) return ::lstat(path.c_str(), &st) == 0;
  TWriteFolders::Place place;
  TPlaceCloser closer{place};
  if (!confinement->Reach(path, place)) return false;
  return ::fstatat(place.ParentFd, place.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The files this process holds alone, by device and inode, with the descriptor that holds each: a
// second print of this process to a file the first still writes would wait for itself.
std::mutex g_heldMutex;
std::map<std::pair<dev_t, ino_t>, int> g_held;

bool HeldHere(const struct stat& st) {
  const std::lock_guard<std::mutex> lock(g_heldMutex);
  const auto it = g_held.find({st.st_dev, st.st_ino});
  if (it == g_held.end()) return false;
  // A descriptor closed since (or reused for another file) holds it no longer.
  struct stat now {};
  if (::fstat(it->second, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) return true;
  g_held.erase(it);
  return false;
}

void NoteHeld(const struct stat& st, int fd) {
  const std::lock_guard<std::mutex> lock(g_heldMutex);
  g_held[{st.st_dev, st.st_ino}] = fd;
}

}  // namespace

int OpenOutputFileAlone(const std::string& path, OutputMode mode) {
  for (;;) {
    // Opened without emptying: what another job is writing stays its own until the lock is ours.
    const int fd = OpenOutputFile(path, mode == OutputMode::CreateNew || mode == OutputMode::Update ? mode : OutputMode::Append);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return -1;
    }
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked && HeldHere(st)) {
      ::close(fd);
      errno = EBUSY;
      return -1;
    }
    while (!locked) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
      }
      if (StopRequested()) {
        ::close(fd);
        errno = EINTR;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    // The job before may have put its file in place (or removed it) while this one waited: the
    // lock is then on a file the path no longer names, and the path is opened again.
    struct stat named {};
    if (!StatOutputPath(path, named) || named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
      ::close(fd);
      continue;
    }
    if (mode == OutputMode::Replace && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return -1;
    }
    NoteHeld(st, fd);
    return fd;
  }
}

bool RenameOutputFile(const std::string& from, const std::string& to) {
  const TWriteFolders* confinement = HeldInForce().get();
  if (confinement == nullptr) return ::rename(from.c_str(), to.c_str()) == 0;
  TWriteFolders::Place source, target;
  TPlaceCloser closeSource{source}, closeTarget{target};
  if (!confinement->Reach(from, source) || !confinement->Reach(to, target)) return false;
  return ::renameat(source.ParentFd, source.Name.c_str(), target.ParentFd, target.Name.c_str()) == 0;
}

bool RemoveOutputFile(const std::string& path) {
  const TWriteFolders* confinement = HeldInForce().get();
  if (confinement == nullptr) return ::unlink(path.c_str()) == 0;
  TWriteFolders::Place place;
  TPlaceCloser closer{place};
  if (!confinement->Reach(path, place)) return false;
  return ::unlinkat(place.ParentFd, place.Name.c_str(), 0) == 0;
}

bool WriteOutputFile(const std::string& path, const void* bytes, size_t size) {
  const int fd = OpenOutputFile(path, OutputMode::Replace);
  if (fd < 0) return false;
  const auto* p = static_cast<const char*>(bytes);
  size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, p + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  const bool ok = done == size && ::close(fd) == 0;
  if (done != size) ::close(fd);
  // A file cut short (a full disk, a size limit) is no file at all.
  if (!ok) {
    const int saved = errno;
    NoteOutputFailure(path, saved);
    RemoveOutputFile(path);
    errno = saved;
  }
  return ok;
}

}  // namespace kadro::platform
