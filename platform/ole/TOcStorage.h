// Compound files: a root storage with named streams and sub-storages, as the label file, the
// OLE parts and the summary property sets use them.
//
// A storage opened or created here always works on a copy in memory: streams are read when they
// are opened, writes change the copy, Revert() drops the changes and Commit() writes the whole
// compound file anew. Commit never writes into the old file: it writes a new file beside it,
// flushes it to the disk and renames it over the old one, so a save that fails or is cut short
// (a full disk, a crash, a killed process) leaves the old file as it was. A storage opened without
// STGM_TRANSACTED commits by itself when it is destroyed.
//
// Bad input: a file that is no compound file, or whose sector chains or directory are broken,
// fails to open or gives a stream that fails to open, with a text in LastError(); nothing is
// allocated beyond what the file holds.
#pragma once

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ole/OleTypes.h"

namespace kadro::platform::ole {
struct StorageTree;
struct StorageNode;
}  // namespace kadro::platform::ole

// What enumeration and Stat tell of an element.
struct STATSTG {
  std::string name;  // UTF-8
  DWORD type = 0;    // STGTY_STORAGE or STGTY_STREAM
  uint64_t size = 0; // bytes of a stream (0 for a storage)
  DWORD mode = 0;    // the mode of an open storage (Stat only)
};

// A stream of a storage: a std::iostream over the stream's bytes, so that it can be attached to
// the label's typed stream directly. Writes go into the storage's copy in memory.
class TOcStream : public std::iostream {
 public:
  ~TOcStream() override;
  const std::string& GetName() const;
  uint64_t GetSize() const;
  bool IsWritable() const { return writable_; }

 private:
  friend class TOcStorage;
  class Buffer;
  TOcStream(std::shared_ptr<kadro::platform::ole::StorageNode> node, bool writable);
  std::unique_ptr<Buffer> buffer_;
  bool writable_;
};

class TOcStorage {
 public:
  // Opens a compound file (StgOpenStorage); nullptr when it is missing, unreadable or no compound
  // file, with the reason in *error.
  static std::unique_ptr<TOcStorage> Open(const std::string& path, DWORD mode,
                                          std::string* error = nullptr);
  // Creates a new, empty compound file (StgCreateDocfile). Without STGM_CREATE an existing file is
  // refused. An empty path makes a temporary file that is deleted with the storage.
  static std::unique_ptr<TOcStorage> Create(const std::string& path, DWORD mode,
                                            std::string* error = nullptr);
  // Whether the file starts with the compound-file signature (StgIsStorageFile).
  static bool IsStorageFile(const std::string& path);

  ~TOcStorage();
  TOcStorage(const TOcStorage&) = delete;
  TOcStorage& operator=(const TOcStorage&) = delete;

  // A stream of this storage; nullptr when there is none of that name (or it is a storage), when
  // writing is asked of a read-only storage, or when its data cannot be read (see LastError()).
  std::unique_ptr<TOcStream> OpenStream(const std::string& name, DWORD mode);
  // A new empty stream, replacing one of the same name; nullptr when the storage is read-only or
  // the name cannot be used.
  std::unique_ptr<TOcStream> CreateStream(const std::string& name, DWORD mode);
  std::unique_ptr<TOcStorage> OpenStorage(const std::string& name, DWORD mode);
  std::unique_ptr<TOcStorage> CreateStorage(const std::string& name, DWORD mode);
  bool DestroyElement(const std::string& name);
  bool RenameElement(const std::string& oldName, const std::string& newName);
  // The elements, in the order of the compound-file directory (shorter names first, then by
  // upper-case name).
  std::vector<STATSTG> EnumElements() const;
  STATSTG Stat() const;

  // Writes the compound file (see the top of this file). On a sub-storage the changes already
  // belong to the root, which writes them; the answer is then true.
  bool Commit();
  // Drops every change since the last open or commit.
  bool Revert();

  bool IsReadOnly() const;
  const std::string& GetPath() const;
  const std::string& LastError() const { return error_; }

  // For tests: called while the new file of a commit is written, with the bytes written so far
  // and the total; it may stop the process there to show that the old file survives.
  static void SetCommitProgressHook(std::function<void(size_t written, size_t total)> hook);

 private:
  TOcStorage(std::shared_ptr<kadro::platform::ole::StorageTree> tree,
             std::shared_ptr<kadro::platform::ole::StorageNode> node, DWORD mode);
  bool Writable() const;
  // A new empty child under `name`, in place of any there; null, with the error set, when the
  // storage is read-only or the name cannot name a `what` ("stream", "storage").
  std::shared_ptr<kadro::platform::ole::StorageNode> NewChild(const std::string& name, const char* what);

  std::shared_ptr<kadro::platform::ole::StorageTree> tree_;
  std::shared_ptr<kadro::platform::ole::StorageNode> node_;
  DWORD mode_;
  std::string error_;
};
