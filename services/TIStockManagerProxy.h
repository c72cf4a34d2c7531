// Automation client of the outside stock-management server ("KStockManager5.StockManager").
#pragma once

#include "platform/ole/TAutoProxy.h"

class TIStockManagerProxy : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "KStockManager5.StockManager";
  // Method 5: application code, language id, HTML help file, system folder, product key path.
  TAutoVal Initialize(long application, long languageId, const std::string& helpFile, const std::string& systemFolder,
                      const std::string& productKey);
};

// Bound on first need by InitStockManager; lives until the program ends.
extern std::unique_ptr<TIStockManagerProxy> StockManagerProxy;

// Binds the stock-manager server once and initialises it: 0 when ready, -666 on failure.
long InitStockManager();
