/*
 * Shares bytes between programs through named POSIX memory objects, using plain file reads and
 * writes at explicit offsets. Create makes and fills a block, while Read, Write and Exists go
 * through one opening step that checks owner, mode and size. Descriptors are closed before each
 * call returns, so a block is held by its name alone until Remove.
 */
#include "platform/core/SharedMemory.h"

#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/mman.h>  // shm_open, shm_unlink
#include <sys/stat.h>
#include <unistd.h>

namespace kadro::platform {

namespace {

// POSIX names begin with one slash and hold no other.
bool PosixName(const std::string& name, std::string* out) {
  if (name.empty() || name.size() > 200 || name.find('/') != std::string::npos) return false;
  *out = "/" + name;
  return true;
}

// An open block that is this user's own and closed to everyone else; -1 otherwise.
int OpenOwn(const std::string& name, int flags, size_t* size) {
  std::string posix;
  if (!PosixName(name, &posix)) return -1;
  // The mode is 0 because callers here never pass O_CREAT, so it has no effect.
  const int fd = ::shm_open(posix.c_str(), flags | O_NOFOLLOW, 0);
  if (fd < 0) return -1;
  struct stat st {};
  // Checked on the open descriptor, so the answer concerns the very object that is used later.
  // Mode 0600 passes; 0640 leaves 040 under the mask and is refused.
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 || st.st_size < 0) {
    ::close(fd);
    return -1;
  }
  *size = static_cast<size_t>(st.st_size);
  return fd;
}

}  // namespace

std::string NewUuidText() {
  std::random_device device;
  uint8_t b[16];
  for (size_t i = 0; i < sizeof b; i += 4) {
    const uint32_t r = device();
    std::memcpy(b + i, &r, 4);
  }
  // The high half of byte 6 is the version: 0xB7 becomes 0x47.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 are the variant, always binary 10: 0xFF becomes 0xBF.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Two digits per byte, so hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and
    // 12.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += digits[b[i] >> 4];
    text += digits[b[i] & 15];
  }
  return text;
}

bool SharedMemory::Create(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string posix;
  if (!PosixName(name, &posix) || bytes.empty()) return false;
  // O_EXCL refuses a taken name, which also means the unlink below can only remove a block made
  // here.
  const int fd = ::shm_open(posix.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  // The umask may have cut bits from the mode given to shm_open; fchmod is not subject to it. A
  // new object has length 0 until ftruncate sizes it.
  bool ok = ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ok = ok && done == bytes.size();
  ::close(fd);
  if (!ok) ::shm_unlink(posix.c_str());
  return ok;
}

bool SharedMemory::Read(const std::string& name, size_t size, std::vector<uint8_t>* bytes) {
  size_t have = 0;
  const int fd = OpenOwn(name, O_RDONLY, &have);
  if (fd < 0) return false;
  // Read, not mapped: a peer that shrinks the block meanwhile gives a short read, where a
  // mapping past the new end would end the program with SIGBUS.
  bool ok = size > 0 && have >= size;
  if (ok) {
    std::vector<uint8_t> buffer(size);
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd, buffer.data() + done, size - done, static_cast<off_t>(done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ok = done == size;
    // The caller's vector is replaced only after a complete read.
    if (ok) *bytes = std::move(buffer);
  }
  ::close(fd);
  return ok;
}

bool SharedMemory::Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  size_t have = 0;
  const int fd = OpenOwn(name, O_RDWR, &have);
  if (fd < 0) return false;
  // The block is never grown here; bytes past the written part keep their contents.
  bool ok = !bytes.empty() && have >= bytes.size();
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return ok && done == bytes.size();
}

bool SharedMemory::Exists(const std::string& name) {
  size_t have = 0;
  const int fd = OpenOwn(name, O_RDONLY, &have);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool SharedMemory::Remove(const std::string& name) {
  std::string posix;
  return PosixName(name, &posix) && ::shm_unlink(posix.c_str()) == 0;
}

}  // namespace kadro::platform
