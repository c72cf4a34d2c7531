// One registry hive held in memory and mirrored to a .reg text file.
#pragma once

#include "platform/core/WinTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kadro::platform {

struct RegValue {
  std::string name;  // "" is the key's default value ("@")
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegKeyData {
  std::string path;  // as first written, without the root name
  std::vector<RegValue> values;
};

class RegHive {
 public:
  // The registry's own limits. A hive beyond them is damaged: left unchecked, one deep key of a
  // few kilobytes turns into megabytes of parent entries on the next write.
  static constexpr size_t kMaxKeyDepth = 512;
  static constexpr size_t kMaxKeyNameLength = 255;
  static constexpr size_t kMaxValueNameLength = 16383;
  // Whether a path below the root keeps to the depth and name-length limits.
  static bool IsValidKeyPath(const std::string& path);

  // rootName is the text that heads key lines ("HKEY_CURRENT_USER").
  RegHive(std::string file, std::string rootName);

  // Loads the file again when it changed on disk. Damaged files are moved aside.
  void Refresh();

  bool KeyExists(const std::string& path);
  const RegKeyData* FindKey(const std::string& path);
  std::vector<std::string> SubKeys(const std::string& path);

  // Runs a change under the hive's file lock against the newest contents and writes the result.
  // The change returns false to leave the file alone. Returns false when the file could not be
  // written (the in-memory contents are then reloaded from disk).
  template <class F>
  bool Change(F&& change) {
    int lockFd = Lock();
    if (lockFd < 0) return false;
    Load(/*force=*/true);
    bool ok = true;
    if (change(*this)) ok = Save();
    Unlock(lockFd);
    return ok;
  }

  // Mutators: only inside Change().
  RegKeyData& CreateKey(const std::string& path);
  bool DeleteTree(const std::string& path);
  // False when the key and the value were there already as given (nothing to write).
  bool SetValue(const std::string& path, RegValue value);
  bool DeleteValue(const std::string& path, const std::string& name);

  // Text form and parsing, exposed for tests.
  std::string Serialize() const;
  // Returns false (and leaves the hive empty) when the text is not a hive.
  bool Parse(const std::string& text);

  const std::string& File() const { return file_; }

 private:
  void Load(bool force);
  bool Save();
  int Lock();
  void Unlock(int fd);

  std::string file_;
  std::string rootName_;
  std::map<std::string, RegKeyData> keys_;  // keyed by the upper-cased path
  struct Stamp {
    long long mtimeNs = -1;
    long long size = -1;
    long long inode = -1;
    bool operator==(const Stamp&) const = default;
  } stamp_;
};

}  // namespace kadro::platform
