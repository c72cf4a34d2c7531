#include "platform/ole/AutoServerRegistry.h"

#include "platform/core/TextConv.h"
#include "platform/servers/OutsideServers.h"

#include <map>

namespace kadro::platform {

namespace {
std::map<std::string, AutoServerFactory>& Factories() {
  static std::map<std::string, AutoServerFactory> f;
  return f;
}
}  // namespace

void RegisterAutoServer(const std::string& progId, AutoServerFactory factory) {
  // Our own servers come first, so that a later registration (a test's) replaces them.
  RegisterOutsideServers();
  Factories()[ToUpperAscii(progId)] = std::move(factory);
}

void UnregisterAutoServer(const std::string& progId) { Factories().erase(ToUpperAscii(progId)); }

std::shared_ptr<TAutoDispatch> CreateAutoServer(const std::string& progId) {
  RegisterOutsideServers();
  auto it = Factories().find(ToUpperAscii(progId));
  return it == Factories().end() ? nullptr : it->second();
}

}  // namespace kadro::platform
