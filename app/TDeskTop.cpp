/*
 * Reads the two folders from the registry and writes back the chosen language module. Load has to
 * come first, because Save returns at once until Loaded is set.
 */
#include "app/TDeskTop.h"

#include "app/TRegProfile.h"

#include <cstdio>

TDeskTop DeskTop;

TDeskTop::TDeskTop() = default;

void TDeskTop::Load() {
  TRegProfile desktop("DESKTOP", true, true);
  LabelsDir = desktop.GetString("Labels directory", "");
  SystemDir = desktop.GetString("System directory", "");
  Loaded = true;
}

void TDeskTop::Save(bool languageKeys) {
  if (!Loaded) return;
  if (languageKeys) {
    // The index follows the module name: the first entry of that name, else the first entry.
    CurrentIndex = 1;
    for (int i = 0; i < LanguageCount && i < static_cast<int>(LanguageModules.size()); ++i)
      if (LanguageModules[i] == CurrentModule) {
        // With modules A, B, C and B current, the index becomes 2 and LanguageIds[1] is stored.
        CurrentIndex = i + 1;
        break;
      }
    TRegProfile language("LANGUAGE", true, true);
    language.SetString("Current Module", CurrentModule);
    // An id list shorter than the module list gives id 1.
    const int id = CurrentIndex - 1 < static_cast<int>(LanguageIds.size()) ? LanguageIds[CurrentIndex - 1] : 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d", id);
    language.SetString("Current ID", text);
  }
}
