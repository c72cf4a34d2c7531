// One registry hive held in memory and mirrored to a .reg text file.
#pragma once

#include "platform/core/WinTypes.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kadro::platform {

struct RegValue {
  std::string name;  // "" is the key's default value ("@")
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegKeyData {
  std::string path;  // as first written, without the root name
  std::vector<RegValue> values;  // in the order they were first set (enumeration order)
  // Upper-cased value name -> position in values, so that a key of many values is not searched
  // from the start for every value set or read.
  std::unordered_map<std::string, size_t> index;

  const RegValue* Find(const std::string& name) const;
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

  // Loads the file again when it changed on disk (by its size, modification time and identity).
  // Damaged files are moved aside.
  void Refresh();

  bool KeyExists(const std::string& path);
  const RegKeyData* FindKey(const std::string& path);
  std::vector<std::string> SubKeys(const std::string& path);

  // An edit of the hive; returns false when it changed nothing (nothing to write).
  using Edit = std::function<bool(RegHive&)>;

  // Applies an edit to the newest contents. Outside a batch the hive is written at once, under
  // the file lock; inside one the edit is kept and written by Flush(). Kept edits are applied
  // again on top of whatever another process wrote meanwhile, so they must be self-contained (hold
  // copies, not references). changed (optional) receives the edit's answer. Returns false when the
  // file could not be written (the in-memory contents are then those of the disk again).
  bool Change(Edit edit, bool* changed = nullptr);
  // Writes the kept edits, if any, under the file lock. Returns false when the file could not be
  // written; the edits are then dropped and the contents are those of the disk.
  bool Flush();
  bool HasPendingEdits() const { return !pending_.empty(); }

  // Batches span every hive: while one is open (they nest), edits are kept in memory.
  static void BeginBatch() { ++batchDepth_; }
  // Closes a batch; true when it was the outermost one (the caller then flushes the hives).
  static bool EndBatch() { return batchDepth_ > 0 && --batchDepth_ == 0; }
  static bool InBatch() { return batchDepth_ > 0; }

  // How often the hive was read from and written to its file (for measuring start-ups).
  size_t Reads() const { return reads_; }
  size_t Writes() const { return writes_; }

  // Mutators: only inside Change().
  RegKeyData& CreateKey(const std::string& path);
  bool DeleteTree(const std::string& path);
  // False when the key and the value were there already as given (nothing to write).
  bool SetValue(const std::string& path, RegValue value);
  bool DeleteValue(const std::string& path, const std::string& name);
  size_t KeyCount() const { return keys_.size(); }

  // Text form and parsing, exposed for tests.
  std::string Serialize() const;
  // Returns false (and leaves the hive empty) when the text is not a hive.
  bool Parse(const std::string& text);

  const std::string& File() const { return file_; }

 private:
  struct Stamp {
    long long mtimeNs = -1;
    long long size = -1;
    long long inode = -1;
    uint64_t counter = 0;  // bumped by every write, kept in the lock file
    bool operator==(const Stamp&) const = default;
  };
  // lockFd is the held lock's file, or -1 when the lock is not held.
  Stamp CurrentStamp(int lockFd) const;
  void Load(bool force, int lockFd);
  bool Save(int lockFd);
  int Lock();
  void Unlock(int fd);
  RegValue* SetValueIn(RegKeyData& key, RegValue value, bool* changed);

  std::string file_;
  std::string rootName_;
  std::map<std::string, RegKeyData> keys_;  // keyed by the upper-cased path
  Stamp stamp_;
  std::vector<Edit> pending_;  // applied in memory, not yet written
  size_t reads_ = 0;
  size_t writes_ = 0;
  static inline int batchDepth_ = 0;
};

}  // namespace kadro::platform
