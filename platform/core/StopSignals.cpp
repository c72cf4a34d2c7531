#include "platform/core/StopSignals.h"

#include <signal.h>

#include <csignal>

namespace kadro::platform {

namespace {

volatile sig_atomic_t g_signal = 0;
int g_armed = 0;
struct sigaction g_previousTerm {}, g_previousInt {}, g_previousHup {};

void OnStopSignal(int signal) {
  if (g_signal == 0) g_signal = signal;
}

}  // namespace

TStopSignals::TStopSignals() {
  if (g_armed++ > 0) return;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes under way go on: the work notices the request between two steps.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &g_previousTerm);
  ::sigaction(SIGINT, &action, &g_previousInt);
  // A closed terminal asks the same as a log-out.
  ::sigaction(SIGHUP, &action, &g_previousHup);
}

TStopSignals::~TStopSignals() {
  if (--g_armed > 0) return;
  ::sigaction(SIGTERM, &g_previousTerm, nullptr);
  ::sigaction(SIGINT, &g_previousInt, nullptr);
  ::sigaction(SIGHUP, &g_previousHup, nullptr);
  const int untaken = TakeStopRequest();
  if (untaken != 0) ::raise(untaken);
}

bool StopRequested() { return g_signal != 0; }

int StopSignal() { return g_signal; }

int TakeStopRequest() {
  const int signal = g_signal;
  g_signal = 0;
  return signal;
}

void RequestStop(int signal) {
  if (g_signal == 0) g_signal = signal;
}

}  // namespace kadro::platform
