/*
 * Finds a provider's library in the registry, loads it, makes its server object and forwards each
 * member to it as a dispatch call by id. Bind must succeed first: it attaches the server that Call
 * then uses for every member. Failures take two forms: Bind answers false and leaves a text in
 * error_, while a member throws TXOwl. Narrow strings are UTF-8 on this side and become UTF-16 for
 * the call; the W members exchange UTF-16 through a pointer instead. RegisterProviderLibrary
 * writes the key and values that Bind looks up.
 */
#include "functions/TIKCPLib4Proxy.h"
#include "services/DispatchIds.h"

#include <cctype>
#include <exception>

#include "platform/core/SharedLibrary.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TXOwl.h"
#include "platform/registry/Registry.h"

namespace {

using CreateProvider = TAutoDispatch* (*)(const char*);

std::string Narrow(const std::u16string& s) { return kadro::platform::Utf16ToUtf8(s); }
std::u16string Wide(const std::string& s) { return kadro::platform::Utf8ToUtf16(s); }

// A ProgID names one registry key: nothing that could climb out of it.
bool IsPlainProgId(const std::string& progId) {
  if (progId.empty() || progId.size() > 255) return false;
  // A backslash is refused, so "A.B\C" cannot address a deeper key. The loop variable is unsigned
  // because isalnum is undefined for negative values.
  for (unsigned char c : progId)
    if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// The registered library of a ProgID: the user's registration first, then the machine's.
bool FindRegistration(const std::string& progId, std::string& path, std::string& error) {
  // A user entry without a path or with another category does not end the search; the machine's
  // entry is tried next. `path` has a meaning only when the answer is true.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY key = 0;
    if (RegOpenKeyEx(root, ProviderRegistryKey(progId), KEY_READ, &key) != ERROR_SUCCESS) continue;
    std::string category;
    const bool hasPath = kadro::platform::RegGetString(key, "Path", &path);
    // The result can be ignored: a missing value leaves category empty, which does not match
    // kProviderCategory.
    kadro::platform::RegGetString(key, "Category", &category);
    // Closed before the test, so the key is released on both outcomes.
    RegCloseKey(key);
    if (hasPath && category == kProviderCategory) return true;
  }
  // The same text as for a malformed ProgID, so LastError() does not tell the two cases apart.
  error = "Invalid class string";
  return false;
}

}  // namespace

// "My.Provider" gives Software\Classes\My.Provider\KadroProvider. The ProgID is inserted as it
// stands, so callers check it with IsPlainProgId first.
std::string ProviderRegistryKey(const std::string& progId) {
  return "Software\\Classes\\" + progId + "\\KadroProvider";
}

