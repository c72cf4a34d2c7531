// The language ids: their three-letter codes, which name the language modules and help files,
// and the program's language indexes of Windows language ids.
#pragma once

#include <string>

// The code of a language id ("ENG" for 1); empty for 0 and unknown ids.
std::string LanguageCodeOf(int languageId);

// The program's language index of the system's default language; 0 for languages it lacks.
int SystemLanguageIndex();
// The same for a given Windows language id.
int LanguageIndexOfLangId(unsigned langId);

// The id and the code of the language the program runs in (the preferences' current entry);
// 0 and empty when no language is chosen.
int CurrentLanguageId();
std::string CurrentLanguageCode();
