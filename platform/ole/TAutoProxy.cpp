#include "platform/ole/TAutoProxy.h"

#include "platform/ole/AutoServerRegistry.h"

bool TAutoProxy::Bind(const std::string& progId) {
  server_ = kadro::platform::CreateAutoServer(progId);
  bindError_ = server_ ? std::string() : "Invalid class string";
  return server_ != nullptr;
}

TAutoVal TAutoProxy::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal> args) {
  if (!server_) return {};
  bool ok = true;
  return server_->Invoke(dispId, kind, args, ok);
}
