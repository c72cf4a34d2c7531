/*
 * Answers who runs the process and keeps one error code per thread, so threads don't overwrite
 * each other's.
 */
#include "platform/core/Process.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kadro::platform {

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
std::string CurrentUserName() {
  std::vector<char> room(16384);
  passwd entry{};
  passwd* found = nullptr;
  // The name's characters lie in room, so they must be copied into the returned string before room
  // is destroyed.
  if (::getpwuid_r(::getuid(), &entry, room.data(), room.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && *found->pw_name != '\0')
    return found->pw_name;
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

}  // namespace kadro::platform
