/*
 * Passes member calls by dispatch id on to the server object the proxy holds; Invoke drops the
 * server's ok flag, while InvokeChecked turns a false one into a TXOwl.
 */
#include "platform/ole/TAutoProxy.h"

#include "platform/framework/TXOwl.h"
#include "platform/ole/AutoServerRegistry.h"

bool TAutoProxy::Bind(const std::string& progId) {
  // A failed bind also lets go of the server held before, since the result replaces it either way.
  server_ = kadro::platform::CreateAutoServer(progId);
  bindError_ = server_ ? std::string() : "Invalid class string";
  return server_ != nullptr;
}

TAutoVal TAutoProxy::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal> args) {
  if (!server_) return {};
  bool ok = true;
  return server_->Invoke(dispId, kind, args, ok);
}

TAutoVal TAutoProxy::InvokeChecked(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal> args) {
  if (!server_) throw TXOwl("No automation server is bound for member " + std::to_string(dispId) + ".");
  bool ok = true;
  TAutoVal answer = server_->Invoke(dispId, kind, args, ok);
  if (!ok) throw TXOwl("The automation server refused member " + std::to_string(dispId) + ".");
  return answer;
}
