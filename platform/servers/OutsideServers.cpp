#include "platform/servers/OutsideServers.h"

#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/ErrorHandlerServer.h"

#include <memory>

namespace kadro::platform {

void RegisterOutsideServers() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterAutoServer("KLog5.ErrorHandler", [] { return std::make_shared<ErrorHandlerServer>(); });
  RegisterAutoServer("KLog5.SilentError", [] { return std::make_shared<SilentErrorServer>(); });
}

}  // namespace kadro::platform
