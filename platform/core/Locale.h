// The system's language and regional settings, in the forms the Windows calls give them.
#pragma once

#include "platform/core/WinTypes.h"

#include <functional>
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

// The locale the user types in: the language of the keyboard layout in use when the display
// can tell it (see SetKeyboardLayoutLocaleQuery), else the environment's character-type locale
// (LC_ALL, LC_CTYPE, LANG); "" when neither says.
std::string KeyboardLayoutLocaleName();
// Installed by the display back end: answers the locale of the keyboard layout in use, or ""
// when it cannot tell. An empty function removes it.
void SetKeyboardLayoutLocaleQuery(std::function<std::string()> query);
// The language of one group (counted from 0, as XKB counts) of an XKB symbols description
// ("pc+us+ru:2+inet(evdev)": group 0 gives "en_US", group 1 "ru"); "" when that group names no
// layout of a known language.
std::string LocaleOfKeyboardLayout(const std::string& symbols, int group);
// The default ANSI code page of a locale as the code-page bits of a font signature: 0x1 Latin 1
// (1252), 0x2 Latin 2 (1250), 0x4 Cyrillic (1251), 0x8 Greek, 0x10 Turkish, 0x20 Hebrew, 0x40
// Arabic, 0x80 Baltic, 0x100 Vietnamese, 0x10000 Thai, 0x20000 Japanese, 0x40000 simplified
// Chinese, 0x80000 Korean, 0x100000 traditional Chinese. Unknown, "C" and "POSIX" give 0x1.
DWORD LocaleDefaultCodePageBits(const std::string& name);

}  // namespace kadro::platform
