// The language modules: the list of installed modules in the registry (section LANGUAGE), the
// choice of the current one at start (command-line "/LANG=" or the stored choice), and the
// three-letter codes of the language ids.
#pragma once

#include "services/LanguageCodes.h"

#include <string>

// Fills DeskTop's language list from the registry (at most 35 entries).
void ReadLanguageList();
// Chooses DeskTop's current module from CommandLineLanguage or the stored "Current Module".
void ChooseCurrentLanguage();
// The id and code of the current entry of the list (0 and "" when there is none).

// The allowed-language text of the "OEMLanguages" setting: pairs of hexadecimal digits, one
// scrambled byte each, unscrambled with a running sum (see LanguageSelection.cpp).
std::string UnscrambleOemLanguages(const std::string& hexText);
// The inverse, for whoever writes the setting.
std::string ScrambleOemLanguages(const std::string& plain);
