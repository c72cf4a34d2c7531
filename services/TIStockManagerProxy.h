// Automation client of the outside stock-management server ("KStockManager5.StockManager").
#pragma once

#include "platform/ole/TAutoProxy.h"

#include <string>

class TIStockManagerProxy : public TAutoProxy {
 public:
  static constexpr const char* ProgId = "KStockManager5.StockManager";
  // 2: the stock-management window over the MDI client; negative = failure.
  long OpenManager(long clientWindow, std::shared_ptr<TAutoDispatch> object = nullptr);
  // 3: the stock types as one text; 0 = success.
  long GetStockTypes(std::string& types);
  // 4: the stocks of one type as one text; 0 = success.
  long GetStockNames(const std::string& type, std::string& names);
  // 5: application code, language id, HTML help file, system folder, product key path; 1 = ready.
  TAutoVal Initialize(long application, long languageId, const std::string& helpFile, const std::string& systemFolder,
                      const std::string& productKey);
  // 7: 1 = the stock runs low and the warning (8) follows.
  long CheckStockLevel(const std::string& key1, const std::string& key2, long stockFlag);
  // 8: the warning over the MDI client.
  long ShowStockWarning(long clientWindow, const std::string& key1, const std::string& key2);
  // 9: the message id of the last failure.
  long GetErrorCode();
  // 201: the stock definition as settings text; the server writes the stock's printer settings
  // and its background picture into the two files named (none when a name is empty).
  std::string GetStockDefinition(const std::string& key1, const std::string& key2,
                                 const std::string& devModeFile = std::string(),
                                 const std::string& pictureFile = std::string());
  // 203: the text of the last failure.
  std::string GetErrorText();
};

// Bound on first need by InitStockManager; lives until the program ends.
extern std::unique_ptr<TIStockManagerProxy> StockManagerProxy;

// Binds the stock-manager server once and initialises it: 0 when ready, -666 on failure.
long InitStockManager();

// Reports the stock server's last failure: its text as the detail "Stock Management Module",
// its error code as the message.
void ReportStockManagerFailure(TIStockManagerProxy& proxy);
