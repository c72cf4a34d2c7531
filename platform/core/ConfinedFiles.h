// Files written on behalf of someone who may only write inside some folders (a job file). While a
// TWriteConfinement lives, every file opened, renamed or removed through the functions below is
// reached from a descriptor of one of its folders, one name at a time, and a symbolic link met on
// the way is an error instead of a way out: a link planted in the folder, a folder swapped for a
// link between the check and the write, or a ".." that climbs out cannot reach a file outside. A
// regular file with more than one name (a hard link planted beside the others) counts as a link.
// Without a confinement in force the functions act on the path as it stands.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kadro::platform {

enum class ConfinedCheck {
  Inside,        // the path lies in one of the folders
  Outside,       // the path lies in none of them (or names no file)
  LinkInTheWay,  // a symbolic link stands on the way to the file, or is the file (or a hard link is)
};

// The folders a confinement lets files be written in, each resolved once and held open. Shared:
// work handed to another thread (a job's page pictures, written by the picture workers after the
// job's line has ended) keeps the folders it was handed under for as long as it runs.
class TWriteFolders {
 public:
  // The folders as named (a folder that cannot be opened is left out).
  explicit TWriteFolders(const std::vector<std::string>& folders);
  ~TWriteFolders();
  TWriteFolders(const TWriteFolders&) = delete;
  TWriteFolders& operator=(const TWriteFolders&) = delete;

  // Where path (absolute, or relative to the working folder) lies; when inside, resolved is the
  // path as it will be written: the folder's real path and the rest with "." and ".." folded.
  ConfinedCheck Check(const std::string& path, std::string* resolved = nullptr) const;

  struct Place {
    int ParentFd = -1;  // the folder that holds the file, opened with no link followed (owned)
    std::string Name;   // the file's own name in it
  };
  // Opens the folder that holds path; false (errno set: EACCES outside, ELOOP a link in the
  // way) when it cannot be reached from one of the folders without a link.
  bool Reach(const std::string& path, Place& place) const;

 private:
  struct Folder {
    std::vector<std::string> Real, Spelled;  // components of the resolved and the named form
    std::string RealPath;
    int Fd = -1;
  };
  // The folder path lies in and the components after it; false when none holds it.
  bool Locate(const std::string& path, const Folder*& folder, std::vector<std::string>& rest) const;

  std::vector<Folder> folders_;
};

class TWriteConfinement {
 public:
  // Installs the folders for the program's thread until destroyed; an inner confinement
  // replaces an outer one.
  explicit TWriteConfinement(const std::vector<std::string>& folders);
  ~TWriteConfinement();
  TWriteConfinement(const TWriteConfinement&) = delete;
  TWriteConfinement& operator=(const TWriteConfinement&) = delete;

  // The confinement in force, or null.
  static const TWriteConfinement* Current();
  // The folders writes on this thread go through now, held for work that is done later or on
  // another thread (null: none, the paths as they stand).
  static std::shared_ptr<const TWriteFolders> InForce();

  ConfinedCheck Check(const std::string& path, std::string* resolved = nullptr) const {
    return folders_->Check(path, resolved);
  }
  const std::shared_ptr<const TWriteFolders>& Folders() const { return folders_; }

 private:
  std::shared_ptr<const TWriteFolders> folders_;
  const TWriteConfinement* outer_;
};

// While it lives, the files this thread writes go through `folders` (null: the paths as they
// stand), whatever confinement the program's thread has in force meanwhile: a worker writes what
// it was handed under the confinement it was handed under, never under a later one or none.
class TWriteFoldersOfWork {
 public:
  explicit TWriteFoldersOfWork(std::shared_ptr<const TWriteFolders> folders);
  ~TWriteFoldersOfWork();
  TWriteFoldersOfWork(const TWriteFoldersOfWork&) = delete;
  TWriteFoldersOfWork& operator=(const TWriteFoldersOfWork&) = delete;

  const std::shared_ptr<const TWriteFolders>& Folders() const { return folders_; }

 private:
  std::shared_ptr<const TWriteFolders> folders_;
  const TWriteFoldersOfWork* outer_;
};

enum class OutputMode {
  Replace,    // created, or emptied when it is there
  Append,     // created when missing; every write goes to the end
  Update,     // as Append, and open for reading too (an addition that rewrites what it joins)
  CreateNew,  // only created: a file (or a link) already there is EEXIST
};

// Opens a file for writing (mode 0666 less the umask); -1 with errno set when it cannot be. Under
// a confinement a link as the file or on the way to it is ELOOP (a regular file with a second name
// too, found before it is emptied), a file outside EACCES.
int OpenOutputFile(const std::string& path, OutputMode mode);
// Opens a file that one job at a time writes whole (a port's file or its ".part"), holding a lock
// on it until the descriptor is closed: while a job of another process holds it, waits for that
// job to end (a stop request ends the wait: -1, EINTR); held by this process already, -1 with
// EBUSY at once. Replace empties the file only once the lock is held; Append keeps it, and every
// write goes to its end. A file renamed or removed while waiting is opened afresh, so the lock is
// always on the file the path names. A job that renames its file into place does so before it
// closes it.
int OpenOutputFileAlone(const std::string& path, OutputMode mode);
// Renames a file within the confinement in force (a link at the target is replaced, never
// followed).
bool RenameOutputFile(const std::string& from, const std::string& to);
// Removes a file (never a folder: EISDIR); false with errno set when it could not be removed.
bool RemoveOutputFile(const std::string& path);
// Writes bytes as a whole new file (Replace); false when any of them did not reach it.
bool WriteOutputFile(const std::string& path, const void* bytes, size_t size);

}  // namespace kadro::platform
