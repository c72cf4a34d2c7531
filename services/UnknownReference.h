// The interface an automation object holds, handed on with a reference of its own: the caller
// that takes it lets it go when it is done, and the object lives at least that long.
#pragma once

#include "platform/ole/TAutoProxy.h"

#include <memory>

// The object itself, one reference more.
inline std::shared_ptr<TAutoDispatch> GetUnknownAddRef(const std::shared_ptr<TAutoDispatch>& object) { return object; }
// The server a client is bound to, one reference more; none while it is not bound.
inline std::shared_ptr<TAutoDispatch> GetUnknownAddRef(const TAutoProxy& client) { return client.Dispatch(); }
