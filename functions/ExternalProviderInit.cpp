#include "functions/ExternalProviderInit.h"

#include "services/TExternalOpProvider.h"
#include "platform/framework/TXOwl.h"
#include "platform/ole/TAutoProxy.h"

#include <memory>

void InitExternalProviders(TExternalOpProvider& provider) {
  auto server = std::make_unique<TAutoProxy>();
  if (!server->Bind(provider.ClassName))
    throw xmsg("The contents provider " + provider.ClassName + " is not available: " + server->LastBindError());
  provider.Server = std::move(server);
}
