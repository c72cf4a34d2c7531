/*
 * Reports an error by passing its id, insert text and the details gathered in ExtKadroError to a
 * handler proxy, and returns that proxy's result. Both proxies are made on first use and kept at
 * file level until released. In silent mode a second proxy goes along with the report, and its id
 * and messages are then read into SilentError. Details must be filled in before the call, because
 * each completed report clears them.
 */
#include "app/ErrorReport.h"

#include "app/StringResources.h"
#include "app/TExtKadroError.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TWindow.h"

#include <memory>
#include <vector>

using kadro::platform::Utf8ToUtf16;

TSilentError SilentError;
bool SilentMode = false;
long ErrorHandlerLanguageId = 0x0409;
std::string HelpFilePath;
HWND MainWindowHWnd = 0;

namespace {

std::unique_ptr<TIErrorHandlerProxy> errorHandlerProxy;
std::unique_ptr<TISilentErrorProxy> silentErrorProxy;

// The id reported for -2.
constexpr int kGeneralFailureId = 91083;

// The label window that was active before the report, made active again afterwards. The design
// window's MDI client is not part of this build yet, so there is none to remember.
void* RememberActiveLabelWindow() { return nullptr; }
void ActivateLabelWindow(void* /*child*/) {}

}  // namespace

HWND MainWindowHandle() { return MainWindowHWnd; }

TIErrorHandlerProxy* GetErrorHandlerProxy() {
  if (!errorHandlerProxy) {
    errorHandlerProxy = std::make_unique<TIErrorHandlerProxy>();
    errorHandlerProxy->Bind("KLog5.ErrorHandler");
    // Language and help file are sent only when the proxy is made; a later change to either global
    // takes effect only after ReleaseErrorHandlerProxy and a new fetch.
    errorHandlerProxy->Call(201, {int32_t{6}, static_cast<int32_t>(ErrorHandlerLanguageId), Utf8ToUtf16(HelpFilePath)});
    errorHandlerProxy->Call(206, {int32_t{2}});
  }
  // Sent on every fetch, not just the first, so it precedes the entries of each report.
  errorHandlerProxy->Call(204);
  return errorHandlerProxy.get();
}

TISilentErrorProxy* GetSilentErrorProxy() {
  if (!silentErrorProxy) {
    silentErrorProxy = std::make_unique<TISilentErrorProxy>();
    silentErrorProxy->Bind("KLog5.SilentError");
  }
  return silentErrorProxy.get();
}

void ReleaseErrorHandlerProxy() {
  if (errorHandlerProxy) {
    errorHandlerProxy->Unbind();
    errorHandlerProxy.reset();
  }
}

void ReleaseSilentErrorProxy() {
  if (silentErrorProxy) {
    silentErrorProxy->Unbind();
    silentErrorProxy.reset();
  }
}

int ReportError(TWindow* window, int id, int* answer, const char* text) {
  return ReportErrorEx(id, window ? window->GetHandle() : 0, answer, text);
}

int ReportErrorEx(int id, HWND window, int* answer, const char* text) {
  // ReportError passes 0 for a null window, so such reports end up with the main window as well.
  if (!window) window = MainWindowHandle();
  TExtKadroError& details = ExtKadroError();

  std::vector<std::string> pieces;
  pieces.reserve(10);
  for (int i = 0; i < details.GetTextPairCount(); ++i) {
    TKadroContents t, source;
    details.GetTextPair(i, t, source);
    pieces.push_back(t.Narrow());
  }

  void* activeChild = RememberActiveLabelWindow();

  // The answer goes both ways: the caller's value is the starting point, or 0 without a pointer,
  // and the local copy gives the proxy a valid target either way.
  int32_t localAnswer = answer ? *answer : 0;
  int32_t* answerRef = &localAnswer;
  // Only -2 is replaced: it goes out as 91083, while an id such as 5 passes unchanged.
  const int32_t reportedId = id == -2 ? kGeneralFailureId : id;
  const std::u16string insert = Utf8ToUtf16(text ? text : "");
  auto sendEntries = [&](TAutoProxy& proxy) {
    for (int i = 0; i < details.GetEntryCount(); ++i) {
      long entryId = 0;
      TKadroContents entryText;
      details.GetEntry(i, entryId, entryText);
      proxy.Call(205, {static_cast<int32_t>(entryId), entryText.Wide()});
    }
  };

  int result = 0;
  if (!SilentMode) {
    TIErrorHandlerProxy* proxy = GetErrorHandlerProxy();
    sendEntries(*proxy);
    std::string joined;
    for (const auto& p : pieces) joined += p;
    result = proxy
                 ->Call(203, {static_cast<int32_t>(window), reportedId, insert, Utf8ToUtf16(joined), TAutoVal(),
                              TAutoVal(), answerRef})
                 .AsLong();
  } else {
    TISilentErrorProxy* silent = GetSilentErrorProxy();
    TIErrorHandlerProxy* proxy = GetErrorHandlerProxy();
    // The first two pieces run together; every later one starts on a line of its own.
    std::string joined;
    // Pieces A, B, C, D become "AB", then C and D each after a line break; the other branch joins
    // them all without breaks.
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i >= 2) joined += "\r\n";
      joined += pieces[i];
    }
    sendEntries(*proxy);
    result = proxy
                 ->Call(203, {static_cast<int32_t>(window), reportedId, insert, Utf8ToUtf16(joined),
                              TAutoVal(silent->Dispatch()), TAutoVal(), answerRef})
                 .AsLong();
    // These reads must follow call 203, which was given this silent proxy's dispatch.
    SilentError.ErrorID = silent->Get(201).AsLong();
    std::u16string message, detailed;
    silent->Call(206, {&message, int32_t{1}});
    silent->Call(207, {&detailed, int32_t{1}});
    SilentError.message = kadro::platform::Utf16ToUtf8(message);
    SilentError.detailedMessage = kadro::platform::Utf16ToUtf8(detailed);
  }
  if (answer) *answer = localAnswer;

  // Cleared only after both branches have used the entries and pieces, so the next report starts
  // empty.
  details.Clear();
  ActivateLabelWindow(activeChild);
  return result;
}
