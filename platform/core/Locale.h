// The system's language and regional settings, in the forms the Windows calls give them.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>

namespace kadro::platform {

// The system's default language as a Windows language id, from the process locale (LC_ALL,
// LC_MESSAGES, LANG: "de_DE.UTF-8" gives 1031); 1033 (English) when unknown or unset.
WORD GetSystemDefaultLangID();
// The Windows language id of a locale name ("ja_JP.UTF-8", "pt_BR", "C"); 1033 when unknown.
WORD LangIdOfLocaleName(const std::string& name);

// Defaults of the user's regional settings, taken from the process environment's locale:
// the decimal separator, and the measurement system as LOCALE_IMEASURE gives it ("0" metric,
// "1" U.S.).
std::string LocaleDecimalSeparator();
std::string LocaleMeasurementSystem();

}  // namespace kadro::platform
