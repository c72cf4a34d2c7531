// The program's preferences object (one static instance, DeskTop). This holds the preferences
// the start-up reads and writes: the automation start flags, the language-module list, the
// folders and the dialog font face.
#pragma once

#include <string>
#include <vector>

class TDeskTop {
 public:
  static constexpr int MaxLanguages = 35;

  TDeskTop();

  // Reads the preferences from the registry; sets the loaded flag.
  void Load();
  // Writes the preferences; with languageKeys also LANGUAGE "Current Module" and "Current ID".
  // Does nothing before Load.
  void Save(bool languageKeys);

  bool Loaded = false;

  // Run-time flags of the start.
  bool AutomationLaunch = false;
  bool UnattendedStart = false;

  // Folders.
  std::string LabelsDir;
  std::string SystemDir;

  // Language-module list.
  int LanguageCount = 0;
  std::vector<std::string> LanguageNames;    // display names
  std::vector<std::string> LanguageModules;  // module file names
  std::vector<int> LanguageIds;
  std::string CurrentModule = "RESENG32.DLL";
  int CurrentIndex = 1;  // 1-based; -1 while a command-line language finds none

  std::string DialogFontFace = "MS Sans Serif";
};

extern TDeskTop DeskTop;
