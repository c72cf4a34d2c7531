/*
 * Wraps the raw file calls in two layers: free functions that answer for a path or a bare
 * descriptor, and TFile, which owns one descriptor and closes it. TFile keeps -1 in fd_ to mark
 * the closed state, and its constructors, moves and Close all hold to that. The positioned
 * functions work on a descriptor they do not own, such as the one Handle gives, and leave its file
 * position alone.
 */
#include "platform/core/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace kadro::platform {

bool CanRead(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }
bool CanWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }
bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool IsRegularFile(const std::string& path) {
  // Opening for reading means that a file this user may not read also answers false. O_NOCTTY
  // keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

int64_t FileSizeOf(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

long ReadFileAt(int fd, void* buffer, size_t size, int64_t offset) {
  return static_cast<long>(::pread(fd, buffer, size, static_cast<off_t>(offset)));
}

bool WriteFileAt(int fd, const void* buffer, size_t size, int64_t offset) {
  const auto* bytes = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < size) {
    // pwrite may take only part: if 4 of 10 bytes go in, the next round writes the other 6 at
    // offset + 4. On false, bytes already written stay in the file.
    const ssize_t put = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

bool TruncateFile(int fd, int64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

TFile::TFile(const std::string& path, Mode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::CreateReadWrite: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::CreateWrite: flags |= O_WRONLY | O_CREAT; break;
    case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  fd_ = ::open(path.c_str(), flags, 0644);
}

TFile::~TFile() { Close(); }

// Leaving -1 behind keeps the source's destructor from closing the descriptor that now belongs
// here.
TFile::TFile(TFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

long TFile::Read(void* buffer, size_t size) {
  return fd_ < 0 ? -1 : static_cast<long>(::read(fd_, buffer, size));
}

bool TFile::Write(const void* buffer, size_t size) {
  if (fd_ < 0) return false;
  const auto* bytes = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd_, bytes + done, size - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

void TFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kadro::platform
