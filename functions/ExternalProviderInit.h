// The providers of external functions: filling each provider record at start-up from the
// per-user cache in section "Special" (or from the provider itself when the cache is not valid),
// binding a provider on its first real use, and finding a provider by its internal name.
#pragma once

#include <string>

class TExternalOpProvider;
class TIKCPLib4Proxy;

// Fills the record (number and class name already set) from the cache or from the server, and
// leaves it unbound. A server that cannot be bound is logged only; a member that fails while
// the server is asked throws the class library's exception (xmsg) with its text.
void InitExternalProviders(TExternalOpProvider& provider);
// The provider's proxy, bound on the first call; null when that binding failed (it is not tried
// again). A member failing during the binding throws; the proxy is kept.
TIKCPLib4Proxy* BindExternalProvider(TExternalOpProvider& provider);
// The provider of the lowest slot whose internal name equals the name, ignoring letter case.
TExternalOpProvider* FindExtProvider(const std::string& name);
