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
  // The wait blocks in GLib's poll, so a client's call wakes the loop at once instead of after
  // the rest of a sleep.
  if (g_main_context_iteration(nullptr, FALSE)) return true;
  if (timeoutMs == 0) return false;
  bool timedOut = false;
  guint timer = 0;
  if (timeoutMs > 0)
    timer = g_timeout_add(static_cast<guint>(timeoutMs), [](gpointer flag) -> gboolean {
      *static_cast<bool*>(flag) = true;
      return G_SOURCE_REMOVE;
    }, &timedOut);
  g_main_context_iteration(nullptr, TRUE);
  if (timer && !timedOut) g_source_remove(timer);
  return !timedOut;
}

TWindowBackend& GetWindowBackend() { return *Backend(); }

void SetWindowBackend(std::unique_ptr<TWindowBackend> backend) {
  Backend() = backend ? std::move(backend) : std::make_unique<THeadlessBackend>();
}

THeadlessBackend* GetHeadlessBackend() { return dynamic_cast<THeadlessBackend*>(Backend().get()); }
