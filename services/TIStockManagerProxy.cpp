/*
 * Wraps the stock server's automation calls in typed methods: UTF-8 strings go out as UTF-16, and
 * texts come back through a local buffer and are converted to UTF-8. InitStockManager has to run
 * before the global client is used; it creates, binds and initialises that client, and returns 0
 * at once while one is held. After a failed call, ReportStockManagerFailure asks the same client
 * for its last error and passes text and code to the error report.
 */
#include "services/TIStockManagerProxy.h"
#include "services/DispatchIds.h"

#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/TExtKadroError.h"
#include "services/TRegProfile.h"
#include "platform/core/TextConv.h"

using kadro::platform::Utf16ToUtf8;
using kadro::platform::Utf8ToUtf16;

std::unique_ptr<TIStockManagerProxy> StockManagerProxy;

// The window handle travels as a 32-bit integer. The object reference is taken by value and moved
// into the argument, so this method keeps no share of it.
long TIStockManagerProxy::OpenManager(long clientWindow, std::shared_ptr<TAutoDispatch> object) {
  return Call(StockManagerDisp::OpenManager, {TAutoVal(int32_t(clientWindow)), TAutoVal(std::move(object))}).AsLong();
}

long TIStockManagerProxy::GetStockTypes(std::string& types) {
  std::u16string reply;
  // The server fills this local through its address. The caller's string is assigned only after
  // Call returns, so an exception leaves it unchanged, while an error code still overwrites it.
  const long r = Call(StockManagerDisp::StockTypes, {TAutoVal(&reply)}).AsLong();
  types = Utf16ToUtf8(reply);
  return r;
}

long TIStockManagerProxy::GetStockNames(const std::string& type, std::string& names) {
  std::u16string reply;
  const long r = Call(StockManagerDisp::StockNames, {TAutoVal(Utf8ToUtf16(type)), TAutoVal(&reply)}).AsLong();
  names = Utf16ToUtf8(reply);
  return r;
}

// Hands back the variant unconverted; InitStockManager converts it inside its own try block.
TAutoVal TIStockManagerProxy::Initialize(long application, long languageId, const std::string& helpFile,
                                         const std::string& systemFolder, const std::string& productKey) {
  return InvokeChecked(StockManagerDisp::Initialize, TDispatchKind::Method, {TAutoVal(int32_t(application)), TAutoVal(int32_t(languageId)), TAutoVal(Utf8ToUtf16(helpFile)),
                  TAutoVal(Utf8ToUtf16(systemFolder)), TAutoVal(Utf8ToUtf16(productKey))});
}

long TIStockManagerProxy::CheckStockLevel(const std::string& key1, const std::string& key2, long stockFlag) {
  return Call(StockManagerDisp::CheckStockLevel, {TAutoVal(Utf8ToUtf16(key1)), TAutoVal(Utf8ToUtf16(key2)), TAutoVal(int32_t(stockFlag))}).AsLong();
}

long TIStockManagerProxy::ShowStockWarning(long clientWindow, const std::string& key1, const std::string& key2) {
  return Call(StockManagerDisp::ShowStockWarning, {TAutoVal(int32_t(clientWindow)), TAutoVal(Utf8ToUtf16(key1)), TAutoVal(Utf8ToUtf16(key2))}).AsLong();
}

// Read with Get rather than Call, unlike the other numbered members; 9 is the dispatch id.
long TIStockManagerProxy::GetErrorCode() { return Get(9).AsLong(); }

std::string TIStockManagerProxy::GetStockDefinition(const std::string& key1, const std::string& key2,
                                                    const std::string& devModeFile, const std::string& pictureFile) {
  std::u16string reply;
  // The call's own result is dropped, so the returned text is all the caller learns.
  Call(StockManagerDisp::StockDefinition, {TAutoVal(Utf8ToUtf16(key1)), TAutoVal(Utf8ToUtf16(key2)), TAutoVal(Utf8ToUtf16(devModeFile)),
             TAutoVal(Utf8ToUtf16(pictureFile)), TAutoVal(&reply)});
  return Utf16ToUtf8(reply);
}

std::string TIStockManagerProxy::GetErrorText() {
  std::u16string reply;
  Call(StockManagerDisp::ErrorText, {TAutoVal(&reply)});
  return Utf16ToUtf8(reply);
}

long InitStockManager() {
  if (StockManagerProxy) return 0;
  StockManagerProxy = std::make_unique<TIStockManagerProxy>();
  try {
    // A failed bind is only logged here; the Initialize call below is what ends the attempt.
    if (!StockManagerProxy->Bind(TIStockManagerProxy::ProgId))
      WriteRunLog(".....Bind error for %s: %s\n", TIStockManagerProxy::ProgId, StockManagerProxy->LastBindError().c_str());
    const std::string systemFolder = TRegProfile("DESKTOP", true, true).GetString("System directory");
    // An unbound server, or one that refuses or fails the initialisation, throws here: no
    // half-started client is kept, and the next use binds afresh.
    const TAutoVal result = StockManagerProxy->Initialize(6, ErrorHandlerLanguageId, HelpFilePath, systemFolder,
                                                          "SOFTWARE\\OrvekTechnologies\\Zarezur Ida\\2.0");
    const long r = result.AsLong();
    // The server's 1 for ready becomes 0, the success value of this function; other codes pass
    // through as they are.
    return r == 1 ? 0 : r;
  } catch (...) {
    // Reached for an exception of whatever type. Emptying the global pointer is what lets the next
    // call try again, since the test at the top looks only at the pointer.
    StockManagerProxy->Unbind();
    StockManagerProxy.reset();
    return -666;
  }
}

void ReportStockManagerFailure(TIStockManagerProxy& proxy) {
  // Cleared before the new detail is added, so that the report does not carry details of an
  // earlier error.
  ExtKadroError().Clear();
  const std::string text = proxy.GetErrorText();
  // The report shows the text of each pair; the module's name is its source.
  ExtKadroError().Add(text, "Stock Management Module");
  ReportError(nullptr, static_cast<int>(proxy.GetErrorCode()));
}
