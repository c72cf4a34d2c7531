#include "platform/registry/International.h"

#include "platform/core/Locale.h"
#include "platform/registry/Registry.h"

namespace kadro::platform {

namespace {

std::string ReadInternational(const char* name, const std::string& def) {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, InternationalKey, KEY_READ, &key) != ERROR_SUCCESS) return def;
  std::string value;
  const bool found = RegGetString(key, name, &value);
  RegCloseKey(key);
  return found && !value.empty() ? value : def;
}

}  // namespace

std::string UserDecimalSeparator() { return ReadInternational("sDecimal", LocaleDecimalSeparator()); }

std::string UserMeasurementSystem() { return ReadInternational("iMeasure", LocaleMeasurementSystem()); }

}  // namespace kadro::platform