// Also false for a ProgID that IsPlainProgId refuses, before the registry is touched.
bool RegisterProviderLibrary(const std::string& progId, const std::string& path, bool machine) {
  if (!IsPlainProgId(progId)) return false;
  HKEY key = 0;
  if (RegCreateKeyEx(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, ProviderRegistryKey(progId), KEY_WRITE,
                     &key) != ERROR_SUCCESS)
    return false;
  // Category is written only after Path succeeded. A new key that got just its path is not
  // accepted by FindRegistration.
  const bool ok = kadro::platform::RegSetString(key, "Path", path) == ERROR_SUCCESS &&
                  kadro::platform::RegSetString(key, "Category", kProviderCategory) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The earlier binding is given up before the new ProgID is even checked, so a failed Bind does not
// fall back on it. On success the server's deleter holds the library, which therefore outlasts the
// server's destructor.
bool TIKCPLib4Proxy::Bind(const std::string& progId) {
  Unbind();
  error_.clear();
  if (!IsPlainProgId(progId)) {
    error_ = "Invalid class string";
    return false;
  }
  std::string path;
  if (!FindRegistration(progId, path, error_)) return false;
  auto library = kadro::platform::SharedLibrary::Open(path, &error_);
  if (!library) return false;
  // The cast cannot check the signature: the library must export exactly the function that
  // CreateProvider describes.
  auto create = reinterpret_cast<CreateProvider>(library->Symbol(kProviderEntryPoint, &error_));
  if (!create) return false;
  TAutoDispatch* server = nullptr;
  // An exception out of the entry point becomes an error text, so callers of Bind have just its
  // false answer to handle.
  try {
    server = create(progId.c_str());
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  } catch (...) {
    error_ = "the provider's entry point failed";
    return false;
  }
  if (!server) {
    error_ = "the provider made no server for " + progId;
    return false;
  }
  // The server's code lives in the library: the library stays loaded while the server does.
  Attach(std::shared_ptr<TAutoDispatch>(server, [library](TAutoDispatch* s) { delete s; }));
  return true;
}

// Every member goes through here. An unbound proxy, an exception in the server and a refused call
// all become a TXOwl naming the id, for example "Invoke ID= 5: the server failed".
TAutoVal TIKCPLib4Proxy::Call(int id, TDispatchKind kind, std::vector<TAutoVal> args) {
  auto server = Dispatch();
  if (!server) throw TXOwl("Invoke ID= " + std::to_string(id) + ": no server is bound");
  // Starts as true and the server clears it to refuse, so a server that leaves it alone is taken
  // to have accepted the call.
  bool ok = true;
  TAutoVal answer;
  try {
    answer = server->Invoke(id, kind, args, ok);
  } catch (const std::exception& e) {
    throw TXOwl("Invoke ID= " + std::to_string(id) + ": " + e.what());
  } catch (...) {
    throw TXOwl("Invoke ID= " + std::to_string(id) + ": the server failed");
  }
  if (!ok) throw TXOwl("Invoke ID= " + std::to_string(id) + ": the server refused the call");
  return answer;
}

// The server writes into a local string through the pointer; if it writes nothing, the answer is
// an empty text and no error.
std::u16string TIKCPLib4Proxy::OutText(int id) {
  std::u16string text;
  Call(id, TDispatchKind::Method, {TAutoVal(&text)});
  return text;
}

// The braces give TAutoVal an exact 32-bit integer and would not compile where int is wider. The
// same form is used for the other integer arguments below.
int TIKCPLib4Proxy::Initialize(int version, int language, int, const std::string& helpFile) {
  // The third argument is 6 whatever the caller holds.
  return Call(ProviderDisp::Initialize, TDispatchKind::Method, {TAutoVal(int32_t{version}), TAutoVal(int32_t{language}), TAutoVal(int32_t{6}),
                                         TAutoVal(Wide(helpFile))})
      .AsLong();
}
std::string TIKCPLib4Proxy::GetFunctionName() { return Narrow(Call(ProviderDisp::FunctionName, TDispatchKind::PropertyGet).AsText()); }
std::string TIKCPLib4Proxy::GetCPName() { return Narrow(Call(ProviderDisp::CPName, TDispatchKind::PropertyGet).AsText()); }
// Yes-or-no members pass on the server's integer unjudged. Callers choose the test, and
// TExternalOperator uses both "!= 0" and "> 0".
int TIKCPLib4Proxy::GetIsFunction() { return Call(ProviderDisp::IsFunction, TDispatchKind::PropertyGet).AsLong(); }
int TIKCPLib4Proxy::GetIsCP() { return Call(ProviderDisp::IsCP, TDispatchKind::PropertyGet).AsLong(); }
// The three face setters come before the call that needs them, since the operations themselves,
// such as Calculate, do not name the label or object.
void TIKCPLib4Proxy::PutLabel(std::shared_ptr<TAutoDispatch> o) { Call(ProviderDisp::Label, TDispatchKind::PropertyPut, {TAutoVal(o)}); }
void TIKCPLib4Proxy::PutFunction(std::shared_ptr<TAutoDispatch> o) {
  Call(ProviderDisp::Function, TDispatchKind::PropertyPut, {TAutoVal(o)});
}
void TIKCPLib4Proxy::PutLabelObject(std::shared_ptr<TAutoDispatch> o) {
  Call(ProviderDisp::LabelObject, TDispatchKind::PropertyPut, {TAutoVal(o)});
}
// 0 means success; any other value is the error number to pass to GetErrorText.
int TIKCPLib4Proxy::Calculate() { return Call(ProviderDisp::Calculate, TDispatchKind::Method).AsLong(); }
std::string TIKCPLib4Proxy::GetInternalName() { return Narrow(Call(ProviderDisp::InternalName, TDispatchKind::PropertyGet).AsText()); }
std::string TIKCPLib4Proxy::GetErrorText(int error) {
  return Narrow(Call(ProviderDisp::ErrorText, TDispatchKind::Method, {TAutoVal(int32_t{error})}).AsText());
}
// Can throw like any other member. Inside TExternalOperator that makes the whole operation give
// its fallback answer, even when the call before it succeeded.
void TIKCPLib4Proxy::ReleaseObjects() { Call(ProviderDisp::ReleaseObjects, TDispatchKind::Method); }
int TIKCPLib4Proxy::GetHasSetup() { return Call(ProviderDisp::HasSetup, TDispatchKind::PropertyGet).AsLong(); }
std::string TIKCPLib4Proxy::GetSetupName() { return Narrow(Call(ProviderDisp::SetupName, TDispatchKind::PropertyGet).AsText()); }
int TIKCPLib4Proxy::GetNeedsLabelStorage() { return Call(ProviderDisp::NeedsLabelStorage, TDispatchKind::PropertyGet).AsLong(); }
void TIKCPLib4Proxy::PutLabelStorage(const std::string& path) {
  Call(ProviderDisp::LabelStorage, TDispatchKind::PropertyPut, {TAutoVal(Wide(path))});
}
// A null `variable` is still sent, which keeps the flag in third place.
int TIKCPLib4Proxy::PrepareContents(std::shared_ptr<TAutoDispatch> function, std::shared_ptr<TAutoDispatch> variable,
                                    int flag) {
  return Call(ProviderDisp::PrepareContents, TDispatchKind::Method, {TAutoVal(function), TAutoVal(variable), TAutoVal(int32_t{flag})}).AsLong();
}
std::u16string TIKCPLib4Proxy::GetContentsText() { return Call(ProviderDisp::ContentsText, TDispatchKind::PropertyGet).AsText(); }
// Shares its id with GetContentsText; only the dispatch kind tells reading from writing.
void TIKCPLib4Proxy::PutContentsText(const std::u16string& text) {
  Call(ProviderDisp::ContentsText, TDispatchKind::PropertyPut, {TAutoVal(text)});
}
int TIKCPLib4Proxy::HasObjectText() { return Call(ProviderDisp::HasObjectText, TDispatchKind::Method).AsLong(); }
int TIKCPLib4Proxy::SetObjectValue(int value) {
  return Call(ProviderDisp::SetObjectValue, TDispatchKind::Method, {TAutoVal(int32_t{value})}).AsLong();
}
std::string TIKCPLib4Proxy::GetObjectText() { return Narrow(Call(ProviderDisp::ObjectText, TDispatchKind::PropertyGet).AsText()); }
int TIKCPLib4Proxy::HasProviderText() { return Call(ProviderDisp::HasProviderText, TDispatchKind::Method).AsLong(); }
std::string TIKCPLib4Proxy::GetProviderText() { return Narrow(Call(ProviderDisp::ProviderText, TDispatchKind::PropertyGet).AsText()); }
int TIKCPLib4Proxy::GetProviderValue() { return Call(ProviderDisp::ProviderValue, TDispatchKind::Method).AsLong(); }
// The server writes the number through `value`, so the pointer must stay valid for the length of
// the call.
int TIKCPLib4Proxy::QueryObjectValue(std::shared_ptr<TAutoDispatch> object, int32_t* value) {
  return Call(ProviderDisp::QueryObjectValue, TDispatchKind::Method, {TAutoVal(object), TAutoVal(value)}).AsLong();
}
std::u16string TIKCPLib4Proxy::GetSetupNameW() { return OutText(ProviderDisp::SetupNameW); }
std::u16string TIKCPLib4Proxy::GetFunctionNameW() { return OutText(ProviderDisp::FunctionNameW); }
std::u16string TIKCPLib4Proxy::GetCPNameW() { return OutText(ProviderDisp::CPNameW); }
std::u16string TIKCPLib4Proxy::GetInternalNameW() { return OutText(ProviderDisp::InternalNameW); }
void TIKCPLib4Proxy::PutLabelStorageW(const std::string& path, int direction) {
  // The provider gets its own copy: whatever it writes into it does not reach the caller.
  std::u16string text = Wide(path);
  Call(ProviderDisp::LabelStorageW, TDispatchKind::Method, {TAutoVal(&text), TAutoVal(int32_t{direction})});
}
// `text` goes both ways: direction 1 fetches into it and 0 hands it in. The server gets the
// caller's own string, unlike in PutLabelStorageW, so a caller who must keep the text passes a
// copy.
void TIKCPLib4Proxy::GetContentsTextW(std::u16string& text, int direction) {
  Call(ProviderDisp::ContentsTextW, TDispatchKind::Method, {TAutoVal(&text), TAutoVal(int32_t{direction})});
}
std::u16string TIKCPLib4Proxy::GetObjectTextW() { return OutText(ProviderDisp::ObjectTextW); }
std::u16string TIKCPLib4Proxy::GetProviderTextW() { return OutText(ProviderDisp::ProviderTextW); }

// The proxy does not remember whether a set-up window exists: creating, showing, hiding and
// destroying it in the right order is up to the caller.
int TIKCPLib4Proxy::CreateSetupWindow(int parent, int x, int y, int width, int height) {
  return Call(ProviderDisp::CreateSetupWindow, TDispatchKind::Method,
              {TAutoVal(int32_t{parent}), TAutoVal(int32_t{x}), TAutoVal(int32_t{y}), TAutoVal(int32_t{width}),
               TAutoVal(int32_t{height})})
      .AsLong();
}
int TIKCPLib4Proxy::DestroySetupWindow() { return Call(ProviderDisp::DestroySetupWindow, TDispatchKind::Method).AsLong(); }
void TIKCPLib4Proxy::ShowSetupWindow() { Call(ProviderDisp::ShowSetupWindow, TDispatchKind::Method); }
void TIKCPLib4Proxy::HideSetupWindow() { Call(ProviderDisp::HideSetupWindow, TDispatchKind::Method); }
void TIKCPLib4Proxy::ActivateSetupWindow() { Call(ProviderDisp::ActivateSetupWindow, TDispatchKind::Method); }
int TIKCPLib4Proxy::CanFinishSetup() { return Call(ProviderDisp::CanFinishSetup, TDispatchKind::Method).AsLong(); }
void TIKCPLib4Proxy::ApplySetup() { Call(ProviderDisp::ApplySetup, TDispatchKind::Method); }
// The two forms of the definition text have ids of their own: this one is a property narrowed to
// UTF-8, the next fills a UTF-16 string.
std::string TIKCPLib4Proxy::GetDefinitionText() { return Narrow(Call(ProviderDisp::DefinitionText, TDispatchKind::PropertyGet).AsText()); }
std::u16string TIKCPLib4Proxy::GetDefinitionTextW() { return OutText(ProviderDisp::DefinitionTextW); }
