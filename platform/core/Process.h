// Process identity and the per-thread last system error.
#pragma once

#include "platform/core/WinTypes.h"

namespace kadro::platform {

DWORD GetCurrentProcessId();

// The calling thread's last error code. Platform calls that fail set it from errno.
DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace kadro::platform
