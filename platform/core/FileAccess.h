// Files opened by descriptor and the access rights of a path: the system code reaches the file
// system's raw calls only through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kadro::platform {

// Whether the current user may read, or write, an existing path (a file or a folder).
bool CanRead(const std::string& path);
bool CanWrite(const std::string& path);
bool PathExists(const std::string& path);
// Whether path is a regular file, asked without waiting: a FIFO or a device is not, and asking
// never blocks on it (a plain open of a FIFO waits for a writer).
bool IsRegularFile(const std::string& path);

// The size of an open file; -1 when it cannot be asked.
int64_t FileSizeOf(int fd);
// Reads up to size bytes at offset; the count read, 0 at the end, -1 on failure.
long ReadFileAt(int fd, void* buffer, size_t size, int64_t offset);
// Writes all of size bytes at offset; false when the file takes fewer.
bool WriteFileAt(int fd, const void* buffer, size_t size, int64_t offset);
// Cuts or extends an open file to size bytes.
bool TruncateFile(int fd, int64_t size);

// An open file, closed with the object. Opening does not throw: a file that cannot be opened
// leaves the object closed.
class TFile {
 public:
  enum class Mode {
    ReadWrite,       // an existing file, for reading and writing
    CreateReadWrite, // created or emptied, for reading and writing
    CreateWrite,     // created when missing, for writing; the contents stay
    Append,          // created when missing; every write goes to the end
  };

  TFile() = default;
  TFile(const std::string& path, Mode mode);
  // Takes over a descriptor opened elsewhere (-1: closed).
  explicit TFile(int fd) : fd_(fd) {}
  ~TFile();
  TFile(TFile&& other) noexcept;
  TFile& operator=(TFile&& other) noexcept;
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The descriptor, for callers that work on it by the functions above; -1 when closed.
  int Handle() const { return fd_; }
  // Reads up to size bytes from the current position; the count read, 0 at the end, -1 on failure.
  long Read(void* buffer, size_t size);
  // Writes all of size bytes at the current position; false when the file takes fewer.
  bool Write(const void* buffer, size_t size);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace kadro::platform
