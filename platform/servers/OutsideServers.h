// Our own stand-ins for the maker's outside automation servers, registered by ProgID.
#pragma once

namespace kadro::platform {

// Registers every outside server of ours with the automation server registry (idempotent).
void RegisterOutsideServers();

}  // namespace kadro::platform
