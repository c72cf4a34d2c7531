#include "platform/framework/TWindowBackend.h"

#include <glib.h>

#include <vector>

namespace {

std::unique_ptr<TWindowBackend>& Backend() {
  static std::unique_ptr<TWindowBackend> backend = std::make_unique<THeadlessBackend>();
  return backend;
}

}  // namespace

bool THeadlessBackend::WaitForEvents(int timeoutMs) {
  // Outside channels (sockets of the automation layer) are GLib sources on the default context.
  // The wait blocks in GLib's poll, so a client's call wakes the loop at once instead of after
  // the rest of a sleep. One pass of the context by hand, with our time-out folded into the
  // poll's: a call costs one poll, and no timer source is made and dropped for every wait.
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) {
    // Another thread runs the context: wait as it lets us.
    return g_main_context_iteration(context, timeoutMs != 0) != FALSE;
  }
  thread_local std::vector<GPollFD> fds(16);
  gint priority = 0;
  g_main_context_prepare(context, &priority);
  gint wait = 0;
  gint count = g_main_context_query(context, priority, &wait, fds.data(), static_cast<gint>(fds.size()));
  if (static_cast<size_t>(count) > fds.size()) {
    fds.resize(static_cast<size_t>(count));
    count = g_main_context_query(context, priority, &wait, fds.data(), count);
  }
  // The context's own wait (a due source answers 0) or ours, whichever is shorter.
  if (timeoutMs >= 0 && (wait < 0 || wait > timeoutMs)) wait = timeoutMs;
  const gint ready = g_poll(fds.data(), static_cast<guint>(count), wait);
  const bool any = g_main_context_check(context, priority, fds.data(), count) != FALSE;
  if (any) g_main_context_dispatch(context);
  g_main_context_release(context);
  return any || ready > 0;
}

TWindowBackend& GetWindowBackend() { return *Backend(); }

void SetWindowBackend(std::unique_ptr<TWindowBackend> backend) {
  Backend() = backend ? std::move(backend) : std::make_unique<THeadlessBackend>();
}

THeadlessBackend* GetHeadlessBackend() { return dynamic_cast<THeadlessBackend*>(Backend().get()); }
