#include "platform/core/Locale.h"

#include <cstdlib>
#include <cstring>

namespace kadro::platform {

WORD GetSystemDefaultLangID() {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return std::strncmp(value, "ja", 2) == 0 ? 1041 : 1033;
  }
  return 1033;
}

}  // namespace kadro::platform
