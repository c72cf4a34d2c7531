#include "app/TISessionProxy.h"

#include "platform/framework/TXOwl.h"

std::unique_ptr<TISessionProxy> SessionProxy;

namespace {

// The session's calls are the start-up's test that the engine works: a call that the server
// refuses, or one made without a server, is a failure.
TAutoVal InvokeChecked(const TISessionProxy& proxy, int32_t dispId, TDispatchKind kind, std::vector<TAutoVal> args) {
  const auto server = proxy.Dispatch();
  if (!server) throw TXOwl(std::string("The database engine session is not bound (") + TISessionProxy::ProgId + ").");
  bool ok = true;
  TAutoVal answer = server->Invoke(dispId, kind, args, ok);
  if (!ok) throw TXOwl("The database engine session refused member " + std::to_string(dispId) + ".");
  return answer;
}

}  // namespace

long TISessionProxy::Initialize(long product, long languageId, const std::u16string& helpFile) {
  return static_cast<long>(InvokeChecked(*this, 1, TDispatchKind::Method,
                                         {static_cast<int32_t>(product), static_cast<int32_t>(languageId), helpFile})
                               .AsLong());
}

void TISessionProxy::PutProp206(long value) {
  InvokeChecked(*this, 206, TDispatchKind::PropertyPut, {static_cast<int32_t>(value)});
}

void TISessionProxy::Call207(long value) {
  InvokeChecked(*this, 207, TDispatchKind::Method, {static_cast<int32_t>(value)});
}
