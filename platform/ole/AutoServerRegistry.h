// Outside automation servers by ProgID. Each server of ours registers a factory; binding a
// proxy to a ProgID creates a fresh server object through it.
#pragma once

#include "platform/ole/TAutoDispatch.h"

#include <functional>
#include <memory>
#include <string>

namespace kadro::platform {

using AutoServerFactory = std::function<std::shared_ptr<TAutoDispatch>()>;

void RegisterAutoServer(const std::string& progId, AutoServerFactory factory);
void UnregisterAutoServer(const std::string& progId);
// A new server object, or null when nothing is registered under the ProgID.
std::shared_ptr<TAutoDispatch> CreateAutoServer(const std::string& progId);

}  // namespace kadro::platform
