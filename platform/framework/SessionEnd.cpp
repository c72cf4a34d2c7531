#include "platform/framework/SessionEnd.h"

#include "platform/framework/TWindow.h"

#include <csignal>
#include <glib-unix.h>
#include <glib.h>

namespace kadro::platform {

namespace {

HWND routedWindow = 0;
guint signalSource = 0;

gboolean OnTerm(gpointer) {
  if (TWindow* w = TWindow::FromHandle(routedWindow)) DeliverSessionEnd(*w);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void DeliverSessionEnd(TWindow& window) {
  const LRESULT agreed = window.SendMessage(WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
  window.SendMessage(WM_ENDSESSION, agreed ? 1 : 0, ENDSESSION_CLOSEAPP);
  if (agreed) window.PostMessage(WM_CLOSE, 0, 0);
}

void RouteSessionEnd(TWindow* window) {
  routedWindow = window != nullptr ? window->GetHandle() : 0;
  if (window != nullptr && signalSource == 0) signalSource = g_unix_signal_add(SIGTERM, OnTerm, nullptr);
  if (window == nullptr && signalSource != 0) {
    g_source_remove(signalSource);
    signalSource = 0;
  }
}

}  // namespace kadro::platform
