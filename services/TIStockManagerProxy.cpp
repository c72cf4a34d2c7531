#include "services/TIStockManagerProxy.h"

#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/TRegProfile.h"
#include "platform/core/TextConv.h"

std::unique_ptr<TIStockManagerProxy> StockManagerProxy;

TAutoVal TIStockManagerProxy::Initialize(long application, long languageId, const std::string& helpFile,
                                         const std::string& systemFolder, const std::string& productKey) {
  using kadro::platform::Utf8ToUtf16;
  return Call(5, {TAutoVal(int32_t(application)), TAutoVal(int32_t(languageId)), TAutoVal(Utf8ToUtf16(helpFile)),
                  TAutoVal(Utf8ToUtf16(systemFolder)), TAutoVal(Utf8ToUtf16(productKey))});
}

long InitStockManager() {
  if (StockManagerProxy) return 0;
  StockManagerProxy = std::make_unique<TIStockManagerProxy>();
  if (!StockManagerProxy->Bind(TIStockManagerProxy::ProgId))
    WriteRunLog(".....Bind error for %s: %s\n", TIStockManagerProxy::ProgId, StockManagerProxy->LastBindError().c_str());
  // An unbound server cannot be called: that is the failure the caller sees.
  if (!StockManagerProxy->IsBound()) {
    StockManagerProxy.reset();
    return -666;
  }
  const std::string systemFolder = TRegProfile("DESKTOP", true, true).GetString("System directory");
  const TAutoVal result = StockManagerProxy->Initialize(6, ErrorHandlerLanguageId, HelpFilePath, systemFolder,
                                                        "SOFTWARE\\OrvekTechnologies\\Zarezur Ida\\2.0");
  const long r = result.AsLong();
  return r == 1 ? 0 : r;
}
