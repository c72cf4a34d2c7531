// The data an outside function provider keeps with one label: a temporary file the provider
// reads and writes as it likes, whose bytes travel inside the label file.
#pragma once

#include <cstdint>
#include <string>

class TIO;

class TExternalOpProviderStorage {
 public:
  // Names a new empty temporary file; FileName stays empty when none can be made.
  TExternalOpProviderStorage();
  // Deletes the file (a file already gone is no failure).
  ~TExternalOpProviderStorage();
  TExternalOpProviderStorage(const TExternalOpProviderStorage&) = delete;
  TExternalOpProviderStorage& operator=(const TExternalOpProviderStorage&) = delete;

  // The size, then that many bytes, into the file; a size that cannot be read counts as 0 and
  // leaves the file as it is. False without a file.
  bool Read(TIO& io);
  // The file's size and bytes into the stream. False without a file or when it cannot be read.
  bool Write(TIO& io);

  std::string ProviderName;
  int32_t Size = 0;
  std::string FileName;

  // A stored size above this is taken as a damaged record, never as an allocation.
  static constexpr int32_t kMaxSize = 256 * 1024 * 1024;
};
