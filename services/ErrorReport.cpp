#include "services/ErrorReport.h"
#include "services/ReportCount.h"
#include "services/DispatchIds.h"

#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TWindow.h"

#include <memory>
#include <vector>

using kadro::platform::Utf8ToUtf16;

TSilentError SilentError;
bool SilentMode = false;
long ErrorHandlerLanguageId = 0x0409;
std::string HelpFilePath;

namespace {

std::unique_ptr<TIErrorHandlerProxy> errorHandlerProxy;
std::unique_ptr<TISilentErrorProxy> silentErrorProxy;

// The id reported for -2.
constexpr int kGeneralFailureId = 91083;

// A value a report quotes (a name, a line, a field) is shown up to this many bytes: a file or a
// client may hand over megabytes, and the box, the log and the client's message would carry them
// all.
constexpr size_t kQuotedBytes = 512;

std::string Quoted(std::string text) {
  if (text.size() <= kQuotedBytes) return text;
  const size_t whole = text.size();
  text = std::string(kadro::platform::CutUtf8(text, kQuotedBytes));
  return text + "\u2026 (" + std::to_string(whole) + " bytes)";
}

TLabelWindowHooks labelWindowHooks;

long reportsMade = 0;

// The label window that was active before the report, made active again afterwards: the
// report's window may have taken the activation. Only its handle is kept, since the report can
// run code that closes the window.
HWND RememberActiveLabelWindow() { return labelWindowHooks.Active ? labelWindowHooks.Active() : 0; }

}  // namespace

void ActivateLabelWindow(HWND child) {
  if (child && labelWindowHooks.Activate) labelWindowHooks.Activate(child);
}

void SetLabelWindowHooks(TLabelWindowHooks hooks) { labelWindowHooks = std::move(hooks); }

HWND MainWindowHandle() {
  TApplication* app = TApplication::Current();
  TFrameWindow* main = app ? app->GetMainWindow() : nullptr;
  return main ? main->GetHandle() : 0;
}

TIErrorHandlerProxy* GetErrorHandlerProxy() {
  if (!errorHandlerProxy) {
    errorHandlerProxy = std::make_unique<TIErrorHandlerProxy>();
    errorHandlerProxy->Bind("KLog5.ErrorHandler");
    errorHandlerProxy->Call(ErrorHandlerDisp::Initialize, {int32_t{6}, static_cast<int32_t>(ErrorHandlerLanguageId), Utf8ToUtf16(HelpFilePath)});
    errorHandlerProxy->Call(ErrorHandlerDisp::SetMode, {int32_t{2}});
  }
  errorHandlerProxy->Call(ErrorHandlerDisp::Reset);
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

long ReportsMade() { return reportsMade; }

int ReportErrorEx(int id, HWND window, int* answer, const char* text) {
  ++reportsMade;
  if (!window) window = MainWindowHandle();
  TExtKadroError& details = ExtKadroError();

  std::vector<std::string> pieces;
  pieces.reserve(10);
  for (int i = 0; i < details.GetTextPairCount(); ++i) {
    TKadroContents t, source;
    details.GetTextPair(i, t, source);
    pieces.push_back(Quoted(t.Narrow()));
  }

  const HWND activeChild = RememberActiveLabelWindow();

  int32_t localAnswer = answer ? *answer : 0;
  int32_t* answerRef = &localAnswer;
  const int32_t reportedId = id == -2 ? kGeneralFailureId : id;
  const std::u16string insert = Utf8ToUtf16(Quoted(text ? text : ""));
  auto sendEntries = [&](TAutoProxy& proxy) {
    for (int i = 0; i < details.GetEntryCount(); ++i) {
      long entryId = 0;
      TKadroContents entryText;
      details.GetEntry(i, entryId, entryText);
      proxy.Call(ErrorHandlerDisp::AddDetail, {static_cast<int32_t>(entryId), entryText.Wide()});
    }
  };

  int result = 0;
  if (!SilentMode) {
    TIErrorHandlerProxy* proxy = GetErrorHandlerProxy();
    sendEntries(*proxy);
    // Each detail on a line of its own: run together, a database's reason and its error code
    // read as one word.
    std::string joined;
    for (const auto& p : pieces) joined += (joined.empty() ? "" : "\r\n") + p;
    result = proxy
                 ->Call(ErrorHandlerDisp::Report, {static_cast<int32_t>(window), reportedId, insert, Utf8ToUtf16(joined), TAutoVal(),
                              TAutoVal(), answerRef})
                 .AsLong();
  } else {
    TISilentErrorProxy* silent = GetSilentErrorProxy();
    TIErrorHandlerProxy* proxy = GetErrorHandlerProxy();
    // The first two pieces run together; every later one starts on a line of its own.
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i >= 2) joined += "\r\n";
      joined += pieces[i];
    }
    sendEntries(*proxy);
    result = proxy
                 ->Call(ErrorHandlerDisp::Report, {static_cast<int32_t>(window), reportedId, insert, Utf8ToUtf16(joined),
                              TAutoVal(silent->Dispatch()), TAutoVal(), answerRef})
                 .AsLong();
    SilentError.ErrorID = silent->Get(SilentErrorDisp::ErrorId).AsLong();
    std::u16string message, detailed;
    silent->Call(SilentErrorDisp::Message, {&message, int32_t{1}});
    silent->Call(SilentErrorDisp::DetailedMessage, {&detailed, int32_t{1}});
    SilentError.message = kadro::platform::Utf16ToUtf8(message);
    SilentError.detailedMessage = kadro::platform::Utf16ToUtf8(detailed);
  }
  if (answer) *answer = localAnswer;

  details.Clear();
  ActivateLabelWindow(activeChild);
  return result;
}
