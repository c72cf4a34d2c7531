// What the main loop does with a framework error (TXOwl) that a message handler let through.
// Without a hook the error ends the run, as it always did; a program with a user at its windows
// installs one that reports the error and answers true, so the loop goes on.
#pragma once

#include "platform/framework/TXOwl.h"

#include <functional>

namespace kadro::platform {

using HandlerFailureHook = std::function<bool(const TXOwl&)>;

void SetHandlerFailureHook(HandlerFailureHook hook);
// True when the installed hook reported the error and the loop may go on.
bool HandlerFailed(const TXOwl& error);

}  // namespace kadro::platform
