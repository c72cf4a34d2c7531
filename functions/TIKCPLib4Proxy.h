// The client of an external-function provider: every member is called by its fixed dispatch id.
// A provider is a shared library registered under its class name (ProgID) in the registry, per
// user (HKEY_CURRENT_USER) or for the machine (HKEY_LOCAL_MACHINE), at
//   Software\Classes\<ProgID>\KadroProvider   "Path" = absolute path of the library
//                                             "Category" = kProviderCategory
// The library is loaded from that path only and exports one C entry point, kProviderEntryPoint:
//   TAutoDispatch* KadroCreateProvider(const char* progId);
// which answers a new server object (owned by the caller) or null.
#pragma once

#include <string>

#include "platform/ole/TAutoProxy.h"

inline constexpr const char* kProviderCategory = "ExternalFunctionProvider";
inline constexpr const char* kProviderEntryPoint = "KadroCreateProvider";
// The key of a ProgID's registration below either root.
std::string ProviderRegistryKey(const std::string& progId);
// Registers a provider library (tests and installers); false when the key cannot be written.
bool RegisterProviderLibrary(const std::string& progId, const std::string& path, bool machine);

class TIKCPLib4Proxy : public TAutoProxy {
 public:
  // Looks the ProgID up, loads its library and makes its server; false with LastError().
  bool Bind(const std::string& progId);
  const std::string& LastError() const { return error_; }

  // Members by dispatch id. A failed call throws TXOwl whose text begins "Invoke ID= " and the id.
  int Initialize(int version, int language, int six, const std::string& helpFile);
  std::string GetFunctionName();
  std::string GetCPName();
  int GetIsFunction();
  int GetIsCP();
  void PutLabel(std::shared_ptr<TAutoDispatch> label);
  void PutFunction(std::shared_ptr<TAutoDispatch> function);
  void PutLabelObject(std::shared_ptr<TAutoDispatch> object);
  int Calculate();
  std::string GetInternalName();
  std::string GetErrorText(int error);
  void ReleaseObjects();
  int GetHasSetup();
  std::string GetSetupName();
  int GetNeedsLabelStorage();
  void PutLabelStorage(const std::string& path);
  int PrepareContents(std::shared_ptr<TAutoDispatch> function, std::shared_ptr<TAutoDispatch> variable, int flag);
  std::u16string GetContentsText();
  void PutContentsText(const std::u16string& text);
  int HasObjectText();
  int SetObjectValue(int value);
  std::string GetObjectText();
  int HasProviderText();
  std::string GetProviderText();
  int GetProviderValue();
  int QueryObjectValue(std::shared_ptr<TAutoDispatch> object, int32_t* value);
  // The wizards' set-up page of a contents provider: the provider's own window inside the
  // wizard, shown, hidden and destroyed with the page; whether the set-up may finish, and its
  // application to the object being set up; the text that stands for the set-up.
  int CreateSetupWindow(int parent, int x, int y, int width, int height);
  int DestroySetupWindow();
  void ShowSetupWindow();
  void HideSetupWindow();
  void ActivateSetupWindow();
  int CanFinishSetup();
  void ApplySetup();
  std::string GetDefinitionText();
  std::u16string GetDefinitionTextW();

  // The version-6 members that hand texts through an out-parameter.
  std::u16string GetSetupNameW();
  std::u16string GetFunctionNameW();
  std::u16string GetCPNameW();
  std::u16string GetInternalNameW();
  void PutLabelStorageW(const std::string& path, int direction);
  void GetContentsTextW(std::u16string& text, int direction);
  std::u16string GetObjectTextW();
  std::u16string GetProviderTextW();

 private:
  TAutoVal Call(int id, TDispatchKind kind, std::vector<TAutoVal> args = {});
  std::u16string OutText(int id);
  std::string error_;
};
