#include "platform/core/Process.h"

#include <unistd.h>

namespace kadro::platform {

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

}  // namespace kadro::platform
