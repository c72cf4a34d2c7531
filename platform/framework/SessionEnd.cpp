#include "platform/framework/SessionEnd.h"

#include "platform/framework/TWindow.h"
#include "platform/framework/TWindowBackend.h"

#include <csignal>
#include <glib-unix.h>
#include <glib.h>

namespace kadro::platform {

namespace {

HWND routedWindow = 0;
guint signalSource = 0;
guint hangUpSource = 0;  // SIGHUP: the terminal the program runs in was closed

gboolean OnTerm(gpointer) {
  if (TWindow* w = TWindow::FromHandle(routedWindow)) DeliverSessionEnd(*w);
  return G_SOURCE_CONTINUE;
}

// Closes the window once no dialog runs a loop of its own any more; until then the dialogs are
// cancelled, the ones open now and the ones their callers open while they unwind.
gboolean CloseWhenNoDialogRuns(gpointer data) {
  TWindowBackend& backend = GetWindowBackend();
  if (backend.InNestedLoop()) {
    backend.CancelNestedLoops(true);
    return G_SOURCE_CONTINUE;
  }
  backend.CancelNestedLoops(false);
  if (TWindow* w = TWindow::FromHandle(*static_cast<const HWND*>(data))) w->PostMessage(WM_CLOSE, 0, 0);
  return G_SOURCE_REMOVE;
}

}  // namespace

void DeliverSessionEnd(TWindow& window) {
  const LRESULT agreed = window.SendMessage(WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
  window.SendMessage(WM_ENDSESSION, agreed ? 1 : 0, ENDSESSION_CLOSEAPP);
  if (!agreed) return;
  // A dialog open now runs inside a command of one of the program's windows: closing the windows
  // under it would return the command to windows that are gone. The close waits for the
  // program's own loop, and the dialogs are cancelled so that it comes at once.
  TWindowBackend& backend = GetWindowBackend();
  if (!backend.InNestedLoop()) {
    window.PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  backend.CancelNestedLoops(true);
  g_timeout_add_full(G_PRIORITY_DEFAULT, 20, CloseWhenNoDialogRuns, new HWND(window.GetHandle()),
                     [](gpointer data) { delete static_cast<HWND*>(data); });
}

void RouteSessionEnd(TWindow* window) {
  routedWindow = window != nullptr ? window->GetHandle() : 0;
  if (window != nullptr && signalSource == 0) signalSource = g_unix_signal_add(SIGTERM, OnTerm, nullptr);
  if (window != nullptr && hangUpSource == 0) hangUpSource = g_unix_signal_add(SIGHUP, OnTerm, nullptr);
  if (window == nullptr && signalSource != 0) {
    g_source_remove(signalSource);
    signalSource = 0;
  }
  if (window == nullptr && hangUpSource != 0) {
    g_source_remove(hangUpSource);
    hangUpSource = 0;
  }
}

}  // namespace kadro::platform
