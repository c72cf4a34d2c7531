// The system's default language, as a Windows language id.
#pragma once

#include "platform/core/WinTypes.h"

namespace kadro::platform {

// From the process locale (LC_ALL, LC_MESSAGES, LANG): 1041 for Japanese, 1033 otherwise.
WORD GetSystemDefaultLangID();

}  // namespace kadro::platform
