// Set-up of the in-house printer library: the module its dialogs and texts come from.
#pragma once

class TModule;

struct TKPrinterLibrary {
  bool Initialized = false;
  TModule* ResourceModule = nullptr;
};

inline TKPrinterLibrary KPrinterLibrary;

inline void InitKPrinter(TModule* resourceModule) { KPrinterLibrary = {true, resourceModule}; }
