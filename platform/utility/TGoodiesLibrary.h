// Set-up of the in-house utility library: the help file its dialogs open, and the modules its
// dialogs and texts come from.
#pragma once

#include <string>

class TModule;

struct TGoodiesLibrary {
  bool Initialized = false;
  std::string HelpFile;
  TModule* AppModule = nullptr;
  TModule* ResourceModule = nullptr;
};

extern TGoodiesLibrary GoodiesLibrary;

void InitGoodiesLibrary(const std::string& helpFile, TModule* appModule, TModule* resourceModule);
