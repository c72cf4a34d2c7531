// Process identity and the per-thread last system error.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

namespace kadro::platform {

DWORD GetCurrentProcessId();

// The login name of the user the program runs for (the password database, else $USER); empty
// when neither knows one.
std::string CurrentUserName();

// The calling thread's last error code. Platform calls that fail set it from errno.
DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace kadro::platform
