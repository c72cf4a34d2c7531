// The end of the user's session as the program hears it: SIGTERM (what the session manager and
// service managers send a program they close) arrives as a GLib signal source on the UI loop and
// is delivered to the main window as the session's close: WM_QUERYENDSESSION with
// ENDSESSION_CLOSEAPP, WM_ENDSESSION with the answer, then, when it agreed, WM_CLOSE. SIGHUP (the
// terminal closed) is taken the same way.
#pragma once

class TWindow;

namespace kadro::platform {

// Routes SIGTERM and SIGHUP to the window (replacing an earlier one); null stops routing it.
void RouteSessionEnd(TWindow* window);
// What a SIGTERM does, callable without a signal.
void DeliverSessionEnd(TWindow& window);

}  // namespace kadro::platform
