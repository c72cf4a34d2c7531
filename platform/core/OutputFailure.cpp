#include "platform/core/OutputFailure.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace kadro::platform {

namespace {

std::mutex g_mutex;
std::string g_noted;

// The reason in the words a user acts on; the system's own text where it says it well.
std::string Reason(int error) {
  switch (error) {
    case ENOSPC: return "the disk is full";
    case EFBIG: return "the file has reached the size limit";
    case EDQUOT: return "the disk quota is used up";
    case ELOOP: return "a symbolic link or a hard link stands in its way";
    case EISDIR: return "it is a folder";
    default: return std::strerror(error);
  }
}

}  // namespace

void NoteOutputFailure(const std::string& path, int error) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  if (g_noted.empty()) g_noted = path + ": " + Reason(error);
}

std::string TakeOutputFailure() {
  const std::lock_guard<std::mutex> lock(g_mutex);
  std::string noted;
  noted.swap(g_noted);
  return noted;
}

}  // namespace kadro::platform
