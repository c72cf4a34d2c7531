#include "platform/framework/TWindowBackend.h"

#include <glib.h>

namespace {

std::unique_ptr<TWindowBackend>& Backend() {
  static std::unique_ptr<TWindowBackend> backend = std::make_unique<THeadlessBackend>();
  return backend;
}

}  // namespace

bool THeadlessBackend::WaitForEvents(int timeoutMs) {
  // Outside channels (sockets of the automation layer) are GLib sources on the default context.
  if (g_main_context_iteration(nullptr, FALSE)) return true;
  if (timeoutMs > 0) g_usleep(static_cast<gulong>(timeoutMs > 20 ? 20 : timeoutMs) * 1000);
  return g_main_context_iteration(nullptr, FALSE);
}

TWindowBackend& GetWindowBackend() { return *Backend(); }

void SetWindowBackend(std::unique_ptr<TWindowBackend> backend) {
  Backend() = backend ? std::move(backend) : std::make_unique<THeadlessBackend>();
}

THeadlessBackend* GetHeadlessBackend() { return dynamic_cast<THeadlessBackend*>(Backend().get()); }
