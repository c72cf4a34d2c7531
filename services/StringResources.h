// Texts by number from the language module, and the text objects' font defaults.
#pragma once

#include "platform/resources/ResourceModule.h"

#include <string>

using TResourceModule = kadro::platform::ResourceModule;

// The language module chosen at start-up; null until it is loaded.
extern const TResourceModule* ResModule;

// Loads the text of a string id from module (null: the global module) into out and returns its
// length. An id without text (or no module) gives "Unknown string <id>." and 0.
int LoadResString(const TResourceModule* module, unsigned id, std::string& out);
// The same, returning the text.
std::string LoadResString(unsigned id);

// The face name a new text object takes as its printer font, by the printer language of the
// label's driver companion (0 when there is no label).
std::string GetDefaultPrinterFontNameForLanguage(int printerLanguage);
// Default text height in 1/720 inch (10 points).
int GetDefaultFontSize();
