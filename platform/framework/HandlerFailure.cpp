/*
 * Keeps one process-wide hook in a function-local static, built on first use; with none installed,
 * HandlerFailed answers false.
 */
#include "platform/framework/HandlerFailure.h"

#include <utility>

namespace kadro::platform {

namespace {
HandlerFailureHook& Hook() {
  static HandlerFailureHook hook;
  return hook;
}
}  // namespace

void SetHandlerFailureHook(HandlerFailureHook hook) { Hook() = std::move(hook); }

bool HandlerFailed(const TXOwl& error) { return Hook() && Hook()(error); }

}  // namespace kadro::platform
